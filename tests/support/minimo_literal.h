// The whole pipeline run in process with a refinement of one's choice, and
// the literal passes (minimo/literal.h, product code) under the name the
// tests have always used. Free of gtest, so the fuzz targets can link it
// too.
#pragma once

#include <string>
#include <string_view>

#include "literal.h"
#include "minimo.h"

namespace minimo::prueba {

// The final partition of the literal passes (minimo/literal.h).
using ::minimo::refina_literal;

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
