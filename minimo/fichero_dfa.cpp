// minimo: reading and writing .DFA files.
//
// The line-by-line scans of the format define what a file means, and the
// exact reader below runs them as they stand. Nearly every real file,
// though, holds nothing but lines of one plain shape ("s f k", then k
// times " c t", then line ends: one blank between fields, numbers of at
// most nine digits), and for such a line those scans can only end one way.
// The reader therefore takes each line by a direct parse when the line has
// that shape and hands the line to the exact scans whenever anything about
// it is unusual (other spacing, signs but a minus, long numbers, a count
// that does not match, the end of the input in the middle): every error,
// and every value the direct parse is not sure of, comes from the exact
// scans, which start over at the beginning of that line. So both give the
// same automaton, the same alphabet and the same errors on every input.
//
// A regular file is first read by pieces into one small buffer and each
// piece parsed as it comes, on the file's own bytes: a file of plain lines
// with LF or CR LF line ends, no byte 0x80 or above and no Ctrl-Z is the
// same text after the text conventions, less its CRs. At the first thing
// that is not of that shape the partial result is thrown away and the file
// is read whole and parsed as below, from the start; so the whole text is
// only ever held for unusual files.
//
// Memory follows the data. Nothing is reserved ahead of what the file has
// shown (vectors grow as lines are read), the runs of line ends that the
// scans discard are never stored, and the state numbers are kept aside only
// once a line has come out of order. Only after the last line are the line
// count, the range of every state number and their uniqueness checked and
// the table indexed by state number, so a file that announces two thousand
// million states costs no more than its own bytes.
//
// The writer formats every number itself, straight into place: a number
// under 10^8 all eight digits at once, a larger one two digits at a time,
// and the state number of each line by counting up its digits. It hands
// pieces of 256 KiB to the output writer, which writes them to a file as
// whole blocks straight from the formatter's buffer; in the writer's usual
// form it puts the CR LF line ends in itself and the pieces go out as they
// are, and on a second processor every other run of lines is formatted
// while the runs between them are formatted and written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "minimo.h"
#include "refinado/paginas.h"

namespace minimo {

using basic::error_formato;
using scan::fscanf;

namespace {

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

// Every scan of a number ends the run when the number did not fit.
void comprueba_desbordamiento(const scan::entrada& f) {
  if (f.desbordado()) error_formato();
}

// Puts every state record at the index of its state number, in place
// (cycle by cycle, `numeros` moving along), or ends the run when a number
// is out of range or repeated.
void ordena_por_numero(std::vector<std::int32_t>& numeros, std::vector<estado>& estados) {
  const std::size_t n = numeros.size();
  for (std::int32_t s : numeros)
    if (s < 0 || static_cast<std::size_t>(s) >= n) error_formato();
  for (std::size_t i = 0; i < n; ++i) {
    while (static_cast<std::size_t>(numeros[i]) != i) {
      auto destino = static_cast<std::size_t>(numeros[i]);
      if (numeros[destino] == numeros[i]) error_formato();  // a second line for one state
      std::swap(numeros[i], numeros[destino]);
      std::swap(estados[i], estados[destino]);
    }
  }
}

// One round of the exact reader's loop, at the start of a line: false when
// the loop ends there. A malformed line ends the run.
// linea -> numero final num_trans (simb destino)^num_trans fin_de_linea
bool linea_exacta(scan::entrada& fichero, lectura& l) {
  // Whether line ends come next: one is enough to know, and the rest of the
  // run is taken without being kept.
  std::string salto;
  if (fscanf<"%1[\n]">(fichero, salto) == 1 || fichero.eof()) return false;
  std::int32_t s = 0;
  std::int32_t num_trans = 0;
  estado e;
  int leidos = fscanf<"%d">(fichero, s);
  leidos += fscanf<"%d">(fichero, e.final);
  leidos += fscanf<"%d">(fichero, num_trans);
  if (leidos < 3) error_formato();
  comprueba_desbordamiento(fichero);
  if (num_trans < 0) error_formato();  // can never match the transitions read
  std::vector<transicion>& transiciones = l.DFA.trans;
  e.primera = static_cast<std::uint32_t>(transiciones.size());

  std::uint32_t j = 0;
  while (true) {
    if (fscanf<"%*[ \t]%1[\n]">(fichero, salto) == 1) {
      fscanf<"%*[\n]">(fichero);
      break;
    }
    if (fichero.eof()) break;
    if (j == static_cast<std::uint32_t>(num_trans)) error_formato();  // more than announced
    transicion t;
    std::int32_t d = 0;
    if (fscanf<"%*[ \t\n]%c%d">(fichero, t.simb, d) < 2) error_formato();
    t.destino = d;
    comprueba_desbordamiento(fichero);
    l.anota(t.simb);
    transiciones.push_back(t);
    ++j;
  }
  if (j != static_cast<std::uint32_t>(num_trans)) error_formato();
  e.num_trans = j;
  l.pon_estado(s, e);
  return true;
}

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

// Skips a run of line ends, eight at a time where it can.
const unsigned char* salta_saltos(const unsigned char* p, const unsigned char* fin) {
  constexpr std::uint64_t ocho = 0x0A0A0A0A0A0A0A0AULL;
  std::uint64_t w;
  while (fin - p >= 8 && (std::memcpy(&w, p, 8), w == ocho)) p += 8;
  while (p != fin && *p == '\n') ++p;
  return p;
}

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

// Room for the tables, counted from the text before it is read, sixteen
// bytes at a time: a state for every line that holds anything, and a
// transition for every two blanks beyond the two of each line's head, as a
// plain line "s f k a t b u" has. So a valid file of plain lines fills the
// room exactly, with no growth and no copy, and the room is never more
// than the text's own blanks and lines can hold. The room is only a hint:
// when it cannot be had, the tables grow as they are filled.
void haz_sitio(const unsigned char* p, const unsigned char* fin, automata& DFA) {
  std::size_t lineas = 0;
  std::size_t blancos = 0;
  auto byte = [&](const unsigned char* q, bool tras_salto) {
    lineas += *q != '\n' && tras_salto ? 1 : 0;
    blancos += *q == ' ' ? 1 : 0;
  };
  if (p != fin) byte(p++, true);  // from here on the byte before p can be read
  while (fin - p >= 16) {
    // Counts of up to 255 in each of the sixteen places, then added up.
    dieciseis en_lineas{};
    dieciseis en_blancos{};
    for (int vuelta = 0; vuelta < 255 && fin - p >= 16; ++vuelta, p += 16) {
      const dieciseis ahora = carga(p);
      const dieciseis antes = carga(p - 1);
      // A comparison gives all ones (minus one) where it holds.
      en_lineas -= reinterpret_cast<dieciseis>((ahora != '\n') & (antes == '\n'));
      en_blancos -= reinterpret_cast<dieciseis>(ahora == ' ');
    }
    for (int i = 0; i < 16; ++i) {
      lineas += en_lineas[i];
      blancos += en_blancos[i];
    }
  }
  for (; p != fin; ++p) byte(p, p[-1] == '\n');
  try {
    DFA.estados.reserve(lineas);
    DFA.trans.reserve(blancos > 2 * lineas ? (blancos - 2 * lineas) / 2 : 0);
  } catch (const std::bad_alloc&) {
  }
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

// The checks after the last state line: the count of states, and every
// record moved to the index of its state number.
void cierra(lectura& l) {
  automata& DFA = l.DFA;
  // A negative count of states can never match the lines read.
  if (DFA.num_estados < 0 || DFA.estados.size() != static_cast<std::size_t>(DFA.num_estados)) error_formato();
  if (!l.numeros.empty()) ordena_por_numero(l.numeros, DFA.estados);
}

// Where a header in a file's own bytes stands.
enum class cabeza : std::uint8_t {
  LEIDA,  // taken, with the line ends after it
  FALTA,  // the bytes end before it does: more must come
  OTRA    // not of the plain shape
};

// The header of the plain shape in a file's own bytes at p: a number, a
// blank or a run of line ends, a number, then a run of line ends or the
// end of the file (`al_final` says that `fin` is it). The exact scan of
// the header stores the same two numbers and stops at the same byte.
cabeza cabecera_cruda(const unsigned char*& p, const unsigned char* fin, bool al_final, automata& DFA) {
  const unsigned char* q = p;
  const cabeza corta = al_final ? cabeza::OTRA : cabeza::FALTA;
  if (q == fin) return corta;
  // A piece ends after a line end, so a number is never cut by its end.
  if (!numero_llano(q, fin, DFA.num_estados)) return cabeza::OTRA;
  if (q == fin) return corta;
  const unsigned char* tras = *q == ' ' ? q + 1 : salta_saltos_crudos(q, fin);
  if (tras == q) return cabeza::OTRA;
  q = tras;
  if (q == fin) return corta;
  if (!numero_llano(q, fin, DFA.inicial)) return cabeza::OTRA;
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

// The pairs of digits 00 to 99, for the writer.
constexpr char pares[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                         "8081828384858687888990919293949596979899";

// The number of decimal digits of x: an estimate from its bit length,
// mended by one comparison.
inline unsigned num_cifras(std::uint32_t x) {
  static constexpr std::uint32_t potencias[] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
  const auto t = (static_cast<unsigned>(std::bit_width(x | 1)) * 1233) >> 12;
  return t - ((x | 1) < potencias[t] ? 1 : 0) + 1;
}

// Writes the digits of x to end just before q, two at a time from the last.
inline void cifras_hacia_atras(char* q, std::uint64_t x) {
  while (x >= 100) {
    const std::size_t par = 2 * static_cast<std::size_t>(x % 100);
    x /= 100;
    q -= 2;
    q[0] = pares[par];
    q[1] = pares[par + 1];
  }
  if (x >= 10) {
    q[-2] = pares[2 * x];
    q[-1] = pares[2 * x + 1];
  } else {
    q[-1] = static_cast<char>('0' + x);
  }
}

// The eight decimal digits of x < 10^8, leading zeros included, as the
// bytes of a word in memory order on a machine that keeps the first byte
// of a word lowest: the first digit in the lowest byte. The halves of four
// digits, then their pairs, then the digits, each step in all its lanes at
// once; every product stays within its lane.
inline std::uint64_t ocho_cifras(std::uint32_t x) {
  const std::uint64_t cuatro = (x / 10000) | (std::uint64_t{x % 10000} << 32);
  const std::uint64_t centenas = ((cuatro * 10486) >> 20) & 0x0000007F0000007FULL;  // each lane over 100
  const std::uint64_t dos = centenas | ((cuatro - 100 * centenas) << 16);
  const std::uint64_t decenas = ((dos * 103) >> 10) & 0x000F000F000F000FULL;  // each lane over 10
  return (decenas | ((dos - 10 * decenas) << 8)) + 0x3030303030303030ULL;
}

// Appends the decimal digits of v, straight into place; up to 8 bytes
// past the number may be written over.
[[gnu::always_inline]] inline char* pon_numero(char* p, std::int64_t v) {
  std::uint64_t x = static_cast<std::uint64_t>(v);
  if (v < 0) {
    *p++ = '-';
    x = 0 - x;
  }
  if (x < 10) {
    *p = static_cast<char>('0' + x);
    return p + 1;
  }
  unsigned n = 0;
  if (std::endian::native == std::endian::little && x < 100000000) {
    // All eight digits at once, shifted past the leading zeros.
    n = num_cifras(static_cast<std::uint32_t>(x));
    const std::uint64_t cifras = ocho_cifras(static_cast<std::uint32_t>(x)) >> (8 * (8 - n));
    std::memcpy(p, &cifras, sizeof cifras);
    return p + n;
  }
  if (x <= UINT32_MAX) {
    n = num_cifras(static_cast<std::uint32_t>(x));
  } else {
    n = 10;
    for (std::uint64_t resto = x / 10000000000ULL; resto != 0; resto /= 10) ++n;
  }
  cifras_hacia_atras(p + n, x);
  return p + n;
}

}  // namespace

// fichero -> cabecera linea* ; cabecera -> num_estados inicial
void leerDFA(scan::entrada& fichero, camino via) {
  automata& DFA = g.DFA;
  DFA = {};
  g.alfa.clear();
  lectura l{DFA, g.alfa, {}, {}};

  if (fscanf<"%d%d%*[ \t\n]">(fichero, DFA.num_estados, DFA.inicial) < 2) error_formato();
  comprueba_desbordamiento(fichero);

  // Plain lines are parsed directly; any other line goes through the
  // exact scans, from its first byte.
  scan::entrada::cursor c = fichero.toma_cursor();
  if (via == camino::RAPIDO) haz_sitio(c.p, c.fin, DFA);
  // The room is filled front to back by the lines below.
  const minimo::adelanta_paginas paginas_estados(DFA.estados, DFA.estados.capacity());
  const minimo::adelanta_paginas paginas_trans(DFA.trans, DFA.trans.capacity());
  while (c.p != c.fin) {
    if (via == camino::RAPIDO) {
      c.p = lineas_llanas<false>(c.p, c.fin, l);
      if (c.p == c.fin) break;
    }
    fichero.deja_cursor(c);
    if (!linea_exacta(fichero, l) || fichero.eof()) break;
    c = fichero.toma_cursor();
  }
  // The text is no longer needed: release it before the tables settle.
  fichero = scan::entrada();
  cierra(l);
}

void leerDFA(scan::entrada& fichero) { leerDFA(fichero, camino::RAPIDO); }

// The file's bytes come in pieces into one buffer, which is used again and
// again, and the lines of each piece up to its last line end are parsed
// while they are still in the cache; the rest of the piece, a line cut in
// two, moves to the buffer's start and the next piece is read after it. A
// line longer than the buffer doubles it.
bool leerDFA_por_piezas(const fuente& bytes, std::size_t previsto, std::size_t pieza) {
  automata& DFA = g.DFA;
  DFA = {};
  g.alfa.clear();
  lectura l{DFA, g.alfa, {}, {}};
  {
    // Once the tables have their room, it is filled front to back by the
    // pieces that follow.
    std::optional<minimo::adelanta_paginas> paginas_estados;
    std::optional<minimo::adelanta_paginas> paginas_trans;
    std::vector<unsigned char> texto(std::max<std::size_t>(pieza, 1));
    std::size_t usados = 0;      // bytes in the buffer: the line carried over, then the new piece
    std::size_t analizados = 0;  // bytes of the file parsed so far
    bool con_cabecera = false;
    bool con_sitio = false;  // the tables were given their room
    bool al_final = false;
    while (!al_final) {
      if (usados == texto.size()) texto.resize(2 * texto.size());
      const std::ptrdiff_t n = bytes(reinterpret_cast<char*>(texto.data() + usados), texto.size() - usados);
      if (n < 0) return false;
      al_final = n == 0;
      usados += static_cast<std::size_t>(n);
      const unsigned char* const inicio = texto.data();
      const unsigned char* p = inicio;
      const unsigned char* fin = al_final ? inicio + usados : tras_el_ultimo_salto(inicio, inicio + usados);
      if (fin == inicio && !al_final) continue;
      if (!con_cabecera) {
        const cabeza c = cabecera_cruda(p, fin, al_final, DFA);
        if (c == cabeza::OTRA) return false;
        if (c == cabeza::FALTA) continue;
        con_cabecera = true;
      } else {
        p = salta_saltos_crudos(p, fin);  // the line ends that the last piece ended in may go on here
      }
      if (lineas_llanas<true>(p, fin, l) != fin) return false;
      const auto hechos = static_cast<std::size_t>(fin - inicio);
      analizados += hechos;
      if (!con_sitio && !DFA.estados.empty()) {
        haz_sitio_previsto(DFA, analizados, previsto);
        paginas_estados.emplace(DFA.estados, DFA.estados.capacity());
        paginas_trans.emplace(DFA.trans, DFA.trans.capacity());
        con_sitio = true;
      }
      std::memmove(texto.data(), fin, usados - hechos);
      usados -= hechos;
    }
  }
  cierra(l);
  return true;
}

namespace {

// Closes a file descriptor when it goes.
struct descriptor {
  int n;
  explicit descriptor(int numero) : n(numero) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (n >= 0) ::close(n);
  }
};

// Reads a regular file by pieces: false when it is not one, cannot be
// opened or read, or is not all of the plain shape.
bool por_piezas(const char* nombre, std::size_t pieza) {
  // A pipe, a FIFO or a device is never opened here: opening it twice
  // could lose what it delivers.
  struct stat info {};
  if (::stat(nombre, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const descriptor fichero(::open(nombre, O_RDONLY | O_CLOEXEC));
  if (fichero.n < 0 || ::fstat(fichero.n, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const fuente lee = [&fichero](char* p, std::size_t n) -> std::ptrdiff_t {
    while (true) {
      const ssize_t r = ::read(fichero.n, p, n);
      if (r >= 0 || errno != EINTR) return r;
    }
  };
  return leerDFA_por_piezas(lee, static_cast<std::size_t>(info.st_size), pieza);
}

}  // namespace

bool leerDFA_fichero(const char* nombre, bool& utf8, std::size_t pieza) {
  utf8 = false;
  bool leido = false;
  try {
    leido = por_piezas(nombre, pieza);
  } catch (const std::bad_alloc&) {
    // The tables' room may have been had differently by pieces: the whole
    // file, read as before, then has the memory that it had before.
  }
  if (leido) return true;
  // What was read by pieces goes before the file is read whole.
  g.DFA = {};
  g.alfa = {};
  scan::entrada fichero;
  if (!scan::entrada::abre(nombre, fichero)) return false;
  utf8 = fichero.utf8();
  leerDFA(fichero);
  return true;
}

namespace {

// The number of each state line, counted up by one a line: kept as its
// digits, first digit first, and counted up in place instead of being
// converted each time.
struct numero_de_linea {
  char cifras[24] = {'0'};  // room for any 64-bit number
  std::size_t cuantas = 1;

  explicit numero_de_linea(std::size_t desde) {
    cuantas = static_cast<std::size_t>(pon_numero(cifras, static_cast<std::int64_t>(desde)) - cifras);
  }
  void uno() {
    std::size_t k = cuantas;
    while (k > 0 && cifras[k - 1] == '9') cifras[--k] = '0';
    if (k > 0) {
      ++cifras[k - 1];
    } else {  // 9...9 becomes 10...0
      cifras[0] = '1';
      cifras[cuantas++] = '0';
    }
  }
};

// The most bytes a state line can take: its number, accepting flag and
// count (at most 10, 11 and 10 characters), two blanks and a line end,
// and for each transition a blank, a symbol, a blank (a CR before a symbol
// that is a line end) and a number of at most 11 characters.
constexpr std::size_t linea_maxima = 35;
constexpr std::size_t transicion_maxima = 15;

// The line of state i of a from p on, its number in n: where it ends.
// `lleno(p)` is asked before each transition, and gives where to go on
// (it may hand the text so far over and move what is left).
template <class Lleno>
[[gnu::always_inline]] inline char* pon_linea(char* p, const automata& a, std::size_t i, const numero_de_linea& n,
                                              bool crudo, Lleno&& lleno) {
  const estado& e = a.estados[i];
  std::memcpy(p, n.cifras, sizeof n.cifras);
  p += n.cuantas;
  *p++ = ' ';
  p = pon_numero(p, e.final);
  *p++ = ' ';
  p = pon_numero(p, e.num_trans);
  for (const transicion& t : a.de(static_cast<std::int32_t>(i))) {
    p = lleno(p);
    p[0] = ' ';
    p[1] = t.simb;
    p[2] = ' ';
    p += 3;
    if (t.simb == '\n' && crudo) {
      p[-2] = '\r';
      p[-1] = '\n';
      *p++ = ' ';
    }
    p = pon_numero(p, t.destino);
  }
  if (crudo) *p++ = '\r';
  *p++ = '\n';
  return p;
}

// The lines of states [desde, hasta) of a from p on, `lleno` asked as in
// pon_linea and after each line: where they end.
template <class Lleno>
char* pon_lineas(char* p, const automata& a, std::size_t desde, std::size_t hasta, bool crudo, Lleno&& lleno) {
  numero_de_linea linea(desde);
  for (std::size_t i = desde; i < hasta; ++i, linea.uno()) p = lleno(pon_linea(p, a, i, linea, crudo, lleno));
  return p;
}

// The lines of every other run of `por_tramo` states (the runs numbered 1,
// 3, 5...), formatted on a second processor while the runs between them
// are formatted and written: the formatting takes over half as long as the
// writing. Each run goes into one of two buffers in turn, taken back once
// handed over, so that only the pages of two runs cost memory (fresh pages
// cost as much on a second processor). Only for many states, and only
// where the lines go out as they are.
class lineas_al_lado {
 public:
  lineas_al_lado(const automata& a, std::size_t por_tramo, bool crudo) : a_(a), por_tramo_(por_tramo), crudo_(crudo) {
    try {
      hilo_ = std::thread([this] { trabaja(); });
    } catch (const std::system_error&) {  // no thread to be had: every run is formatted in turn
    }
  }
  lineas_al_lado(const lineas_al_lado&) = delete;
  lineas_al_lado& operator=(const lineas_al_lado&) = delete;
  ~lineas_al_lado() {
    {
      const std::lock_guard<std::mutex> cierre(m_);
      basta_ = true;
    }
    cambio_.notify_all();
    if (hilo_.joinable()) hilo_.join();
  }

  // The text of run 2j + 1, once formatted, valid until the next call;
  // empty when it was not (no thread or no room), and it is then the
  // caller's. Runs are asked for in order.
  std::string_view toma(std::size_t j) {
    if (!hilo_.joinable()) return {};
    std::unique_lock<std::mutex> cierre(m_);
    tomados_ = j;  // run 2j - 1 is done with: its buffer may take run 2j + 3
    cambio_.notify_all();
    cambio_.wait(cierre, [&] { return hechos_ > j || fallo_; });
    if (hechos_ <= j) return {};
    return {buffer_[j % 2].data(), largo_[j % 2]};
  }

 private:
  void trabaja() {
    const std::size_t n = a_.estados.size();
    for (std::size_t j = 0;; ++j) {
      const std::size_t desde = (2 * j + 1) * por_tramo_;
      if (desde >= n) return;
      const std::size_t hasta = std::min(n, desde + por_tramo_);
      {
        std::unique_lock<std::mutex> cierre(m_);
        cambio_.wait(cierre, [&] { return basta_ || j < tomados_ + 2; });
        if (basta_) return;
      }
      std::size_t transiciones = 0;
      for (std::size_t i = desde; i < hasta; ++i) transiciones += a_.estados[i].num_trans;
      const std::size_t cabe = linea_maxima * (hasta - desde) + transicion_maxima * transiciones + 8;
      std::vector<char>& buffer = buffer_[j % 2];
      if (cabe > buffer.size()) {
        try {
          // Grown only for a run of longer lines than any before in it.
          buffer = std::vector<char>();
          buffer.resize(cabe);
        } catch (const std::bad_alloc&) {
          const std::lock_guard<std::mutex> cierre(m_);
          fallo_ = true;
          cambio_.notify_all();
          return;
        }
      }
      char* p = pon_lineas(buffer.data(), a_, desde, hasta, crudo_, [](char* q) { return q; });
      const std::lock_guard<std::mutex> cierre(m_);
      largo_[j % 2] = static_cast<std::size_t>(p - buffer.data());
      hechos_ = j + 1;
      cambio_.notify_all();
    }
  }

  const automata& a_;
  const std::size_t por_tramo_;
  const bool crudo_;
  std::array<std::vector<char>, 2> buffer_;
  std::array<std::size_t, 2> largo_{};
  std::mutex m_;  // guards the counts and flags below, and the lengths
  std::condition_variable cambio_;
  std::size_t hechos_ = 0;   // the runs formatted here
  std::size_t tomados_ = 0;  // the runs whose buffer is free again
  bool fallo_ = false;       // no room for a run: the rest are the caller's
  bool basta_ = false;       // the caller is done
  std::thread hilo_;
};

}  // namespace

void salvar_DFA(const automata& a, basic::salida& fichero) {
  // Lines are formatted into one buffer and handed over in pieces of
  // exactly `tramo` bytes, which a file writer takes as whole blocks of its
  // own, straight from this buffer; what was formatted past the piece
  // moves to the buffer's start. A line takes at most linea_maxima bytes
  // and transicion_maxima a transition; a line longer than the buffer is
  // handed over in the middle.
  // When the writer's form is code page 437 with CR LF, which it is for
  // every input but UTF-8, the line ends are written here and the pieces go
  // out as they are, so the writer need not look for line ends in them; a
  // symbol that is a line end still leaves as CR LF.
  constexpr std::size_t tramo = std::size_t{1} << 18;
  constexpr std::size_t holgura = 64;  // room for one header or transition
  std::string texto(tramo + holgura, '\0');
  char* const inicio = texto.data();
  char* p = inicio;
  const bool crudo = fichero.forma() == ::texto::forma::CP437_CRLF;
  auto pasa = [&](std::size_t n) {
    const std::string_view pieza(inicio, n);
    if (crudo)
      fichero.escribe_crudo(pieza);
    else
      fichero.escribe(pieza);
  };
  auto lleno = [&](char* q) {  // hands one whole piece over, once the buffer holds it
    if (q - inicio < static_cast<std::ptrdiff_t>(tramo)) return q;
    pasa(tramo);
    const std::size_t resto = static_cast<std::size_t>(q - inicio) - tramo;
    std::memmove(inicio, inicio + tramo, resto);
    return inicio + resto;
  };

  // A run is about a megabyte of text, the states' lines guessed from
  // their transitions, so that the two processors wait on each other only
  // a few times a second of work. Below eight runs the pages of the two
  // buffers, fresh, cost about what the thread saves: 10^5 states of two
  // transitions were written faster without it.
  constexpr std::size_t minimo_de_tramos = 8;
  const std::size_t n = a.estados.size();
  const std::size_t por_linea = 16 + 10 * a.trans.size() / std::max<std::size_t>(n, 1);
  const std::size_t por_tramo = std::clamp<std::size_t>((std::size_t{1} << 20) / por_linea, 1024, 65536);
  std::optional<lineas_al_lado> al_lado;
  if (crudo && n / por_tramo >= minimo_de_tramos && minimo::varios_procesadores()) al_lado.emplace(a, por_tramo, crudo);

  auto fin_de_linea = [&] {
    if (crudo) *p++ = '\r';
    *p++ = '\n';
  };
  p = pon_numero(p, a.num_estados);
  fin_de_linea();
  p = pon_numero(p, a.inicial);
  fin_de_linea();
  auto formatea = [&](std::size_t desde, std::size_t hasta) { p = pon_lineas(p, a, desde, hasta, crudo, lleno); };
  if (!al_lado) {
    formatea(0, n);
  } else {
    for (std::size_t k = 0; k * por_tramo < n; ++k) {
      const std::size_t desde = k * por_tramo, hasta = std::min(n, desde + por_tramo);
      std::string_view hecho = k % 2 == 1 ? al_lado->toma(k / 2) : std::string_view();
      if (hecho.empty()) {
        formatea(desde, hasta);
        continue;
      }
      // Through the buffer, so that the pieces stay whole blocks.
      while (!hecho.empty()) {
        const std::size_t cabe = std::min(hecho.size(), tramo - static_cast<std::size_t>(p - inicio));
        std::memcpy(p, hecho.data(), cabe);
        p = lleno(p + cabe);
        hecho.remove_prefix(cabe);
      }
    }
  }
  pasa(static_cast<std::size_t>(p - inicio));
}

}  // namespace minimo
