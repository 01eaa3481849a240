// The partition refinement, pass by pass: each pass orders the states of
// every block by the blocks of their first-match targets, symbol by symbol
// in alphabet order (no transition after every block), and cuts a new block
// at every change of that key. A state whose target is in no block leaves.
#include <algorithm>
#include <numeric>

#include "minimo_refina_simple.h"

namespace minimo::prueba {

particion_final refina_simple(const automata& DFA, std::string_view alfa) {
  const auto n = static_cast<std::size_t>(DFA.num_estados);
  const std::size_t m = alfa.size();
  particion_final p;
  p.bloque.assign(n, 0);
  // Accepting states form block 0, the others block 1.
  bool hay_final = false;
  for (std::size_t s = 0; s < n; ++s) {
    p.bloque[s] = DFA.estados[s].final != 0 ? 0 : 1;
    hay_final = hay_final || DFA.estados[s].final != 0;
  }
  if (!hay_final)
    for (auto& b : p.bloque) b = 0;

  // First-match targets, -1 for none.
  std::vector<std::int32_t> objetivo(n * m, -1);
  for (std::size_t s = 0; s < n; ++s)
    for (std::size_t a = 0; a < m; ++a)
      for (const transicion& t : DFA.de(static_cast<std::int32_t>(s)))
        if (t.simb == alfa[a]) {
          objetivo[s * m + a] = t.destino;
          break;
        }

  constexpr std::int64_t ninguno = std::int64_t{1} << 40;  // no transition: after every block
  std::vector<std::int64_t> clave(n * (m + 1));
  std::vector<std::int32_t> orden;
  std::vector<std::int32_t> nuevo(n);
  std::uint32_t bloques = n == 0 ? 0
                                 : (hay_final && std::any_of(DFA.estados.begin(), DFA.estados.end(),
                                                             [](const estado& e) { return e.final == 0; })
                                        ? 2
                                        : 1);
  while (true) {
    orden.clear();
    for (std::size_t s = 0; s < n; ++s) {
      if (p.bloque[s] < 0) continue;
      std::int64_t* k = &clave[s * (m + 1)];
      k[0] = p.bloque[s];
      bool sale = false;
      for (std::size_t a = 0; a < m && !sale; ++a) {
        std::int32_t t = objetivo[s * m + a];
        if (t == -1) {
          k[a + 1] = ninguno;
        } else if (t < 0 || static_cast<std::size_t>(t) >= n || p.bloque[static_cast<std::size_t>(t)] < 0) {
          sale = true;
        } else {
          k[a + 1] = p.bloque[static_cast<std::size_t>(t)];
        }
      }
      if (!sale) orden.push_back(static_cast<std::int32_t>(s));
    }
    auto menor = [&](std::int32_t x, std::int32_t y) {
      const std::int64_t* kx = &clave[static_cast<std::size_t>(x) * (m + 1)];
      const std::int64_t* ky = &clave[static_cast<std::size_t>(y) * (m + 1)];
      return std::lexicographical_compare(kx, kx + m + 1, ky, ky + m + 1);
    };
    std::sort(orden.begin(), orden.end(), menor);
    std::fill(nuevo.begin(), nuevo.end(), -1);
    std::int32_t actual = -1;
    for (std::size_t i = 0; i < orden.size(); ++i) {
      if (i == 0 || menor(orden[i - 1], orden[i])) ++actual;
      nuevo[static_cast<std::size_t>(orden[i])] = actual;
    }
    auto cuenta = static_cast<std::uint32_t>(actual + 1);
    bool igual = cuenta == bloques &&
                 orden.size() == static_cast<std::size_t>(std::count_if(p.bloque.begin(), p.bloque.end(),
                                                                        [](std::int32_t b) { return b >= 0; }));
    p.bloque.swap(nuevo);
    bloques = cuenta;
    if (igual) break;
  }
  p.num_bloques = bloques;
  pon_representantes(p);
  return p;
}

}  // namespace minimo::prueba
