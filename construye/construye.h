// construye: from a regular expression to a deterministic automaton.
//
// The expression is read as tulvo reads it (its scanner and parser, its
// syntax error positions). Its tree becomes a nondeterministic automaton
// by Thompson's construction, and that one a deterministic automaton by
// the subset construction, written as a .DFA file that minimizar reads as
// it is.
//
// Thompson's automaton has one initial and one accepting state; each state
// has either one transition on a symbol or up to two ε-moves. A symbol
// (or "&") is a start and an end state joined by that symbol (or an
// ε-move); an alternation a new start with ε-moves to the starts of its two
// parts and a new end that their ends reach by ε-moves; a closure a new
// start with ε-moves to its part's start and to a new end, and ε-moves
// from its part's end back to its part's start and on to the end. The end
// of a concatenation's left part is the start of its right part (one
// state, not two joined by an ε-move). States are numbered in the order
// they are made in a left-to-right walk of the expression: every part's
// start before what lies inside it, its end after. For (a|b)*abb this
// gives the eleven states 0 to 10 of the usual textbook figure.
//
// The subset construction: each deterministic state is a set of Thompson
// states closed under ε-moves. The initial set is the closure of the
// initial state; the sets are found breadth first from it, and each set's
// moves are tried on the symbols in order of their first appearance in the
// expression. The empty set is no state, so the result is partial, as
// minimizar expects; a set is accepting when it holds the accepting state.
// The number of sets can grow as 2^n ((a|b)*a(a|b)(a|b)... with n
// letters), so the construction stops at a bound on its states and one on
// the memory of its tables.
//
// Every walk of the tree is iterative: an expression may nest as deep as
// it is long.
//
// Glossary: afn = nondeterministic automaton, afd = deterministic
// automaton, subconjuntos = subsets, conjunto = set, clave = a set's
// encoding, miembros = members, cierre = ε-closure, destino = target, uno /
// otro = first / second target, simb = symbol, alfa = alphabet, limite =
// bound, resultado = outcome, tabla = the subset table, expresion =
// expression, fichero = file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basic.h"
#include "minimo.h"
#include "scan.h"
#include "tulvo.h"

namespace construye {

// One state of Thompson's automaton.
struct estado_afn {
  char simb = 0;           // the symbol of its one transition; 0 when its moves are ε-moves
  std::int32_t uno = -1;   // the target of its symbol or of its first ε-move; -1 none
  std::int32_t otro = -1;  // the target of its second ε-move; -1 none
};

struct afn {
  std::vector<estado_afn> estados;  // numbered as made (see above)
  std::int32_t inicial = 0;         // the one initial state
  std::int32_t final = 0;           // the one accepting state, with no moves
};

// Thompson's automaton of a tree of tulvo (not null).
afn thompson(tulvo::enlace raiz);

// The symbols of an expression, each once, in order of first appearance.
std::string alfabeto(std::string_view expresion);

// The subset automaton.
struct afd {
  std::string alfa;                     // the symbols, in the order of the columns
  std::vector<std::int32_t> destinos;   // alfa.size() per state, row after row: the target, or -1
  std::vector<std::uint8_t> final;      // 1 when the state's set holds the accepting state
  std::vector<std::uint64_t> comienzo;  // where each state's key starts in claves, and one past the last
  std::vector<std::uint32_t> claves;    // every state's set, encoded (see miembros)
  std::uint32_t palabras = 0;           // words of a set written as a bit map: one bit per Thompson state

  std::size_t num_estados() const { return final.size(); }
  std::int32_t destino(std::size_t s, std::size_t j) const { return destinos[s * alfa.size() + j]; }
  // The Thompson states of state s's set, in increasing order.
  void miembros(std::size_t s, std::vector<std::int32_t>& en) const;
};

// The bounds of the construction: at most this many states, and at most
// this many 4-byte words in its tables of sets and targets (1 GiB).
inline constexpr std::uint32_t maximo_de_estados = std::uint32_t{1} << 22;
inline constexpr std::uint64_t maximo_de_palabras = std::uint64_t{1} << 28;

enum class resultado : std::uint8_t {
  HECHO,               // the whole automaton is built
  DEMASIADOS_ESTADOS,  // it would have more states than the bound
  DEMASIADA_MEMORIA,   // its tables would pass maximo_de_palabras
};

// The subset automaton of `a` over the symbols `alfa` (those of its
// transitions), with at most `limite` states. Stops as soon as a bound is
// passed, with what was built so far left in `d`.
resultado subconjuntos(const afn& a, std::string_view alfa, std::uint32_t limite, afd& d);

// The subset automaton as minimizar's records: state s is state s,
// accepting with flag 1, its transitions in the order of alfa.
minimo::automata a_automata(const afd& d);

// Writes Thompson's automaton: a line per state with its moves.
void escribe_afn(const afn& a, basic::salida& s);

// Writes the subset table: a line per state with its moves and its set.
void escribe_tabla(const afd& d, basic::salida& s);

// Reads the one expression of a file (its whitespace-separated words; an
// empty file gives the empty text). False when the file holds more than one.
bool lee_expresion(scan::entrada& fichero, std::string& expresion);

// The state that passes between the phases of the program.
struct globales {
  std::string expresion;                     // the expression as analysed
  std::uint32_t limite = maximo_de_estados;  // the bound on the subset states
  afn thompson;                              // its Thompson automaton
  afd subconjuntos;                          // its subset automaton
};

inline globales g;  // a test starts from g = {};

// Takes "--limite N" at argv[i] (N from 1 to maximo_de_estados) into
// `limite`, moving i past it: false when argv[i] is not that option, or
// when N is no such number (then `valido` is false too).
bool toma_limite(int& i, int argc, char** argv, std::uint32_t& limite, bool& valido);

// Reports a syntax error as tulvo reports its position.
void informa_error(std::int32_t posicion);

// Reports a passed bound, with the bound on the states.
void informa_limite(resultado r, std::uint32_t limite);

// The program: construye [--limite N] <expresion.IN> <automata.DFA>.
// Exit status 0; 1 on wrong arguments, 3 on a syntax error, 4 when a bound
// is passed (no file is written then), 254 when a file cannot be read or
// written, 255 when memory runs out.
int main(int argc, char** argv);

}  // namespace construye
