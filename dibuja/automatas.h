// The drawing of an automaton, and of its classes of equivalent states, as
// a Graphviz DOT graph (UTF-8, LF line ends), laid out left to right.
//
// States are circles labelled with their numbers, accepting states double
// circles; an arrow from an invisible node points at the initial state.
// Each (state, target) pair gets one edge, its symbols merged into one
// label in byte order ("a, b"). States the initial state cannot reach are
// drawn dashed and grey, with their edges. Targets of -1 mean no transition
// and are not drawn; a target outside the automaton is drawn as a dotted
// box saying that no such state exists. A transition on a symbol that its
// state already had earlier on its line (which the refinement ignores) is
// drawn in red.
//
// Classes: the states are grouped into one cluster per state of the
// minimized automaton, labelled with its number and its states
// ("q2 = {1, 4, 6}"); states that left the partition are grouped apart as
// "sin clase".
//
// Glossary: dibuja = draw, dibujo = drawing, clases = classes of equivalent
// states, fichero = file.
#pragma once

#include <string>
#include <vector>

#include "minimo.h"
#include "scan.h"

namespace dibuja {

// The DOT text of automaton a; with `clases`, its states grouped by the
// blocks of that final partition of a.
std::string dibuja_automata(const minimo::automata& a, const minimo::particion_final* clases);

// How the clusters of a drawing of blocks other than the final classes are
// named and marked (the partition after one pass, pasos.h).
struct rotulos_de_bloques {
  std::string titulo;          // the drawing's title, above it
  std::vector<bool> marcados;  // by block: drawn marked (a piece of a block that split)
};

// The DOT text of automaton a with its states grouped by the blocks of p
// ("bloque 2 = {1, 4}"), the marked ones standing out; empty blocks are
// not drawn.
std::string dibuja_automata(const minimo::automata& a, const minimo::particion_final& p,
                            const rotulos_de_bloques& rotulos);

// Reads an automaton from `fichero` into g.DFA and g.alfa, as minimizar
// does, and draws it. With `clases` it also refines g.DFA and builds
// g.DFAmin as minimizar does, and draws the blocks of its final partition.
// Ends the program as minimizar does on a badly formed file (253) and on a
// failed construction (255).
std::string dibuja_fichero(scan::entrada& fichero, bool clases);

}  // namespace dibuja
