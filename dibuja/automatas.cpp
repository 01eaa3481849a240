// The automaton as DOT. Everything is worked out in passes over the state
// table, linear in the size of the automaton: the repeated symbols, the
// states reached, the members of each block (counted into place, so each
// block lists its states in increasing order), then one line per state and
// one per edge.
#include "automatas.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "dot.h"

namespace dibuja {

using minimo::automata;
using minimo::construir_DFA;
using minimo::estado;
using minimo::g;
using minimo::leerDFA;
using minimo::particion_final;
using minimo::refina;
using minimo::transicion;

namespace {

using dot::pon_caracter;
using dot::pon_numero;

constexpr std::string_view gris = "color=gray50, fontcolor=gray50";

bool existe(const automata& a, std::int32_t s) { return s >= 0 && s < a.num_estados; }

// For each transition of a, 1 when its state already had its symbol earlier
// on its line: only the first transition on a symbol counts.
std::vector<std::uint8_t> repetidas(const automata& a) {
  std::vector<std::uint8_t> repetida(a.trans.size(), 0);
  std::array<bool, 256> visto{};
  for (const estado& e : a.estados) {
    const std::size_t fin = e.primera + e.num_trans;
    for (std::size_t i = e.primera; i < fin; ++i) {
      auto b = static_cast<unsigned char>(a.trans[i].simb);
      if (visto[b]) repetida[i] = 1;
      visto[b] = true;
    }
    for (std::size_t i = e.primera; i < fin; ++i) visto[static_cast<unsigned char>(a.trans[i].simb)] = false;
  }
  return repetida;
}

// What a state's node shows, one byte per state, so that the node lines of
// the classes (in block order, all over the automaton) read nothing larger.
constexpr std::uint8_t ALCANZADO = 1;  // the initial state reaches it by first transitions
constexpr std::uint8_t ACEPTADOR = 2;  // accepting

// The marks of every state. The states reached are found breadth first, so
// that the records of states still queued can be fetched ahead: they lie
// all over the automaton.
std::vector<std::uint8_t> marcas_de(const automata& a, const std::vector<std::uint8_t>& repetida) {
  std::vector<std::uint8_t> marcas(a.estados.size(), 0);
  for (std::size_t s = 0; s < a.estados.size(); ++s)
    if (a.estados[s].final != 0) marcas[s] = ACEPTADOR;
  if (!existe(a, a.inicial)) return marcas;
  std::vector<std::int32_t> cola{a.inicial};
  marcas[static_cast<std::size_t>(a.inicial)] |= ALCANZADO;
  constexpr std::size_t adelanto = 16;
  for (std::size_t q = 0; q < cola.size(); ++q) {
    if (q + 2 * adelanto < cola.size())
      __builtin_prefetch(&a.estados[static_cast<std::size_t>(cola[q + 2 * adelanto])]);
    if (q + adelanto < cola.size())
      __builtin_prefetch(a.trans.data() + a.estados[static_cast<std::size_t>(cola[q + adelanto])].primera);
    const estado& e = a.estados[static_cast<std::size_t>(cola[q])];
    for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i) {
      const std::int32_t t = a.trans[i].destino;
      if (repetida[i] || !existe(a, t) || (marcas[static_cast<std::size_t>(t)] & ALCANZADO)) continue;
      marcas[static_cast<std::size_t>(t)] |= ALCANZADO;
      cola.push_back(t);
    }
  }
  return marcas;
}

// One state's node line, indented by `sangria`.
void pon_estado(std::string& dot, std::size_t s, std::uint8_t marcas, std::string_view sangria) {
  dot += sangria;
  pon_numero(dot, static_cast<std::int64_t>(s));
  const bool aceptador = (marcas & ACEPTADOR) != 0;
  const bool alcanzado = (marcas & ALCANZADO) != 0;
  if (aceptador || !alcanzado) {
    dot += " [";
    if (aceptador) dot += "shape=doublecircle";
    if (aceptador && !alcanzado) dot += ", ";
    if (!alcanzado) {
      dot += "style=dashed, ";
      dot += gris;
    }
    dot += ']';
  }
  dot += ";\n";
}

// Targets and initial states outside the automaton (other than -1), each
// drawn once as a box saying that it does not exist.
void pon_inexistentes(std::string& dot, const automata& a) {
  std::vector<std::int32_t> fuera;
  if (!existe(a, a.inicial)) fuera.push_back(a.inicial);
  for (const transicion& t : a.trans) {
    const std::int32_t d = t.destino;  // a copy: the field may be unaligned
    if (d != -1 && !existe(a, d)) fuera.push_back(d);
  }
  std::sort(fuera.begin(), fuera.end());
  fuera.erase(std::unique(fuera.begin(), fuera.end()), fuera.end());
  for (std::int32_t s : fuera) {
    dot += "  ";
    pon_numero(dot, s);
    dot += " [shape=box, style=dotted, label=\"";
    pon_numero(dot, s);
    dot += " (no existe)\"];\n";
  }
}

// One cluster: its label "name = {s1, s2, ...}" and the node lines of its
// states.
void pon_cluster(std::string& dot, std::string_view id, std::string_view nombre, std::span<const std::int32_t> miembros,
                 const std::vector<std::uint8_t>& marcas, bool marcado = false) {
  dot += "  subgraph cluster_";
  dot += id;
  dot += " {\n    label=\"";
  dot += nombre;
  dot += " = {";
  for (std::size_t i = 0; i < miembros.size(); ++i) {
    if (i > 0) dot += ", ";
    pon_numero(dot, miembros[i]);
  }
  // Room inside the border for the labels of loops and of edges nearby.
  dot += "}\";\n    margin=14;\n";
  if (id == "sin_clase") dot += "    style=\"rounded,dashed\";\n    color=gray50;\n";
  if (id == "fuera")
    dot += "    style=\"rounded,dashed\";\n    color=gray50;\n    node [style=filled, fillcolor=gray90, color=gray50, "
           "fontcolor=gray50];\n";
  if (marcado) dot += "    style=\"rounded,filled,bold\";\n    fillcolor=lemonchiffon;\n    color=darkorange;\n";
  for (std::int32_t s : miembros)
    pon_estado(dot, static_cast<std::size_t>(s), marcas[static_cast<std::size_t>(s)], "    ");
  dot += "  }\n";
}

// The states grouped by blocks of p, in block order, then those in no block.
// With `rotulos`, the blocks are named "bloque i" and those it marks stand
// out; without, they are the classes q0, q1, ...
void pon_clases(std::string& dot, const automata& a, const particion_final& p, const std::vector<std::uint8_t>& marcas,
                const rotulos_de_bloques* rotulos = nullptr) {
  // Members of block b at miembros[inicio[b]..inicio[b + 1]); the states in
  // no block last, as block num_bloques.
  const std::size_t num_bloques = p.num_bloques;
  std::vector<std::size_t> inicio(num_bloques + 2, 0);
  auto indice = [&](std::size_t s) {
    const std::int32_t b = s < p.bloque.size() ? p.bloque[s] : -1;
    return b < 0 ? num_bloques : static_cast<std::size_t>(b);
  };
  for (std::size_t s = 0; s < a.estados.size(); ++s) ++inicio[indice(s) + 1];
  for (std::size_t b = 0; b <= num_bloques; ++b) inicio[b + 1] += inicio[b];
  std::vector<std::int32_t> miembros(a.estados.size());
  std::vector<std::size_t> siguiente(inicio.begin(), inicio.end() - 1);
  for (std::size_t s = 0; s < a.estados.size(); ++s) miembros[siguiente[indice(s)]++] = static_cast<std::int32_t>(s);

  std::string id = "q";
  for (std::size_t b = 0; b <= num_bloques; ++b) {
    std::span<const std::int32_t> bloque(miembros.data() + inicio[b], inicio[b + 1] - inicio[b]);
    if (b == num_bloques) {
      // Between passes, those states have left the partition: greyed out.
      if (!bloque.empty()) pon_cluster(dot, rotulos != nullptr ? "fuera" : "sin_clase", "sin clase", bloque, marcas);
      continue;
    }
    if (rotulos != nullptr) {
      if (bloque.empty()) continue;
      std::string nombre = "bloque ";
      pon_numero(nombre, static_cast<std::int64_t>(b));
      id.assign(1, 'b');
      pon_numero(id, static_cast<std::int64_t>(b));
      pon_cluster(dot, id, nombre, bloque, marcas, b < rotulos->marcados.size() && rotulos->marcados[b]);
      continue;
    }
    id.assign(1, 'q');  // "q", then the block's number
    pon_numero(id, static_cast<std::int64_t>(b));
    pon_cluster(dot, id, id, bloque, marcas);
  }
}

// One edge per (target, red or not) of state s, its symbols merged in byte order.
void pon_aristas(std::string& dot, const automata& a, std::size_t s, const std::vector<std::uint8_t>& repetida,
                 bool alcanzado, std::vector<std::tuple<std::int32_t, bool, unsigned char>>& aristas) {
  const estado& e = a.estados[s];
  aristas.clear();
  for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i) {
    const std::int32_t d = a.trans[i].destino;  // a copy: the field may be unaligned
    if (d != -1) aristas.emplace_back(d, repetida[i] != 0, static_cast<unsigned char>(a.trans[i].simb));
  }
  std::sort(aristas.begin(), aristas.end());
  for (std::size_t i = 0; i < aristas.size();) {
    const auto [destino, roja, simbolo] = aristas[i];
    dot += "  ";
    pon_numero(dot, static_cast<std::int64_t>(s));
    dot += " -> ";
    pon_numero(dot, destino);
    dot += " [label=\"";
    pon_caracter(dot, simbolo);
    for (++i; i < aristas.size() && std::get<0>(aristas[i]) == destino && std::get<1>(aristas[i]) == roja; ++i) {
      dot += ", ";
      pon_caracter(dot, std::get<2>(aristas[i]));
    }
    dot += "\"";
    if (roja) dot += ", color=red, fontcolor=red";
    if (!alcanzado) {
      dot += ", style=dashed";
      if (!roja) {
        dot += ", ";
        dot += gris;
      }
    }
    dot += "];\n";
  }
}

}  // namespace

namespace {

std::string dibuja_con(const automata& a, const particion_final* clases, const rotulos_de_bloques* rotulos) {
  const std::vector<std::uint8_t> repetida = repetidas(a);
  const std::vector<std::uint8_t> marcas = marcas_de(a, repetida);
  std::string dot;
  // Room for the whole text at once (pages reserved but never written cost
  // nothing): a node line and, with classes, a cluster per state, and an
  // edge per transition, with numbers of up to 10 digits.
  dot.reserve(512 + (clases != nullptr ? 120 : 48) * a.estados.size() + 56 * a.trans.size());
  dot += clases != nullptr ? "digraph clases {\n" : "digraph automata {\n";
  // newrank keeps the left-to-right ranks of the plain drawing when the
  // states are grouped into clusters.
  dot += "  rankdir=LR;\n  newrank=true;\n  nodesep=0.4;\n  ranksep=0.7;\n  node [shape=circle];\n";
  if (clases != nullptr) {
    // Classes on a light ground, labelled below; the states in no class
    // only fenced off (see pon_cluster).
    dot += "  graph [labelloc=b, labeljust=l, style=\"rounded,filled\", fillcolor=aliceblue, color=steelblue];\n";
    pon_clases(dot, a, *clases, marcas, rotulos);
  } else {
    for (std::size_t s = 0; s < a.estados.size(); ++s) pon_estado(dot, s, marcas[s], "  ");
  }
  pon_inexistentes(dot, a);
  dot += "  inicio [shape=point, style=invis];\n  inicio -> ";
  pon_numero(dot, a.inicial);
  dot += ";\n";
  std::vector<std::tuple<std::int32_t, bool, unsigned char>> aristas;
  for (std::size_t s = 0; s < a.estados.size(); ++s)
    pon_aristas(dot, a, s, repetida, (marcas[s] & ALCANZADO) != 0, aristas);
  if (rotulos != nullptr && !rotulos->titulo.empty()) {
    // Set last, so that no cluster takes it for its own.
    dot += "  label=\"";
    dot += rotulos->titulo;
    dot += "\";\n  labelloc=t;\n  fontsize=18;\n";
  }
  dot += "}\n";
  return dot;
}

}  // namespace

std::string dibuja_automata(const automata& a, const particion_final* clases) { return dibuja_con(a, clases, nullptr); }

std::string dibuja_automata(const automata& a, const particion_final& p, const rotulos_de_bloques& rotulos) {
  return dibuja_con(a, &p, &rotulos);
}

std::string dibuja_fichero(scan::entrada& fichero, bool clases) {
  leerDFA(fichero);
  if (!clases) return dibuja_automata(g.DFA, nullptr);
  // The same refinement and construction as minimizar's, so the classes
  // are the states of the automaton it writes, and fail where it fails.
  particion_final p = refina(g.DFA, g.alfa);
  construir_DFA(p);
  return dibuja_automata(g.DFA, &p);
}

}  // namespace dibuja
