// A plain textbook computation of nullable, FIRST and FOLLOW sets, kept
// for the tests only: every set is improved by every rule until a whole
// round changes nothing. It knows nothing of the calculator's passes, live
// positions or bit sets, so the two can be compared on any grammar.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace referencia {

// A grammar by symbol numbers, as the reader defines them.
struct gramatica {
  std::string alfabeto;        // entry k: the character of symbol k
  std::uint32_t num_term = 0;  // symbols 0 .. num_term - 1 are terminals
  // By nonterminal index: its alternatives, each a list of symbol numbers
  // (no -1, no ε); empty for a nonterminal without a rule.
  std::vector<std::vector<std::vector<std::uint32_t>>> reglas;
};

// Sets of terminal numbers; num_term stands for the end of the input.
struct conjuntos {
  std::vector<bool> anulable;
  std::vector<std::set<std::uint32_t>> primeros;
  std::vector<std::set<std::uint32_t>> siguientes;
};

inline bool une(std::set<std::uint32_t>& destino, const std::set<std::uint32_t>& origen) {
  std::size_t antes = destino.size();
  destino.insert(origen.begin(), origen.end());
  return destino.size() != antes;
}

inline conjuntos calcula(const gramatica& gr) {
  const std::size_t n = gr.reglas.size();
  const std::uint32_t t = gr.num_term;
  conjuntos c{std::vector<bool>(n, false), std::vector<std::set<std::uint32_t>>(n),
              std::vector<std::set<std::uint32_t>>(n)};
  if (n > 0) c.siguientes[0].insert(t);  // the end of the input follows the start symbol
  bool cambio;
  do {
    cambio = false;
    for (std::size_t a = 0; a < n; ++a) {
      for (const auto& alt : gr.reglas[a]) {
        // FIRST(A) takes FIRST of the alternative; A is nullable if all of it is.
        bool todo_anulable = true;
        for (std::uint32_t x : alt) {
          if (x < t) {
            cambio |= c.primeros[a].insert(x).second;
            todo_anulable = false;
            break;
          }
          cambio |= une(c.primeros[a], c.primeros[x - t]);
          if (!c.anulable[x - t]) {
            todo_anulable = false;
            break;
          }
        }
        if (todo_anulable && !c.anulable[a]) {
          c.anulable[a] = true;
          cambio = true;
        }
        // FOLLOW of each nonterminal takes what can come after it.
        std::set<std::uint32_t> detras = c.siguientes[a];
        for (std::size_t i = alt.size(); i-- > 0;) {
          std::uint32_t x = alt[i];
          if (x < t) {
            detras = {x};
            continue;
          }
          cambio |= une(c.siguientes[x - t], detras);
          if (c.anulable[x - t])
            une(detras, c.primeros[x - t]);
          else
            detras = c.primeros[x - t];
        }
      }
    }
  } while (cambio);
  return c;
}

// The report as the program writes it, CR LF line ends included.
inline std::string informe(const gramatica& gr, const conjuntos& c) {
  std::string s;
  const std::uint32_t t = gr.num_term;
  for (std::size_t a = 0; a < gr.reglas.size(); ++a) {
    const char letra = gr.alfabeto[t + a];
    s += "\r\nFirst(";
    s += letra;
    s += ") = { ";
    for (std::uint32_t x : c.primeros[a]) (s += gr.alfabeto[x]) += ' ';
    if (c.anulable[a]) s += "\xEE ";
    s += "}\t\tFollow(";
    s += letra;
    s += ") = { ";
    for (std::uint32_t x : c.siguientes[a]) (s += x == t ? '$' : gr.alfabeto[x]) += ' ';
    s += "}";
  }
  return s;
}

}  // namespace referencia
