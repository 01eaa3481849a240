#include "dot.h"

#include <array>

#include "texto.h"

namespace dot {

namespace {

// The text of each byte inside a quoted string, worked out once: labels of
// millions of edges must not convert their symbols one allocation at a time.
const std::array<std::string, 256>& caracteres() {
  static const std::array<std::string, 256> tabla = [] {
    std::array<std::string, 256> t;
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const char32_t u = texto::unicode(static_cast<unsigned char>(b));
      if (u < 0x20 || u == 0x7F) {
        // U+2400 to U+241F picture the C0 controls, U+2421 DEL.
        const unsigned foto = u == 0x7F ? 0x2421 : 0x2400 + static_cast<unsigned>(u);
        t[b] = {static_cast<char>(0xE0 | (foto >> 12)), static_cast<char>(0x80 | ((foto >> 6) & 0x3F)),
                static_cast<char>(0x80 | (foto & 0x3F))};
      } else if (byte == '"' || byte == '\\') {
        t[b] = {'\\', byte};
      } else {
        texto::anade_utf8(t[b], std::string_view(&byte, 1));
      }
    }
    return t;
  }();
  return tabla;
}

}  // namespace

void pon_caracter(std::string& dot, unsigned char c) { dot += caracteres()[c]; }

void pon_cadena(std::string& dot, std::string_view cp437) {
  dot += '"';
  for (char c : cp437) pon_caracter(dot, static_cast<unsigned char>(c));
  dot += '"';
}

}  // namespace dot
