// A compact dump of an automaton, for comparisons and failure messages:
// "num_estados inicial alfa=... | s final: simb destino ... | ...".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "minimo.h"

namespace minimo::prueba {

inline std::string vuelca(const automata& a, std::string_view alfa) {
  std::string r = std::to_string(a.num_estados) + " " + std::to_string(a.inicial) + " alfa=";
  r += alfa;
  for (std::int32_t s = 0; s < static_cast<std::int32_t>(a.estados.size()); ++s) {
    r += " | " + std::to_string(s) + " " + std::to_string(a.estados[static_cast<std::size_t>(s)].final) + ":";
    for (const transicion& t : a.de(s)) {
      r += ' ';
      r += t.simb;
      r += std::to_string(t.destino);
    }
  }
  return r;
}

}  // namespace minimo::prueba
