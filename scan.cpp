#include "scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "texto.h"

namespace scan {

namespace {

// The text conventions of every input, in order: the first Ctrl-Z ends
// it (it never occurs inside a UTF-8 sequence, so what follows it cannot
// decide the encoding), and, once any conversion is done, every CR byte is
// dropped.
void corta_en_ctrl_z(std::string& bytes) {
  std::size_t fin = bytes.find('\x1A');
  if (fin != std::string::npos) bytes.resize(fin);
}

// The bytes of w that are CR, each marked by its top bit: exact per byte,
// as no borrow or carry crosses from one byte to the next.
inline std::uint64_t marca_cr(std::uint64_t w) {
  constexpr std::uint64_t bajos = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = w ^ 0x0D0D0D0D0D0D0D0DULL;  // a CR byte becomes zero
  return ~(((x & bajos) + bajos) | x | bajos);
}

void quita_cr(std::string& bytes) {
  // The text moves down in place, eight bytes at a time: a word without CR
  // whole, a word with one CR as its other seven bytes in one store, and a
  // word with more byte by byte. Every word is loaded before anything is
  // stored over it, and the stores stay behind the loads.
  std::size_t primero = bytes.find('\r');
  if (primero == std::string::npos) return;
  char* d = bytes.data() + primero;
  const char* s = d + 1;
  const char* const fin = bytes.data() + bytes.size();
  if constexpr (std::endian::native == std::endian::little) {
    while (fin - s >= 8) {
      std::uint64_t w;
      std::memcpy(&w, s, 8);
      s += 8;
      const std::uint64_t cr = marca_cr(w);
      if (cr == 0) {
        std::memcpy(d, &w, 8);
        d += 8;
      } else if ((cr & (cr - 1)) == 0) {
        const auto bits = static_cast<unsigned>(__builtin_ctzll(cr)) & ~7U;  // 8 times the CR's index
        const std::uint64_t antes = w & ((std::uint64_t{1} << bits) - 1);
        const std::uint64_t despues = (w >> bits) >> 8;
        const std::uint64_t junto = antes | (despues << bits);
        std::memcpy(d, &junto, 8);  // its last byte is written over next
        d += 7;
      } else {
        for (int i = 0; i < 8; ++i) {
          const char c = s[i - 8];
          *d = c;
          d += c != '\r' ? 1 : 0;
        }
      }
    }
  }
  for (; s != fin; ++s) {
    *d = *s;
    d += *s != '\r' ? 1 : 0;
  }
  bytes.resize(static_cast<std::size_t>(d - bytes.data()));
}

}  // namespace

entrada::entrada(std::string_view bytes) : texto_(bytes.substr(0, bytes.find('\x1A'))) { quita_cr(texto_); }

bool entrada::abre(const char* nombre, entrada& f) {
  f = entrada();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> fichero(std::fopen(nombre, "rb"), &std::fclose);
  if (!fichero) return false;
  // A regular file is read into a buffer of its size, so the text costs its
  // size once; a pipe or a device grows the buffer as it delivers.
  std::string bytes;
  std::error_code fallo;
  std::uintmax_t tamano = 0;
  if (std::filesystem::is_regular_file(nombre, fallo)) tamano = std::filesystem::file_size(nombre, fallo);
  if (fallo || tamano == static_cast<std::uintmax_t>(-1)) tamano = 0;
  std::size_t usados = 0;
  bytes.resize(tamano > 0 ? static_cast<std::size_t>(tamano) + 1 : std::size_t{1} << 16);
  while (true) {
    std::size_t leidos = std::fread(bytes.data() + usados, 1, bytes.size() - usados, fichero.get());
    usados += leidos;
    if (usados < bytes.size()) break;
    bytes.resize(bytes.size() * 2);
  }
  if (std::ferror(fichero.get())) return false;
  bytes.resize(usados);
  f = de_fichero(std::move(bytes));
  return true;
}

entrada entrada::de_fichero(std::string bytes) {
  corta_en_ctrl_z(bytes);
  entrada f;
  f.utf8_ = texto::convierte_desde_utf8(bytes);
  quita_cr(bytes);
  f.texto_ = std::move(bytes);
  return f;
}

void detalle::destino_erroneo() { throw std::logic_error("scan destinations do not fit the pattern's conversions"); }

int explora(entrada& flujo, const patron& p, std::span<const destino> destinos) {
  detalle::llamada ll{flujo.toma_cursor(), destinos};
  int r = detalle::sigue;
  for (const directiva& d : p.directivas()) {
    r = detalle::paso(d, ll);
    if (r != detalle::sigue) break;
  }
  flujo.deja_cursor(ll.f);
  if (ll.desbordado) flujo.marca_desbordado();
  return r == detalle::sigue ? ll.cuenta : r;
}

}  // namespace scan
