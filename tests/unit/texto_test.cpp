/*
 * Checks the conversions between code page 437 bytes and Unicode, first byte by byte, then over
 * whole strings in both directions, and last the choice of console form. Converting from UTF-8 is
 * all or nothing: a text either becomes code page bytes throughout or is reported as not
 * converted. The console test changes the process environment, and its last check depends on where
 * standard output goes.
 */
#include "texto.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

namespace {

TEST(Unicode, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> vistos;
  // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char32_t u = texto::unicode(static_cast<unsigned char>(b));
    // insert reports false for a character already seen, so 256 successes prove that no two bytes
    // share one, without which the way back could not be exact.
    EXPECT_TRUE(vistos.insert(u).second);
    EXPECT_EQ(texto::cp437(u), b);
    if (b < 0x80) {
      EXPECT_EQ(u, static_cast<char32_t>(b));  // ASCII, controls included
    }
  }
  struct caso {
    unsigned char byte;
    char32_t caracter;
  };
  constexpr caso casos[] = {{0xA2, U'ó'}, {0xA0, U'á'}, {0xA1, U'í'}, {0xA3, U'ú'}, {0xEE, U'ε'},
                            {0x82, U'é'}, {0xA4, U'ñ'}, {0xE1, U'ß'}, {0xB3, U'│'}, {0xFF, 0xA0}};
  for (const caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(texto::unicode(c.byte), c.caracter);
  }
  // A character with no byte in the code page gives -1, which no byte value can equal; the byte
  // order mark is one of them.
  EXPECT_EQ(texto::cp437(U'€'), -1);
  EXPECT_EQ(texto::cp437(0xFEFF), -1);
}

TEST(AUtf8, WritesEachByteAsItsCharacter) {
  // clang-format off
  EXPECT_EQ(texto::a_utf8("posici\xA2" "n \xEE\r\n\x1A"), "posici\u00F3n \u03B5\r\n\x1A");
  // clang-format on
  EXPECT_EQ(texto::a_utf8("\xDA\xC4\xBF"), "\u250C\u2500\u2510");
  EXPECT_EQ(texto::a_utf8(""), "");
}

TEST(DesdeUtf8, ConvertsOnlyUtf8FilesOfCodePageCharacters) {
  struct caso {
    const char* nombre;
    std::string entrada;
    std::optional<std::string> esperado;
  };
  const caso casos[] = {
      // clang-format off
      {"empty", "", std::nullopt},
      {"plain ASCII stays as it is", "3\r\nab\r\n", std::nullopt},
      {"code page 437 bytes", "posici\xA2" "n", std::nullopt},
      {"epsilon of a grammar", "X -> + T X | \u03B5\n", "X -> + T X | \xEE\n"},
      {"accented symbols", "0 1 1 \u00E9 0\r\n", "0 1 1 \x82 0\r\n"},
      {"mark then ASCII", "\xEF\xBB\xBF" "abc", "abc"},
      // clang-format on
      {"mark alone", "\xEF\xBB\xBF", ""},
      {"mark and a letter", "\xEF\xBB\xBF\u00F3", "\xA2"},
      {"controls stay controls", "a\x1A\r\u00E9\x7F", "a\x1A\r\x82\x7F"},
      {"character outside the code page", "\u00E9\u20AC", std::nullopt},
      {"four-byte character", "\u00E9\U0001F600", std::nullopt},
      {"mark in the middle", "\u00E9\xEF\xBB\xBF", std::nullopt},
      {"overlong two bytes", "\xC1\xA9", std::nullopt},
      {"overlong three bytes", "\xE0\x83\xA9", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"truncated at the end", "\u00E9\xC3", std::nullopt},
      {"truncated three bytes", "\xE2\x94", std::nullopt},
      {"lone continuation byte", "a\xA9", std::nullopt},
      // Long ASCII runs are skipped eight bytes at a time.
      {"letter after a long ASCII run", "0123456789abcdefg\u00E9", "0123456789abcdefg\x82"},
      {"code page byte after a long run", "0123456789abcdefghij\xA2", std::nullopt},
      {"long ASCII only", "0123456789abcdefghijklmnopqrstuvwxyz", std::nullopt},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(texto::desde_utf8(c.entrada), c.esperado);
    std::string en_sitio = c.entrada;
    EXPECT_EQ(texto::convierte_desde_utf8(en_sitio), c.esperado.has_value());
    // When nothing is converted, the in-place form must leave the string untouched, so value_or
    // falls back to the input.
    EXPECT_EQ(en_sitio, c.esperado.value_or(c.entrada));
  }
}

TEST(DesdeUtf8, UndoesAUtf8ForTheWholeCodePage) {
  std::string todos;
  for (int b = 0; b < 256; ++b) todos.push_back(static_cast<char>(b));
  // The bytes from 0x80 up make the text more than ASCII, so a conversion is due; a nullopt would
  // compare unequal to the string.
  EXPECT_EQ(texto::desde_utf8(texto::a_utf8(todos)), todos);
}

TEST(FormaConsola, TheVariableChoosesAndAnythingElseLeavesItToTheTerminal) {
  struct caso {
    const char* valor;
    texto::eleccion esperada;
  };
  // nullptr stands for an unset variable. The match is exact: "UTF-8" is not "utf8" and counts as
  // automatic.
  constexpr caso casos[] = {{nullptr, texto::eleccion::AUTOMATICA}, {"utf8", texto::eleccion::UTF8},
                            {"cp437", texto::eleccion::CP437},      {"auto", texto::eleccion::AUTOMATICA},
                            {"UTF-8", texto::eleccion::AUTOMATICA}, {"", texto::eleccion::AUTOMATICA}};
  for (const caso& c : casos) {
    SCOPED_TRACE(c.valor == nullptr ? "(none)" : c.valor);
    EXPECT_EQ(texto::eleccion_de(c.valor), c.esperada);
  }
  // The tests' standard output is no terminal: only the variable gives UTF-8.
  ::setenv(texto::variable_consola, "utf8", 1);
  EXPECT_EQ(texto::forma_consola(), texto::forma::UTF8_LF);
  ::setenv(texto::variable_consola, "cp437", 1);
  EXPECT_EQ(texto::forma_consola(), texto::forma::CP437_CRLF);
  ::unsetenv(texto::variable_consola);
  // With the variable gone the terminal decides, so the result is fixed only when output is
  // redirected; run by hand in a terminal, this check is skipped.
  if (!isatty(1)) {
    EXPECT_EQ(texto::forma_consola(), texto::forma::CP437_CRLF);
  }
}

}  // namespace
