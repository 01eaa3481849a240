// scan: text input and the pattern-driven scan of the file readers.
//
// An `entrada` holds a whole input text in memory after the text
// conventions: every CR byte is dropped, and the first 0x1A (Ctrl-Z) ends
// the input. It delivers bytes one at a time, takes one byte back, and keeps
// the end-of-file indicator, set by the first read that finds no more input.
//
// `fscanf` follows this system's own rules, which differ from the C
// library's: a `%[` conversion that matches nothing is no failure (it stores
// the empty string, is not counted, and the scan goes on), and the result is
// -1 only when the input ends before anything was assigned. Directives:
// whitespace (any amount, none included), ordinary bytes, and the
// conversions `%d` (std::int32_t), `%u` (std::uint32_t), `%c` (char, or a
// std::string for a width above 1), `%s` and `%[...]` (std::string, any
// length), each with an optional `*` and width. Widths are honoured for
// `c`, `s` and `[`. A number whose digits do not fit in 32 bits is stored
// saturated and raises the stream's `desbordado` flag, which the readers
// test.
//
// Glossary: entrada = input, lee = read, devuelve = push back,
// desbordado = overflowed, patron = pattern, directiva = directive,
// conjunto = set, ancho = width, suprime = suppress (the `*`).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace scan {

// True for the six whitespace bytes: blank, tab, LF, VT, FF, CR.
constexpr bool es_blanco(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

class entrada {
 public:
  entrada() = default;
  // The text of a file's bytes after the text conventions.
  explicit entrada(std::string_view bytes);

  // Reads the named file whole. False when it cannot be opened or read (a
  // directory, say); `f` is then left empty.
  [[nodiscard]] static bool abre(const char* nombre, entrada& f);

  int lee() {  // the next byte, 0..255, or -1 at the end (setting the indicator)
    if (pos_ < texto_.size()) return static_cast<unsigned char>(texto_[pos_++]);
    eof_ = true;
    return -1;
  }
  void devuelve(int c) {  // pushes back c, the byte just read (-1 is ignored)
    if (c >= 0) --pos_;
  }
  bool eof() const { return eof_; }              // a read has met the end
  bool desbordado() const { return desbordado_; }  // a number did not fit in 32 bits
  void marca_desbordado() { desbordado_ = true; }

  // A local copy of the reading position, for scanning loops that must
  // not reload the stream's fields after every store into a destination.
  struct cursor {
    const unsigned char* p;    // next byte
    const unsigned char* fin;  // end of the text
    bool eof;                  // end-of-file indicator
    int lee() {
      if (p != fin) return *p++;
      eof = true;
      return -1;
    }
    void devuelve(int c) {
      if (c >= 0) --p;
    }
  };
  cursor toma_cursor() const {
    auto* base = reinterpret_cast<const unsigned char*>(texto_.data());
    return {base + pos_, base + texto_.size(), eof_};
  }
  void deja_cursor(const cursor& c) {
    pos_ = static_cast<std::size_t>(c.p - reinterpret_cast<const unsigned char*>(texto_.data()));
    eof_ = c.eof;
  }

  std::size_t posicion() const { return pos_; }
  std::size_t tamano() const { return texto_.size(); }  // bytes after the conventions
  std::string_view resto() const { return std::string_view(texto_).substr(pos_); }

 private:
  std::string texto_;   // the whole input after the conventions
  std::size_t pos_ = 0; // next byte to deliver
  bool eof_ = false;    // end-of-file indicator
  bool desbordado_ = false;
};

// One compiled directive of a pattern.
struct directiva {
  enum clase : std::uint8_t { BLANCO, LITERAL, CONVERSION, INCOMPLETA };
  clase tipo = BLANCO;
  char conversion = 0;       // d u c s [ for a CONVERSION
  bool suprime = false;      // `*`: consumes without storing or counting
  std::uint32_t ancho = 0;   // 0 = no width
  unsigned char byte = 0;    // the byte of a LITERAL
  std::array<std::uint64_t, 4> conjunto{};  // members of a `[` set, one bit per byte

  constexpr bool en_conjunto(int c) const { return (conjunto[c >> 6] >> (c & 63)) & 1U; }
};

// A pattern compiled once (at compile time for the readers' constants).
class patron {
 public:
  static constexpr std::size_t max_directivas = 16;

  constexpr patron(const char* p) {  // NOLINT: implicit, so a literal can be passed
    while (*p != '\0') {
      if (n_ == max_directivas) throw std::logic_error("pattern too long");
      directiva& d = dir_[n_++];
      unsigned char b = static_cast<unsigned char>(*p);
      if (es_blanco(b)) {
        d.tipo = directiva::BLANCO;
        ++p;
        continue;
      }
      if (b != '%' || p[1] == '%') {
        d.tipo = directiva::LITERAL;
        d.byte = b;
        p += b == '%' ? 2 : 1;
        continue;
      }
      ++p;
      d.tipo = directiva::CONVERSION;
      if (*p == '*') {
        d.suprime = true;
        ++p;
      }
      while (*p >= '0' && *p <= '9') d.ancho = d.ancho * 10 + static_cast<std::uint32_t>(*p++ - '0');
      d.conversion = *p;
      if (*p == '\0') {
        d.tipo = directiva::INCOMPLETA;
        return;
      }
      ++p;
      if (d.conversion != '[') continue;
      bool niega = false;
      if (*p == '^') {
        niega = true;
        ++p;
      }
      if (*p == '\0') {
        d.tipo = directiva::INCOMPLETA;
        return;
      }
      // The first member is always a member, even `]`.
      int previo = static_cast<unsigned char>(*p++);
      pon(d, previo);
      while (*p != ']') {
        if (*p == '\0') {
          d.tipo = directiva::INCOMPLETA;
          return;
        }
        int c = static_cast<unsigned char>(*p++);
        int sig = static_cast<unsigned char>(*p);
        if (c == '-' && sig != ']' && sig != '\0' && previo <= sig) {
          for (int x = previo; x <= sig; ++x) pon(d, x);
          ++p;
          previo = sig;
          continue;
        }
        pon(d, c);
        previo = c;
      }
      ++p;  // the closing ]
      if (niega)
        for (auto& w : d.conjunto) w = ~w;
    }
  }

  std::span<const directiva> directivas() const { return {dir_.data(), n_}; }

 private:
  static constexpr void pon(directiva& d, int c) { d.conjunto[c >> 6] |= std::uint64_t{1} << (c & 63); }

  std::array<directiva, max_directivas> dir_{};
  std::size_t n_ = 0;
};

// A destination of one assigning conversion.
struct destino {
  enum clase : std::uint8_t { ENTERO, NATURAL, CARACTER, TEXTO };
  clase tipo;
  void* p;
};

namespace detalle {
inline destino hacia(std::int32_t& x) { return {destino::ENTERO, &x}; }
inline destino hacia(std::uint32_t& x) { return {destino::NATURAL, &x}; }
inline destino hacia(char& x) { return {destino::CARACTER, &x}; }
inline destino hacia(std::string& x) { return {destino::TEXTO, &x}; }
}  // namespace detalle

// The scan over type-erased destinations. Throws std::logic_error when a
// destination does not fit its conversion (a programming error).
int explora(entrada& f, const patron& p, std::span<const destino> destinos);

// The compiled form of a pattern text. Readers pass the same few literals
// over and over, so the compiled patterns are kept, keyed by address: a
// pattern text passed as `const char*` must be a string literal (or stay
// unchanged for the whole run); build a `patron` for any other. Debug builds
// also compare the text, to catch a pattern built at run time.
inline const patron& compilado(const char* texto) {
  struct guardado {
    const char* clave = nullptr;
    patron compilado{""};
#ifndef NDEBUG
    std::string copia;
#endif
  };
  static guardado cache[64];
  guardado& e = cache[(reinterpret_cast<std::uintptr_t>(texto) >> 1) % 64];
  bool vale = e.clave == texto;
#ifndef NDEBUG
  vale = vale && e.copia == texto;
#endif
  if (!vale) [[unlikely]] {
    e.compilado = patron(texto);
    e.clave = texto;
#ifndef NDEBUG
    e.copia = texto;
#endif
  }
  return e.compilado;
}

// Scans `f` by pattern `p` into the destinations, one per conversion
// without `*`, in order. Returns the number of values stored, or -1 when the
// input ended before the first one.
template <class... D>
int fscanf(entrada& f, const patron& p, D&... d) {
  if constexpr (sizeof...(D) == 0) {
    return explora(f, p, {});
  } else {
    const destino destinos[] = {detalle::hacia(d)...};
    return explora(f, p, destinos);
  }
}
template <class... D>
int fscanf(entrada& f, const char* p, D&... d) {
  return fscanf(f, compilado(p), d...);
}

}  // namespace scan
