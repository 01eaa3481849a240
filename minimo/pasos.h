// minimo: the refinement told step by step, for `minimizar --pasos`, the
// drawing of a pass (dibuja) and the page.
//
// The trace: the initial partition, then every pass, then the final
// partition with the states of the minimal automaton (q0 = {4}, ...).
// Up to traza_completa_hasta states it comes from the literal passes
// (literal.h) and tells everything: the partition after each pass, block
// by block, and every split of a piece by a symbol with where the targets
// lie ("{0, 1, 2, 3} por b: 3 va al bloque 0; 0, 1, 2 van al bloque 1 ->
// {3}, {0, 1, 2}"). Above that size it comes from the passes by changes
// (por_cambios.h) and tells only what changed: each block that split, its
// number, its size, the symbols that told its pieces apart, and the states
// of every piece but a largest one of more than a few states; the states
// that left and why. Its size then grows as the work, about n log n.
//
// Both give, pass for pass, the partitions of the literal passes.
//
// Glossary: pasos = steps, traza = trace, pasada = pass, origen = the block
// a piece comes from, partido = split, salen = leave.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "literal.h"
#include "minimo.h"

namespace minimo {

// Up to this many states the trace tells every step; above, only what changed.
inline constexpr std::int32_t traza_completa_hasta = 50;

// A largest piece of more states than this is given by its size alone in
// the trace of what changed.
inline constexpr std::size_t piezas_nombradas_hasta = 10;

// The partition after one pass (pass 0: the initial partition).
struct pasada_de_refinado {
  std::vector<estados_de_bloque> bloques;  // in partition order, each ascending; the empty block of accepting
                                           // states included while it lasts
  std::vector<std::uint32_t> origen;       // by block: the block of the previous partition it is a piece of
                                           // (pass 0: its own number)
  std::vector<bool> partido;               // by block: its block of the previous partition split in this pass
  estados_de_bloque salen;                 // the states that left in this pass, ascending
  bool final = false;                      // the pass changed nothing: the partition is the final one
};

// Every partition from the initial one to the final one (its last entry,
// the first pass that changes nothing), by the literal passes and by the
// passes by changes. The first costs what the literal passes cost; the
// second about n per pass. Throws std::bad_alloc when memory runs out.
std::vector<pasada_de_refinado> pasadas_literales(const automata& DFA, std::string_view alfa);
std::vector<pasada_de_refinado> pasadas_por_cambios(const automata& DFA, std::string_view alfa);

// The partition after pass k (0: the initial one), or after the last pass
// when there are fewer; `ultima` is set to the number of the last pass
// (the one that changes nothing) when it was reached, else to 0. About
// m log n work for any k.
pasada_de_refinado pasada_numero(const automata& DFA, std::string_view alfa, std::uint32_t k, std::uint32_t& ultima);

// The trace, step by step: pasos[0] tells the initial partition, pasos[k]
// pass k, and the last one also the final partition and the states of the
// minimal automaton. Code page 437, '\n' line ends, each step ending with
// a line end.
struct traza_de_refinado {
  std::vector<std::string> pasos;
  bool completa = false;      // every step told in full (small automata)
  std::string texto() const;  // the steps, a blank line between two: what the console shows
};

// The trace of DFA's refinement: in full up to traza_completa_hasta
// states, only what changed above. The second form chooses: `completa`
// true tells everything whatever the size (slow on large automata).
traza_de_refinado traza_refinado(const automata& DFA, std::string_view alfa);
traza_de_refinado traza_refinado(const automata& DFA, std::string_view alfa, bool completa);

}  // namespace minimo
