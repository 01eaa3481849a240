// scan: text input and the pattern-driven scan of the file readers.
//
// An `entrada` holds a whole input text in memory after the text
// conventions: every CR byte is dropped, and the first 0x1A (Ctrl-Z) ends
// the input. It delivers bytes one at a time, takes one byte back, and keeps
// the end-of-file indicator, set by the first read that finds no more input.
// A file that is UTF-8 made of code page 437 characters is turned into its
// code page 437 bytes when it is read (texto::convierte_desde_utf8), so the
// readers only ever see code page 437; `utf8` tells that it was.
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
#include <utility>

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
  // The text of a file's bytes as `abre` reads them: cut at the first
  // Ctrl-Z, converted from UTF-8 when it is UTF-8, CR bytes dropped.
  static entrada de_fichero(std::string bytes);
  bool utf8() const { return utf8_; }  // the file was read as UTF-8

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
  bool utf8_ = false;   // the file's bytes were UTF-8, now code page 437
};

// One compiled directive of a pattern.
struct directiva {
  enum clase : std::uint8_t {
    BLANCO,      // whitespace: skips any amount
    LITERAL,     // an ordinary byte that must come next
    ENTERO,      // %d
    NATURAL,     // %u
    CARACTER,    // %c
    PALABRA,     // %s
    CONJUNTO,    // %[...]
    INCOMPLETA,  // a conversion or set that the pattern leaves unfinished
    DESCONOCIDA  // a conversion character that no reader uses
  };
  clase tipo = BLANCO;
  bool suprime = false;      // `*`: consumes without storing or counting
  unsigned char byte = 0;    // the byte of a LITERAL
  std::uint32_t ancho = 0;   // 0 = no width
  std::array<std::uint64_t, 4> conjunto{};  // members of a `[` set, one bit per byte

  constexpr bool en_conjunto(int c) const { return (conjunto[c >> 6] >> (c & 63)) & 1U; }
};

// A compiled pattern. Its members are public so that a pattern can be a
// template argument: `fscanf<"%d">(f, x)` compiles the pattern and
// specializes the scan for it at compile time.
struct patron {
  static constexpr std::size_t max_directivas = 16;

  std::array<directiva, max_directivas> dir{};
  std::size_t n = 0;

  constexpr patron(const char* p) {  // NOLINT: implicit, so a literal can be passed
    while (*p != '\0') {
      if (n == max_directivas) throw std::logic_error("pattern too long");
      directiva& d = dir[n++];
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
      if (*p == '*') {
        d.suprime = true;
        ++p;
      }
      while (*p >= '0' && *p <= '9') d.ancho = d.ancho * 10 + static_cast<std::uint32_t>(*p++ - '0');
      switch (*p) {
        case 'd': d.tipo = directiva::ENTERO; break;
        case 'u': d.tipo = directiva::NATURAL; break;
        case 'c': d.tipo = directiva::CARACTER; break;
        case 's': d.tipo = directiva::PALABRA; break;
        case '[': d.tipo = directiva::CONJUNTO; break;
        case '\0': d.tipo = directiva::INCOMPLETA; return;
        default: d.tipo = directiva::DESCONOCIDA; break;
      }
      if (*p++ != '[') continue;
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

  constexpr std::span<const directiva> directivas() const { return {dir.data(), n}; }

 private:
  static constexpr void pon(directiva& d, int c) { d.conjunto[c >> 6] |= std::uint64_t{1} << (c & 63); }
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

// The state of one call.
struct llamada {
  entrada::cursor f;              // reading position
  std::span<const destino> dest;  // destinations not yet used come from here
  std::size_t siguiente = 0;      // next destination
  int cuenta = 0;                 // values stored so far
  bool desbordado = false;        // a number did not fit in 32 bits
};

constexpr int sigue = -2;  // a directive's result when the scan goes on

[[noreturn]] void destino_erroneo();  // throws std::logic_error

template <class T>
inline T& como(const destino& d, destino::clase tipo) {
  if (d.tipo != tipo) destino_erroneo();
  return *static_cast<T*>(d.p);
}

inline const destino* toma(llamada& ll, bool suprime) {
  if (suprime) return nullptr;
  if (ll.siguiente == ll.dest.size()) destino_erroneo();
  return &ll.dest[ll.siguiente++];
}

// Skips whitespace; returns the first other byte, already read, or -1.
inline int salta_blancos(entrada::cursor& f) {
  int c;
  do c = f.lee();
  while (c >= 0 && es_blanco(c));
  return c;
}

// Runs one directive: returns `sigue`, or the result of the whole call.
// The end of the input before anything was stored gives -1.
[[gnu::always_inline]] inline int paso(const directiva& d, llamada& ll) {
  entrada::cursor& f = ll.f;
  const int agotada = ll.cuenta == 0 ? -1 : ll.cuenta;
  switch (d.tipo) {
    case directiva::BLANCO: {
      int c = salta_blancos(f);
      if (c < 0) return agotada;
      f.devuelve(c);
      return sigue;
    }
    case directiva::LITERAL: {
      int c = f.lee();
      if (c < 0) return agotada;
      if (c != d.byte) {
        f.devuelve(c);
        return ll.cuenta;
      }
      return sigue;
    }
    case directiva::ENTERO:
    case directiva::NATURAL: {
      int c = salta_blancos(f);
      if (c < 0) return agotada;
      bool negativo = false;
      if (c == '+' || c == '-') {
        negativo = c == '-';
        c = f.lee();
        if (c < 0) return agotada;
      }
      if (c < '0' || c > '9') {
        f.devuelve(c);
        return ll.cuenta;
      }
      // Accumulate with saturation: past 2^33 the value no longer matters.
      std::uint64_t valor = 0;
      constexpr std::uint64_t tope = std::uint64_t{1} << 33;
      while (c >= '0' && c <= '9') {
        if (valor < tope) valor = valor * 10 + static_cast<unsigned>(c - '0');
        c = f.lee();
      }
      f.devuelve(c);
      const destino* dest = toma(ll, d.suprime);
      if (d.tipo == directiva::ENTERO) {
        std::uint64_t limite = negativo ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
        if (valor > limite) {
          ll.desbordado = true;
          valor = limite;
        }
        std::int64_t v = negativo ? -static_cast<std::int64_t>(valor) : static_cast<std::int64_t>(valor);
        if (dest != nullptr) como<std::int32_t>(*dest, destino::ENTERO) = static_cast<std::int32_t>(v);
      } else {
        if (valor > 0xFFFFFFFFU) {
          ll.desbordado = true;
          valor = 0xFFFFFFFFU;
        }
        // As in C, a minus sign negates in unsigned arithmetic.
        auto v = static_cast<std::uint32_t>(valor);
        if (negativo) v = 0U - v;
        if (dest != nullptr) como<std::uint32_t>(*dest, destino::NATURAL) = v;
      }
      if (dest != nullptr) ++ll.cuenta;
      return sigue;
    }
    case directiva::CARACTER: {
      const destino* dest = toma(ll, d.suprime);
      std::uint32_t n = d.ancho == 0 ? 1 : d.ancho;
      std::string* texto = nullptr;
      char* caracter = nullptr;
      if (dest != nullptr) {
        if (n == 1 && dest->tipo == destino::CARACTER)
          caracter = &como<char>(*dest, destino::CARACTER);
        else
          (texto = &como<std::string>(*dest, destino::TEXTO))->clear();
      }
      for (std::uint32_t i = 0; i < n; ++i) {
        int c = f.lee();
        if (c < 0) return agotada;  // what was read stays stored, uncounted
        if (caracter != nullptr) *caracter = static_cast<char>(c);
        if (texto != nullptr) texto->push_back(static_cast<char>(c));
      }
      if (dest != nullptr) ++ll.cuenta;
      return sigue;
    }
    case directiva::PALABRA: {
      int c = salta_blancos(f);
      if (c < 0) return agotada;
      const destino* dest = toma(ll, d.suprime);
      std::string* texto = dest != nullptr ? &como<std::string>(*dest, destino::TEXTO) : nullptr;
      if (texto != nullptr) {
        texto->clear();
        ++ll.cuenta;
      }
      // The field ends before the next whitespace, at the end of the input
      // (which ends the field, not the call) or at the width.
      std::uint32_t leidos = 0;
      while (true) {
        if (texto != nullptr) texto->push_back(static_cast<char>(c));
        if (++leidos == d.ancho) return sigue;
        c = f.lee();
        if (c < 0 || es_blanco(c)) break;
      }
      f.devuelve(c);
      return sigue;
    }
    case directiva::CONJUNTO: {
      const destino* dest = toma(ll, d.suprime);
      std::string* texto = dest != nullptr ? &como<std::string>(*dest, destino::TEXTO) : nullptr;
      std::uint32_t leidos = 0;
      int c = 0;
      while (true) {
        c = f.lee();
        if (c < 0 || !d.en_conjunto(c)) break;
        if (texto != nullptr) {
          if (leidos == 0) texto->clear();
          texto->push_back(static_cast<char>(c));
        }
        if (++leidos == d.ancho) {
          if (texto != nullptr) ++ll.cuenta;
          return sigue;
        }
      }
      if (leidos > 0 && texto != nullptr) ++ll.cuenta;
      // At the end of the input an empty match leaves the destination as it was.
      if (c < 0) return ll.cuenta == 0 ? -1 : ll.cuenta;
      f.devuelve(c);
      if (leidos == 0 && texto != nullptr) texto->clear();
      return sigue;  // matching nothing is no failure
    }
    case directiva::INCOMPLETA:
    case directiva::DESCONOCIDA:
      return ll.cuenta;
  }
  return ll.cuenta;
}

template <const patron& P, std::size_t... I>
[[gnu::always_inline]] inline int pasos(llamada& ll, std::index_sequence<I...>) {
  int r = sigue;
  ((r == sigue ? (r = paso(P.dir[I], ll), 0) : 0), ...);
  return r == sigue ? ll.cuenta : r;
}

template <patron P>
inline constexpr patron patron_fijo = P;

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

// The same scan, specialized at compile time for the pattern P: for the
// readers' hot loops.
template <patron P, class... D>
int fscanf(entrada& f, D&... d) {
  std::array<destino, sizeof...(D)> destinos{detalle::hacia(d)...};
  detalle::llamada ll{f.toma_cursor(), destinos};
  int r = detalle::pasos<detalle::patron_fijo<P>>(ll, std::make_index_sequence<P.n>{});
  f.deja_cursor(ll.f);
  if (ll.desbordado) f.marca_desbordado();
  return r;
}

}  // namespace scan
