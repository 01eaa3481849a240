// minimo: the direct parse of the .DFA lines of the plain shape ("s f k",
// then k times " c t", one blank between fields, numbers of at most nine
// digits): the fast path of the reader, which hands every other line to
// the exact scans of lectura.cpp (see there for why both give the same result).

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "minimo.h"

#include "lectura.h"

namespace minimo::lectura_dfa {

namespace {

// The value of the first `cifras` (1 to 8) digits of the word w, read
// from memory (first digit in the lowest byte), each already less '0'.
inline std::uint32_t valor_de_cifras(std::uint64_t w, unsigned cifras) {
  w <<= 8 * (8 - cifras);  // the digits to the top, zeros before them
  w = w * 10 + (w >> 8);
  w = (((w & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((w >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
      32;
  return static_cast<std::uint32_t>(w);
}

// A number of the plain shape at q, digit by digit: an optional minus and
// one to nine digits, so that it always fits. Gives where it ends, its value
// in v, or nullptr for anything else, a tenth digit included. The place in
// the text goes in and out by value, so that the caller's own stays in a
// register.
[[gnu::noinline]] const unsigned char* numero_llano_lento(const unsigned char* q, const unsigned char* fin,
                                                          std::int32_t& v) {
  const bool negativo = q != fin && *q == '-';
  q += negativo ? 1 : 0;
  const unsigned char* inicio = q;
  std::uint32_t x = 0;
  while (q != fin && static_cast<unsigned>(*q - '0') < 10 && q - inicio < 10) {
    x = x * 10 + static_cast<unsigned>(*q - '0');
    ++q;
  }
  if (q == inicio || q - inicio > 9) return nullptr;
  v = negativo ? -static_cast<std::int32_t>(x) : static_cast<std::int32_t>(x);
  return q;
}

// The same number, as numero_llano_lento takes it, with its usual forms
// first: up to 8 digits are taken in one word when 8 bytes are there to
// read, on machines that keep the first byte of a word lowest. A minus,
// which the first byte of that word tells, and every other form go to
// numero_llano_lento. `corto` asks first for a number of one digit, where
// one is likely; `holgado` says that the caller knows that 8 bytes from p
// can be read.
template <bool corto = false, bool holgado = false>
[[gnu::always_inline]] inline bool numero_llano(const unsigned char*& p, const unsigned char* fin, std::int32_t& v) {
  const unsigned char* q = p;
  // One digit, as accepting flags and small counts have, is taken at once:
  // the word's arithmetic below is a chain of steps that the next field
  // waits for.
  if (corto && (holgado || fin - q >= 2) && static_cast<unsigned>(q[0] - '0') < 10 &&
      static_cast<unsigned>(q[1] - '0') >= 10) {
    v = static_cast<std::int32_t>(q[0] - '0');
    p = q + 1;
    return true;
  }
  if (std::endian::native == std::endian::little && (holgado || fin - q >= 8)) {
    std::uint64_t w;
    std::memcpy(&w, q, 8);
    const std::uint64_t menos = w - 0x3030303030303030ULL;
    // The top bit of each byte that is no digit: below '0' (the byte
    // wraps) or above '9' (adding 0x46 reaches 0x80). Borrows and carries
    // only run upward, so the lowest marked byte is the first non-digit.
    const std::uint64_t otros = (menos | (w + 0x4646464646464646ULL)) & 0x8080808080808080ULL;
    if (otros != 0) {
      const auto cifras = static_cast<unsigned>(__builtin_ctzll(otros)) / 8;
      if (cifras != 0) [[likely]] {
        v = static_cast<std::int32_t>(valor_de_cifras(menos, cifras));
        p = q + cifras;
        return true;
      }
      if (*q != '-') return false;
    }
  }
  std::int32_t valor = 0;
  const unsigned char* const tras = numero_llano_lento(q, fin, valor);
  if (tras == nullptr) return false;
  v = valor;
  p = tras;
  return true;
}

// A header's number: as a plain line's, or ten digits with no minus that
// fit in 32 bits, as a count of two thousand million states has.
bool numero_de_cabecera(const unsigned char*& p, const unsigned char* fin, std::int32_t& v) {
  if (numero_llano(p, fin, v)) return true;
  std::uint64_t x = 0;
  const unsigned char* q = p;
  for (; q != fin && static_cast<unsigned>(*q - '0') < 10 && q - p < 11; ++q) x = x * 10 + (*q - '0');
  if (q - p != 10 || (q != fin && static_cast<unsigned>(*q - '0') < 10) ||
      x > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    return false;
  v = static_cast<std::int32_t>(x);
  p = q;
  return true;
}

// Skips a run of line ends, eight at a time where it can.
const unsigned char* salta_saltos(const unsigned char* p, const unsigned char* fin) {
  constexpr std::uint64_t ocho = 0x0A0A0A0A0A0A0A0AULL;
  std::uint64_t w;
  while (fin - p >= 8 && (std::memcpy(&w, p, 8), w == ocho)) p += 8;
  while (p != fin && *p == '\n') ++p;
  return p;
}

// A symbol that a file's own bytes can hold as they are: below 0x80 (no
// UTF-8 to decode), neither Ctrl-Z (the end of the text) nor CR (dropped).
constexpr bool simbolo_crudo(unsigned char c) { return c < 0x80 && c != 0x1A && c != '\r'; }

// The bytes that a plain line takes as a symbol: any but a blank, a tab
// or a line end, and in a file's own bytes only those simbolo_crudo
// allows; one look-up in place of five comparisons.
template <bool crudo>
constexpr std::array<bool, 256> simbolos_llanos = [] {
  std::array<bool, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    t[c] = b != ' ' && b != '\t' && b != '\n' && (!crudo || simbolo_crudo(b));
  }
  return t;
}();

// Sixteen bytes side by side, as the compiler's vector extension has them
// (one vector register on most processors).
using dieciseis = unsigned char __attribute__((vector_size(16)));

inline dieciseis carga(const unsigned char* p) {
  dieciseis v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The k transitions of a plain line from q on, appended to the table, their
// symbols to the alphabet: where they end, or nullptr where one is not of
// the plain shape (what it appended is then still there). `holgado`: the
// caller knows that no read of the row can pass fin.
template <bool crudo, bool holgado>
[[gnu::always_inline]] inline const unsigned char* fila_llana(const unsigned char* q, const unsigned char* fin,
                                                              std::uint32_t k, std::vector<transicion>& tabla,
                                                              lectura& l) {
  for (; k != 0; --k) {
    // A blank, then any byte but a blank, a tab or a line end as the symbol
    // (in a file's own bytes, nor a byte that the text conventions change).
    if ((!holgado && fin - q < 3) || q[0] != ' ' || !simbolos_llanos<crudo>[q[1]]) return nullptr;
    transicion t;
    t.simb = static_cast<char>(q[1]);
    // A blank after the symbol is the usual form: as a jump that the
    // processor learns, the next field need not wait for the byte.
    if (__builtin_expect_with_probability(q[2] == ' ', 1, 0.999)) {
      q += 3;
    } else {
      q += 2;
    }
    std::int32_t d = 0;
    if (!numero_llano<false, holgado>(q, fin, d)) return nullptr;
    t.destino = d;
    l.anota(t.simb);
    tabla.push_back(t);
  }
  return q;
}

// One state line of the plain shape at p, with its line ends: "s f k", then
// k times a blank, a symbol, an optional blank and a target, then one or
// more line ends or the end of the input. On that shape the exact scans
// store exactly these values and stop exactly there. Anything else gives
// false and leaves p, the tables and the alphabet as they were.
// `holgado`: the caller knows that 32 bytes from p can be read, which is
// as far as the reads of the head "s f k" can go (each number takes at
// most ten bytes, and its word of eight may be read).
template <bool crudo, bool holgado>
[[gnu::always_inline]] inline bool linea_llana(const unsigned char*& p, const unsigned char* fin, lectura& l) {
  const unsigned char* q = p;
  std::int32_t s = 0;
  std::int32_t num_trans = 0;
  estado e;
  if (!numero_llano<false, holgado>(q, fin, s) || (!holgado && q == fin) || *q++ != ' ') return false;
  if (!numero_llano<true, holgado>(q, fin, e.final) || (!holgado && q == fin) || *q++ != ' ') return false;
  if (!numero_llano<true, holgado>(q, fin, num_trans) || num_trans < 0) return false;
  std::vector<transicion>& transiciones = l.DFA.trans;
  e.primera = static_cast<std::uint32_t>(transiciones.size());
  e.num_trans = static_cast<std::uint32_t>(num_trans);
  const std::size_t simbolos = l.alfa.size();
  // Each transition reads at most 11 bytes from its start and takes at
  // most 13, so with 13 bytes a transition left no read can pass the end:
  // the row is then taken with no look at where the text ends.
  if (static_cast<std::size_t>(fin - q) >= 13 * std::size_t{e.num_trans}) {
    q = fila_llana<crudo, true>(q, fin, e.num_trans, transiciones, l);
  } else {
    q = fila_llana<crudo, false>(q, fin, e.num_trans, transiciones, l);
  }
  if (q == nullptr) goto otra_forma;
  if (q != fin) {
    if constexpr (crudo) {
      const unsigned char* tras = salta_saltos_crudos(q, fin);
      if (tras == q) goto otra_forma;
      q = tras;
    } else {
      if (*q != '\n') goto otra_forma;
      q = salta_saltos(q, fin);
    }
  }
  l.pon_estado(s, e);
  p = q;
  return true;

otra_forma:
  transiciones.resize(e.primera);
  l.deshaz_simbolos(simbolos);
  return false;
}

}  // namespace

// In a file's own bytes, before the text conventions: a run of line ends,
// each LF or CR LF, skipped eight bytes at a time where it can. A CR that
// is not before an LF stops it.
const unsigned char* salta_saltos_crudos(const unsigned char* p, const unsigned char* fin) {
  // Most often one line end and a line after it.
  auto salto = [](unsigned char c) { return c == '\n' || c == '\r'; };
  if (fin - p >= 3 && p[0] == '\r' && p[1] == '\n' && !salto(p[2])) return p + 2;
  if (fin - p >= 2 && p[0] == '\n' && !salto(p[1])) return p + 1;
  constexpr std::uint64_t ocho = 0x0A0A0A0A0A0A0A0AULL;
  constexpr std::uint64_t cuatro_crlf = 0x0A0D0A0D0A0D0A0DULL;  // "\r\n" four times, first byte lowest
  while (true) {
    std::uint64_t w;
    if (std::endian::native == std::endian::little && fin - p >= 8) {
      std::memcpy(&w, p, 8);
      if (w == ocho || w == cuatro_crlf) {
        p += 8;
        continue;
      }
    }
    if (p != fin && *p == '\n') {
      ++p;
    } else if (fin - p >= 2 && p[0] == '\r' && p[1] == '\n') {
      p += 2;
    } else {
      return p;
    }
  }
}

// Room for the tables, counted from the text before it is read, sixteen
// bytes at a time: a state for every line that starts with a field, and a
// transition for every two fields beyond the three of each line's head, as
// a plain line "s f k a t b u" has, however many blanks stand between
// them. So a valid file of such lines fills the room exactly, with no
// growth and no copy, and the room is never more than the text's own
// fields can fill. The room is only a hint: when it cannot be had, the
// tables grow as they are filled.
void haz_sitio(const unsigned char* p, const unsigned char* fin, automata& DFA) {
  std::size_t lineas = 0;
  std::size_t campos = 0;
  auto blanco = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; };
  auto byte = [&](const unsigned char* q, unsigned char antes) {
    const bool campo = !blanco(*q) && blanco(antes);
    lineas += campo && antes == '\n' ? 1 : 0;
    campos += campo ? 1 : 0;
  };
  if (p != fin) byte(p++, '\n');  // from here on the byte before p can be read
  while (fin - p >= 16) {
    // Counts of up to 255 in each of the sixteen places, then added up.
    dieciseis en_lineas{};
    dieciseis en_campos{};
    for (int vuelta = 0; vuelta < 255 && fin - p >= 16; ++vuelta, p += 16) {
      const dieciseis ahora = carga(p);
      const dieciseis antes = carga(p - 1);
      // A comparison gives all ones (minus one) where it holds.
      const dieciseis salto_antes = reinterpret_cast<dieciseis>(antes == '\n');
      const dieciseis blanco_antes = salto_antes | reinterpret_cast<dieciseis>((antes == ' ') | (antes == '\t'));
      const dieciseis campo =
          reinterpret_cast<dieciseis>((ahora != ' ') & (ahora != '\t') & (ahora != '\n')) & blanco_antes;
      en_lineas -= campo & salto_antes;
      en_campos -= campo;
    }
    for (int i = 0; i < 16; ++i) {
      lineas += en_lineas[i];
      campos += en_campos[i];
    }
  }
  for (; p != fin; ++p) byte(p, p[-1]);
  try {
    DFA.estados.reserve(lineas);
    DFA.trans.reserve(campos > 3 * lineas ? (campos - 3 * lineas) / 2 : 0);
  } catch (const std::bad_alloc&) {
  }
}

// The plain lines from p on, one after another: where the first line that
// is not of the plain shape starts, or fin. A function of its own, so that
// the line's work has the registers to itself.
template <bool crudo>
[[gnu::noinline, gnu::flatten]] const unsigned char* lineas_llanas(const unsigned char* p, const unsigned char* fin,
                                                                   lectura& l) {
  while (p != fin) {
    const bool llana = fin - p >= 32 ? linea_llana<crudo, true>(p, fin, l) : linea_llana<crudo, false>(p, fin, l);
    if (!llana) break;
  }
  return p;
}

// The header of the plain shape in a file's own bytes at p: a number, a
// blank or a run of line ends, a number, then a run of line ends or the
// end of the file (`al_final` says that `fin` is it). The exact scan of
// the header stores the same two numbers and stops at the same byte.
cabeza cabecera_cruda(const unsigned char*& p, const unsigned char* fin, bool al_final, automata& DFA) {
  const unsigned char* q = p;
  const cabeza corta = al_final ? cabeza::OTRA : cabeza::FALTA;
  if (q == fin) return corta;
  // A piece ends after a line end, so a number is never cut by its end.
  if (!numero_de_cabecera(q, fin, DFA.num_estados)) return cabeza::OTRA;
  if (q == fin) return corta;
  const unsigned char* tras = *q == ' ' ? q + 1 : salta_saltos_crudos(q, fin);
  if (tras == q) return cabeza::OTRA;
  q = tras;
  if (q == fin) return corta;
  if (!numero_de_cabecera(q, fin, DFA.inicial)) return cabeza::OTRA;
  if (q != fin) {
    tras = salta_saltos_crudos(q, fin);
    if (tras == q) return cabeza::OTRA;
    q = tras;
  }
  p = q;
  return cabeza::LEIDA;
}

// Just after the last LF in [p, fin), or p when there is none.
const unsigned char* tras_el_ultimo_salto(const unsigned char* p, const unsigned char* fin) {
  const unsigned char* q = fin;
  while (q != p && q[-1] != '\n') --q;
  return q;
}

// Room for the tables of a file read by pieces, once its first lines are
// parsed (`hechos` bytes of `previsto`). States: as many as the header
// announces, which is what a valid file has, but never more than twice
// the share of the lines so far, nor than a file of that size can hold (a
// line takes at least six bytes). Transitions: as many per state as so
// far, a sixteenth more, and never more than the file can hold (three
// bytes each). Room beyond what is used costs address space, not memory;
// the room is only a hint, as that of haz_sitio is.
void haz_sitio_previsto(automata& DFA, std::size_t hechos, std::size_t previsto) {
  const std::size_t lineas = DFA.estados.size();
  if (lineas == 0 || previsto <= hechos) return;
  // Each estimate is bounded before it becomes a count, so that none
  // can be out of a count's range.
  auto hasta = [](double estimado, std::size_t tope) {
    return estimado < static_cast<double>(tope) ? static_cast<std::size_t>(estimado) : tope;
  };
  const double escala = static_cast<double>(previsto) / static_cast<double>(hechos);
  const auto anunciados = static_cast<std::size_t>(std::max(DFA.num_estados, 0));
  const std::size_t estados =
      std::min(anunciados, hasta(2 * escala * static_cast<double>(lineas) + 64, previsto / 6 + 1));
  const double por_estado = static_cast<double>(DFA.trans.size()) / static_cast<double>(lineas);
  const std::size_t trans = hasta(1.0625 * por_estado * static_cast<double>(estados) + 64, previsto / 3 + 1);
  try {
    DFA.estados.reserve(estados);
    DFA.trans.reserve(trans);
  } catch (const std::bad_alloc&) {
  }
}

template const unsigned char* lineas_llanas<false>(const unsigned char*, const unsigned char*, lectura&);
template const unsigned char* lineas_llanas<true>(const unsigned char*, const unsigned char*, lectura&);

}  // namespace minimo::lectura_dfa
