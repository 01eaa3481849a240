// gomix's grammar reader on arbitrary bytes, by its direct parse and by
// the exact scans alone: both must end the same way, with the same console
// text, the same tables and the same reading position.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "en_proceso.h"
#include "gomix.h"
#include "lectura_llana.h"

namespace {

// The status, the console text, the tables and the position, as one text.
std::string lee(std::string_view bytes, bool llana) {
  using gomix::g;
  g = {};
  scan::entrada f(bytes);
  const prueba::ejecucion e = prueba::en_proceso(
      [&] { g.gram = gomix::lectura_gra::lee_gramatica(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto, llana); });
  std::string r = std::to_string(e.estado) + '\n' + e.consola + '\n' + std::to_string(g.num_simb) + ' ' +
                  std::to_string(g.num_term) + ' ' + std::to_string(g.num_no_term) + ' ' + g.alfabeto + '\n';
  for (std::size_t nt = 0; nt < g.gram.size() && e.estado == 0; ++nt)
    r += g.gram[nt] == nullptr ? std::string("-\n") : g.gram[nt]->simbolos + "#\n";
  r += std::to_string(f.posicion()) + (f.eof() ? " eof" : "");
  g = {};
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > (1 << 16)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(datos), tamano);
  if (lee(bytes, true) != lee(bytes, false)) std::abort();
  return 0;
}
