// Linux: large pages asked for with madvise.
#include <sys/mman.h>

#include <cstdint>

#include "paginas_grandes.h"

namespace gomix {

#if defined(MADV_HUGEPAGE)
void pide_paginas_grandes(const void* inicio, std::size_t bytes) {
  constexpr std::uintptr_t grande = std::uintptr_t{1} << 21;
  const auto p = reinterpret_cast<std::uintptr_t>(inicio);
  // The start rounds up and the end rounds down, so memory outside the range is never advised: 3
  // MiB to 9 MiB becomes 4 MiB to 8 MiB.
  const std::uintptr_t desde = (p + grande - 1) & ~(grande - 1);
  const std::uintptr_t hasta = (p + bytes) & ~(grande - 1);
  // Without a whole large page inside, hasta can fall below desde and the unsigned length would
  // wrap. A refused request leaves the memory usable as before, so the result is dropped.
  if (hasta > desde) madvise(reinterpret_cast<void*>(desde), hasta - desde, MADV_HUGEPAGE);
}
#else
void pide_paginas_grandes(const void*, std::size_t) {}
#endif

}  // namespace gomix
