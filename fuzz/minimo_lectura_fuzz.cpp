// The reader's ways against its exact scans on arbitrary bytes: the direct
// parse of plain lines on the whole text, and the reading by pieces on the
// file's own bytes, in pieces of a few bytes that cut lines everywhere and
// in one large piece. Wherever a way takes the input, the same automaton,
// alphabet, message and status, or a trap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "minimo_dos_caminos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 64 * 1024) return -1;  // keeps each run short
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  using minimo::camino;
  namespace prueba = minimo::prueba;
  const prueba::leido exacto = prueba::lee_por(texto, camino::EXACTO);
  if (!(exacto == prueba::lee_por(texto, camino::RAPIDO))) __builtin_trap();
  // The sizes of the pieces and of the reads change with the input's size.
  const std::size_t pieza = 1 + tamano % 23;
  const std::size_t corte = 1 + tamano / 23 % 37;
  for (const prueba::por_piezas& trozos :
       {prueba::lee_a_trozos(texto, pieza, corte), prueba::lee_a_trozos(texto, 1 << 16, 1 << 16)})
    if (trozos.tomado && !(trozos.r == exacto)) __builtin_trap();
  return 0;
}
