// The minimizer at scale. Writes .DFA files of five families (random
// automata over 2 and 26 symbols, chains over 2 and 26 symbols whose
// refinement needs one pass per state, and a redundant automaton of N
// states over 2 symbols that merges into N/10 classes), then times each
// phase of the job in this process (read, refine, build, write, each the
// median of the runs) and the whole job, gives the reading and writing
// rates in MB of .DFA text per second, and runs the built `minimizar` on
// each file for its peak resident memory. It prints and asserts nothing.
// The family padded2, run only when named, is random2 with 400 bytes of
// blank lines per state in the middle of the file; its program run has an
// address space of twice the file's size.
//
//   minimo_bench [--estados N] [--repeticiones R] [--carpeta DIR] [--programa PATH]
//                [--familia random2|random26|chain2|chain26|redundant2|padded2] [--genera | --grande]
//
// With --genera it only writes the files, each also in the AT&T text
// format of the established automata tools (DIR/FAMILY.att with three
// columns for an acceptor compiler, DIR/FAMILY.4.att with four, symbol
// numbers 1 to 26, the initial state first, one line per accepting state),
// so that those tools can be timed on the same automata.
//
// With --grande it writes only DIR/FAMILY.DFA (random2 unless named), for
// a run of the program on a file too large to keep beside its peers'
// (bench/grande.sh), and first checks the refinement against the literal
// passes on small automata of the same generator: the partitions must be
// the same, block for block. It exits with 1 when one differs.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "basic.h"
#include "literal.h"
#include "medida.h"
#include "minimo.h"
#include "scan.h"

namespace {

using reloj = std::chrono::steady_clock;

struct familia {
  const char* nombre;  // for the report and the file names
  int simbolos;        // transitions per state
  enum { AZAR, CADENA, REDUNDANTE } forma;
  int repeticiones = 0;  // runs to take the median of
  bool relleno = false;  // blank lines, 400 bytes per state, in the middle; run only when asked for
};

// The target of state i on symbol a and its accepting flag. Random: each
// target anywhere, accepting with probability 1/2. Chain: every symbol
// goes from i to i + 1 and only the last state accepts (it has no
// transitions). Redundant: state i is of class i mod (n/10); the classes
// form a random automaton and each state goes to a random state of the
// class its class goes to.
struct generador {
  const familia& f;
  std::uint32_t n;
  std::uint32_t clases = std::max<std::uint32_t>(1, n / 10);
  std::mt19937_64 azar{12345 + static_cast<unsigned>(f.simbolos) + 7 * static_cast<unsigned>(f.forma)};

  std::uint64_t mezcla(std::uint64_t x) const {  // the same random value for one class each time
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
  }
  bool acepta(std::uint32_t i) {
    if (f.forma == familia::CADENA) return i + 1 == n;
    if (f.forma == familia::REDUNDANTE) return mezcla(i % clases) % 2 != 0;
    return azar() % 2 != 0;
  }
  int num_trans(std::uint32_t i) const { return f.forma == familia::CADENA && i + 1 == n ? 0 : f.simbolos; }
  std::uint32_t destino(std::uint32_t i, int a) {
    if (f.forma == familia::CADENA) return i + 1;
    if (f.forma == familia::AZAR) return static_cast<std::uint32_t>(azar() % n);
    auto clase =
        static_cast<std::uint32_t>(mezcla((std::uint64_t{i % clases} << 8) + static_cast<unsigned>(a)) % clases);
    std::uint32_t copias = (n - clase + clases - 1) / clases;  // states of that class
    return clase + clases * static_cast<std::uint32_t>(azar() % copias);
  }
};

void abre_o_sal(std::FILE*& f, const std::string& nombre) {
  f = std::fopen(nombre.c_str(), "wb");
  if (f != nullptr) return;
  std::perror(nombre.c_str());
  std::exit(2);
}

// Writes the .DFA file of one family with CR LF line ends, as the programs
// write them, and with `peers` the same automaton in AT&T text.
void genera(const familia& f, std::uint32_t n, const std::string& base, bool peers) {
  std::FILE* dfa = nullptr;
  std::FILE* att3 = nullptr;
  std::FILE* att4 = nullptr;
  abre_o_sal(dfa, base + ".DFA");
  if (peers) {
    abre_o_sal(att3, base + ".att");
    abre_o_sal(att4, base + ".4.att");
  }
  generador gen{f, n};
  std::string t, t3, t4, finales;
  t += std::to_string(n) + "\r\n0\r\n";
  auto vuelca = [](std::string& texto, std::FILE* fichero, bool todo) {
    if (fichero == nullptr || (!todo && texto.size() < (1 << 20))) return;
    std::fwrite(texto.data(), 1, texto.size(), fichero);
    texto.clear();
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const bool acepta = gen.acepta(i);
    const int k = gen.num_trans(i);
    t += std::to_string(i) + (acepta ? " 1 " : " 0 ") + std::to_string(k);
    if (peers && acepta) finales += std::to_string(i) + "\n";
    for (int a = 0; a < k; ++a) {
      const std::uint32_t d = gen.destino(i, a);
      t += ' ';
      t += static_cast<char>('a' + a);
      t += ' ';
      t += std::to_string(d);
      if (!peers) continue;
      const std::string arco = std::to_string(i) + "\t" + std::to_string(d) + "\t" + std::to_string(a + 1);
      t3 += arco + "\n";
      t4 += arco + "\t" + std::to_string(a + 1) + "\n";
    }
    t += "\r\n";
    if (f.relleno && i == n / 2)
      for (std::uint32_t j = 0; j < n; ++j) {
        t.append(400, '\n');
        for (std::size_t k = t.size() - 400; k < t.size(); k += 2) t[k] = '\r';
        vuelca(t, dfa, false);
      }
    vuelca(t, dfa, false);
    vuelca(t3, att3, false);
    vuelca(t4, att4, false);
  }
  t3 += finales;
  t4 += finales;
  vuelca(t, dfa, true);
  vuelca(t3, att3, true);
  vuelca(t4, att4, true);
  for (std::FILE* fichero : {dfa, att3, att4})
    if (fichero != nullptr) std::fclose(fichero);
}

// Reads the file as the program does.
void lee(const std::string& entrada) {
  bool utf8 = false;
  if (minimo::leerDFA_fichero(entrada.c_str(), utf8)) return;
  std::fprintf(stderr, "cannot read %s\n", entrada.c_str());
  std::exit(2);
}

// The seconds of leerDFA alone, on the file's whole text already in memory.
double analiza(const std::string& entrada) {
  scan::entrada f;
  if (!scan::entrada::abre(entrada.c_str(), f)) {
    std::fprintf(stderr, "cannot read %s\n", entrada.c_str());
    std::exit(2);
  }
  minimo::g = {};
  const auto t0 = reloj::now();
  minimo::leerDFA(f);
  const double segundos = std::chrono::duration<double>(reloj::now() - t0).count();
  minimo::g = {};
  return segundos;
}

void escribe(const minimo::automata& a, const std::string& salida) {
  std::unique_ptr<basic::salida> fichero = basic::salida::abre(salida.c_str());
  if (fichero == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", salida.c_str());
    std::exit(2);
  }
  minimo::salvar_DFA(a, *fichero);
  fichero->cierra();
}

// The seconds of salvar_DFA alone, its output thrown away by the system.
double formatea(const minimo::automata& a) {
  std::FILE* nulo = std::fopen("/dev/null", "wb");
  if (nulo == nullptr) return 0;
  double segundos = 0;
  {
    basic::salida fichero(nulo);
    const auto t0 = reloj::now();
    minimo::salvar_DFA(a, fichero);
    fichero.vacia();
    segundos = std::chrono::duration<double>(reloj::now() - t0).count();
  }
  std::fclose(nulo);
  return segundos;
}

// The refinement and the literal passes on automata of family f of a few
// hundred states, each of its sizes written to DIR/muestra.DFA and read as
// the program reads it: how many differ (each is named).
int difieren_de_las_literales(const familia& f, const std::string& carpeta) {
  const std::string base = carpeta + "/muestra";
  int distintas = 0, muestras = 0;
  for (std::uint32_t n = 20; n <= 400; n += 19) {
    genera(f, n, base, false);
    minimo::g = {};
    lee(base + ".DFA");
    const minimo::particion_final rapida = minimo::refina(minimo::g.DFA, minimo::g.alfa);
    const minimo::particion_final literal = minimo::refina_literal(minimo::g.DFA, minimo::g.alfa);
    ++muestras;
    if (rapida.num_bloques == literal.num_bloques && rapida.bloque == literal.bloque) continue;
    ++distintas;
    std::printf("%s at %u states: %u blocks, the literal passes %u\n", f.nombre, n, rapida.num_bloques,
                literal.num_bloques);
  }
  minimo::g = {};
  std::remove((base + ".DFA").c_str());
  std::printf("%s: the literal passes agree on %d of %d automata of 20 to 400 states\n", f.nombre, muestras - distintas,
              muestras);
  return distintas;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--pico") == 0) {
    const unsigned long long espacio = std::strtoull(argv[5], nullptr, 10);
    std::printf("%ld\n", medida::pico_de_memoria({argv[2], argv[3], argv[4]}, espacio == 0 ? RLIM_INFINITY : espacio));
    return 0;
  }
  std::uint32_t n = 1'000'000;
  bool solo_genera = false, grande = false;
  medida::opciones op{5, "/tmp/minimo_bench", medida::programa_del_build(argv[0], "minimizar"), ""};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--genera") == 0)
      solo_genera = true;
    else if (std::strcmp(argv[i], "--grande") == 0)
      grande = true;
    else if (i + 1 < argc && std::strcmp(argv[i], "--estados") == 0)
      n = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else
      op.toma(i, argc, argv, "--familia");
  }
  const auto& [repeticiones, carpeta, programa, solo] = op;
  if (n < 1 || repeticiones < 1) return 2;
  mkdir(carpeta.c_str(), 0755);

  const int pocas = std::max(1, (repeticiones + 1) / 2);
  const familia familias[] = {
      {"random2", 2, familia::AZAR, repeticiones},          {"random26", 26, familia::AZAR, pocas},
      {"chain2", 2, familia::CADENA, repeticiones},         {"chain26", 26, familia::CADENA, pocas},
      {"redundant2", 2, familia::REDUNDANTE, repeticiones}, {"padded2", 2, familia::AZAR, pocas, true}};
  if (grande) {
    for (const familia& f : familias) {
      if (solo.empty() ? f.simbolos != 2 || f.forma != familia::AZAR || f.relleno : solo != f.nombre) continue;
      if (difieren_de_las_literales(f, carpeta) > 0) return 1;
      genera(f, n, carpeta + "/" + f.nombre, false);
      std::printf("%s/%s.DFA\n", carpeta.c_str(), f.nombre);
      return 0;
    }
    return 2;
  }
  if (!solo_genera) {
    std::printf("%u states; medians of the runs; times in seconds, rates in MB of .DFA text per second\n", n);
    std::printf("read: the file to the automaton, as the program reads it; parse: leerDFA alone on the whole text in\n"
                "memory; write: to a new file; over: the rate writing over the output of the run before; format:\n"
                "salvar_DFA alone, to a null device\n");
    std::printf("%-10s %9s %4s %7s %6s %6s %7s %7s %7s %6s %6s %6s %7s %8s %6s\n", "family", "input MB", "runs", "read",
                "MB/s", "parse", "refine", "build", "write", "MB/s", "over", "format", "whole", "peak MB", "x in");
  }
  for (const familia& f : familias) {
    if (solo.empty() ? f.relleno : solo != f.nombre) continue;
    const std::string base = carpeta + "/" + f.nombre;
    const std::string entrada = base + ".DFA";
    const std::string minimo_dfa = base + ".min.DFA";
    genera(f, n, base, solo_genera);
    if (solo_genera) {
      std::printf("%s.DFA %s.att %s.4.att\n", base.c_str(), base.c_str(), base.c_str());
      continue;
    }
    struct stat info {};
    stat(entrada.c_str(), &info);
    const double megas = static_cast<double>(info.st_size) / 1e6;

    std::vector<double> leido, analizado, refinado, construido, escrito, reemplazado, formateado, todo;
    std::uint32_t bloques = 0;
    double megas_salida = 0;
    for (int r = 0; r < f.repeticiones; ++r) {
      // The whole job, as the program runs it, phase by phase. It writes a
      // file that does not exist yet: freeing the blocks of the output of
      // the run before belongs to no run (it is timed apart below).
      std::remove(minimo_dfa.c_str());
      analizado.push_back(analiza(entrada));
      minimo::g = {};
      auto t0 = reloj::now();
      lee(entrada);
      auto t1 = reloj::now();
      minimo::particion_final p = minimo::refina(minimo::g.DFA, minimo::g.alfa);
      auto t2 = reloj::now();
      bloques = p.num_bloques;
      minimo::construir_DFA(p);
      p = {};
      auto t3 = reloj::now();
      escribe(minimo::g.DFAmin, minimo_dfa);
      auto t4 = reloj::now();
      leido.push_back(std::chrono::duration<double>(t1 - t0).count());
      refinado.push_back(std::chrono::duration<double>(t2 - t1).count());
      construido.push_back(std::chrono::duration<double>(t3 - t2).count());
      escrito.push_back(std::chrono::duration<double>(t4 - t3).count());
      todo.push_back(std::chrono::duration<double>(t4 - t0).count());
      formateado.push_back(formatea(minimo::g.DFAmin));
      // The write again, over the file just written: the old file's blocks
      // are freed as the new one takes its name.
      const auto t5 = reloj::now();
      escribe(minimo::g.DFAmin, minimo_dfa);
      reemplazado.push_back(std::chrono::duration<double>(reloj::now() - t5).count());
    }
    struct stat salida {};
    stat(minimo_dfa.c_str(), &salida);
    megas_salida = static_cast<double>(salida.st_size) / 1e6;
    minimo::g = {};
    // A padded file must also pass with twice its size of address space.
    const unsigned long long espacio = f.relleno ? 2ULL * static_cast<unsigned long long>(info.st_size) : 0;
    const long pico = medida::pico_aparte(argv[0], {programa, entrada, minimo_dfa, std::to_string(espacio)});
    const double pico_mb = pico < 0 ? -1.0 : static_cast<double>(pico) / 1e6;
    const double lectura = medida::mediana(leido), escritura = medida::mediana(escrito);
    std::printf(
        "%-10s %9.1f %4d %7.3f %6.0f %6.0f %7.3f %7.3f %7.3f %6.0f %6.0f %6.0f %7.3f %8.1f %6.2f  (%u blocks)\n",
        f.nombre, megas, f.repeticiones, lectura, megas / lectura, megas / medida::mediana(analizado),
        medida::mediana(refinado), medida::mediana(construido), escritura, megas_salida / escritura,
        megas_salida / medida::mediana(reemplazado), megas_salida / medida::mediana(formateado), medida::mediana(todo),
        pico_mb, pico < 0 ? -1.0 : pico_mb / megas, bloques);
    std::fflush(stdout);
    std::remove(minimo_dfa.c_str());
    std::remove(entrada.c_str());
  }
  return 0;
}
