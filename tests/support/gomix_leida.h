// The grammar gomix has just read (gomix::g), by symbol numbers, in the
// form of the reference model of gomix_referencia.h, for the checks that
// compare the program's sets or table with the model's.
#pragma once

#include <cstdint>
#include <vector>

#include "gomix.h"
#include "gomix_referencia.h"

namespace prueba {

inline referencia::gramatica gramatica_leida() {
  using gomix::g;
  referencia::gramatica gr;
  gr.alfabeto = g.alfabeto;
  gr.num_term = g.num_term;
  gr.reglas.resize(g.num_no_term);
  for (std::size_t nt = 0; nt < g.gram.size(); ++nt) {
    if (g.gram[nt] == nullptr) continue;
    for (gomix::alternativa alt : gomix::alternativas(g.gram[nt].get())) {
      std::vector<std::uint32_t> simbolos;
      for (char c : alt)
        if (c != gomix::fin_alternativa) simbolos.push_back(static_cast<std::uint32_t>(gomix::sim_to_num(c)));
      gr.reglas[nt].push_back(simbolos);
    }
  }
  return gr;
}

}  // namespace prueba
