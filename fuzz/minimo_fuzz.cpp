// The whole minimizer on arbitrary bytes, in memory: read, refine, build,
// write. Every input must end normally or through an ending routine, never
// crash or hang. A successful run's output must read back and write again
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "en_proceso.h"
#include "minimo.h"

namespace {

// Runs the pipeline on `texto`; the output file's bytes, or false when an
// ending routine stopped the run.
bool minimiza_texto(std::string_view texto, std::string& salida) {
  using namespace minimo;
  g = {};
  return prueba::en_proceso([&] {
           {
             scan::entrada fichero(texto);
             leerDFA(fichero);
           }
           minimiza();
           basic::salida memoria;
           salvar_DFA(g.DFAmin, memoria);
           salida = memoria.texto();
         }).estado == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 64 * 1024) return -1;  // keeps each run short
  std::string salida;
  if (!minimiza_texto(std::string_view(reinterpret_cast<const char*>(datos), tamano), salida)) return 0;

  // What was written reads back into the same automaton.
  {
    using namespace minimo;
    g = {};
    if (prueba::en_proceso([&] {
          scan::entrada fichero(salida);
          leerDFA(fichero);
        }).estado != 0)
      __builtin_trap();
    basic::salida otra;
    salvar_DFA(g.DFA, otra);
    if (otra.texto() != salida) __builtin_trap();
  }
  return 0;
}
