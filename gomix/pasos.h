// gomix: the computation of the sets told step by step, for `gomix --pasos`
// and the page. The steps are those of the textbook computation:
//
// - the sweeps of busca_anulables, each from the last nonterminal to the
//   first: which nonterminal is found nullable in which sweep, and by which
//   alternative; the last sweep adds nothing;
// - the FIRST passes, from the last nonterminal to the first: which
//   nonterminals each pass enters, which finished sets it takes, which
//   terminals it adds, and the set it leaves;
// - the FOLLOW collection: what each nonterminal receives from the rest of
//   an alternative («S -> B z»), whom it inherits from, and the end marker
//   of the start symbol; told where it adds something;
// - the completion turns, from the first nonterminal to the last: the
//   nonterminals entered, what each takes and from whom, and the sets of
//   those entered after the turn.
//
// Its size follows the work of the computation it tells, whatever the size
// of the grammar: a sweep, a pass, a contribution or a union costs a line
// only where it finds or adds something, and an alternative is shown by
// its first symbols only (alternativa_mostrada_hasta).
//
// It reads the grammar as LeeGram left it (g.gram, g.alfabeto, the counts
// and the first declarations) and changes nothing of g. Declared repeats,
// which have no rule and occur in no rule, take no part.
//
// Glossary: pasos = steps, paso = step, fila = row, tabla = table, barrido
// = sweep, pasada = pass, turno = turn, recogida = collection, nuevos =
// added by the step.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gomix {

// An alternative longer than this is shown by its first symbols and "...".
inline constexpr std::size_t alternativa_mostrada_hasta = 12;

// One nonterminal's sets as they stand after a step.
struct fila_de_pasos {
  char letra = 0;                 // the nonterminal
  bool anulable = false;          // found nullable so far
  bool primeros_hechos = false;   // its FIRST set is final
  std::string primeros;           // its FIRST set, terminals in line order (when final)
  std::string siguientes;         // its FOLLOW set, terminals in line order, '$' last for the end marker
  bool anulable_nuevo = false;    // this step found it nullable
  std::string primeros_nuevos;    // what this step added to its FIRST set
  std::string siguientes_nuevos;  // what this step added to its FOLLOW set
};

// One step: its text and, when asked for, the table after it.
struct paso_de_conjuntos {
  std::string texto;                 // code page 437, '\n' line ends, ending with one
  std::vector<fila_de_pasos> tabla;  // by live nonterminal, in the order of the nonterminal line
};

// Every step of the computation over the grammar read into g, in order:
// the sweeps, the FIRST passes, the collection, the completion turns. With
// `con_tablas` each step also carries the table after it (about as large
// as the sets, times the number of steps).
std::vector<paso_de_conjuntos> pasos_de_conjuntos(bool con_tablas);

// Writes the text of every step on the console, a heading before each phase.
void imprime_pasos();

// Takes "--pasos" off the front of the arguments; true when it was there.
bool quita_opcion_pasos(int& argc, char**& argv);

}  // namespace gomix
