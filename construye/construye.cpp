// construye: the reports and the driver of `construye`.
//
// The driver reads and analyses the expression, builds both automata and
// shows them, and only then opens the output file, so that a syntax error
// or a passed bound leaves no file behind.

#include "construye.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

namespace construye {

namespace {

// Text gathered in a string and handed to the writer in large pieces.
class texto_en_piezas {
 public:
  // Keeps a reference to the writer, which must outlive this object because the destructor still
  // writes to it.
  explicit texto_en_piezas(basic::salida& s) : s_(s) {}
  // A copy would hold the same pending text, and both destructors would write it.
  texto_en_piezas(const texto_en_piezas&) = delete;
  texto_en_piezas& operator=(const texto_en_piezas&) = delete;
  // The last piece goes out here, so the functions below need no closing call; their text may
  // reach the writer only when they return.
  ~texto_en_piezas() { vacia(); }

  void pon(std::string_view t) {
    texto_.append(t);
    // Hands over at 65536 bytes or more. The check follows the append, so a piece can be longer
    // than that but is not split.
    if (texto_.size() >= (std::size_t{1} << 16)) vacia();
  }
  void pon(char c) { pon(std::string_view(&c, 1)); }
  // A number, right-aligned in `ancho` columns.
  void numero(std::uint64_t x, std::size_t ancho = 0) {
    // The largest 64-bit number has 20 digits, so 24 places are enough and to_chars cannot fail.
    // It writes no final zero, hence the length taken from its end pointer.
    char cifras[24];
    const auto fin = std::to_chars(cifras, cifras + sizeof cifras, x).ptr;
    const auto largo = static_cast<std::size_t>(fin - cifras);
    // 7 in 3 columns becomes two blanks and "7"; a number wider than ancho is written whole,
    // without cutting.
    if (largo < ancho) texto_.append(ancho - largo, ' ');
    pon(std::string_view(cifras, largo));
  }
  void vacia() {
    s_.escribe(texto_);
    texto_.clear();
  }

 private:
  basic::salida& s_;
  std::string texto_;
};

// The decimal digits of x, at least one: 0 gives 1, and 999 goes 999, 99, 9 and gives 3. The
// tables take their column widths from it.
std::size_t cifras(std::uint64_t x) {
  std::size_t n = 1;
  for (; x >= 10; x /= 10) ++n;
  return n;
}

}  // namespace

void escribe_afn(const afn& a, basic::salida& s) {
  texto_en_piezas t(s);
  const std::size_t n = a.estados.size();
  // clang-format off
  t.pon("Aut\xA2" "mata de Thompson: ");
  // clang-format on
  t.numero(n);
  t.pon(n == 1 ? " estado, inicial " : " estados, inicial ");
  t.numero(static_cast<std::uint64_t>(a.inicial));
  t.pon(", final ");
  t.numero(static_cast<std::uint64_t>(a.final));
  t.pon('\n');
  // The width of the highest state number, not of the count: 10 states are numbered 0 to 9 and
  // need one column.
  const std::size_t ancho = cifras(n - 1);
  for (std::size_t x = 0; x < n; ++x) {
    const estado_afn& e = a.estados[x];
    t.numero(x, ancho);
    t.pon(':');
    if (e.uno >= 0) {
      t.pon(' ');
      // A simb of 0 marks an empty move, shown as byte EE, the epsilon of code page 437. A
      // negative uno or otro means there is no such move.
      t.pon(e.simb != 0 ? e.simb : '\xEE');
      t.pon(' ');
      t.numero(static_cast<std::uint64_t>(e.uno));
    }
    // Only uno can carry a letter; otro is written as an empty move whatever simb holds.
    if (e.otro >= 0) {
      t.pon(", \xEE ");
      t.numero(static_cast<std::uint64_t>(e.otro));
    }
    t.pon('\n');
  }
}

// Writes a heading and one row per state, padded so that the columns line up: the state with its
// mark, one column per symbol in the order of d.alfa, then the Thompson states that make up the
// set.
void escribe_tabla(const afd& d, basic::salida& s) {
  texto_en_piezas t(s);
  const std::size_t n = d.num_estados(), k = d.alfa.size();
  t.pon("Subconjuntos: ");
  t.numero(n);
  // clang-format off
  t.pon(n == 1 ? " estado" : " estados");
  t.pon(", inicial 0; * marca los de aceptaci\xA2" "n\n");
  // clang-format on
  const std::size_t ancho = cifras(n == 0 ? 0 : n - 1);
  // With 100 states ancho is 2 and the six letters of "estado" decide; from seven digits on, the
  // mark and the number need 8 columns and the heading is padded instead.
  const std::size_t primera = std::max<std::size_t>(6, ancho + 1);  // "estado", or * and the number
  t.pon("estado");
  for (std::size_t i = 6; i < primera; ++i) t.pon(' ');
  for (std::size_t j = 0; j < k; ++j) {
    t.pon("  ");
    // The symbol is one character, so ancho - 1 blanks put it over the last digit of the numbers
    // below.
    for (std::size_t i = 1; i < ancho; ++i) t.pon(' ');
    t.pon(d.alfa[j]);
  }
  t.pon("  conjunto\n");
  std::vector<std::int32_t> miembros;
  for (std::size_t q = 0; q < n; ++q) {
    // The 1 is the place of the mark. For state 12 and a first column of 6, i runs from 3 to 5:
    // three blanks, the mark and two digits fill it.
    for (std::size_t i = cifras(q) + 1; i < primera; ++i) t.pon(' ');
    t.pon(d.final[q] != 0 ? '*' : ' ');
    t.numero(q);
    for (std::size_t j = 0; j < k; ++j) {
      t.pon("  ");
      const std::int32_t destino = d.destino(q, j);
      if (destino >= 0) {
        t.numero(static_cast<std::uint64_t>(destino), ancho);
      } else {
        // A negative target means no transition; the '-' stands where the last digit would be.
        for (std::size_t i = 1; i < ancho; ++i) t.pon(' ');
        t.pon('-');
      }
    }
    t.pon("  {");
    d.miembros(q, miembros);
    for (std::size_t i = 0; i < miembros.size(); ++i) {
      if (i > 0) t.pon(',');
      t.numero(static_cast<std::uint64_t>(miembros[i]));
    }
    t.pon("}\n");
  }
}

// Takes the first word and then asks for another just to see that there is none. A file without
// words gives true and an empty expression, which is left to the analysis; "a|b c" gives false,
// with "a|b" already stored.
bool lee_expresion(scan::entrada& fichero, std::string& expresion) {
  expresion.clear();
  std::string palabra;
  if (scan::fscanf<"%s">(fichero, palabra) == -1) return true;
  expresion = std::move(palabra);
  return scan::fscanf<"%s">(fichero, palabra) == -1;
}

// The result says whether argv[i] was --limite at all, and `valido` whether its value was good, so
// a caller must look at both. The bound changes only when the value is good. compara reads its
// arguments with it too.
bool toma_limite(int& i, int argc, char** argv, std::uint32_t& limite, bool& valido) {
  if (std::strcmp(argv[i], "--limite") != 0) return false;
  valido = false;
  // Nothing follows the option: i is not moved, so a caller has to stop here instead of looping
  // on.
  if (i + 1 >= argc) return true;
  const std::string_view n = argv[i + 1];
  std::uint64_t v = 0;
  const auto [fin, error] = std::from_chars(n.data(), n.data() + n.size(), v);
  i += 2;
  // from_chars accepts neither blanks nor a sign here, and the end check refuses "12x", where it
  // stops at the x. Reading into 64 bits lets the range check refuse 4294967297, which would wrap
  // to 1 in 32 bits.
  if (error != std::errc() || fin != n.data() + n.size() || v < 1 || v > maximo_de_estados) return true;
  limite = static_cast<std::uint32_t>(v);
  valido = true;
  return true;
}

void informa_error(std::int32_t posicion) {
  // clang-format off
  basic::consola().imprime("\tError en la posici\xA2" "n %d\n", static_cast<int>(posicion));
  // clang-format on
}

// To be called only when r is not HECHO, since whatever is not DEMASIADOS_ESTADOS gets the message
// about the size of the tables.
void informa_limite(resultado r, std::uint32_t limite) {
  basic::salida& s = basic::consola();
  // clang-format off
  if (r == resultado::DEMASIADOS_ESTADOS)
    s.imprime("Error: el aut\xA2" "mata de subconjuntos pasa de %u estados.\n", static_cast<unsigned>(limite));
  else
    s.escribe("Error: las tablas del aut\xA2" "mata de subconjuntos pasan de 1 GiB.\n");
  // clang-format on
}

namespace {

constexpr std::string_view uso = "Modo de uso: construye [--limite N] <expresion.IN> <automata.DFA>\n";

// The text of --help.
// clang-format off
constexpr std::string_view explicacion =
    "Construye el aut\xA2" "mata finito no determinista de Thompson de la expresi\xA2" "n\n"
    "regular del fichero y, por subconjuntos, su aut\xA2" "mata determinista, que\n"
    "escribe en el segundo fichero en el formato .DFA de minimizar. Muestra los\n"
    "dos aut\xA2" "matas: cada estado de Thompson con sus movimientos (\xEE" " para los\n"
    "vac\xA1" "os) y la tabla de subconjuntos (estado, movimientos, conjunto).\n"
    "\n"
    "Opciones (--help y --version como \xA3" "nico argumento):\n"
    "  --help       muestra esta ayuda\n"
    "  --version    muestra la versi\xA2" "n\n"
    "  --limite N   a lo sumo N estados de subconjuntos (de 1 a 4194304, que es\n"
    "               el valor por omisi\xA2" "n)\n"
    "\n"
    "Fichero: una expresi\xA2" "n como las de tulvo (letras A-Z a-z, | * ( ) y &,\n"
    "la expresi\xA2" "n vac\xA1" "a), de cualquier longitud.\n"
    "\n"
    "Thompson: cada parte empieza en un estado nuevo salvo la derecha de una\n"
    "concatenaci\xA2" "n, que empieza donde acaba la izquierda; los estados se numeran\n"
    "seg\xA3" "n se crean de izquierda a derecha, el inicio de cada parte antes que\n"
    "su interior y su final despu\xA0" "s. Subconjuntos: en anchura desde el\n"
    "cierre del estado inicial, con los s\xA1" "mbolos en el orden en que aparecen\n"
    "en la expresi\xA2" "n; el conjunto vac\xA1" "o no es un estado (el aut\xA2" "mata es\n"
    "parcial); son de aceptaci\xA2" "n los que contienen el final de Thompson.\n"
    "\n"
    "L\xA1" "mites: los subconjuntos pueden crecer como 2^n, (a|b)*a(a|b)(a|b)... con\n"
    "n letras. La construcci\xA2" "n se detiene, sin escribir el fichero, si pasa\n"
    "del l\xA1" "mite de estados o si sus tablas pasan de 1 GiB.\n"
    "\n"
    "Estado de salida: 0 si termina, 1 si los par\xA0" "metros no valen, 3 si la\n"
    "expresi\xA2" "n tiene un error, 4 si se pasa de un l\xA1" "mite, 254 si un fichero\n"
    "no se puede abrir o escribir, 255 si se agota la memoria.\n"
    "Manual: man construye\n";
// clang-format on

// Reads the arguments: the bound, the two names. False when they make no
// command line.
bool lee_argumentos(int argc, char** argv, const char*& entrada, const char*& salida, bool& limite_valido) {
  limite_valido = true;
  const char* nombres[2] = {};
  int cuantos = 0;
  for (int i = 1; i < argc;) {
    bool valido = true;
    // The bound goes straight into g.limite, which is why main resets g before this call and not
    // after. If --limite is repeated, the last value counts.
    if (toma_limite(i, argc, argv, g.limite, valido)) {
      if (!valido) {
        limite_valido = false;
        return false;
      }
      continue;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') return false;
    if (cuantos == 2) return false;
    nombres[cuantos++] = argv[i++];
  }
  // The two out parameters are set only when exactly two names were given; on each false return
  // they keep the null pointers of main.
  if (cuantos != 2) return false;
  entrada = nombres[0];
  salida = nombres[1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (basic::ayuda_o_version(argc, argv, "construye", std::string(uso).append(explicacion))) return 0;
  g = {};  // every run starts afresh, also in the page
  basic::salida& consola = basic::consola();
  const char* nombre_entrada = nullptr;
  const char* nombre_salida = nullptr;
  bool limite_valido = true;
  if (!lee_argumentos(argc, argv, nombre_entrada, nombre_salida, limite_valido)) {
    // clang-format off
    consola.escribe("Error. Par\xA0" "metros incorrectos.\n");
    if (!limite_valido) consola.escribe("El l\xA1" "mite es un n\xA3" "mero de 1 a 4194304.\n");
    // clang-format on
    consola.escribe(uso);
    return 1;
  }

  // The expression: the one word of the file, analysed as tulvo does.
  scan::entrada fichero;
  if (!scan::entrada::abre(nombre_entrada, fichero)) basic::error_fichero(nombre_entrada);
  std::string palabra;
  if (!lee_expresion(fichero, palabra)) {
    // clang-format off
    consola.escribe("Error: el fichero tiene m\xA0" "s de una expresi\xA2" "n.\n");
    // clang-format on
    return 3;
  }
  // The table must be there before analizar runs.
  tulvo::crea_first_t();
  tulvo::analizar(palabra);
  // Copied before the error check, because the expression is shown in either case and the position
  // reported below refers to a text the user can see.
  g.expresion = tulvo::g.frase;
  // clang-format off
  consola.escribe("Expresi\xA2" "n: ");
  // clang-format on
  consola.escribe(g.expresion);
  consola.escribe("\n");
  if (tulvo::g.flag_error != 0) {
    informa_error(tulvo::g.flag_error);
    return 3;
  }

  // Thompson's automaton, then the subsets.
  g.thompson = thompson(tulvo::g.raiz);
  // The tree has done its work once Thompson's automaton exists. Dropping it here frees its nodes
  // before the subsets, the step whose memory can grow exponentially.
  tulvo::g.nodos.clear();
  consola.escribe("\n");
  escribe_afn(g.thompson, consola);
  // The alphabet fixes the order of the columns and, as new subsets are numbered when found, also
  // the numbers of the states.
  const resultado r = subconjuntos(g.thompson, alfabeto(g.expresion), g.limite, g.subconjuntos);
  consola.escribe("\n");
  // By now Thompson's automaton has been shown; the table is not, since the construction stopped
  // before its end.
  if (r != resultado::HECHO) {
    informa_limite(r, g.limite);
    return 4;
  }
  escribe_tabla(g.subconjuntos, consola);

  // The automaton, written only now.
  const minimo::automata automata = a_automata(g.subconjuntos);
  std::unique_ptr<basic::salida> salida = basic::salida::abre(nombre_salida);
  if (salida == nullptr) basic::error_fichero(nombre_salida);
  minimo::salvar_DFA(automata, *salida);
  // A write can fail as late as the closing, for instance on a full disk, so success is reported
  // only after cierra() agrees; otherwise the status is 254, as for a file that cannot be opened.
  if (!salida->cierra()) {
    consola.escribe("Error: Imposible escribir el fichero ");
    basic::escribe_nombre(consola, nombre_salida);
    basic::termina(254);
  }
  return 0;
}

}  // namespace construye
