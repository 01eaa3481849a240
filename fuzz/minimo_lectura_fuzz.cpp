// The reader's direct parse of plain lines against its exact scans on
// arbitrary bytes: the same automaton, alphabet, message and status, or a
// trap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "minimo_dos_caminos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 64 * 1024) return -1;  // keeps each run short
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  using minimo::camino;
  if (!(minimo::prueba::lee_por(texto, camino::EXACTO) == minimo::prueba::lee_por(texto, camino::RAPIDO)))
    __builtin_trap();
  return 0;
}
