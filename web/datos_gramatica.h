// datos_gramatica: what the page's grammar panel shows beside gomix's own
// texts, as lines of fields separated by tabs (no symbol is ever a blank),
// written on the console in code page 437:
//
//   G <terminals> <nonterminals>   the live symbols, columns and rows, in order
//   P                              a step of the computation of the sets begins
//   T <line>                       a line of the step's text, as gomix --pasos writes it
//   F <A> <nullable> <new> <final> <FIRST> <new> <FOLLOW> <new>
//                                  a row of the table after the step: 1 or 0, then the
//                                  sets as their elements one after the other, '$' last
//                                  for the end marker
//   Q <steps> <rows>               the steps are too many to give with their tables:
//                                  their texts only
//   R <line>                       a line of the prediction sets (gomix --tabla)
//   L <line>                       a line of the LL(1) table as gomix --tabla writes it
//   C <row> <column> <A -> α>      an alternative in a cell (the last column is $)
//   E <entries>                    the cells are too many to give one by one
//   K <row> <column> <line> <line> a conflict, its two lines as gomix --tabla writes them
//   N <conflicts>                  conflicts left out after the first ones
//   V <line>                       the verdict
//
// A text larger than the page shows is left out, and said: "X <what> <bytes>".
//
// Glossary: datos = data, gramatica = grammar, linea = line, campo = field.
#pragma once

namespace web {

// "datos_de_gramatica <fichero.GRA>": reads the grammar as gomix does (its
// errors end the run as they end gomix) and writes the lines above.
int datos_de_gramatica(int argc, char** argv);

}  // namespace web
