// The syntax trees of a file of expressions as one Graphviz DOT graph
// (UTF-8, LF line ends): one cluster per expression, in file order,
// labelled with the expression, holding its tree with the root at the top,
// left children on the left. Operators and leaves are labelled as the
// sideways printout shows them, but the empty expression "&" as ε. An
// expression with a syntax error is one note giving the position of its
// first error.
//
// Glossary: dibuja = draw, arbol = tree, fichero = file.
#pragma once

#include <string>

#include "scan.h"
#include "tulvo.h"

namespace dibuja {

// Reads every word of `fichero` as tulvo does, analyses each one and draws
// them all. Needs nothing set up; uses g as tulvo does.
std::string dibuja_arboles(scan::entrada& fichero);

}  // namespace dibuja
