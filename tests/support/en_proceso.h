// Runs a piece of a program in process, the way `basic::ejecuta` runs a
// whole one: the console goes to memory, and an ending routine's
// `fin_programa` becomes the exit status instead of leaving the caller.
// Free of gtest, so the fuzz targets and benchmarks use it too.
#pragma once

#include <string>
#include <utility>

#include "basic.h"

namespace prueba {

// What a run left behind.
struct ejecucion {
  int estado = 0;       // 0, or the status of the ending routine that stopped it
  std::string consola;  // everything written on the console (CR LF expanded)
};

// Calls f() with the console captured; a std::bad_alloc is not caught.
template <class F>
ejecucion en_proceso(F&& f) {
  ejecucion r;
  basic::captura captura;
  try {
    std::forward<F>(f)();
  } catch (const basic::fin_programa& fin) {
    r.estado = fin.estado;
  }
  r.consola = captura.texto();
  return r;
}

}  // namespace prueba
