// The partition refinement exactly as its passes are described, with bit
// sets for blocks: pieces by one symbol in the order of the blocks holding
// the targets, the states without a transition last; every block split by
// every symbol in alphabet order against the previous partition; passes
// until the new partition holds the same blocks as the previous one. Slow
// and obviously faithful: the reference that the fast refinement is checked
// against. Free of gtest, so the fuzz targets can link it too.
#pragma once

#include <string>
#include <string_view>

#include "minimo.h"

namespace minimo::prueba {

// The final partition of the literal passes over DFA, in the representation
// of `refina`: empty blocks dropped, the others numbered in order, -1 for a
// state that left. Throws std::bad_alloc when a set cannot be created.
particion_final refina_literal(const automata& DFA, std::string_view alfa);

using refinamiento = particion_final (*)(const automata&, std::string_view);

// What one run of the whole pipeline left behind.
struct corrida {
  int estado = 0;             // exit status: 0, or that of the ending routine
  std::string consola;        // everything written on the console
  std::string salida;         // the output file's bytes (empty unless estado is 0)
  bool leido = false;         // the input was read without error
  particion_final particion;  // the final partition, when leido
};

// Reads `texto` as a .DFA file, refines with `refina_con`, builds DFAmin and
// writes it into memory, all in process from fresh state (g = {}), with the
// console captured.
corrida corre_tuberia(std::string_view texto, refinamiento refina_con);

}  // namespace minimo::prueba
