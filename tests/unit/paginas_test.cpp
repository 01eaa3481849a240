#include "paginas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::uint32_t valor(std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761U); }

// The pages are faulted in beside the writes, and over bytes already
// written: neither may change a byte of the table.
TEST(AdelantaPaginas, TablesKeepEveryByteWrittenBeforeAndWhileTheirPagesFaultIn) {
  constexpr std::size_t n = std::size_t{12} << 20;  // 48 MiB of entries, well above the threshold
  std::vector<std::uint32_t> nueva;
  nueva.reserve(n);
  {
    const plataforma::adelanta_paginas paginas(nueva, n);
    for (std::size_t i = 0; i < n; ++i) nueva.push_back(valor(i));
  }
  std::vector<std::uint32_t> escrita(n);
  for (std::size_t i = 0; i < n; ++i) escrita[i] = valor(i);
  { const plataforma::adelanta_paginas paginas(escrita, n); }
  // Asking for more than the room, and stopping at once, are both harmless.
  { const plataforma::adelanta_paginas paginas(escrita, 2 * n); }
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(nueva[i], valor(i)) << i;
    ASSERT_EQ(escrita[i], valor(i)) << i;
  }
}

}  // namespace
