// The key sorts against std::stable_sort on keys of every shape: one, two
// and more components, narrow and full-width components, block positions
// that take few values or many, few keys and many (where the sorts switch
// from comparison to radix sort, wider digits and counting by rank), and
// key indices with gaps.
#include "refinado/ordena_claves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace minimo {
namespace {

struct forma {
  std::uint32_t cuantos;  // keys to sort
  std::uint32_t l;        // components per key
  std::uint32_t valores;  // distinct values per component (0: any at all)
  bool posiciones;        // components are block positions below the bound
  bool huecos;            // the indices skip some keys
};

TEST(OrdenaClaves, GivesTheOrderOfAStableSort) {
  const std::uint32_t cuantos[] = {0, 1, 2, 7, 127, 128, 511, 512, 3000, 70000};
  const std::uint32_t longitudes[] = {1, 2, 3, 5};
  const std::uint32_t valores[] = {1, 3, 40, 5000, 0};
  std::mt19937 azar(1234);
  for (std::uint32_t c : cuantos)
    for (std::uint32_t l : longitudes)
      for (std::uint32_t v : valores)
        for (bool posiciones : {false, true})
          for (bool huecos : {false, true}) {
            const forma f{c, l, v, posiciones, huecos};
            SCOPED_TRACE(std::to_string(f.cuantos) + " keys of " + std::to_string(f.l) + ", " +
                         std::to_string(f.valores) + " values" + (f.posiciones ? ", positions" : "") +
                         (f.huecos ? ", with gaps" : ""));
            // Positions lie below the number of states, here the keys' count.
            const std::uint32_t tope = std::max<std::uint32_t>(2 * f.cuantos, 16);
            const std::uint32_t total = f.huecos ? 2 * f.cuantos : f.cuantos;  // keys stored
            std::vector<clave_t> k(std::size_t{total} * f.l);
            std::vector<clave_t> elegidos;  // the values the components take
            for (std::uint32_t i = 0; i < std::max<std::uint32_t>(f.valores, 1); ++i)
              elegidos.push_back(f.posiciones ? static_cast<clave_t>(azar() % tope) : static_cast<clave_t>(azar()));
            for (clave_t& x : k) {
              if (f.valores != 0)
                x = elegidos[azar() % elegidos.size()];
              else
                x = f.posiciones ? static_cast<clave_t>(azar() % tope) : static_cast<clave_t>(azar());
            }
            std::vector<std::uint32_t> orden;
            for (std::uint32_t i = 0; i < total; ++i)
              if (!f.huecos || azar() % 2 == 0) orden.push_back(i);
            const std::vector<std::uint32_t> original = orden;
            std::vector<std::uint32_t> esperado = orden;
            std::stable_sort(esperado.begin(), esperado.end(), [&](std::uint32_t x, std::uint32_t y) {
              return menor(&k[std::size_t{x} * f.l], &k[std::size_t{y} * f.l], f.l);
            });
            ordenador_claves o(tope);
            o.ordena(orden.data(), static_cast<std::uint32_t>(orden.size()), k.data(), f.l, f.posiciones);
            ASSERT_EQ(orden, esperado);
            // A second sort reuses the buffers the first one left.
            orden = original;
            o.ordena(orden.data(), static_cast<std::uint32_t>(orden.size()), k.data(), f.l, f.posiciones);
            ASSERT_EQ(orden, esperado);
          }
}

// Many blocks sorted at once: each block's order is that of a stable sort
// of its own keys, for keys of no bits to full width, blocks of one key to
// more than a run of the sort holds, and runs that end inside the table.
TEST(OrdenaClaves, SortsManyBlocksAtOnceAsEachAlone) {
  std::mt19937 azar(4321);
  struct caso {
    std::vector<std::size_t> tamanos;  // of the blocks, in order
    std::uint32_t bits;                // of the keys
  };
  std::vector<caso> casos = {{{1}, 0}, {{2, 3}, 1}, {{70000}, 12}, {{5, 70000, 3}, 31}};
  for (std::uint32_t bits : {0U, 5U, 11U, 12U, 22U, 32U}) {
    caso c{{}, bits};
    for (std::size_t total = 0; total < 200000;) total += c.tamanos.emplace_back(1 + azar() % 60);
    casos.push_back(c);
  }
  for (const caso& c : casos) {
    std::vector<std::size_t> desde{0};
    for (std::size_t t : c.tamanos) desde.push_back(desde.back() + t);
    SCOPED_TRACE(std::to_string(c.tamanos.size()) + " blocks, " + std::to_string(c.bits) + " bits");
    std::vector<clave_t> k(desde.back());
    for (clave_t& x : k) x = c.bits == 0 ? 0 : static_cast<clave_t>(azar() >> (32 - c.bits));
    std::vector<std::uint32_t> orden(k.size());
    ordena_bloques_de_una_vez(orden.data(), desde, k.data(), c.bits);
    for (std::size_t b = 0; b + 1 < desde.size(); ++b) {
      std::vector<std::uint32_t> esperado(desde[b + 1] - desde[b]);
      for (std::uint32_t j = 0; j < esperado.size(); ++j) esperado[j] = j;
      const clave_t* kb = k.data() + desde[b];
      std::stable_sort(esperado.begin(), esperado.end(),
                       [&](std::uint32_t x, std::uint32_t y) { return kb[x] < kb[y]; });
      ASSERT_TRUE(std::equal(esperado.begin(), esperado.end(), orden.begin() + static_cast<std::ptrdiff_t>(desde[b])))
          << "block " << b;
    }
  }
}

}  // namespace
}  // namespace minimo
