// minimo: writing .DFA files.
//
// The writer formats every number itself, straight into place: a number
// under 10^8 all eight digits at once, a larger one two digits at a time,
// and the state number of each line by counting up its digits. It hands
// pieces of 256 KiB to the output writer, which writes them to a file as
// whole blocks straight from the formatter's buffer; in the writer's usual
// form it puts the CR LF line ends in itself and the pieces go out as they
// are, and on a second processor every other run of lines is formatted
// while the runs between them are formatted and written.

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "minimo.h"
#include "paginas.h"

namespace minimo {

using basic::error_formato;
using scan::fscanf;

namespace {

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
// past the number may be written over. This and the counted line numbers
// (numero_de_linea) against std::to_chars, whole job (1 core, same run):
// chain2 at 10^6 states 0.086 s, 0.083 s; random2 at 10^7 1.690 s, 1.639 s.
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
// where the lines go out as they are. Whole job without it, with it (10^6
// states, 2 cores, same run): chain26 0.470 s, 0.422 s.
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
  if (crudo && n / por_tramo >= minimo_de_tramos && plataforma::varios_procesadores())
    al_lado.emplace(a, por_tramo, crudo);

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
