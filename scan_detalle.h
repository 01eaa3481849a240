// scan_detalle: the implementation of the scan declared in scan.h, kept
// inline so that the readers' scans with a pattern fixed at compile time
// (`fscanf<"%d">`) are specialized for it. Only scan.h includes it, after
// the types it works on.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace scan {

// Compiles the directives of pattern text p, up to its end or to an
// unfinished conversion or set.
constexpr patron::patron(const char* p) {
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
    pon_conjunto(d, p);
    if (d.tipo == directiva::INCOMPLETA) return;
  }
}

// The members of a `[` set from p, just after the `[`, to its closing `]`,
// which p is left past; an unclosed set makes d INCOMPLETA.
constexpr void patron::pon_conjunto(directiva& d, const char*& p) {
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

// The steps of one directive, one per kind: each returns `sigue`, or the
// result of the whole call. `agotada` is that result when the input ends
// here: the count, or -1 when nothing was stored.
[[gnu::always_inline]] inline int paso_blanco(llamada& ll, int agotada) {
  int c = salta_blancos(ll.f);
  if (c < 0) return agotada;
  ll.f.devuelve(c);
  return sigue;
}

[[gnu::always_inline]] inline int paso_literal(const directiva& d, llamada& ll, int agotada) {
  int c = ll.f.lee();
  if (c < 0) return agotada;
  if (c != d.byte) {
    ll.f.devuelve(c);
    return ll.cuenta;
  }
  return sigue;
}

// Stores a number read as `valor` (saturated at 2^33) into a %d or %u
// destination, saturating it to the destination's range.
[[gnu::always_inline]] inline void guarda_numero(const directiva& d, llamada& ll, std::uint64_t valor, bool negativo) {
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
}

// %d and %u.
[[gnu::always_inline]] inline int paso_numero(const directiva& d, llamada& ll, int agotada) {
  entrada::cursor& f = ll.f;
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
  guarda_numero(d, ll, valor, negativo);
  return sigue;
}

// %c: as many bytes as the width, 1 without one, nothing skipped.
[[gnu::always_inline]] inline int paso_caracter(const directiva& d, llamada& ll, int agotada) {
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
    int c = ll.f.lee();
    if (c < 0) return agotada;  // what was read stays stored, uncounted
    if (caracter != nullptr) *caracter = static_cast<char>(c);
    if (texto != nullptr) texto->push_back(static_cast<char>(c));
  }
  if (dest != nullptr) ++ll.cuenta;
  return sigue;
}

// %s: a word after optional whitespace.
[[gnu::always_inline]] inline int paso_palabra(const directiva& d, llamada& ll, int agotada) {
  entrada::cursor& f = ll.f;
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

// %[...]: a run of members of the set, possibly empty.
[[gnu::always_inline]] inline int paso_conjunto(const directiva& d, llamada& ll) {
  entrada::cursor& f = ll.f;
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

// Runs one directive: returns `sigue`, or the result of the whole call.
// The end of the input before anything was stored gives -1.
[[gnu::always_inline]] inline int paso(const directiva& d, llamada& ll) {
  const int agotada = ll.cuenta == 0 ? -1 : ll.cuenta;
  switch (d.tipo) {
    case directiva::BLANCO: return paso_blanco(ll, agotada);
    case directiva::LITERAL: return paso_literal(d, ll, agotada);
    case directiva::ENTERO:
    case directiva::NATURAL: return paso_numero(d, ll, agotada);
    case directiva::CARACTER: return paso_caracter(d, ll, agotada);
    case directiva::PALABRA: return paso_palabra(d, ll, agotada);
    case directiva::CONJUNTO: return paso_conjunto(d, ll);
    case directiva::INCOMPLETA:
    case directiva::DESCONOCIDA: return ll.cuenta;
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

}  // namespace scan
