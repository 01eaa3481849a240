// The minimizer at scale: writes three families of .DFA files (a random
// complete automaton over 2 symbols, one over 26, and a chain whose
// refinement needs one pass per state), then times, side by side, reading
// and writing each file alone and the whole minimization (read, refine,
// build, write), and reports the ratio of their medians. It also runs the
// built `minimizar` on each file and compares its peak resident memory with
// the size of the input. It prints and asserts nothing.
//
//   minimo_bench [--estados N] [--repeticiones R] [--carpeta DIR] [--programa PATH]
//                [--familia random2|random26|chain]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "minimo.h"
#include "scan.h"

namespace {

using reloj = std::chrono::steady_clock;

struct familia {
  const char* nombre;    // for the report and the file name
  int simbolos;          // 0 for the chain
  int repeticiones = 0;  // runs to take the median of
};

// Writes the file of one family with CR LF line ends, as the programs
// write them: state i accepts with probability 1/2 and goes on each symbol
// to a random state; the chain goes from i to i + 1 on a, the last accepts.
void genera(const familia& f, std::uint32_t n, const std::string& nombre) {
  std::FILE* out = std::fopen(nombre.c_str(), "wb");
  if (out == nullptr) {
    std::perror(nombre.c_str());
    std::exit(2);
  }
  std::mt19937_64 azar(12345 + static_cast<unsigned>(f.simbolos));
  std::string t;
  t.reserve(1 << 20);
  t += std::to_string(n) + "\r\n0\r\n";
  for (std::uint32_t i = 0; i < n; ++i) {
    t += std::to_string(i);
    if (f.simbolos == 0) {
      if (i + 1 < n)
        t += " 0 1 a " + std::to_string(i + 1);
      else
        t += " 1 0";
    } else {
      t += azar() % 2 ? " 1 " : " 0 ";
      t += std::to_string(f.simbolos);
      for (int a = 0; a < f.simbolos; ++a) {
        t += ' ';
        t += static_cast<char>('a' + a);
        t += ' ';
        t += std::to_string(azar() % n);
      }
    }
    t += "\r\n";
    if (t.size() >= (1 << 20) - 512) {
      std::fwrite(t.data(), 1, t.size(), out);
      t.clear();
    }
  }
  std::fwrite(t.data(), 1, t.size(), out);
  std::fclose(out);
}

void lee(const std::string& entrada) {
  scan::entrada f;
  if (!scan::entrada::abre(entrada.c_str(), f)) {
    std::fprintf(stderr, "cannot read %s\n", entrada.c_str());
    std::exit(2);
  }
  minimo::leerDFA(f);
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

double segundos(reloj::time_point desde) { return std::chrono::duration<double>(reloj::now() - desde).count(); }

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs the program on the file; its peak resident set in bytes, or -1. A
// forked child starts out holding the resident pages of its parent, and
// the kernel counts them in the child's peak, so this must run in a small
// process: main calls it through a fresh copy of this program (`mide`).
long pico_de_memoria(const std::string& programa, const std::string& entrada, const std::string& salida) {
  pid_t hijo = fork();
  if (hijo < 0) return -1;
  if (hijo == 0) {
    execl(programa.c_str(), programa.c_str(), entrada.c_str(), salida.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int estado = 0;
  rusage uso{};
  if (wait4(hijo, &estado, 0, &uso) < 0 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return -1;
  return uso.ru_maxrss * 1024L;
}

// The peak of the program on the file, measured by a fresh copy of this
// benchmark started with --pico, which prints it; -1 when that fails.
long mide(const char* yo, const std::string& programa, const std::string& entrada, const std::string& salida) {
  int tubo[2];
  if (pipe(tubo) != 0) return -1;
  pid_t hijo = fork();
  if (hijo < 0) return -1;
  if (hijo == 0) {
    dup2(tubo[1], STDOUT_FILENO);
    close(tubo[0]);
    close(tubo[1]);
    execl("/proc/self/exe", yo, "--pico", programa.c_str(), entrada.c_str(), salida.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(tubo[1]);
  std::string texto;
  char trozo[64];
  ssize_t leidos;
  while ((leidos = read(tubo[0], trozo, sizeof trozo)) > 0) texto.append(trozo, static_cast<std::size_t>(leidos));
  close(tubo[0]);
  int estado = 0;
  if (waitpid(hijo, &estado, 0) < 0 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || texto.empty()) return -1;
  return std::strtol(texto.c_str(), nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--pico") == 0) {
    std::printf("%ld\n", pico_de_memoria(argv[2], argv[3], argv[4]));
    return 0;
  }
  std::uint32_t n = 1'000'000;
  int repeticiones = 5;
  std::string carpeta = "/tmp/minimo_bench";
  std::string solo;  // one family only, when given
  std::string programa = std::string(argv[0]);
  programa = programa.substr(0, programa.find_last_of('/') + 1) + "../minimizar";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--estados") == 0) n = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (std::strcmp(argv[i], "--repeticiones") == 0) repeticiones = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--carpeta") == 0) carpeta = argv[i + 1];
    else if (std::strcmp(argv[i], "--programa") == 0) programa = argv[i + 1];
    else if (std::strcmp(argv[i], "--familia") == 0) solo = argv[i + 1];
  }
  if (n < 1 || repeticiones < 1) return 2;
  mkdir(carpeta.c_str(), 0755);

  const familia familias[] = {{"random2", 2, repeticiones},
                              {"random26", 26, std::max(1, (repeticiones + 1) / 2)},
                              {"chain", 0, repeticiones}};
  std::printf("%u states; medians of the runs; times in seconds\n", n);
  std::printf("%-9s %10s %5s %10s %10s %10s %10s %7s %10s %7s\n", "family", "input MB", "runs", "read+write",
              "minimize", "refine", "build", "ratio", "peak MB", "x input");
  for (const familia& f : familias) {
    if (!solo.empty() && solo != f.nombre) continue;
    const std::string entrada = carpeta + "/" + f.nombre + ".DFA";
    const std::string copia = carpeta + "/" + f.nombre + ".copia.DFA";
    const std::string minimo_dfa = carpeta + "/" + f.nombre + ".min.DFA";
    genera(f, n, entrada);
    struct stat info {};
    stat(entrada.c_str(), &info);
    const double megas = static_cast<double>(info.st_size) / 1e6;

    std::vector<double> solo_es, todo, refinado, construido;
    std::uint32_t bloques = 0;
    for (int r = 0; r < f.repeticiones; ++r) {
      // Read and write alone: what the program does minus refine and build.
      minimo::g = {};
      auto t0 = reloj::now();
      lee(entrada);
      escribe(minimo::g.DFA, copia);
      solo_es.push_back(segundos(t0));

      // The whole pipeline, as the program runs it.
      minimo::g = {};
      t0 = reloj::now();
      lee(entrada);
      auto t1 = reloj::now();
      minimo::particion_final p = minimo::refina(minimo::g.DFA, minimo::g.alfa);
      refinado.push_back(segundos(t1));
      bloques = p.num_bloques;
      auto t2 = reloj::now();
      minimo::construir_DFA(p);
      construido.push_back(segundos(t2));
      p = {};
      escribe(minimo::g.DFAmin, minimo_dfa);
      todo.push_back(segundos(t0));
    }
    minimo::g = {};
    const long pico = mide(argv[0], programa, entrada, minimo_dfa);
    const double a = mediana(solo_es), b = mediana(todo);
    std::printf("%-9s %10.1f %5d %10.3f %10.3f %10.3f %10.3f %7.2f %10.1f %7.2f   (%u blocks)\n", f.nombre, megas,
                f.repeticiones, a, b, mediana(refinado), mediana(construido), b / a, pico < 0 ? -1.0 : static_cast<double>(pico) / 1e6,
                pico < 0 ? -1.0 : static_cast<double>(pico) / 1e6 / megas, bloques);
    std::fflush(stdout);
    std::remove(copia.c_str());
    std::remove(minimo_dfa.c_str());
    std::remove(entrada.c_str());
  }
  return 0;
}
