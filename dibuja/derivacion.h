// The derivation tree of a word, from the LL(1) parse of a grammar, as one
// Graphviz DOT graph (UTF-8, LF line ends) with the look of the expression
// trees: a rounded frame labelled with the word, the start symbol at the
// top, each nonterminal round with its children below it in the order of
// its alternative, terminals and the ε of an empty alternative square, so
// that the leaves read the word from left to right. A word that is not
// accepted, or a grammar that is not LL(1), gives one note saying why.
//
// Glossary: derivacion = derivation, arbol = tree, palabra = word,
// argumento = command-line argument.
#pragma once

#include <string>
#include <string_view>

#include "ll1.h"
#include "scan.h"

namespace dibuja {

// Reads the grammar of `fichero` as gomix does (its errors end the program
// as they end gomix), builds its table and parses `argumento`, the word as
// given (UTF-8 when it is UTF-8 of code page 437 characters, as for files);
// draws its tree or the note. Uses gomix::g.
std::string dibuja_derivacion(scan::entrada& fichero, std::string_view argumento);

// The drawing of a parse made with its tree (gomix::analiza with
// con_arbol), of the code page 437 word `palabra`, by the table `t`.
std::string dibuja_arbol_derivacion(const gomix::tabla_ll1& t, const gomix::analisis& a, std::string_view palabra);

}  // namespace dibuja
