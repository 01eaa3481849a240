// gomix on arbitrary bytes: the reader, the three computations and the
// report, in memory. Every input must end normally or through one of the
// ending routines; a grammar that was read must give the sets of the
// textbook fixpoint.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "en_proceso.h"
#include "gomix.h"
#include "gomix_leida.h"
#include "gomix_referencia.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > (1 << 16)) return 0;
  using gomix::g;
  g = {};
  bool leido = false;
  const prueba::ejecucion r = prueba::en_proceso([&] {
    scan::entrada f(std::string_view(reinterpret_cast<const char*>(datos), tamano));
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    leido = true;
    gomix::calcula_e_imprime();
  });
  if (r.estado != 0) {
    if (leido) std::abort();  // only the reader may end the program
    return 0;
  }
  // The reference is slow on long rules; it checks the smaller grammars.
  if (tamano <= 4096) {
    referencia::gramatica gr = prueba::gramatica_leida();
    if (r.consola != referencia::informe(gr, referencia::calcula(gr))) std::abort();
  }
  return 0;
}
