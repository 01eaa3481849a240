// gomix at scale: writes large .GRA files of several shapes, then times,
// side by side, reading each file alone (opening it and LeeGram) and the
// whole job (reading, the three computations and the report into memory),
// and reports the ratio of their medians, the same for the whole job with
// the report through standard output to /dev/null ("to null", as the
// program writes it), the read rate, and the read by
// the reader's exact scans alone (which the direct parse stands in for),
// with whether the two give the same report byte for byte. It also runs the built `gomix`
// on each file in a fresh process and compares its peak resident memory
// with the size of the file. Then it builds the LL(1) table of each file
// (ll1.h) and times that alone, beside the table's size (the alternatives
// of all its cells); and it parses a word of a million symbols with the
// table of the expression grammar, in process and with the built `gomix
// --sin-traza --analiza-fichero`. It prints and asserts nothing.
//
//   gomix_bench [--simbolos MILLIONS] [--repeticiones R] [--carpeta DIR]
//               [--programa PATH] [--forma NAME] [--conserva] [--sin-exacta]
//
// --sin-exacta leaves out the exact scans' read (slow on long rules).
// With --conserva the files stay in DIR (to time or compare the program on
// them by hand); otherwise each is removed once measured.
// The shapes, each of about MILLIONS million symbols (100 by default):
//   largas        long alternatives: 120 nonterminals, one alternative each
//                 of nullable nonterminals ending in a terminal
//   cortas        many short alternatives: S->aA|aA|...
//   no_terminales many nonterminals: each character declared again and
//                 again, one short rule line per declaration
//   reglas        long rules: 120 nonterminals whose one-symbol
//                 alternatives name every other nonterminal, so that the
//                 FIRST pass of each one reaches all the others
//   anulables     one long rule of a nullable nonterminal, then one whose
//                 nullability rests on a chain of 120 others
//   izquierda     left recursion: 120 long rules whose alternatives begin
//                 with their own nonterminal
//   terminales    many terminals: 150 terminals and 50 nonterminals, each
//                 rule a terminal and a nonterminal over all of them
//   siguientes    one long alternative of nonterminals that are not
//                 nullable and have large FIRST sets
//   esperas       S->AB|BA|...: every alternative waits for A, found
//                 nullable only at the end of a chain of 120 nonterminals
//   blancos       S->aA|aA|... padded in its middle with a run of line
//                 ends and one of blanks, each a third of the file
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gomix.h"
#include "lectura_llana.h"
#include "ll1.h"
#include "medida.h"

namespace {

using gomix::g;
using reloj = std::chrono::steady_clock;

// Distinct nonterminal characters, none of them S, a terminal of the
// shapes ('a', 'b'), a separator or ε.
std::string no_terminales(std::size_t cuantos) {
  std::string nts;
  for (int b = 33; b < 256 && nts.size() < cuantos; ++b)
    if (b != '|' && b != 'a' && b != 'b' && b != 'S' && b != 0xEE && b != '-' && b != '>') nts += static_cast<char>(b);
  return nts;
}

// Distinct symbol characters for shapes with their own terminals: every
// printable byte but the separator, ε and S (the start symbol of some
// shapes).
std::string caracteres(std::size_t cuantos) {
  std::string cs;
  for (int b = 33; b < 256 && cs.size() < cuantos; ++b)
    if (b != '|' && b != 'S' && b != 0xEE) cs += static_cast<char>(b);
  return cs;
}

// Writes text to the file in pieces, so that no generator holds a whole file.
class escritor {
 public:
  explicit escritor(const std::string& nombre) : f_(std::fopen(nombre.c_str(), "wb")) {
    if (f_ == nullptr) {
      std::perror(nombre.c_str());
      std::exit(2);
    }
  }
  ~escritor() {
    vacia();
    std::fclose(f_);
  }
  escritor(const escritor&) = delete;
  escritor& operator=(const escritor&) = delete;
  std::string& t() {
    if (t_.size() >= (1 << 20)) vacia();
    return t_;
  }

 private:
  void vacia() {
    std::fwrite(t_.data(), 1, t_.size(), f_);
    t_.clear();
  }
  std::FILE* f_;
  std::string t_;
};

void genera(const std::string& forma, std::size_t n, const std::string& nombre) {
  escritor e(nombre);
  if (forma == "largas") {
    // Ni -> N(i+1) N(i+2) ... b | ε: every alternative is nullable up to its end.
    const std::string nts = no_terminales(120);
    e.t() = std::to_string(nts.size() + 2) + "\r\na b\r\n" + nts + "\r\n";
    const std::size_t largo = n / nts.size();
    for (std::size_t i = 0; i < nts.size(); ++i) {
      e.t() += std::string(1, nts[i]) + "->";
      for (std::size_t k = 0; k < largo; ++k) e.t() += nts[(i + 1 + k) % nts.size()];
      e.t() += "b|\xEE\r\n";
    }
  } else if (forma == "cortas") {
    e.t() = "3\r\na\r\nS A\r\nS->aA";
    for (std::size_t k = 2; k < n; k += 2) e.t() += "|aA";
    e.t() += "\r\nA->a\r\n";
  } else if (forma == "no_terminales") {
    // Every line names S, declared n / 8 times; each rule line replaces the last.
    const std::size_t lineas = n / 8;
    e.t() = std::to_string(lineas + 2) + "\r\na b\r\n";
    for (std::size_t k = 0; k < lineas; ++k) e.t() += "S ";
    e.t() += "\r\n";
    for (std::size_t k = 0; k < lineas; ++k) e.t() += "S->Sb|a\r\n";
  } else if (forma == "reglas") {
    // Ni -> N(i+1) | N(i+2) | ... | a, the last nonterminal first in the file.
    const std::string nts = no_terminales(120);
    e.t() = std::to_string(nts.size() + 1) + "\r\na\r\n" + nts + "\r\n";
    const std::size_t alternativas = n / nts.size();
    for (std::size_t i = nts.size(); i-- > 0;) {
      e.t() += std::string(1, nts[i]) + "->a";
      for (std::size_t k = 0; k < alternativas; ++k) (e.t() += '|') += nts[(i + 1 + k) % nts.size()];
      e.t() += "\r\n";
    }
  } else if (forma == "anulables") {
    // S -> N0 N0 ... N0 Nlast a, Ni -> N(i-1) | b, N0 -> ε: each sweep
    // from the last nonterminal down finds one more nullable one, and
    // each looks at the whole nullable run of S again.
    const std::string nts = no_terminales(120);
    e.t() = std::to_string(nts.size() + 3) + "\r\na b\r\nS" + nts + "\r\nS->";
    for (std::size_t k = 0; k < n; ++k) e.t() += nts[0];
    e.t() += std::string(1, nts.back()) + "a\r\n" + std::string(1, nts[0]) + "->\xEE\r\n";
    for (std::size_t i = 1; i < nts.size(); ++i) e.t() += std::string(1, nts[i]) + "->" + nts[i - 1] + "|b\r\n";
  } else if (forma == "izquierda") {
    // Ni -> Ni a | Ni N(i+1) | ... | b: left recursion; every alternative
    // begins with a nonterminal that never becomes nullable.
    const std::string nts = no_terminales(120);
    e.t() = std::to_string(nts.size() + 2) + "\r\na b\r\n" + nts + "\r\n";
    const std::size_t pares = n / nts.size() / 4;
    for (std::size_t i = 0; i < nts.size(); ++i) {
      const char x = nts[i], y = nts[(i + 1) % nts.size()];
      e.t() += std::string(1, x) + "->";
      const std::string par = {x, 'a', '|', x, y, '|'};
      for (std::size_t k = 0; k < pares; ++k) e.t() += par;
      e.t() += "b\r\n";
    }
  } else if (forma == "terminales") {
    // 150 terminals, 50 nonterminals: Ai -> t A(i+1) | ... over every
    // terminal in turn, and ε, so that every set is large.
    const std::string todos = caracteres(200);
    const std::string ts = todos.substr(0, 150), nts = todos.substr(150);
    e.t() = std::to_string(todos.size()) + "\r\n" + ts + "\r\n" + nts + "\r\n";
    const std::size_t alternativas = n / nts.size() / 2;
    for (std::size_t i = 0; i < nts.size(); ++i) {
      e.t() += std::string(1, nts[i]) + "->";
      for (std::size_t k = 0; k < alternativas; ++k)
        ((e.t() += ts[(i * 7 + k) % ts.size()]) += nts[(i + 1 + k) % nts.size()]) += '|';
      e.t() += "\xEE\r\n";
    }
  } else if (forma == "siguientes") {
    // S -> A B C ... A B C: one long alternative of 20 nonterminals that are
    // not nullable, each with a FIRST set of 90 of the 180 terminals, so
    // that every position passes a large set to the FOLLOW set before it.
    const std::string todos = caracteres(200);
    const std::string ts = todos.substr(0, 180), nts = todos.substr(180);
    e.t() = std::to_string(todos.size() + 1) + "\r\n" + ts + "\r\nS" + nts + "\r\nS->";
    for (std::size_t k = 0; k < n; ++k) e.t() += nts[k % nts.size()];
    e.t() += "\r\n";
    for (std::size_t i = 0; i < nts.size(); ++i) {
      e.t() += std::string(1, nts[i]) + "->" + ts[i * 9 % ts.size()];
      for (std::size_t j = 1; j < 90; ++j) (e.t() += '|') += ts[(i * 9 + j) % ts.size()];
      e.t() += "\r\n";
    }
  } else if (forma == "esperas") {
    // S -> AB|BA|AB|...: two-symbol alternatives that all wait for A, which
    // is found nullable only at the end of a chain of 120 nonterminals.
    const std::string nts = no_terminales(122);
    const char x = nts[0], y = nts[1];
    e.t() = std::to_string(nts.size() + 2) + "\r\na\r\nS" + nts + "\r\nS->";
    const std::string par = {x, y, '|', y, x, '|'};
    for (std::size_t k = 0; k + 6 <= n; k += 6) e.t() += par;
    e.t() += std::string("a\r\n") + x + "->" + nts[2] + "|a\r\n" + y + "->" + x + "\r\n";
    for (std::size_t i = 2; i + 1 < nts.size(); ++i) e.t() += std::string(1, nts[i]) + "->" + nts[i + 1] + "|a\r\n";
    e.t() += std::string(1, nts.back()) + "->\xEE\r\n";
  } else if (forma == "blancos") {
    // S->aA|aA|... as cortas, a sixth of its size, with a run of line ends
    // (after a bar, so the rule goes on) and a run of blanks and tabs, each
    // a third of the file, in its middle.
    e.t() = "3\r\na\r\nS A\r\nS->aA";
    for (std::size_t k = 0; k < n / 12; k += 3) e.t() += "|aA";
    e.t() += '|';
    for (std::size_t k = 0; k < n / 3; k += 2) e.t() += "\r\n";
    for (std::size_t k = 0; k < n / 3; ++k) e.t() += k % 2 == 0 ? ' ' : '\t';
    e.t() += "aA";
    for (std::size_t k = 0; k < n / 12; k += 3) e.t() += "|aA";
    e.t() += "\r\nA->a\r\n";
  } else {
    std::fprintf(stderr, "unknown shape %s\n", forma.c_str());
    std::exit(2);
  }
}

double segundos(reloj::time_point desde) { return std::chrono::duration<double>(reloj::now() - desde).count(); }

// Reads the file and computes its sets, then times the LL(1) table alone;
// `entradas` and `conflictos` receive its size.
double mide_tabla(const std::string& fichero, std::size_t& entradas, std::size_t& conflictos) {
  g = {};
  basic::captura c;
  double t = 0;
  try {
    {
      scan::entrada f;
      if (!scan::entrada::abre(fichero.c_str(), f)) basic::error_fichero(fichero);
      g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    }
    gomix::calcula();
    const auto t0 = reloj::now();
    const gomix::tabla_ll1 tabla = gomix::construye_tabla();
    t = segundos(t0);
    entradas = tabla.entradas.size();
    conflictos = tabla.conflictos.size();
  } catch (const basic::fin_programa& fin) {
    std::printf("ended with status %d\n", fin.estado);
  }
  g = {};
  return t;
}

// A word of about n symbols of the expression grammar: (i+i*i)*(i+i*i)*...
std::string palabra_de_expresiones(std::size_t n) {
  std::string w = "i";
  while (w.size() + 10 <= n) w += "*(i+i*i)+i";
  return w;
}

// Parses a word of a million symbols with the expression grammar's table,
// without trace, in process and with the program.
void mide_palabra(const std::string& carpeta, const std::string& programa, int repeticiones) {
  const std::string gramatica = carpeta + "/expresiones.GRA", fichero = carpeta + "/palabra.txt";
  {
    escritor e(gramatica);
    e.t() = "10\r\n+ * ( ) i\r\nE X T Y F\r\nE -> T X\r\nX -> + T X | \xEE\r\nT -> F Y\r\n"
            "Y -> * F Y | \xEE\r\nF -> ( E ) | i\r\n";
    escritor p(fichero);
    p.t() = palabra_de_expresiones(1'000'000);
  }
  const std::string w = palabra_de_expresiones(1'000'000);
  g = {};
  basic::captura c;
  scan::entrada f;
  if (!scan::entrada::abre(gramatica.c_str(), f)) return;
  g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
  gomix::calcula();
  const gomix::tabla_ll1 t = gomix::construye_tabla();
  std::vector<double> sin_arbol, con_arbol, programa_entero;
  std::uint64_t pasos = 0;
  bool aceptada = true;
  for (int r = 0; r < repeticiones; ++r) {
    auto t0 = reloj::now();
    const gomix::analisis a = gomix::analiza(t, w, false, false);
    sin_arbol.push_back(segundos(t0));
    pasos = a.num_pasos;
    aceptada = aceptada && a.veredicto == gomix::resultado::ACEPTADA;
    t0 = reloj::now();
    const gomix::analisis b = gomix::analiza(t, w, false, true);
    con_arbol.push_back(segundos(t0));
    t0 = reloj::now();
    const std::string orden =
        "'" + programa + "' --sin-traza --analiza-fichero '" + fichero + "' '" + gramatica + "' >/dev/null";
    const int estado = std::system(orden.c_str());
    programa_entero.push_back(segundos(t0));
    aceptada = aceptada && estado == 0 && b.veredicto == gomix::resultado::ACEPTADA;
  }
  g = {};
  std::printf("\nword of %zu symbols, expression grammar, no trace: %llu steps, %s\n", w.size(),
              static_cast<unsigned long long>(pasos), aceptada ? "accepted" : "NOT ACCEPTED");
  std::printf("%-28s %10.3f\n%-28s %10.3f\n%-28s %10.3f\n", "parse", medida::mediana(sin_arbol), "parse and tree",
              medida::mediana(con_arbol), "gomix (whole program)", medida::mediana(programa_entero));
  std::remove(gramatica.c_str());
  std::remove(fichero.c_str());
}

// Reads the file as the program does (with `exacta`, by the reader's
// exact scans alone); with `todo`, also computes and writes the report
// into memory.
// The report (or the ending message) goes to `informe` when one is given.
void corre(const std::string& fichero, bool todo, bool exacta = false, std::string* informe = nullptr) {
  g = {};
  basic::captura c;
  try {
    {
      scan::entrada f;  // given back once read, as the program does
      if (!scan::entrada::abre(fichero.c_str(), f)) basic::error_fichero(fichero);
      g.gram = gomix::lectura_gra::lee_gramatica(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto, !exacta);
    }
    if (todo) gomix::calcula_e_imprime();
  } catch (const basic::fin_programa& fin) {
    std::printf("ended with status %d\n", fin.estado);
  }
  if (informe != nullptr) *informe = c.texto();
  g = {};
}

// The whole job as the program does it, its report through standard
// output, which goes to /dev/null for the time of the run: the report
// into memory above also pays for the memory that takes, fresh pages and
// all, which for a report three times the file's size costs more than
// reading the file.
double corre_a_nulo(const std::string& fichero) {
  std::fflush(stdout);
  const int copia = dup(1);
  const int nulo = open("/dev/null", O_WRONLY);
  if (copia < 0 || nulo < 0 || dup2(nulo, 1) < 0) return -1;
  close(nulo);
  const auto t0 = reloj::now();
  g = {};
  try {
    {
      scan::entrada f;
      if (!scan::entrada::abre(fichero.c_str(), f)) basic::error_fichero(fichero);
      g.gram = gomix::lectura_gra::lee_gramatica(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto, true);
    }
    gomix::calcula_e_imprime();
  } catch (const basic::fin_programa&) {
  }
  basic::consola().vacia();
  std::fflush(stdout);
  g = {};
  const double t = segundos(t0);
  dup2(copia, 1);
  close(copia);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--pico") == 0) {
    std::printf("%ld\n", medida::pico_de_memoria({argv[2], argv[3]}));
    return 0;
  }
  std::size_t millones = 100;
  bool conserva = false;
  bool rapido = false;  // --sin-exacta: the reader's exact scans are not timed
  medida::opciones op{3, "/tmp/gomix_bench", medida::programa_del_build(argv[0], "gomix"), ""};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--conserva") == 0)
      conserva = true;
    else if (std::strcmp(argv[i], "--sin-exacta") == 0)
      rapido = true;
    else if (i + 1 < argc && std::strcmp(argv[i], "--simbolos") == 0)
      millones = std::strtoul(argv[++i], nullptr, 10);
    else
      op.toma(i, argc, argv, "--forma");
  }
  const auto& [repeticiones, carpeta, programa, solo] = op;
  if (millones < 1 || repeticiones < 1) return 2;
  mkdir(carpeta.c_str(), 0755);

  const char* formas[] = {"largas",    "cortas",     "no_terminales", "reglas",  "anulables",
                          "izquierda", "terminales", "siguientes",    "esperas", "blancos"};
  std::printf("about %zu million symbols per shape; medians of %d runs; times in seconds\n", millones, repeticiones);
  std::printf("%-14s %10s %10s %8s %10s %6s %10s %7s %10s %7s %10s %7s %10s %10s %9s\n", "shape", "input MB", "read",
              "MB/s", "exact read", "same", "whole job", "ratio", "to null", "ratio", "peak MB", "x input", "LL(1)",
              "entries M", "conflicts");
  for (const char* forma : formas) {
    if (!solo.empty() && solo != forma) continue;
    const std::string entrada = carpeta + "/" + forma + ".GRA";
    genera(forma, millones * 1'000'000, entrada);
    struct stat info {};
    stat(entrada.c_str(), &info);
    const double megas = static_cast<double>(info.st_size) / 1e6;

    // Reading alone and the whole job, alternated.
    std::vector<double> lectura, exacta, todo, a_nulo, tabla;
    std::size_t entradas = 0, conflictos = 0;
    for (int r = 0; r < repeticiones; ++r) {
      tabla.push_back(mide_tabla(entrada, entradas, conflictos));
      auto t0 = reloj::now();
      corre(entrada, false);
      lectura.push_back(segundos(t0));
      t0 = reloj::now();
      corre(entrada, true);
      todo.push_back(segundos(t0));
      a_nulo.push_back(corre_a_nulo(entrada));
      if (!rapido) {
        t0 = reloj::now();
        corre(entrada, false, true);
        exacta.push_back(segundos(t0));
      }
    }
    // The report by the direct parse and by the exact scans alone, byte for byte.
    std::string informe_llano, informe_exacto;
    corre(entrada, true, false, &informe_llano);
    if (!rapido) corre(entrada, true, true, &informe_exacto);
    const char* iguales = rapido ? "-" : informe_llano == informe_exacto ? "yes" : "NO";
    const long pico = medida::pico_aparte(argv[0], {programa, entrada});
    const double a = medida::mediana(lectura), b = medida::mediana(todo), c = medida::mediana(a_nulo);
    std::printf("%-14s %10.1f %10.3f %8.0f %10.3f %6s %10.3f %7.2f %10.3f %7.2f %10.1f %7.2f %10.3f %10.1f %9zu\n",
                forma, megas, a, megas / a, exacta.empty() ? -1.0 : medida::mediana(exacta), iguales, b, b / a, c,
                c / a, pico < 0 ? -1.0 : static_cast<double>(pico) / 1e6,
                pico < 0 ? -1.0 : static_cast<double>(pico) / 1e6 / megas, medida::mediana(tabla),
                static_cast<double>(entradas) / 1e6, conflictos);
    std::fflush(stdout);
    if (!conserva) std::remove(entrada.c_str());
  }
  if (solo.empty() || solo == "palabra") mide_palabra(carpeta, programa, repeticiones);
  return 0;
}
