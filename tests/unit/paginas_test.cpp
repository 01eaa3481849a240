#include "paginas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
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
    const basic::adelanta_paginas paginas(nueva, n);
    for (std::size_t i = 0; i < n; ++i) nueva.push_back(valor(i));
  }
  std::vector<std::uint32_t> escrita(n);
  for (std::size_t i = 0; i < n; ++i) escrita[i] = valor(i);
  { const basic::adelanta_paginas paginas(escrita, n); }
  // Asking for more than the room, and stopping at once, are both harmless.
  { const basic::adelanta_paginas paginas(escrita, 2 * n); }
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(nueva[i], valor(i)) << i;
    ASSERT_EQ(escrita[i], valor(i)) << i;
  }
}

// Each index of the range is handed to exactly one half, whatever the
// size, the threshold and the number of processors.
TEST(EnDosMitades, CoversTheRangeOnceInRangesThatDoNotOverlap) {
  for (std::size_t n : {0, 1, 127, 128, 129, 1000, 65536, 100003}) {
    for (std::size_t minimo : {std::size_t{0}, std::size_t{1} << 16}) {
      std::vector<std::uint8_t> visto(n, 0);
      std::vector<std::pair<std::size_t, std::size_t>> tramos(2);
      std::atomic<int> llamadas{0};
      basic::en_dos_mitades(n, minimo, [&](std::size_t desde, std::size_t hasta) {
        tramos[static_cast<std::size_t>(llamadas++)] = {desde, hasta};
        for (std::size_t i = desde; i < hasta; ++i) ++visto[i];
      });
      ASSERT_LE(llamadas.load(), 2);
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(visto[i], 1) << "n " << n << ", index " << i;
      if (llamadas.load() == 2) {
        EXPECT_EQ(std::min(tramos[0].second, tramos[1].second) % 64, 0U);
      }
    }
  }
}

}  // namespace
