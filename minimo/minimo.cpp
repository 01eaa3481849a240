// minimo: reading and writing .DFA files, the construction of the merged
// automaton from the final partition, and the driver of `minimizar`.
//
// The reader keeps to the line-by-line scans of the format, but it never
// trusts a count before the file has shown the data: state lines are
// collected in file order (their transitions appended to one vector), and
// only after the last line are the line count, the range of every state
// number and their uniqueness checked and the table indexed by state
// number. A file that announces two thousand million states therefore costs
// no more memory than its own bytes.
//
// The driver builds DFAmin completely before it opens the output file, so
// every failure (reading or construction) leaves an existing output file as
// it was, even when the input and output names are the same.
#include "minimo.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <memory>
#include <utility>

#include "sets.h"

namespace minimo {

using basic::error_formato;
using scan::fscanf;

namespace {

// Makes room for one more element at the end of `v`. Vectors grow by
// doubling, which briefly holds three times the contents; once some data
// has been read, the room is instead sized by extrapolating the elements
// per byte so far to the whole text (with a small margin), so that a
// uniform file needs one growth of note and no copy of the full table. The
// extrapolation is bounded by the text actually held, and pages reserved
// but never filled cost no memory.
template <class T>
void haz_sitio(std::vector<T>& v, const scan::entrada& f) {
  if (v.size() < v.capacity()) return;
  const std::size_t n = v.size();
  std::size_t capacidad = std::max<std::size_t>(2 * n, 64);
  if (n >= 4096 && f.posicion() > 0) {
    double por_byte = static_cast<double>(n) / static_cast<double>(f.posicion());
    auto estimado = static_cast<std::size_t>(por_byte * static_cast<double>(f.tamano()) * 1.05) + 64;
    capacidad = std::max(capacidad, estimado);
  }
  v.reserve(capacidad);
}

// Every scan of a number ends the run when the number did not fit.
void comprueba_desbordamiento(const scan::entrada& f) {
  if (f.desbordado()) error_formato();
}

// Puts every state record at the index of its state number, in place
// (cycle by cycle, `numeros` moving along), or ends the run when a number
// is out of range or repeated.
void ordena_por_numero(std::vector<std::int32_t>& numeros, std::vector<estado>& estados) {
  const std::size_t n = numeros.size();
  for (std::int32_t s : numeros)
    if (s < 0 || static_cast<std::size_t>(s) >= n) error_formato();
  for (std::size_t i = 0; i < n; ++i) {
    while (static_cast<std::size_t>(numeros[i]) != i) {
      auto destino = static_cast<std::size_t>(numeros[i]);
      if (numeros[destino] == numeros[i]) error_formato();  // a second line for one state
      std::swap(numeros[i], numeros[destino]);
      std::swap(estados[i], estados[destino]);
    }
  }
}

// Appends the decimal digits of v.
void pon_numero(std::string& texto, std::int64_t v) {
  char digitos[24];
  auto [fin, ec] = std::to_chars(digitos, digitos + sizeof digitos, v);
  (void)ec;  // 24 characters hold every 64-bit value
  texto.append(digitos, fin);
}

}  // namespace

// fichero -> cabecera linea* ; cabecera -> num_estados inicial
// linea -> numero final num_trans (simb destino)^num_trans fin_de_linea
void leerDFA(scan::entrada& fichero) {
  automata& DFA = g.DFA;
  DFA = {};
  g.alfa.clear();
  sets::set_ptr simbolos = sets::cnjini(256);  // symbols already in alfa
  if (!simbolos) basic::memory_error();

  int leidos = fscanf<"%d%d%*[ \t\n]">(fichero, DFA.num_estados, DFA.inicial);
  if (leidos < 2) error_formato();
  comprueba_desbordamiento(fichero);

  // The state lines in file order: their numbers, and their records with
  // the transitions already appended to DFA.trans.
  std::vector<std::int32_t> numeros;
  std::vector<estado>& estados = DFA.estados;
  std::vector<transicion>& transiciones = DFA.trans;
  std::string saltos;  // runs of line ends, discarded
  while (true) {
    if (fscanf<"%[\n]">(fichero, saltos) == 1 || fichero.eof()) break;
    std::int32_t s = 0;
    std::int32_t num_trans = 0;
    estado e;
    leidos = fscanf<"%d">(fichero, s);
    leidos += fscanf<"%d">(fichero, e.final);
    leidos += fscanf<"%d">(fichero, num_trans);
    if (leidos < 3) error_formato();
    comprueba_desbordamiento(fichero);
    if (num_trans < 0) error_formato();  // can never match the transitions read
    e.primera = transiciones.size();

    std::uint32_t j = 0;
    while (true) {
      if (fscanf<"%*[ \t]%[\n]">(fichero, saltos) == 1 || fichero.eof()) break;
      if (j == static_cast<std::uint32_t>(num_trans)) error_formato();  // more than announced
      transicion t;
      if (fscanf<"%*[ \t\n]%c%d">(fichero, t.simb, t.destino) < 2) error_formato();
      comprueba_desbordamiento(fichero);
      auto byte = static_cast<unsigned char>(t.simb);
      if (sets::cnjper(*simbolos, byte) == 0) {
        sets::cnjins(*simbolos, byte);
        g.alfa.push_back(t.simb);
      }
      haz_sitio(transiciones, fichero);
      transiciones.push_back(t);
      ++j;
    }
    if (j != static_cast<std::uint32_t>(num_trans)) error_formato();
    e.num_trans = j;
    haz_sitio(numeros, fichero);
    numeros.push_back(s);
    haz_sitio(estados, fichero);
    estados.push_back(e);
  }
  // The text is no longer needed: release it before the tables settle.
  fichero = scan::entrada();
  saltos = std::string();

  // A negative count of states can never match the lines read.
  if (DFA.num_estados < 0 || numeros.size() != static_cast<std::size_t>(DFA.num_estados)) error_formato();
  ordena_por_numero(numeros, estados);
}

void salvar_DFA(const automata& a, basic::salida& fichero) {
  // Lines are formatted into one buffer and handed over in large pieces:
  // millions of states must not cost a formatted print per number.
  constexpr std::size_t tramo = 1 << 16;
  std::string texto;
  texto.reserve(tramo + 64);
  pon_numero(texto, a.num_estados);
  texto += '\n';
  pon_numero(texto, a.inicial);
  texto += '\n';
  for (std::size_t i = 0; i < a.estados.size(); ++i) {
    const estado& e = a.estados[i];
    pon_numero(texto, static_cast<std::int64_t>(i));
    texto += ' ';
    pon_numero(texto, e.final);
    texto += ' ';
    pon_numero(texto, e.num_trans);
    for (const transicion& t : a.de(static_cast<std::int32_t>(i))) {
      texto += ' ';
      texto += t.simb;
      texto += ' ';
      pon_numero(texto, t.destino);
      if (texto.size() >= tramo) {
        fichero.escribe(texto);
        texto.clear();
      }
    }
    texto += '\n';
    if (texto.size() >= tramo) {
      fichero.escribe(texto);
      texto.clear();
    }
  }
  fichero.escribe(texto);
}

std::int32_t move(std::int32_t s, char a) {
  if (s < 0 || s >= g.DFA.num_estados) return -1;
  for (const transicion& t : g.DFA.de(s))
    if (t.simb == a) return t.destino;
  return -1;
}

std::uint32_t estado_equiv(const particion_final& p, std::int32_t s) {
  if (s < 0 || static_cast<std::size_t>(s) >= p.bloque.size() || p.bloque[static_cast<std::size_t>(s)] < 0) {
    basic::consola().escribe("Error en la b\xA3" "squeda de estados equivalentes.\n");
    basic::termina(255);
  }
  return static_cast<std::uint32_t>(p.bloque[static_cast<std::size_t>(s)]);
}

void pon_representantes(particion_final& p) {
  p.representante.assign(p.num_bloques, -1);
  for (std::size_t s = 0; s < p.bloque.size(); ++s) {
    std::int32_t b = p.bloque[s];
    if (b >= 0 && p.representante[static_cast<std::size_t>(b)] < 0)
      p.representante[static_cast<std::size_t>(b)] = static_cast<std::int32_t>(s);
  }
}

void construir_DFA(const particion_final& p) {
  const automata& DFA = g.DFA;
  automata& DFAmin = g.DFAmin;
  DFAmin = {};
  DFAmin.num_estados = static_cast<std::int32_t>(p.num_bloques);
  DFAmin.inicial = static_cast<std::int32_t>(estado_equiv(p, DFA.inicial));

  const std::size_t n = p.bloque.size();
  const std::vector<std::int32_t>& representante = p.representante;
  assert(representante.size() == p.num_bloques && "a representative for every block");

  // The new tables are written in block order, front to back. The reads of
  // the representatives and of their targets' blocks land all over the
  // automaton, so each is fetched some blocks ahead of its use: a
  // representative's record, then its transitions, then their targets'
  // blocks, so that the fetches overlap instead of waiting in turn.
  DFAmin.estados.resize(p.num_bloques);
  DFAmin.trans.reserve(DFA.trans.size());  // pages never written cost no memory
  // About 32 targets in flight: fewer blocks ahead when states have many.
  const std::size_t num_bloques = p.num_bloques;
  const std::size_t adelanto =
      std::clamp<std::size_t>(32 * std::max<std::size_t>(n, 1) / std::max<std::size_t>(DFA.trans.size(), 1), 1, 8);
  auto modelo = [&](std::size_t b) -> const estado& {
    assert(representante[b] >= 0 && "every numbered block holds a state");
    return DFA.estados[static_cast<std::size_t>(representante[b])];
  };
  for (std::size_t b = 0; b < num_bloques; ++b) {
    if (b + 3 * adelanto < num_bloques) __builtin_prefetch(&modelo(b + 3 * adelanto));
    if (b + 2 * adelanto < num_bloques) __builtin_prefetch(DFA.trans.data() + modelo(b + 2 * adelanto).primera);
    if (b + adelanto < num_bloques) {
      const estado& e = modelo(b + adelanto);
      for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i) {
        auto t = static_cast<std::size_t>(DFA.trans[i].destino);
        if (t < n) __builtin_prefetch(&p.bloque[t]);
      }
    }
    const estado& e = modelo(b);
    DFAmin.estados[b] = {DFAmin.trans.size(), e.num_trans, e.final};
    // Every transition is copied, also a repeated symbol the refinement ignored.
    for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i)
      DFAmin.trans.push_back({DFA.trans[i].simb, static_cast<std::int32_t>(estado_equiv(p, DFA.trans[i].destino))});
  }
}

void minimiza() { construir_DFA(refina(g.DFA, g.alfa)); }

namespace {

// The text of --help.
constexpr std::string_view ayuda =
    "Modo de uso: minimizar <automata.DFA> <minimo.DFA>\n"
    "Une los estados equivalentes del aut\xA2" "mata finito determinista del primer\n"
    "fichero y escribe el aut\xA2" "mata resultante en el segundo.\n"
    "\n"
    "Opciones (como \xA3" "nico argumento):\n"
    "  --help     muestra esta ayuda\n"
    "  --version  muestra la versi\xA2" "n\n"
    "\n"
    "Fichero .DFA: n\xA3" "mero de estados y estado inicial; luego una l\xA1" "nea por estado:\n"
    "n\xA3" "mero, final (0 = no), n\xA3" "mero de transiciones y pares s\xA1" "mbolo destino.\n"
    "\n"
    "Texto: un fichero UTF-8 se lee como tal y el resultado se escribe en UTF-8;\n"
    "la consola usa UTF-8 en un terminal UTF-8 (ANALISIS_CONSOLA=utf8|cp437).\n"
    "\n"
    "Estado de salida: 0 si termina, 1 si faltan par\xA0" "metros, 253 si el formato\n"
    "es err\xA2" "neo, 254 si un fichero no se puede abrir o escribir, 255 otro error.\n"
    "Manual: man minimizar\n";

}  // namespace

int main(int argc, char** argv) {
  if (basic::ayuda_o_version(argc, argv, "minimizar", ayuda)) return 0;
  basic::salida& consola = basic::consola();
  if (argc < 3) {
    consola.escribe("Error. Faltan par\xA0" "metros.\n");
    consola.escribe("Modo de uso :\n");
    consola.escribe("\tMINIMIZAR <automata.DFA> <minimo.DFA>\n\n");
    consola.escribe("aut\xA2" "mata.DFA = fichero descriptor del aut\xA2" "mata.\n");
    consola.escribe("minimo.DFA   = fichero de salida con el aut\xA2" "mata minimizado.\n");
    return 1;
  }
  const char* nombre_entrada = argv[1];
  const char* nombre_salida = argv[2];

  // Read the input whole; its text is released before the refinement.
  {
    scan::entrada fichero;
    if (!scan::entrada::abre(nombre_entrada, fichero)) basic::error_fichero(nombre_entrada);
    leerDFA(fichero);
  }

  // Refine and build the merged automaton before touching the output.
  minimiza();

  std::unique_ptr<basic::salida> fichero = basic::salida::abre(nombre_salida);
  if (fichero == nullptr) basic::error_fichero(nombre_salida);
  salvar_DFA(g.DFAmin, *fichero);
  if (!fichero->cierra()) {
    consola.escribe("Error: Imposible escribir el fichero ");
    consola.escribe(nombre_salida);
    basic::termina(254);
  }
  return 0;
}

}  // namespace minimo
