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

// A lead byte must be followed by continuation bytes (10xxxxxx): a high
// byte that is not one makes the file code page 437, even where taking it
// as a continuation would give a character of the code page (C3 E9 would
// be é; in code page 437 it is "├Θ").
TEST(DesdeUtf8, AHighByteThatIsNoContinuationIsNoUtf8) {
  // clang-format off
  const char* const casos[] = {
      "\xC3\xE9",                  // two bytes: the second a lead byte itself
      "p\xC3\xE9rez \u00E9",        // the same among valid UTF-8
      "\xC3\xC3\xA9",              // a lead byte before a whole character
      "\xE2\x94\xE9", "\xE2\xE9\x94",  // three bytes: either continuation not one
      "\xE2\x94\xC0\x80",          // three bytes whose third is a lead byte
  };
  // clang-format on
  for (const char* c : casos) {
    SCOPED_TRACE(c);
    EXPECT_EQ(texto::desde_utf8(c), std::nullopt);
    std::string en_sitio = c;
    EXPECT_FALSE(texto::convierte_desde_utf8(en_sitio));
    EXPECT_EQ(en_sitio, c);
  }
}

// ASCII is passed over eight bytes at a time: the first non-ASCII
// character may start at any offset of a word, and decides wherever it is.
TEST(DesdeUtf8, TheFirstHighByteDecidesAtEveryOffsetOfAWord) {
  for (std::size_t antes = 0; antes < 24; ++antes) {
    for (std::size_t despues : {0U, 1U, 7U, 8U, 13U}) {
      SCOPED_TRACE("ASCII before: " + std::to_string(antes) + ", after: " + std::to_string(despues));
      const std::string a(antes, 'a');
      const std::string b(despues, 'b');
      // clang-format off
      EXPECT_EQ(texto::desde_utf8(a + "\u00E9" + b), a + "\x82" + b);      // UTF-8: converted
      EXPECT_EQ(texto::desde_utf8(a + "\u2500" + b), a + "\xC4" + b);      // three bytes
      EXPECT_EQ(texto::desde_utf8(a + "\xA2" + b), std::nullopt);          // code page 437 stays
      EXPECT_EQ(texto::desde_utf8(a + "\u00E9\xA2" + b), std::nullopt);    // UTF-8, then a stray byte
      // clang-format on
      EXPECT_EQ(texto::desde_utf8(a + b), std::nullopt);  // ASCII only
    }
  }
}

// A file that is UTF-8 but holds characters code page 437 lacks: the first
// of them, for the note that says so.
TEST(PrimerAjeno, FindsTheFirstCharacterOutsideTheCodePage) {
  struct caso {
    const char* nombre;
    std::string bytes;
    std::optional<texto::ajeno> esperado;
  };
  const caso casos[] = {
      {"capital A acute", "S -> \u00C1 a\n", texto::ajeno{5, 2, 0xC1}},
      {"after characters of the code page", "\u00E9\u03B5 \u20AC\u00C1", texto::ajeno{5, 3, 0x20AC}},
      {"four bytes", "ab\U0001F600", texto::ajeno{2, 4, 0x1F600}},
      {"after a mark: offsets in the file",
       "\xEF\xBB\xBF"
       "a\u00C1",
       texto::ajeno{4, 2, 0xC1}},
      {"after a long ASCII run", std::string(21, 'x') + "\u00CD", texto::ajeno{21, 2, 0xCD}},
      {"only code page characters", "\u00E9\u03B5", std::nullopt},
      {"ASCII", "abc", std::nullopt},
      {"not UTF-8 after it", "\u00C1\xA2", std::nullopt},
      {"not UTF-8 before it", "\xA2\u00C1", std::nullopt},
      {"a surrogate", "\u00C1\xED\xA0\x80", std::nullopt},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"overlong four bytes", "\xF0\x82\x82\xAC", std::nullopt},
      {"no continuation", "\xC3\xE9\u00C1", std::nullopt},
      {"truncated at the end", "\u00C1\xF0\x9F", std::nullopt},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(texto::primer_ajeno(c.bytes), c.esperado);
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
