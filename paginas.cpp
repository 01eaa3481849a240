#include "paginas.h"

#include <cstdint>
#include <system_error>

#include <unistd.h>

#include "plataforma.h"

namespace plataforma {

namespace {

constexpr std::uintptr_t trozo = std::uintptr_t{1} << 20;  // the pages of one call, a whole number of them

// The system's page, a power of two: the calls take whole pages only.
std::uintptr_t pagina() {
  const long bytes = sysconf(_SC_PAGESIZE);
  return bytes > 0 ? static_cast<std::uintptr_t>(bytes) : 4096;
}

// Front to back, as the caller fills the table: the thread faults pages in
// faster than a parser fills them, so it keeps ahead of the caller, which
// then meets no fault at all (taken from the end backwards, the two met
// near the middle: random 10^6 x 26 was read 7 % faster this way).
void rellena(std::uintptr_t desde, std::uintptr_t hasta, const std::atomic<bool>& basta) {
  while (hasta > desde && !basta.load(std::memory_order_relaxed)) {
    const std::uintptr_t fin = hasta - desde > trozo ? desde + trozo : hasta;
    // Where the pages cannot be had, the caller's own writes fault them in
    // as usual.
    if (!puebla_paginas(reinterpret_cast<void*>(desde), fin - desde)) return;
    desde = fin;
  }
}

}  // namespace

adelanta_paginas::adelanta_paginas(const void* inicio, std::size_t bytes, std::size_t desde_bytes) {
  if (!se_pueden_poblar_paginas() || bytes < desde_bytes || !varios_procesadores()) return;
  const auto p = reinterpret_cast<std::uintptr_t>(inicio);
  const std::uintptr_t mascara = pagina() - 1;
  const std::uintptr_t desde = (p + mascara) & ~mascara;
  const std::uintptr_t hasta = (p + bytes) & ~mascara;
  try {
    hilo_ = std::thread(rellena, desde, hasta, std::cref(basta_));
  } catch (const std::system_error&) {
    // No thread to be had: the pages fault in as the table is filled.
  }
}

adelanta_paginas::~adelanta_paginas() {
  basta_.store(true, std::memory_order_relaxed);
  if (hilo_.joinable()) hilo_.join();
}

}  // namespace plataforma
