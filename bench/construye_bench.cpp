// The subset construction and the comparison at scale. It prints and
// asserts nothing.
//
// Construction: (a|b)*a(a|b)^(n-1), whose subset automaton has 2^n + 1
// states, for n = 16 and n = 20: Thompson's automaton, the subsets, the
// .DFA text (written to memory), and the whole program `construye` run on
// a file (its table to /dev/null), each the median of the runs, with the
// program's peak resident memory.
//
// Comparison: a random automaton of N states over 2 (and 26) symbols
// against a copy of it with its states renumbered at random (equivalent:
// every pair is visited) and against a copy with one accepting flag
// changed; the walk in this process and the whole program `compara` run
// on the two files.
//
//   construye_bench [--estados N] [--repeticiones R] [--carpeta DIR]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "basic.h"
#include "compara.h"
#include "construye.h"
#include "medida.h"
#include "minimo.h"
#include "tulvo.h"

namespace {

using reloj = std::chrono::steady_clock;

double segundos(reloj::time_point desde) { return std::chrono::duration<double>(reloj::now() - desde).count(); }

// Runs a program with its output thrown away; its exit status.
int corre(const std::vector<std::string>& orden) {
  const pid_t hijo = fork();
  if (hijo == 0) {
    const int nulo = open("/dev/null", O_WRONLY);
    dup2(nulo, 1);
    std::vector<char*> v;
    for (const std::string& s : orden) v.push_back(const_cast<char*>(s.c_str()));
    v.push_back(nullptr);
    execv(v[0], v.data());
    _exit(127);
  }
  int estado = 0;
  waitpid(hijo, &estado, 0);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

void escribe(const std::string& nombre, const std::string& texto) {
  std::FILE* f = std::fopen(nombre.c_str(), "wb");
  std::fwrite(texto.data(), 1, texto.size(), f);
  std::fclose(f);
}

std::string familia(int n) {
  std::string e = "(a|b)*a";
  for (int i = 1; i < n; ++i) e += "(a|b)";
  return e;
}

void construcciones(const medida::opciones& op, const std::string& yo) {
  std::printf("subset construction of (a|b)*a(a|b)^(n-1); medians of %d runs; times in seconds\n", op.repeticiones);
  std::printf("%3s %9s %10s %10s %10s %10s %9s\n", "n", "states", "thompson", "subsets", ".DFA text", "program",
              "peak MB");
  for (int n : {16, 20}) {
    const std::string e = familia(n);
    std::vector<double> thompson, subconjuntos, texto, programa;
    std::size_t estados = 0;
    const std::string entrada = op.carpeta + "/familia" + std::to_string(n) + ".IN";
    const std::string salida = op.carpeta + "/familia" + std::to_string(n) + ".DFA";
    escribe(entrada, e + "\n");
    for (int r = 0; r < op.repeticiones; ++r) {
      tulvo::g = {};
      tulvo::crea_first_t();
      tulvo::analizar(e);
      auto t0 = reloj::now();
      const construye::afn a = construye::thompson(tulvo::g.raiz);
      thompson.push_back(segundos(t0));
      t0 = reloj::now();
      construye::afd d;
      construye::subconjuntos(a, "ab", construye::maximo_de_estados, d);
      subconjuntos.push_back(segundos(t0));
      estados = d.num_estados();
      t0 = reloj::now();
      basic::salida memoria;
      minimo::salvar_DFA(construye::a_automata(d), memoria);
      texto.push_back(segundos(t0));
      t0 = reloj::now();
      corre({op.programa, entrada, salida});
      programa.push_back(segundos(t0));
    }
    const long pico = medida::pico_aparte(yo.c_str(), {op.programa, entrada, salida});
    std::printf("%3d %9zu %10.3f %10.3f %10.3f %10.3f %9.1f\n", n, estados, medida::mediana(thompson),
                medida::mediana(subconjuntos), medida::mediana(texto), medida::mediana(programa),
                static_cast<double>(pico) / 1e6);
  }
}

// A random automaton of n states over k symbols, every transition present,
// half the states accepting; renumbered by `orden` (state i becomes
// orden[i]), with the accepting flag of state `cambiado` flipped (none for -1).
minimo::automata al_azar(std::uint32_t n, int k, std::uint32_t semilla, const std::vector<std::uint32_t>& orden,
                         std::int64_t cambiado) {
  std::mt19937 azar(semilla);
  std::vector<std::uint32_t> destinos(static_cast<std::size_t>(n) * static_cast<std::size_t>(k));
  std::vector<std::int32_t> finales(n);
  for (auto& t : destinos) t = static_cast<std::uint32_t>(azar() % n);
  for (auto& f : finales) f = static_cast<std::int32_t>(azar() % 2);
  if (cambiado >= 0) finales[static_cast<std::size_t>(cambiado)] ^= 1;
  minimo::automata a;
  a.num_estados = static_cast<std::int32_t>(n);
  a.inicial = static_cast<std::int32_t>(orden[0]);
  a.estados.resize(n);
  a.trans.resize(destinos.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t q = orden[i];
    a.estados[q] = {q * static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k), finales[i]};
    for (int j = 0; j < k; ++j)
      a.trans[static_cast<std::size_t>(q) * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)] = {
          static_cast<char>('a' + j), static_cast<std::int32_t>(orden[destinos[static_cast<std::size_t>(i) * k + j]])};
  }
  return a;
}

void guarda(const minimo::automata& a, const std::string& nombre) {
  auto f = basic::salida::abre(nombre.c_str());
  minimo::salvar_DFA(a, *f);
  f->cierra();
}

void comparaciones(const medida::opciones& op, std::uint32_t n, const std::string& compara) {
  std::printf("\ncomparison of two automata of %u states; medians of %d runs; times in seconds\n", n, op.repeticiones);
  std::printf("%-9s %-12s %10s %10s %10s %10s\n", "symbols", "against", "pairs", "walk", "program", "status");
  for (int k : {2, 26}) {
    std::vector<std::uint32_t> identidad(n), mezcla(n);
    std::iota(identidad.begin(), identidad.end(), 0U);
    mezcla = identidad;
    std::shuffle(mezcla.begin(), mezcla.end(), std::mt19937(5));
    const minimo::automata a = al_azar(n, k, 1, identidad, -1);
    const std::string uno = op.carpeta + "/uno" + std::to_string(k) + ".DFA";
    guarda(a, uno);
    const compara::comparado ca = compara::de_automata(a);
    struct otro {
      const char* nombre;
      std::int64_t cambiado;
    };
    for (const otro& o : {otro{"renumbered", -1}, otro{"one flag", static_cast<std::int64_t>(n / 2)}}) {
      const minimo::automata b = al_azar(n, k, 1, mezcla, o.cambiado);
      const std::string dos = op.carpeta + "/dos" + std::to_string(k) + ".DFA";
      guarda(b, dos);
      const compara::comparado cb = compara::de_automata(b);
      std::vector<double> paseo, programa;
      compara::diferencia d;
      int estado = 0;
      for (int r = 0; r < op.repeticiones; ++r) {
        auto t0 = reloj::now();
        d = compara::compara(ca, cb);
        paseo.push_back(segundos(t0));
        t0 = reloj::now();
        estado = corre({compara, uno, dos});
        programa.push_back(segundos(t0));
      }
      std::printf("%-9d %-12s %10llu %10.3f %10.3f %10d\n", k, o.nombre, static_cast<unsigned long long>(d.pares),
                  medida::mediana(paseo), medida::mediana(programa), estado);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--pico") == 0) {
    std::printf("%ld\n", medida::pico_de_memoria(std::vector<std::string>(argv + 2, argv + argc)));
    return 0;
  }
  std::uint32_t n = 1'000'000;
  medida::opciones op{3, "/tmp/construye_bench", medida::programa_del_build(argv[0], "construye"), ""};
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--estados") == 0)
      n = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else
      op.toma(i, argc, argv, "--caso");
  }
  if (n < 1 || op.repeticiones < 1) return 2;
  mkdir(op.carpeta.c_str(), 0755);
  construcciones(op, argv[0]);
  comparaciones(op, n, medida::programa_del_build(argv[0], "compara"));
  return 0;
}
