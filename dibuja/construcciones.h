// The automata that construye builds from an expression, as Graphviz DOT
// graphs (UTF-8, LF line ends), laid out left to right: one cluster per
// expression of the file, in file order, labelled with the expression.
//
// Thompson's automaton: its states numbered as construye numbers them,
// the accepting one a double circle, an arrow from an invisible node at
// the initial one, ε-moves labelled ε.
//
// The subset automaton: its states numbered as construye numbers them,
// each an ellipse holding its number and, below it in smaller type, its
// set of Thompson states ("{0,1,2,4,7}"), accepting states double; the symbols of the edges from a state
// to one target merged into one label in byte order ("a, b").
//
// An expression with a syntax error is one note giving the position of
// its first error; one whose subset automaton passes the bound, a note
// saying so.
//
// Glossary: construcciones = constructions, dibuja = draw, fichero = file.
#pragma once

#include <string>

#include "scan.h"

namespace dibuja {

// Reads every word of `fichero` as tulvo does and draws each one's
// Thompson automaton. Uses tulvo's g.
std::string dibuja_thompson(scan::entrada& fichero);

// The same with each one's subset automaton.
std::string dibuja_subconjuntos(scan::entrada& fichero);

}  // namespace dibuja
