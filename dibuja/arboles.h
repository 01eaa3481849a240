// The syntax trees of a file of expressions as one Graphviz DOT graph
// (UTF-8, LF line ends): one cluster per expression, in file order,
// labelled with the expression, holding its tree with the root at the top,
// left children on the left. Operators and leaves are labelled as the
// sideways printout shows them, but the empty expression "&" as ε. An
// expression with a syntax error is one note giving the position of its
// first error, and its frame's label marks the character at fault (a
// marked blank after the end when the expression ends too soon). The
// expressions stand in rows of about a slide's width, each row below the
// one before (held there by invisible edges).
//
// Glossary: dibuja = draw, arbol = tree, fichero = file.
#pragma once

#include <string>

#include "basic.h"
#include "scan.h"
#include "tulvo.h"

namespace dibuja {

// Reads every word of `fichero` as tulvo does, analyses each one and
// writes the drawing of them all to `salida` as it is made, one tree at a
// time, so that it holds no more than tulvo does: the text, and the tree
// of one expression. Every expression is analysed before the first byte is
// written, so that running out of memory (std::bad_alloc) writes nothing.
// Needs nothing set up; uses g as tulvo does.
void dibuja_arboles(scan::entrada& fichero, basic::salida& salida);

// The same drawing, whole, in memory.
std::string dibuja_arboles(scan::entrada& fichero);

}  // namespace dibuja
