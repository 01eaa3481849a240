// tulvo: the regular-expression analyzer.
//
// Reads a file of regular expressions, one per whitespace-separated word,
// and analyses each with an LL(1) parser driven by a one-character-per-token
// scanner that stays one token ahead. For every expression it prints the
// expression, then its syntax tree drawn sideways or the position of its
// first syntax error, then a separator, and waits for a key.
//
// Expressions: letters A-Z and a-z are symbols, "&" the empty expression,
// "|" alternation, juxtaposition concatenation, postfix "*" closure, and
// parentheses group. "*" binds tightest, then concatenation, then "|"; both
// binary operators group to the right.
//
// The parser keeps the shape of one procedure per nonterminal, but runs it
// on an explicit stack of frames, because the nesting of an expression is
// only bounded by the length of a word, and a word can be as long as the
// file. The tree printer walks its tree with an explicit stack for the same
// reason. Words of any length are analysed whole.
//
// Glossary: frase = the text being analysed, ip = input position, flag_error
// = position of the first error, lookahead = current token, raiz = root,
// nodo = tree node, enlace = link to a subtree, hoja = leaf, izq/der = left/right child, info = node character,
// first_t = kinds that can begin a termino, gestor_error = error handler,
// analizar = analyse, ver_arbol = show the tree; expresion, termino,
// cotermino, factor and their resto_ ("rest of") procedures are the
// nonterminals of the grammar; pun_fac = the factor's tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "basic.h"
#include "sets.h"

namespace tulvo {

// Token kinds; the values are fixed.
enum tokens : std::uint16_t {
  OR = 0,            // "|"
  ASTERISCO = 1,     // "*"
  PAREN_ABRIR = 2,   // "("
  PAREN_CERRAR = 3,  // ")"
  ID = 4,            // one letter, A-Z or a-z
  EXP_VACIA = 5,     // "&"
  END_OF_LINE = 6,   // the end of the text
  UNKNOWN = 7,       // any other character, and every token once an error is recorded
};

struct nodo;

// A subtree in four bytes: nothing, a leaf, or an inner node of g.nodos.
// A leaf is only its character: leaves are not stored, so a tree costs one
// node per operator. It reads like a pointer (p->info, *p, p ==
// nullptr); a leaf reads as a node without children, never to be written.
struct enlace {
  std::uint32_t valor = 0;  // 0 nothing; 1-255 a leaf, its character; from 256 on node valor - 256

  enlace() = default;
  enlace(std::nullptr_t) {}  // nothing
  explicit enlace(std::uint32_t v) : valor(v) {}
  nodo* operator->() const;
  nodo& operator*() const;
  bool operator==(const enlace&) const = default;
  bool operator==(std::nullptr_t) const { return valor == 0; }
};

// A leaf: a letter or "&".
inline enlace hoja(char info) { return enlace{static_cast<unsigned char>(info)}; }

struct nodo {
  char info = 0;  // "|", ".", "*", "&" or a letter
  enlace izq;     // left child: alternative, first operand, closure operand
  enlace der;     // right child: rest of the alternation or concatenation
};

inline nodo& enlace::operator*() const { return *operator->(); }

struct globales {
  sets::set_ptr first_t;        // PAREN_ABRIR, ID, EXP_VACIA: the kinds that begin a termino
  std::string frase;            // text of the current expression (its end reads as NUL)
  std::size_t ip = 0;           // 1-based position of the current token's character; 0 before the first
  std::int32_t flag_error = 0;  // 0, or the 1-based position of the first error
  tokens lookahead = UNKNOWN;   // the current token
  enlace raiz;                  // root of the current tree; meaningful only while flag_error is 0
  std::deque<nodo> nodos;       // every inner node of the current expression; cleared by analizar
};

inline globales g;  // a test starts from g = {};

// An inner node, added to g.nodos.
enlace nuevo_nodo(char info, enlace izq, enlace der);

// Creates g.first_t and fills it, or ends the program with the memory message.
void crea_first_t();

// Scans the next token of g.frase; UNKNOWN once an error is recorded.
tokens get_token();

// Consumes the current token if it is `tok`; otherwise records an error there.
void match(tokens tok);

// Records an error at the current character, unless one is recorded already.
void gestor_error();

// The procedures of the nonterminals; each parses its nonterminal from the
// current token on and returns its tree, or null once an error is recorded
// (a result obtained while an error is recorded means nothing). The rests
// also give null for an empty rest; resto_cotermino wraps pun_fac in one
// closure node per "*" that follows. The alternation node of
// resto_expresion comes back with its izq still null, for expresion to fill.
enlace expresion();
enlace resto_expresion();
enlace termino();
enlace resto_termino();
enlace cotermino();
enlace resto_cotermino(enlace pun_fac);
enlace factor();

// Analyses one whole expression (the text up to its first NUL). The results
// are g.raiz and g.flag_error. Needs g.first_t. A failed allocation throws
// std::bad_alloc (the program's runner turns it into the memory message).
void analizar(std::string_view frase);

// Prints the tree at p sideways: right subtrees above their parent, left
// ones below, each level of depth indented by three spaces.
void ver_arbol(enlace p, int i);

// Reports the last analysis: the expression right-aligned in 30 columns,
// then its tree or the position of its error, then the separator.
void informa();

// The driver: one argument, the file of expressions. Exit status 0, or 254
// when the file cannot be read.
int main(int argc, char** argv);

}  // namespace tulvo
