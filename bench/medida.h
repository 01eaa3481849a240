// What the benchmarks share: the median of their runs, and the peak
// resident memory of a program run in a fresh process.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace medida {

// The median of the values (the mean of the middle two for an even count).
double mediana(std::vector<double> v);

// The options every benchmark takes: --repeticiones R, --carpeta DIR,
// --programa PATH, and one that names a single case to run.
struct opciones {
  int repeticiones;      // runs to take the median of
  std::string carpeta;   // where the files are written
  std::string programa;  // the program whose peak memory is measured
  std::string solo;      // one case only, when given

  // Takes argv[i] and its value, moving i past the option, when it is one
  // of them (`caso` the name of the single-case option); false otherwise.
  bool toma(int& i, int argc, char** argv, const char* caso);
};

// The path of the program `nombre` of the build this benchmark (`yo`, its
// argv[0]) belongs to: benchmarks are built one folder below the programs.
std::string programa_del_build(const char* yo, const char* nombre);

// Runs orden[0] with the rest of `orden` as its arguments, its standard
// output thrown away, its address space bounded by `espacio`; its peak
// resident set in bytes, or -1 when it cannot run or does not exit with 0.
// A forked child starts out holding the resident pages of its parent, and
// the kernel counts them in the child's peak, so this must run in a small
// process: a benchmark calls it from a fresh copy of itself (`pico_aparte`).
long pico_de_memoria(const std::vector<std::string>& orden, rlim_t espacio = RLIM_INFINITY);

// Starts a fresh copy of this benchmark (`yo`, its argv[0]) with "--pico"
// and `argumentos`, which must print one number (the peak it measured with
// pico_de_memoria) and exit with 0; that number, or -1 when it fails.
long pico_aparte(const char* yo, const std::vector<std::string>& argumentos);

}  // namespace medida
