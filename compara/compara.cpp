// compara: reading the sides, and the driver of `compara`.

#include "compara.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "scan.h"
#include "texto.h"
#include "tulvo.h"

namespace compara {

// The first byte that is not blank decides: "  12" gives true at '1', "a|b" gives false at 'a',
// and text of blanks alone runs out of the loop as false. lee_operando passes it the start that
// comienzo_de gathered, which may run on past that byte.
bool es_automata(std::string_view comienzo) {
  if (comienzo.starts_with(texto::marca)) comienzo.remove_prefix(texto::marca.size());
  for (char ch : comienzo) {
    if (ch == '\x1A') return false;  // Ctrl-Z ends the text
    if (scan::es_blanco(static_cast<unsigned char>(ch))) continue;
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-';
  }
  return false;
}

namespace {

// The start of a file up to its first character that is not blank, read
// piece by piece; false when the file cannot be opened or read.
bool comienzo_de(const char* nombre, std::string& comienzo) {
  comienzo.clear();
  std::FILE* f = std::fopen(nombre, "rb");
  if (f == nullptr) return false;
  char pieza[4096];
  bool bien = true;
  while (true) {
    const std::size_t n = std::fread(pieza, 1, sizeof pieza, f);
    if (n == 0) {
      // fread gives 0 both at the end and on an error, and ferror tells them apart: an empty or
      // all-blank file is still a success, and es_automata then sends it down the expression
      // branch.
      bien = std::ferror(f) == 0;
      break;
    }
    const std::size_t antes = comienzo.size();
    comienzo.append(pieza, n);
    bool hallado = false;
    // Starting at antes looks at each byte once. The index counts from the start of the file, not
    // of the piece, so the mark is matched correctly even when a read ends in the middle of it.
    for (std::size_t i = antes; i < comienzo.size(); ++i) {
      const auto c = static_cast<unsigned char>(comienzo[i]);
      if (i < texto::marca.size() && comienzo.compare(0, i + 1, texto::marca.substr(0, i + 1)) == 0) continue;
      if (!scan::es_blanco(c)) hallado = true;
    }
    if (hallado) break;
  }
  std::fclose(f);
  return bien;
}

}  // namespace

// Reads the file twice: a first look at its start chooses the branch, then the reader of that
// branch opens it again from the beginning. Both branches work through the globals of minimo or
// tulvo and leave in `o` a comparado with its own vectors, so the second side can be read without
// disturbing the first.
void lee_operando(const char* nombre, operando& o) {
  o.nombre = nombre;
  std::string comienzo;
  if (!comienzo_de(nombre, comienzo)) basic::error_fichero(nombre);
  if (es_automata(comienzo)) {
    minimo::g = {};
    bool utf8 = false;
    if (!minimo::leerDFA_fichero(nombre, utf8)) basic::error_fichero(nombre);
    // de_automata copies what it needs into new vectors, so minimo::g can be emptied right after;
    // the order of these two lines matters.
    o.automata = de_automata(minimo::g.DFA);
    minimo::g = {};
    return;
  }

  // An expression: its subset automaton.
  scan::entrada fichero;
  if (!scan::entrada::abre(nombre, fichero)) basic::error_fichero(nombre);
  basic::salida& consola = basic::consola();
  std::string palabra;
  if (!construye::lee_expresion(fichero, palabra)) {
    basic::escribe_nombre(consola, nombre);
    // clang-format off
    consola.escribe(": el fichero tiene m\xA0" "s de una expresi\xA2" "n.\n");
    // clang-format on
    basic::termina(3);
  }
  // Built only when the pointer is null, so a table that is already there serves again when both
  // sides are expressions.
  if (tulvo::g.first_t == nullptr) tulvo::crea_first_t();
  tulvo::analizar(palabra);
  // flag_error is 0 for a good expression, otherwise the position that informa_error prints. The
  // file is named first because either side may be the wrong one.
  if (tulvo::g.flag_error != 0) {
    basic::escribe_nombre(consola, nombre);
    // clang-format off
    consola.escribe(": expresi\xA2" "n ");
    // clang-format on
    consola.escribe(tulvo::g.frase);
    consola.escribe("\n");
    construye::informa_error(tulvo::g.flag_error);
    basic::termina(3);
  }
  const std::string expresion = tulvo::g.frase;
  construye::afd d;
  // The bound holds for each expression by itself: with --limite 100 both sides may have up to 100
  // states. The tree under raiz must still exist here, so the nodes are dropped only after this
  // call.
  const construye::resultado r =
      construye::subconjuntos(construye::thompson(tulvo::g.raiz), construye::alfabeto(expresion), g.limite, d);
  tulvo::g.nodos.clear();
  if (r != construye::resultado::HECHO) {
    basic::escribe_nombre(consola, nombre);
    consola.escribe(": ");
    construye::informa_limite(r, g.limite);
    basic::termina(4);
  }
  o.automata = de_subconjuntos(d);
}

namespace {

// Written alone after wrong arguments, and with explicacion after it for --help.
constexpr std::string_view uso = "Modo de uso: compara [--limite N] <uno> <otro>\n"
                                 "             compara [--limite N] --palabra <palabra> <uno>\n";

// The text of --help.
// clang-format off
constexpr std::string_view explicacion =
    "Dice si dos aut\xA2" "matas finitos deterministas, o expresiones regulares, aceptan\n"
    "el mismo lenguaje (estado 0) o no (estado 1); si no, da la palabra m\xA0" "s corta\n"
    "que est\xA0" " en uno solo de los dos lenguajes (de las m\xA0" "s cortas, la primera\n"
    "en el orden de los bytes: may\xA3" "sculas antes que min\xA3" "sculas), cu\xA0" "l la\n"
    "acepta y su camino por cada uno. Con --palabra, el camino de la palabra por\n"
    "el aut\xA2" "mata y si la acepta (estado 0) o no (estado 1); & o un argumento\n"
    "vac\xA1" "o es la palabra vac\xA1" "a.\n"
    "\n"
    "Opciones (--help y --version como \xA3" "nico argumento):\n"
    "  --help       muestra esta ayuda\n"
    "  --version    muestra la versi\xA2" "n\n"
    "  --palabra P  prueba la palabra P en el aut\xA2" "mata\n"
    "  --limite N   a lo sumo N estados de subconjuntos por expresi\xA2" "n (de 1 a\n"
    "               4194304, que es el valor por omisi\xA2" "n)\n"
    "\n"
    "Ficheros: un fichero .DFA (el de minimizar; puede ser parcial: sin\n"
    "transici\xA2" "n se rechaza), o uno con una expresi\xA2" "n como las de tulvo, que\n"
    "se toma por su aut\xA2" "mata de subconjuntos, numerado como en construye. Es\n"
    "un aut\xA2" "mata si su primer car\xA0" "cter no blanco es una cifra o un signo.\n"
    "Los alfabetos pueden ser distintos.\n"
    "\n"
    "M\xA0" "todo: recorrido en anchura de los pares de estados (producto de los\n"
    "dos aut\xA2" "matas), con los s\xA1" "mbolos en orden; la memoria crece con los\n"
    "pares visitados.\n"
    "\n"
    "Estado de salida: 0 equivalentes o aceptada, 1 no equivalentes o\n"
    "rechazada, 2 si los par\xA0" "metros no valen, 3 si una expresi\xA2" "n tiene un\n"
    "error, 4 si se pasa del l\xA1" "mite, 253 si un .DFA tiene un formato err\xA2" "neo,\n"
    "254 si un fichero no se puede abrir, 255 si se agota la memoria.\n"
    "Manual: man compara\n";
// clang-format on

// Reads the arguments into g; false when they make no command line.
bool lee_argumentos(int argc, char** argv, const char* nombres[2], bool& limite_valido) {
  limite_valido = true;
  int cuantos = 0;
  bool palabra = false;
  // The loop has no step of its own, as each branch moves i past what it used. For `compara
  // --limite 100 x y`, i goes 1, 3, 4, 5 and the names come from argv[3] and argv[4].
  for (int i = 1; i < argc;) {
    bool valido = true;
    if (construye::toma_limite(i, argc, argv, g.limite, valido)) {
      limite_valido = valido;
      // This must return rather than go on: when --limite is the last argument, toma_limite leaves
      // i where it was and the loop would not end.
      if (!valido) return false;
      continue;
    }
    if (std::strcmp(argv[i], "--palabra") == 0) {
      // A second --palabra is refused, and so is one with nothing after it. The word itself is
      // taken as it stands, so it may begin with '-'.
      if (palabra || i + 1 >= argc) return false;
      palabra = true;
      g.palabra = argv[i + 1];
      i += 2;
      continue;
    }
    // An unknown option is refused, but a lone "-" counts as a file name.
    if (argv[i][0] == '-' && argv[i][1] != '\0') return false;
    if (cuantos == 2) return false;
    nombres[cuantos++] = argv[i++];
  }
  g.prueba_palabra = palabra;
  // With --palabra one file must be named, without it two; too few names fail here, a third one
  // already failed above.
  return cuantos == (palabra ? 1 : 2);
}

// Walks the word again on this side alone, giving a line such as "uno: 0 -a-> 1, acepta".
void escribe_lado(const operando& o, const std::string& palabra, basic::salida& s) {
  const recorrido r = recorre(o.automata, palabra);
  basic::escribe_nombre(s, o.nombre);
  s.escribe(": ");
  escribe_recorrido(r, palabra, s);
  s.escribe(r.acepta ? ", acepta\n" : ", rechaza\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (basic::ayuda_o_version(argc, argv, "compara", std::string(uso).append(explicacion))) return 0;
  g = {};  // every run starts afresh, also in the page
  basic::salida& consola = basic::consola();
  const char* nombres[2] = {};
  bool limite_valido = true;
  if (!lee_argumentos(argc, argv, nombres, limite_valido)) {
    // clang-format off
    consola.escribe("Error. Par\xA0" "metros incorrectos.\n");
    if (!limite_valido) consola.escribe("El l\xA1" "mite es un n\xA3" "mero de 1 a 4194304.\n");
    // clang-format on
    consola.escribe(uso);
    return 2;
  }

  // One word on one side.
  if (g.prueba_palabra) {
    // Done before the sides are read; an empty argument gives the same empty word, whose path is
    // just the initial state.
    if (g.palabra == "&") g.palabra.clear();
    // When the conversion gives no value the bytes of the argument are kept as they came.
    if (auto cp437 = texto::desde_utf8(g.palabra)) g.palabra = std::move(*cp437);
    lee_operando(nombres[0], g.primero);
    const recorrido r = recorre(g.primero.automata, g.palabra);
    escribe_recorrido(r, g.palabra, consola);
    consola.escribe(r.acepta ? "\nAceptada.\n" : "\nRechazada.\n");
    return r.acepta ? 0 : 1;
  }

  // Two sides.
  lee_operando(nombres[0], g.primero);
  lee_operando(nombres[1], g.segundo);
  const diferencia d = compara(g.primero.automata, g.segundo.automata);
  if (d.equivalentes) {
    consola.escribe("Equivalentes: ");
    basic::escribe_nombre(consola, g.primero.nombre);
    consola.escribe(" y ");
    basic::escribe_nombre(consola, g.segundo.nombre);
    consola.escribe(" aceptan el mismo lenguaje.\n");
    return 0;
  }
  // d.acepta is the number of the accepting side: with 1, si is the second side and no the first,
  // so the sentence below names the second file first.
  const operando& si = d.acepta == 0 ? g.primero : g.segundo;
  const operando& no = d.acepta == 0 ? g.segundo : g.primero;
  consola.escribe("No equivalentes: ");
  // The empty word would print as nothing, so it is named in words.
  if (d.palabra.empty()) {
    // clang-format off
    consola.escribe("la palabra vac\xA1" "a");
    // clang-format on
  } else {
    consola.escribe("la palabra ");
    consola.escribe(d.palabra);
  }
  // clang-format off
  consola.escribe(" est\xA0" " en el lenguaje de ");
  // clang-format on
  basic::escribe_nombre(consola, si.nombre);
  consola.escribe(" y no en el de ");
  basic::escribe_nombre(consola, no.nombre);
  consola.escribe(".\n");
  // Both paths follow in the order of the arguments, whichever side accepts; exactly one of the
  // two lines ends in "acepta".
  escribe_lado(g.primero, d.palabra, consola);
  escribe_lado(g.segundo, d.palabra, consola);
  return 1;
}

}  // namespace compara
