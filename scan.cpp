#include "scan.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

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

// The place of byte `posicion` of a file's own bytes, as lugar_de counts
// it in the text they become: a byte-order mark at the start, CR bytes and
// the continuation bytes of UTF-8 take no column.
lugar lugar_en_bytes(std::string_view bytes, std::size_t posicion) {
  const std::string_view antes = bytes.substr(0, posicion);
  lugar l;
  std::size_t inicio = antes.rfind('\n');
  l.linea += static_cast<std::size_t>(std::count(antes.begin(), antes.end(), '\n'));
  inicio = inicio == std::string_view::npos ? 0 : inicio + 1;
  if (inicio == 0 && antes.substr(0, texto::marca.size()) == texto::marca) inicio = texto::marca.size();
  for (std::size_t i = inicio; i < antes.size(); ++i) {
    const auto c = static_cast<unsigned char>(antes[i]);
    if (c != '\r' && (c & 0xC0) != 0x80) ++l.columna;
  }
  return l;
}

// The text of a character as U+XXXX.
std::string codigo(char32_t caracter) {
  char letras[16];
  std::snprintf(letras, sizeof letras, "U+%04X", static_cast<unsigned>(caracter));
  return letras;
}

// Writes a whole note line on standard error, and its line end.
void escribe_nota(std::string linea, ::texto::forma f) noexcept {
  linea += f == ::texto::forma::UTF8_LF ? "\n" : "\r\n";
  std::fwrite(linea.data(), 1, linea.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

lugar lugar_de(std::string_view texto, std::size_t posicion) {
  const std::string_view antes = texto.substr(0, posicion);
  lugar l;
  l.linea += static_cast<std::size_t>(std::count(antes.begin(), antes.end(), '\n'));
  const std::size_t inicio = antes.rfind('\n');
  l.columna += inicio == std::string_view::npos ? antes.size() : antes.size() - inicio - 1;
  return l;
}

lugar entrada::lugar_en(std::size_t posicion) const {
  lugar l = lugar_de(texto_, posicion);
  if (ajeno_ != 0) {
    const std::size_t fin = std::min(posicion, texto_.size());
    const std::string_view linea = std::string_view(texto_).substr(fin - (l.columna - 1), l.columna - 1);
    l.columna -= static_cast<std::size_t>(std::count_if(
        linea.begin(), linea.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
  }
  return l;
}

std::string nota(std::string_view nombre, lugar l, std::string_view que, ::texto::forma f) {
  std::string r(nombre);
  r += ':' + std::to_string(l.linea) + ':' + std::to_string(l.columna) + ": ";
  if (f == ::texto::forma::CP437_CRLF)
    r += que;
  else
    ::texto::anade_utf8(r, que);
  return r;
}

void avisa(std::string_view nombre, lugar l, std::string_view que) noexcept try {
  if (nombre.empty()) return;
  const ::texto::forma f = ::texto::forma_de(STDERR_FILENO);
  escribe_nota(nota(nombre, l, que, f), f);
} catch (...) {
}

void avisa(const entrada& f, std::size_t posicion, std::string_view que) noexcept {
  if (f.nombre().empty()) return;
  try {
    avisa(f.nombre(), f.lugar_en(posicion), que);
  } catch (...) {
  }
}

std::string muestra(int c) {
  // clang-format off
  if (c < 0) return "el fin del fichero";
  if (c == '\n') return "el fin de la l\xA1" "nea";
  // clang-format on
  if (c < 0x20 || c == 0x7F) {
    char letras[16];
    std::snprintf(letras, sizeof letras, "el byte 0x%02X", static_cast<unsigned>(c));
    return letras;
  }
  return std::string("\xAE") + static_cast<char>(c) + "\xAF";
}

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
  f = de_fichero(std::move(bytes), nombre);
  return true;
}

entrada entrada::de_fichero(std::string bytes, std::string_view nombre) {
  corta_en_ctrl_z(bytes);
  entrada f;
  f.utf8_ = texto::convierte_desde_utf8(bytes);
  if (!f.utf8_) {
    if (const std::optional<texto::ajeno> a = texto::primer_ajeno(bytes)) {
      f.ajeno_ = a->caracter;
      f.lugar_ajeno_ = lugar_en_bytes(bytes, a->posicion);
      f.caracter_utf8_ = bytes.substr(a->posicion, a->largo);
    }
  }
  quita_cr(bytes);
  f.texto_ = std::move(bytes);
  f.nombre_ = nombre;
  if (f.ajeno_ != 0 && !nombre.empty()) {
    // A note the console's form can show: the character itself only on a
    // UTF-8 console.
    // clang-format off
    const std::string que =
        "el fichero est\xA0 en UTF-8 pero tiene caracteres que los programas no pueden representar "
        "(no est\xA0n en el c\xA2" "digo 437); el primero es ";
    // clang-format on
    try {
      const ::texto::forma forma = ::texto::forma_de(STDERR_FILENO);
      std::string linea;
      if (forma != ::texto::forma::CP437_CRLF) {
        linea = nota(f.nombre_, f.lugar_ajeno_, que + "\xAE", forma);
        linea += f.caracter_utf8_;
        ::texto::anade_utf8(linea, "\xAF (" + codigo(f.ajeno_) + ")");
      } else {
        linea = nota(f.nombre_, f.lugar_ajeno_, que + codigo(f.ajeno_), forma);
      }
      escribe_nota(std::move(linea), forma);
    } catch (...) {
    }
  }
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
