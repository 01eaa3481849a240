// minimo: what the two halves of the .DFA reader share: the work in
// progress of a read, and the direct parse of plain lines (lineas_llanas.cpp)
// that the exact reader (lectura.cpp) hands every other line to.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "minimo.h"

namespace minimo::lectura_dfa {

// The reader's work in progress: the state lines in file order.
struct lectura {
  automata& DFA;                      // its records and transitions grow here
  std::string& alfa;                  // symbols in order of first appearance
  std::array<bool, 256> en_alfa{};    // the alphabet set: symbols already in alfa
  std::vector<std::int32_t> numeros;  // state number of each line; empty while line i is state i

  void anota(char simb) {  // enters a symbol into the alphabet once
    auto byte = static_cast<unsigned char>(simb);
    if (en_alfa[byte]) return;
    en_alfa[byte] = true;
    alfa.push_back(simb);
  }
  [[gnu::always_inline]] void pon_estado(std::int32_t s, const estado& e) {  // one more state line
    const std::size_t linea = DFA.estados.size();
    if (static_cast<std::size_t>(s) != linea || !numeros.empty()) [[unlikely]] {
      if (numeros.empty()) {
        numeros.reserve(linea + 1);
        for (std::size_t i = 0; i < linea; ++i) numeros.push_back(static_cast<std::int32_t>(i));
      }
      numeros.push_back(s);
    }
    // A state's first transition is a 32-bit index: more transitions than
    // that could not be held anyway.
    if (DFA.trans.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    DFA.estados.push_back(e);
  }
  void deshaz_simbolos(std::size_t tamano) {  // forgets the symbols after the first `tamano`
    for (std::size_t i = tamano; i < alfa.size(); ++i) en_alfa[static_cast<unsigned char>(alfa[i])] = false;
    alfa.resize(tamano);
  }
};

// Where a header in a file's own bytes stands.
enum class cabeza : std::uint8_t {
  LEIDA,  // taken, with the line ends after it
  FALTA,  // the bytes end before it does: more must come
  OTRA    // not of the plain shape
};

// Room for the tables, counted from the text before it is read: a state
// for every line that starts with a field, and a transition for every two
// fields beyond the three of each line's head, as a plain line "s f k a t
// b u" has, whatever the blanks between the fields. So a valid file of
// such lines fills the room exactly, with no growth and no copy, and the
// room is never more than the text's own fields can fill. The room is only
// a hint: when it cannot be had, the tables grow as they are filled.
void haz_sitio(const unsigned char* p, const unsigned char* fin, automata& DFA);

// The header of the plain shape in a file's own bytes at p: a number, a
// blank or a run of line ends, a number, then a run of line ends or the
// end of the file (`al_final` says that `fin` is it). The exact scan of
// the header stores the same two numbers and stops at the same byte.
cabeza cabecera_cruda(const unsigned char*& p, const unsigned char* fin, bool al_final, automata& DFA);

// Just after the last LF in [p, fin), or p when there is none.
const unsigned char* tras_el_ultimo_salto(const unsigned char* p, const unsigned char* fin);

// Room for the tables of a file read by pieces, once its first lines are
// parsed (`hechos` bytes of `previsto`). States: as many as the header
// announces, which is what a valid file has, but never more than twice
// the share of the lines so far, nor than a file of that size can hold (a
// line takes at least six bytes). Transitions: as many per state as so
// far, a sixteenth more, and never more than the file can hold (three
// bytes each). Room beyond what is used costs address space, not memory;
// the room is only a hint, as that of haz_sitio is.
void haz_sitio_previsto(automata& DFA, std::size_t hechos, std::size_t previsto);

// In a file's own bytes, before the text conventions: a run of line ends,
// each LF or CR LF, skipped eight bytes at a time where it can. A CR that
// is not before an LF stops it.
const unsigned char* salta_saltos_crudos(const unsigned char* p, const unsigned char* fin);

// The plain lines from p on, one after another: where the first line that
// is not of the plain shape starts, or fin.
template <bool crudo>
const unsigned char* lineas_llanas(const unsigned char* p, const unsigned char* fin, lectura& l);

}  // namespace minimo::lectura_dfa
