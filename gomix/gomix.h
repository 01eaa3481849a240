// gomix: the FIRST/FOLLOW calculator.
//
// Reads a context-free grammar with one-character symbols from a .GRA text
// file (the symbol count, the terminal line, the nonterminal line, then one
// rule line per nonterminal with "->", "|" and ε) and prints, for every
// nonterminal in the order of the nonterminal line, its FIRST set (with ε
// when it derives the empty string) and its FOLLOW set (with "$" for the end
// of the input).
//
// Symbol numbers: the terminals are 0 to num_term - 1 in the order of the
// terminal line, the nonterminals num_term to num_simb - 1 in the order of
// the nonterminal line; a nonterminal's index is its number minus num_term,
// and index 0 is the start symbol. A character declared more than once
// always stands for its first declaration, so the rules can only ever name
// first declarations: at most 256 distinct symbols, however many a file
// declares. These "live" symbols are what the computations work on: each
// live terminal and each live nonterminal gets a position, in ascending
// symbol order, among the live symbols of its class, and every set and
// per-nonterminal table of the computations is indexed by those positions.
// Index 0 is always counted among the live nonterminals, because the start
// symbol receives the end marker even when its character was declared
// earlier as a terminal. A declared symbol that is not live (a repeat) has
// no rule and occurs in no rule: it is reported with empty sets. So memory
// and time follow the size of the file, never num_no_term x num_term.
//
// Work: every phase is linear in the size of the grammar. A rule is kept
// as the characters of its symbols, one byte each. busca_anulables first
// summarises the rules (resumen.h): one pass over each that keeps every
// distinct short alternative once and leaves the long ones where they
// stand. It then follows each alternative of the summary with a cursor
// that only moves forward and waits at the first nonterminal not yet
// known nullable. busca_primeros walks the summary once, gathering what
// begins each alternative past nullable nonterminals and what follows each
// symbol there, and FIRST and FOLLOW are then closures over those tables,
// of at most 256 nonterminals, instead of passes over the rules.
// recoger_siguientes and completar are the collection and the completion
// of FOLLOW rule by rule; recoger_siguientes builds FIRST of every suffix
// in one sweep from the end of each alternative.
//
// Bounds: every recursion here (busca_primeros_nt, directly or through
// busca_primeros_alt, and completar) enters each live nonterminal at most
// once per walk, so its depth is at most the number of live nonterminals,
// 256 at most; every walk along an alternative is a loop.
//
// Memory: the text of the file, and beside it the rules as they are read,
// one byte per symbol and one per alternative (a rule of at most 4096
// bytes is copied into a block of its own size, a longer one's buffer,
// reserved to its line's length, becomes the rule; of a run of blanks,
// bars or line ends only its first character is kept); the text is given
// back once the grammar is read.
// Then the summary of the rules (the distinct short alternatives, 16 MiB
// at most, their table, and pieces of the rules by reference), the waiting
// places of busca_anulables, at most one 32-bit place per alternative of
// two symbols or more of the summary, a table of the pairs of symbols
// (64 KiB), and sets of at most 257 elements.
//
// Glossary: alfabeto = alphabet, simbolo = symbol (number), num_simb /
// num_term / num_no_term = counts of symbols, terminals, nonterminals,
// gram = rule table, regla = rule, alternativa = alternative, LeeGram = read
// the grammar, sim_to_num = symbol number of a character, copia_buff = pack
// the rule buffer, buf = rule buffer, basura = scratch for discarded text,
// vivo = live, posicion = position, anulable = nullable, primeros = FIRST
// sets, pri_def = FIRST set final, cnj_pri = FIRST accumulator,
// visitados = nonterminals entered, siguientes = FOLLOW sets,
// siguientes_nt = nonterminals whose FOLLOW set is inherited, busca = find,
// inicializar = create the sets, recoger = collect, completar = complete,
// imprimir = print, fichero = file, fin_alternativa = end of an
// alternative, iniciales = what begins the alternatives, terminal = is a
// terminal, salta = skip, espera = wait, lugar = place, bloque = block,
// avanza = move on, despierta = wake, resume = summarise, ultimo = last,
// registro = record, resumen = summary.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic.h"
#include "scan.h"
#include "sets.h"

namespace gomix {

using simbolo = std::int32_t;  // a symbol number, as sim_to_num gives it; -1 for none

// The byte that ends each alternative in a rule's storage. A line end can
// never be a symbol: in a rule line it always ends an alternative.
inline constexpr char fin_alternativa = '\n';

// One alternative, or the rest of one: the characters of its symbols in
// file order (each character stands for its first declaration), then the
// fin_alternativa that ends it. The empty alternative is the terminator
// alone; ε is never stored. One byte per symbol keeps a rule as small as
// the text it was read from.
using alternativa = std::string_view;

struct regla {
  std::string simbolos;  // all alternatives back to back, each ended by fin_alternativa
};

// The alternatives of a rule in file order (none for a null rule), each
// with its terminator: `for (alternativa alt : alternativas(r))`.
class alternativas {
 public:
  explicit alternativas(const regla* r) : texto_(r == nullptr ? std::string_view() : r->simbolos) {}
  class iterador {
   public:
    iterador(const char* p, const char* fin) : p_(p), fin_(fin) { busca_fin(); }
    alternativa operator*() const { return {p_, static_cast<std::size_t>(siguiente_ - p_)}; }
    iterador& operator++() {
      p_ = siguiente_;
      busca_fin();
      return *this;
    }
    bool operator!=(const iterador& otro) const { return p_ != otro.p_; }

   private:
    void busca_fin() {
      if (p_ == fin_) {
        siguiente_ = p_;
        return;
      }
      // Most alternatives are short: look at a few bytes before calling memchr.
      const char* tope = fin_ - p_ > 8 ? p_ + 8 : fin_;
      for (const char* q = p_; q != tope; ++q) {
        if (*q == fin_alternativa) {
          siguiente_ = q + 1;
          return;
        }
      }
      siguiente_ = static_cast<const char*>(std::memchr(p_, fin_alternativa, static_cast<std::size_t>(fin_ - p_))) + 1;
    }
    const char* p_;          // start of the current alternative
    const char* fin_;        // end of the rule's storage
    const char* siguiente_;  // just past the current alternative's terminator
  };
  iterador begin() const { return {texto_.data(), texto_.data() + texto_.size()}; }
  iterador end() const { return {texto_.data() + texto_.size(), texto_.data() + texto_.size()}; }

 private:
  std::string_view texto_;  // the rule's storage
};

// The rule table: the rule of each nonterminal index, null for a
// nonterminal without a rule line. Only a first declaration can have a rule
// (a rule line's left side is looked up by its character), so at most 256
// entries are ever set, however many nonterminals a file declares: they are
// kept sorted by index, and every other index reads as null. So the table
// costs what its rules cost, never a pointer per declared nonterminal.
class tabla_reglas {
 public:
  tabla_reglas() = default;
  explicit tabla_reglas(std::uint32_t n) : n_(n) {}
  std::size_t size() const { return n_; }  // the nonterminals declared
  const std::unique_ptr<regla>& operator[](std::size_t nt) const {
    auto p =
        std::lower_bound(reglas_.begin(), reglas_.end(), nt, [](const auto& e, std::size_t i) { return e.first < i; });
    return p != reglas_.end() && p->first == nt ? p->second : ninguna_;
  }
  void pon(std::uint32_t nt, std::unique_ptr<regla> r) {  // replaces an earlier rule of nt
    auto p = std::lower_bound(reglas_.begin(), reglas_.end(), nt,
                              [](const auto& e, std::uint32_t i) { return e.first < i; });
    if (p != reglas_.end() && p->first == nt)
      p->second = std::move(r);
    else
      reglas_.emplace(p, nt, std::move(r));
  }

 private:
  static inline const std::unique_ptr<regla> ninguna_;                    // what an index without a rule reads as
  std::uint32_t n_ = 0;                                                   // the nonterminals declared
  std::vector<std::pair<std::uint32_t, std::unique_ptr<regla>>> reglas_;  // by ascending index
};

enum boolean { FALSE = 0, TRUE = 1 };

// The byte of ε in code page 437: skipped wherever it stands in an alternative.
inline constexpr unsigned char epsilon = 0xEE;

// Most symbols a file may declare: symbol numbers are 32-bit signed.
inline constexpr std::uint32_t max_simbolos = 0x7FFFFFFF;

struct resumen_reglas;  // the rules as the computations walk them (resumen.h)

// The table of first declarations before any symbol is read.
constexpr std::array<simbolo, 256> sin_declarar() {
  std::array<simbolo, 256> t{};
  t.fill(-1);
  return t;
}

struct globales {
  std::string alfabeto;           // entry k: the character of symbol k
  std::uint32_t num_simb = 0;     // symbols declared: the count as read
  std::uint32_t num_term = 0;     // terminals declared
  std::uint32_t num_no_term = 0;  // nonterminals declared, num_simb - num_term
  tabla_reglas gram;              // by nonterminal index; null: no rule line, no alternatives
  std::array<simbolo, 256> primer_simbolo = sin_declarar();  // by byte: its first declaration, or -1

  std::vector<simbolo> terminales_vivos;           // live terminal numbers, ascending, by position
  std::vector<std::uint32_t> no_terminales_vivos;  // live nonterminal indices, ascending, by position
  std::array<std::uint32_t, 256> posicion{};       // by byte: position of its first declaration among
                                                   // the live symbols of its class
  std::array<bool, 256> terminal{};                // by byte: its first declaration is a terminal

  sets::set_ptr anulables;                   // positions of the nullable nonterminals
  std::vector<sets::set_ptr> primeros;       // by nonterminal position: FIRST, terminal positions
  std::vector<int> pri_def;                  // by nonterminal position: 1 once its FIRST set is final
  sets::set_ptr cnj_pri;                     // the accumulator FIRST is gathered into
  sets::set_ptr visitados;                   // nonterminal positions entered in the current walk
  std::vector<sets::set_ptr> iniciales;      // by nonterminal position: the terminals that begin one of
                                             // its alternatives after nullable nonterminals only
  std::vector<sets::set_ptr> iniciales_nt;   // by nonterminal position: the nonterminals standing there
  std::vector<sets::set_ptr> siguientes;     // by nonterminal position: FOLLOW, terminal positions;
                                             // the element after the last terminal is the end marker
  std::vector<sets::set_ptr> siguientes_nt;  // by nonterminal position: positions it inherits FOLLOW from
  std::shared_ptr<resumen_reglas> resumen;   // the summarised rules, from busca_anulables to busca_siguientes;
                                             // one set after inicializar is taken as it is
};

inline globales g;  // a test starts from g = {};

// Reads the whole grammar from fd: fills the counts and the alphabet as
// they are read (sim_to_num looks at them while the rules are read) and
// returns the rule table, indexed by nonterminal index. Ends the program
// through basic::error (the reader's messages, and "Fin de fichero
// inesperado" where the input ends before the grammar is complete) or
// basic::memory_error (a count of 0, or no nonterminal); before a message
// of the grammar's, a note on standard error says where and why.
tabla_reglas LeeGram(scan::entrada& fd, std::uint32_t& n_simb, std::uint32_t& n_term, std::uint32_t& n_no_term,
                     std::string& alfa);

// The number of the first symbol declared with character letra, or -1.
simbolo sim_to_num(char letra);

// Makes the rule read into buf (nalt alternatives, each ended by
// fin_alternativa, nsim bytes in all) a rule of its own. The buffer grew
// with the rule, so it becomes the rule's storage without a copy, and buf
// is left empty; null when memory runs out.
std::unique_ptr<regla> copia_buff(std::string& buf, std::uint32_t nalt, std::size_t nsim) noexcept;

// The computations. A nonterminal `nt` here is a position among the live
// nonterminals (see the note at the top).
void inicializar();                         // numbers the live symbols, creates every set and table
boolean es_anulable_alt(alternativa sim);   // TRUE when only nullable nonterminals stand before its end
boolean es_anulable_nt(std::uint32_t nt);   // TRUE when some alternative of nt is nullable
void busca_anulables();                     // fills anulables
void busca_primeros_alt(alternativa sim);   // adds FIRST of sim to cnj_pri, entering what is not visited
void busca_primeros_nt(std::uint32_t nt);   // enters nt and adds FIRST of nt to cnj_pri
void busca_primeros();                      // fills iniciales, iniciales_nt, primeros and pri_def
void recoger_siguientes(std::uint32_t nt);  // records what the rule of nt contributes to FOLLOW
void completar(std::uint32_t nt);           // adds to FOLLOW of nt every set it inherits
void busca_siguientes();                    // fills siguientes
void imprimir();                            // the report, one record per declared nonterminal

// The phases after the reader, in their order: inicializar, busca_anulables,
// busca_primeros, busca_siguientes, imprimir.
void calcula_e_imprime();

// The program: "gomix <fichero.GRA>".
int main(int argc, char** argv);

}  // namespace gomix
