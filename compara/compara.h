// compara: are two automata, or expressions, the same language?
//
// Each side is a .DFA file (partial ones too: a missing transition
// rejects) or a file holding one expression, which becomes its subset
// automaton as construye builds it. The two are walked together: a breadth
// first walk over pairs of states, one of each side, from the pair of
// initial states, trying the symbols of both alphabets in increasing byte
// order. A symbol one side lacks leads it to no state, where it rejects
// whatever follows; the pair of no state on both sides is never visited.
// The first pair found where one side accepts and the other does not ends
// the walk: the word that reached it is the shortest in exactly one of the
// two languages, and of those the first in byte order, since the walk
// finds the pairs of each length in the order of their words. Memory grows
// with the pairs visited only: each costs at most 80 bytes (its place in
// the order, where it came from, and two to four slots of a hash table).
//
// It also walks one word through one side, giving its path and whether it
// is accepted.
//
// Glossary: comparado = compared (an automaton made ready for the walk),
// operando = a side of the comparison, par = pair, diferencia = the word
// that tells the sides apart, recorrido = a word's path, acepta = accepts,
// palabra = word, primero / segundo = first / second side, limite = bound
// on the states of an expression's automaton.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basic.h"
#include "construye.h"
#include "minimo.h"

namespace compara {

// A deterministic automaton ready for the walk: each state's transitions
// sorted by symbol, one per symbol, every target a state.
struct comparado {
  std::vector<std::uint32_t> primera;  // where each state's transitions start, and one past the last
  std::vector<unsigned char> simb;     // their symbols, increasing within a state
  std::vector<std::int32_t> destino;   // their targets
  std::vector<std::uint8_t> final;     // 1 for an accepting state
  std::int32_t inicial = -1;           // the initial state, or -1 when there is none

  std::size_t num_estados() const { return final.size(); }
  // The target of state q (or -1, no state) on c; -1 when there is none.
  std::int32_t mueve(std::int32_t q, unsigned char c) const;
};

// An automaton as minimizar reads it, made ready: of the transitions of a
// state on one symbol the first counts (as minimizar's move sees them), and
// a target or initial state outside the automaton is no state.
comparado de_automata(const minimo::automata& a);

// A subset automaton of construye, made ready.
comparado de_subconjuntos(const construye::afd& d);

// The outcome of a comparison.
struct diferencia {
  bool equivalentes = true;  // the two languages are the same
  std::string palabra;       // otherwise the first shortest word in exactly one of them
  int acepta = 0;            // which side accepts it: 0 the first, 1 the second
  std::uint64_t pares = 0;   // pairs of states visited
};

// Walks the pairs of states of a and b (see above).
diferencia compara(const comparado& a, const comparado& b);

// The path of a word: the states passed, the initial one first; it ends
// with -1 where a transition is missing (or when there is no initial
// state), and the rest of the word is not walked.
struct recorrido {
  std::vector<std::int32_t> estados;
  bool acepta = false;  // the whole word was walked to an accepting state
};

recorrido recorre(const comparado& a, std::string_view palabra);

// Writes a path: "0 -a-> 1 -b-> 3", "(ninguno)" for no state.
void escribe_recorrido(const recorrido& r, std::string_view palabra, basic::salida& s);

// One side of the comparison.
struct operando {
  std::string nombre;  // its file's name
  comparado automata;  // its automaton
};

struct globales {
  std::uint32_t limite = construye::maximo_de_estados;  // the bound on an expression's subset states
  operando primero;                                     // the first side
  operando segundo;                                     // the second side, unless a word is tested
  bool prueba_palabra = false;                          // --palabra: a word on the first side
  std::string palabra;                                  // that word, in code page 437
};

inline globales g;  // a test starts from g = {};

// True when a file's text is an automaton: its first character that is not
// blank (after a byte-order mark) is a digit or a sign. Any other file,
// an empty one too, holds an expression.
bool es_automata(std::string_view comienzo);

// Reads a side from its file into `o`, or ends the program: 254 when the
// file cannot be read, 253 for a badly formed automaton, 3 for a syntax
// error in an expression (reported as tulvo reports it), 4 when its subset
// automaton passes a bound.
void lee_operando(const char* nombre, operando& o);

// The program: compara [--limite N] <uno> <otro>, or compara [--limite N]
// --palabra <palabra> <uno>. Exit status 0 equivalent (or the word
// accepted), 1 not equivalent (or the word rejected), 2 on wrong
// arguments, and those of lee_operando.
int main(int argc, char** argv);

}  // namespace compara
