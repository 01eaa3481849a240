// The drawing of the partition after one pass of the refinement, so that
// a slide can show the refinement pass by pass: the blocks of pass k as
// clusters ("bloque 2 = {1, 4}") in partition order, the pieces of the
// blocks that split in that pass marked (filled and edged in orange), and
// the states that have left the partition, in that pass or before, fenced
// off in grey as "sin clase". Pass 0 is the initial partition. From the
// last pass on (the first that changes nothing) the drawing is that of the
// classes (dibuja --clases), numbered as the states of the minimal
// automaton.
//
// Glossary: pasada = pass, rotulos = labels.
#pragma once

#include <cstdint>
#include <string>

#include "scan.h"

namespace dibuja {

// Reads an automaton from `fichero` as minimizar does and draws the
// partition after pass k. Ends the program as minimizar does on a badly
// formed file (253), and, from the last pass on, on a failed construction
// (255).
std::string dibuja_pasada(scan::entrada& fichero, std::uint32_t k);

// The same for the automaton already read into minimo::g (by leerDFA), so
// that every pass can be drawn from one reading.
std::string dibuja_pasada(std::uint32_t k);

}  // namespace dibuja
