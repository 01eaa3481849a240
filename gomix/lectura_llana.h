// gomix: the direct parse of a .GRA text (lectura_llana.cpp), the fast
// path of the reader in lectura.cpp, which runs the exact scans wherever
// the direct parse is not sure of what the scans would do.
//
// The direct parse reads the text after the text conventions, byte by
// byte through two tables made once the declarations are read, and does
// exactly the steps of the scans on their plain inputs: declared symbols,
// ε, blanks and tabs after a symbol, runs of bars and line ends. Anything
// else (an undeclared byte, a bar declared as a symbol where an
// alternative begins, the end of the input where a symbol is due, a rule
// line that does not begin with a nonterminal and "->") is handed to the
// exact scans at the start of that alternative or rule line, with the
// rule as it was there: so both give the same tables, the same messages
// and the same places.
//
// Glossary: llana = plain (of the shape the direct parse takes), clase =
// class of a byte, salida = the byte a rule stores for it, cabeza = the
// head of a rule line (left side and arrow), corrida = run, sitio = room.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gomix.h"

namespace gomix::lectura_gra {

// What a byte is in a rule line.
enum clase : unsigned char {
  OTRO,     // no declared symbol: the scans end the program there
  SIMBOLO,  // a declared symbol other than the bar
  EPSILON,  // ε: skipped wherever it stands
  BLANCO,   // blank or tab
  BARRA,    // '|', declared or not
  SALTO     // line end
};

struct tablas {
  std::array<unsigned char, 256> clase{};   // by byte: its clase
  std::array<unsigned char, 256> salida{};  // by byte: itself for a SIMBOLO, fin_alternativa for the bar,
                                            // 0 otherwise (so a declared byte 0 takes the slower steps)
  // By two bytes as a little-endian 16-bit word: their two salida bytes,
  // so that a word of eight bytes takes four lookups. Only for a large
  // text (empty otherwise): it costs 128 KiB and its making.
  std::unique_ptr<std::uint16_t[]> pares;
};

// The tables for the symbols declared so far (by byte, the first
// declaration or -1); `pares` as well when `grande`.
tablas haz_tablas(const std::array<simbolo, 256>& primer_simbolo, bool grande = false);

// The symbols of a declaration line from p on while i < n, each appended
// to alfa (and its first declaration noted) and followed by its blanks:
// where it stops, at a line end, at the end of the text or once i reaches
// n. alfa has room for them: never more than max_simbolos.
const unsigned char* declaraciones_llanas(const unsigned char* p, const unsigned char* fin, std::uint32_t& i,
                                          std::uint32_t n, std::string& alfa, std::array<simbolo, 256>& primer_simbolo);

// The head of a rule line at p: blanks, a declared nonterminal, blanks and
// "->". Gives the nonterminal's character, with p past the arrow; or -1,
// with p as it was, for any other head.
int cabeza_llana(const unsigned char*& p, const unsigned char* fin, const std::array<simbolo, 256>& primer_simbolo,
                 std::uint32_t n_term, std::uint32_t n_simb);

enum class final_llano {
  REGLA,   // the rule is complete, p past its last run
  EXACTA,  // p at the start of an alternative that the exact scans must read
};

// The alternatives from p on, the start of one (after the arrow or after
// a run that a bar began), appended to buf with their terminators and
// counted in nalt. Stops at the end of the rule, or hands over at the
// start of an alternative with buf and nalt as they were there.
final_llano alternativas_llanas(const unsigned char*& p, const unsigned char* fin, std::string& buf,
                                std::uint32_t& nalt, const tablas& t);

// The rules read so far, and where each one is stored.
struct reglas_leidas {
  tabla_reglas& gram;                  // by nonterminal index
  std::uint32_t n_term;                // terminals declared
  std::array<regla*, 256> regla_de{};  // by the left side's byte: its rule, once stored

  // Stores the rule read into the first `largo` bytes of buf (nalt
  // alternatives) for the nonterminal nt written `izquierda`, in place of
  // an earlier one; buf is left for the next rule. Ends the program
  // through basic::memory_error when memory runs out.
  void guarda(unsigned char izquierda, simbolo nt, std::string& buf, std::size_t largo, std::uint32_t nalt);
  // The same for a short rule (at most regla_corta bytes) held anywhere.
  void guarda_corta(unsigned char izquierda, simbolo nt, const char* bytes, std::size_t largo, std::uint32_t nalt);
};

// A rule line being read.
struct regla_en_curso {
  char izquierda = 0;      // the left side's character
  simbolo nt = -1;         // its nonterminal
  std::string buf;         // its alternatives so far, each with its terminator
  std::uint32_t nalt = 0;  // and how many
};

// Rule lines from p on while `linea` < n_no_term, each read and stored
// whole by the direct parse, counted in `linea`. Stops at the start of a
// line whose head is not plain (false), or, true, at the start of an
// alternative that the exact scans must read, with r holding that line's
// rule as it is there.
bool lineas_llanas(const unsigned char*& p, const unsigned char* fin, std::uint32_t& linea, std::uint32_t n_no_term,
                   std::uint32_t n_simb, const tablas& t, reglas_leidas& leidas, regla_en_curso& r);

// A rule that is read is kept in a block of its own size when it is short.
inline constexpr std::size_t regla_corta = 4096;

// The reader: with `llana`, the direct parse wherever it can; without, the
// exact scans alone (what the tests compare it with).
tabla_reglas lee_gramatica(scan::entrada& fd, std::uint32_t& n_simb, std::uint32_t& n_term, std::uint32_t& n_no_term,
                           std::string& alfa, bool llana);

}  // namespace gomix::lectura_gra
