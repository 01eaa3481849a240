// dot: the pieces of Graphviz DOT text that every drawing shares.
//
// The programs' text is code page 437; DOT is read by Graphviz and other
// tools as UTF-8, so every label goes through here: each byte becomes the
// UTF-8 form of its Unicode character, control bytes become their visible
// "control picture" characters (a label must never hold a raw control
// character), and the two characters that are special inside a quoted DOT
// string, '"' and '\', are escaped.
//
// Glossary: cadena = (quoted) string, caracter = character, numero = number,
// pon = append.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace dot {

// Appends the character of byte c as it stands inside a quoted DOT string.
void pon_caracter(std::string& dot, unsigned char c);

// Appends the code page 437 text as one quoted DOT string.
void pon_cadena(std::string& dot, std::string_view cp437);

// Appends the decimal digits of v. Inline: drawings of millions of states
// append several numbers per line.
inline void pon_numero(std::string& dot, std::int64_t v) {
  char digitos[24];
  auto [fin, ec] = std::to_chars(digitos, digitos + sizeof digitos, v);
  (void)ec;  // 24 characters hold every 64-bit value
  dot.append(digitos, fin);
}

}  // namespace dot
