#include "texto.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace texto {

namespace {

// The Unicode characters of bytes 0x80 to 0xFF, in byte order.
constexpr std::array<char16_t, 128> altos = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct par {
  char16_t caracter;   // a Unicode character of the code page
  unsigned char byte;  // its byte
};

// The same table sorted by character, for the way back.
constexpr std::array<par, 128> inverso = [] {
  std::array<par, 128> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = {altos[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(t.begin(), t.end(), [](par a, par b) { return a.caracter < b.caracter; });
  return t;
}();

// The position of the first byte 0x80 or above, or the size when there is
// none. Eight bytes are tested at a time: most files are ASCII, and large
// automata are read through here whole. The word only says whether some
// byte of it is high, never which, so the byte order does not matter.
std::size_t primer_alto(std::string_view bytes) {
  constexpr std::uint64_t altos_de_cada_byte = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t ocho;
    std::memcpy(&ocho, bytes.data() + i, 8);
    if ((ocho & altos_de_cada_byte) != 0) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

bool continuacion(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the character at bytes[i], a byte 0x80 or above, into its code
// page 437 byte and advances i; -1 when the sequence is not valid UTF-8 or
// its character is not in the code page. Every character of the code page
// takes two or three bytes, so a four-byte sequence is never one of them.
int decodifica(std::string_view bytes, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char c = b(i);
  char32_t caracter = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    if (i + 1 >= bytes.size() || !continuacion(b(i + 1))) return -1;
    caracter = (char32_t{c} & 0x1F) << 6 | (b(i + 1) & 0x3F);
    i += 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    if (i + 2 >= bytes.size() || !continuacion(b(i + 1)) || !continuacion(b(i + 2))) return -1;
    caracter = (char32_t{c} & 0x0F) << 12 | (char32_t{b(i + 1)} & 0x3F) << 6 | (b(i + 2) & 0x3F);
    if (caracter < 0x800) return -1;  // an overlong form
    i += 3;
  } else {
    return -1;
  }
  return cp437(caracter);
}

// True when `bytes` (the mark already dropped) is UTF-8 made of code page
// 437 characters only.
bool solo_cp437(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    if (decodifica(bytes, i) < 0) return false;
  }
  return true;
}

// The character of the valid UTF-8 sequence at bytes[i], of any length, and
// advances i past it; -1 when no valid sequence starts there (a stray or
// missing continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::int32_t decodifica_cualquiera(std::string_view bytes, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char c = b(i);
  std::size_t largo = 0;
  char32_t caracter = 0;
  char32_t minimo = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    largo = 2, caracter = c & 0x1FU, minimo = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    largo = 3, caracter = c & 0x0FU, minimo = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    largo = 4, caracter = c & 0x07U, minimo = 0x10000;
  } else {
    return -1;
  }
  if (bytes.size() - i < largo) return -1;
  for (std::size_t k = 1; k < largo; ++k) {
    if (!continuacion(b(i + k))) return -1;
    caracter = caracter << 6 | (b(i + k) & 0x3FU);
  }
  if (caracter < minimo || caracter > 0x10FFFF || (caracter >= 0xD800 && caracter <= 0xDFFF)) return -1;
  i += largo;
  return static_cast<std::int32_t>(caracter);
}

}  // namespace

std::optional<ajeno> primer_ajeno(std::string_view bytes) {
  // Offsets below are into the bytes after the mark; `salto` makes them
  // offsets into the file.
  const std::size_t salto = bytes.substr(0, marca.size()) == marca ? marca.size() : 0;
  bytes.remove_prefix(salto);
  std::optional<ajeno> primero;
  for (std::size_t i = primer_alto(bytes); i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t inicio = i;
    const std::int32_t caracter = decodifica_cualquiera(bytes, i);
    if (caracter < 0) return std::nullopt;
    if (!primero && cp437(static_cast<char32_t>(caracter)) < 0)
      primero = ajeno{inicio + salto, i - inicio, static_cast<char32_t>(caracter)};
  }
  return primero;
}

bool empieza_secuencia(std::string_view bytes) {
  std::size_t i = 0;
  return !bytes.empty() && decodifica_cualquiera(bytes, i) >= 0;
}

char32_t unicode(unsigned char byte) { return byte < 0x80 ? char32_t{byte} : char32_t{altos[byte - 0x80]}; }

int cp437(char32_t caracter) {
  if (caracter < 0x80) return static_cast<int>(caracter);
  auto p = std::lower_bound(inverso.begin(), inverso.end(), caracter, [](par a, char32_t c) { return a.caracter < c; });
  if (p == inverso.end() || p->caracter != caracter) return -1;
  return p->byte;
}

void anade_utf8(std::string& destino, std::string_view cp437) {
  for (char c : cp437) {
    char32_t u = unicode(static_cast<unsigned char>(c));
    if (u < 0x80) {
      destino.push_back(c);
    } else if (u < 0x800) {
      destino.push_back(static_cast<char>(0xC0 | (u >> 6)));
      destino.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      destino.push_back(static_cast<char>(0xE0 | (u >> 12)));
      destino.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      destino.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
}

std::string a_utf8(std::string_view cp437) {
  std::string r;
  r.reserve(cp437.size());
  anade_utf8(r, cp437);
  return r;
}

bool convierte_desde_utf8(std::string& bytes) {
  std::string_view vista(bytes);
  bool con_marca = vista.substr(0, marca.size()) == marca;
  if (con_marca) vista.remove_prefix(marca.size());
  // A file without a mark and without a byte 0x80 or above is ASCII.
  std::size_t primero = primer_alto(vista);
  if (!con_marca && primero == vista.size()) return false;
  if (!solo_cp437(vista.substr(primero))) return false;
  // Each character shrinks to one byte, so the text is rewritten in place.
  std::size_t origen = con_marca ? marca.size() : 0;
  std::size_t destino = 0;
  while (origen < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[origen]);
    bytes[destino++] = static_cast<char>(c < 0x80 ? (++origen, c) : decodifica(bytes, origen));
  }
  bytes.resize(destino);
  return true;
}

std::optional<std::string> desde_utf8(std::string_view bytes) {
  std::string copia(bytes);
  if (!convierte_desde_utf8(copia)) return std::nullopt;
  return copia;
}

eleccion eleccion_de(const char* valor) {
  if (valor == nullptr) return eleccion::AUTOMATICA;
  if (std::strcmp(valor, "utf8") == 0) return eleccion::UTF8;
  if (std::strcmp(valor, "cp437") == 0) return eleccion::CP437;
  return eleccion::AUTOMATICA;
}

bool locale_utf8() {
  // Take the user's locale just long enough to ask for its character set;
  // the programs themselves keep working in the "C" locale.
  std::string anterior = std::setlocale(LC_ALL, nullptr);
  bool utf8 = false;
  if (std::setlocale(LC_ALL, "") != nullptr) {
    const char* juego = nl_langinfo(CODESET);
    utf8 = juego != nullptr && (std::strcmp(juego, "UTF-8") == 0 || std::strcmp(juego, "utf8") == 0);
  }
  std::setlocale(LC_ALL, anterior.c_str());
  return utf8;
}

forma forma_de(int descriptor) {
  switch (eleccion_de(std::getenv(variable_consola))) {
    case eleccion::UTF8: return forma::UTF8_LF;
    case eleccion::CP437: return forma::CP437_CRLF;
    case eleccion::AUTOMATICA: break;
  }
  return isatty(descriptor) && locale_utf8() ? forma::UTF8_LF : forma::CP437_CRLF;
}

forma forma_consola() { return forma_de(STDOUT_FILENO); }

}  // namespace texto
