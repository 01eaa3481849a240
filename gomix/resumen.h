// gomix: the rules as the computations of conjuntos.cpp walk them.
//
// A large grammar repeats itself: a rule of millions of alternatives names
// few distinct ones, and every computation (nullable nonterminals, FIRST,
// FOLLOW) gains nothing from an alternative it has already seen. So
// `resume` reads each rule once, eight bytes at a time, and keeps one copy
// of each distinct alternative of up to `max_mediana` symbols ("short"
// here); longer ones stay where they are, in the rule, and are walked
// there, as are the short ones beyond the limits. Then `recorre`
// walks what is kept once, forwards, and gathers everything FIRST and
// FOLLOW need into tables over bytes (a symbol is one byte in a rule):
// which symbols begin an alternative of each rule, which end one, and
// which may follow each symbol, each time past nullable nonterminals only.
// The fixpoints then run over those tables, of 256 entries at most,
// instead of over the rules.
//
// Work: `resume` is one pass over each rule, with one lookup per short
// alternative in a table of the rule's distinct ones: a bit by its bytes
// for up to two symbols, a key of its bytes for up to `max_corta`, a hash
// and a comparison of its bytes beyond. `recorre` looks at each kept byte
// once, and in a run of nullable nonterminals each symbol costs one union
// per new version of the run (a version per new symbol in it), then one
// look per occurrence.
//
// Memory: the distinct short alternatives, at most `limites::en_total`
// bytes in all (beyond that, an alternative is walked where it stands,
// repeats and all), the table of one rule's, and pieces of the rules by
// reference, at most one per 64 bytes of a rule.
//
// Glossary: octetos = set of bytes, resumen = summary, resume = summarise,
// propias = held apart (the distinct short alternatives), trozo = piece of
// a rule, vistas = seen, clave = key, comienzos = beginnings, finales =
// ends, siguen = follow, recorre = walk, limites = limits, corta = short
// (of at most two symbols in the table), mediana = middling (longer than
// a key), huella = hash, corrida = run, al_dia = up to date.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gomix.h"

namespace gomix {

// A set of bytes: bit b % 64 of word b / 64 stands for byte b.
struct octetos {
  std::array<std::uint64_t, 4> w{};  // the bits
  void pon(unsigned char b) { w[b >> 6] |= std::uint64_t{1} << (b & 63); }
  bool tiene(unsigned char b) const { return (w[b >> 6] >> (b & 63) & 1) != 0; }
  template <class F>
  void cada(F&& f) const {  // f(b) for each byte b of the set, in ascending order
    for (std::size_t i = 0; i < w.size(); ++i)
      for (std::uint64_t m = w[i]; m != 0; m &= m - 1)
        f(static_cast<unsigned char>(64 * i + static_cast<std::size_t>(std::countr_zero(m))));
  }
  octetos& operator|=(const octetos& o) {
    for (std::size_t i = 0; i < w.size(); ++i) w[i] |= o.w[i];
    return *this;
  }
};

// Symbols of the longest alternative that `resume` keeps apart by a key
// of its own bytes: with its terminator, it fits 64 bits.
inline constexpr std::size_t max_corta = 7;

// Symbols of the longest alternative `resume` keeps apart at all: longer
// ones cost more to compare than to walk again.
inline constexpr std::size_t max_mediana = 255;

struct limites {
  std::size_t por_regla = std::size_t{1} << 18;  // distinct short alternatives kept apart for one rule
  std::size_t en_total = std::size_t{1} << 24;   // bytes kept apart for all the rules (4 GiB at most)
};

struct resumen_reglas {
  // By nonterminal position: its distinct short alternatives, back to back,
  // each ended by fin_alternativa.
  std::vector<std::string> propias;
  // By nonterminal position: pieces of text made of whole alternatives, its
  // own short ones first, then stretches of its rule; between them they
  // hold every alternative of the rule at least once.
  std::vector<std::vector<std::string_view>> trozos;

  // What recorre gathers, with the nullable nonterminals final:
  bool recorrido = false;           // recorre has run
  std::vector<octetos> comienzos;   // by position: the symbols that begin one of its alternatives past
                                    // nullable nonterminals; fin_alternativa when one is nullable
  std::vector<octetos> finales;     // by position: the symbols that end one of its alternatives before
                                    // nullable nonterminals only
  std::array<octetos, 256> siguen;  // by byte: the symbols that follow it somewhere past nullable nonterminals
};

// The rules of the live nonterminals (numbered by inicializar), summarised.
resumen_reglas resume(const limites& l = {});

// Gathers comienzos, finales and siguen; `anulable` marks, by byte, the
// nullable nonterminals.
void recorre(resumen_reglas& r, const std::array<unsigned char, 256>& anulable);

}  // namespace gomix
