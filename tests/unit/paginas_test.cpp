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

// The tables made while the heap's next pages fault in, and one made
// before, keep their bytes; so does a block far beyond what is made.
TEST(PreparaMonton, TablesMadeWhileTheHeapsPagesFaultInKeepEveryByte) {
  constexpr std::size_t n = std::size_t{4} << 20;  // 16 MiB a table
  std::vector<std::uint32_t> antes(n);
  for (std::size_t i = 0; i < n; ++i) antes[i] = valor(i);
  std::vector<std::vector<std::uint32_t>> tablas;
  {
    const basic::prepara_monton monton(4 * n * sizeof(std::uint32_t));
    for (std::size_t t = 0; t < 3; ++t) {
      tablas.emplace_back(n);
      for (std::size_t i = 0; i < n; ++i) tablas.back()[i] = valor(i + t);
    }
  }
  { const basic::prepara_monton monton(std::size_t{1} << 29); }
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(antes[i], valor(i)) << i;
    for (std::size_t t = 0; t < 3; ++t) ASSERT_EQ(tablas[t][i], valor(i + t)) << t << " " << i;
  }
}

}  // namespace
