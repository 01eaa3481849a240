// dibuja: draws automata, their classes of equivalent states, and syntax
// trees of regular expressions, as Graphviz DOT on standard output.
//
//   dibuja automata.DFA            the automaton
//   dibuja --clases automata.DFA   its states grouped into the classes that
//                                  minimizar merges, numbered as in its output
//   dibuja --arbol fichero.IN      the syntax tree of every expression
//   dibuja --thompson fichero.IN   the Thompson automaton of every expression
//   dibuja --subconjuntos fichero.IN  its subset automaton, each state's set
//                                  under its number
//   dibuja --derivacion palabra fichero.GRA  the derivation tree of the word
//                                  by the grammar's LL(1) parse
//
// The drawings themselves are beside this file (automatas.h, arboles.h,
// construcciones.h, derivacion.h), each over the public header of what it draws; this is only the
// arguments and the dispatch. The whole drawing is built before any byte of it is written,
// so a failed run writes only its message; the trees, which can only fail
// in writing once every expression is analysed, are written as they are
// drawn. DOT is UTF-8 with LF line ends
// and leaves as it is; messages keep the console's conventions.
//
// Glossary: dibuja = draw, modo = mode, clases = classes, arbol = tree,
// ayuda = help, uso = usage, derivacion = derivation, palabra = word.
#pragma once

#include <cstdint>

namespace dibuja {

enum class modo {
  AUTOMATA,      // the automaton of a .DFA file
  CLASES,        // the automaton grouped into its classes of equivalent states
  ARBOL,         // the syntax trees of a file of expressions
  THOMPSON,      // the Thompson automata of a file of expressions
  SUBCONJUNTOS,  // their subset automata
  DERIVACION,    // the derivation tree of a word by a grammar
  PASADA,        // the partition after one pass of the refinement
};

struct globales {
  modo dibujo = modo::AUTOMATA;   // what to draw
  const char* nombre = nullptr;   // the input file's name
  const char* palabra = nullptr;  // DERIVACION: the word, as given
  std::uint32_t pasada = 0;       // PASADA: the pass, 0 for the initial partition
};

inline globales g;  // a test starts from g = {};

// The program: dibuja [--clases | --arbol | --thompson | --subconjuntos]
// <fichero>, or dibuja --derivacion <palabra> <fichero.GRA>. Exit status 0, 1 on wrong arguments, or that of the reader
// that failed.
int main(int argc, char** argv);

}  // namespace dibuja
