// The textbook LL(1) table and the language of a grammar up to a length,
// kept for the tests only, over the plain sets of gomix_referencia.h: the
// FIRST set of a string, the prediction set of each alternative, the cells;
// and every word of terminals of at most n symbols that each nonterminal
// derives, found as a least fixpoint by concatenating what the symbols of
// each alternative derive.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gomix_referencia.h"

namespace referencia {

// FIRST of a string of symbol numbers, and whether it derives ε.
inline std::pair<std::set<std::uint32_t>, bool> primeros_cadena(const gramatica& gr, const conjuntos& c,
                                                                const std::vector<std::uint32_t>& cadena) {
  std::set<std::uint32_t> p;
  for (std::uint32_t x : cadena) {
    if (x < gr.num_term) {
      p.insert(x);
      return {p, false};
    }
    une(p, c.primeros[x - gr.num_term]);
    if (!c.anulable[x - gr.num_term]) return {p, false};
  }
  return {p, true};
}

// The cells: by (nonterminal index, terminal number or num_term for $), the
// numbers of their alternatives in order, counted over all the rules in
// the order of the nonterminals and, within a rule, of the file.
using celdas = std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>>;

inline celdas tabla(const gramatica& gr, const conjuntos& c) {
  celdas t;
  std::uint32_t numero = 0;
  for (std::uint32_t a = 0; a < gr.reglas.size(); ++a)
    for (const auto& alt : gr.reglas[a]) {
      auto [prediccion, anulable] = primeros_cadena(gr, c, alt);
      if (anulable) une(prediccion, c.siguientes[a]);
      for (std::uint32_t x : prediccion) t[{a, x}].push_back(numero);
      ++numero;
    }
  return t;
}

// By nonterminal index: every word of at most n terminals that it derives,
// each terminal written as its character.
inline std::vector<std::set<std::string>> lenguaje(const gramatica& gr, std::size_t n) {
  std::vector<std::set<std::string>> l(gr.reglas.size());
  bool cambio;
  do {
    cambio = false;
    for (std::size_t a = 0; a < gr.reglas.size(); ++a)
      for (const auto& alt : gr.reglas[a]) {
        std::set<std::string> hechas{""};  // what the symbols so far derive
        for (std::uint32_t x : alt) {
          std::set<std::string> siguientes;
          for (const std::string& w : hechas) {
            if (x < gr.num_term) {
              if (w.size() < n) siguientes.insert(w + gr.alfabeto[x]);
              continue;
            }
            for (const std::string& v : l[x - gr.num_term])
              if (w.size() + v.size() <= n) siguientes.insert(w + v);
          }
          hechas = std::move(siguientes);
        }
        for (const std::string& w : hechas) cambio |= l[a].insert(w).second;
      }
  } while (cambio);
  return l;
}

}  // namespace referencia
