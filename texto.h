// texto: code page 437 and UTF-8, and which of them the console speaks.
//
// The programs work on code page 437 bytes throughout (ε is 0xEE, ó is
// 0xA2). This module translates at the edges: a file written in a UTF-8
// editor is turned into code page 437 before a reader sees it, and text
// bound for a UTF-8 terminal is turned into UTF-8 by the writer.
//
// Bytes 0x00 to 0x7F are ASCII in both directions, the controls 0x00-0x1F
// and 0x7F included: they stay controls (newline, tab, CR, Ctrl-Z keep
// their meaning for the readers and the terminal) and are never turned into
// the pictures that code page 437 shows for them on a screen. Bytes 0x80 to
// 0xFF are the letters, box drawings and symbols of the code page.
//
// Glossary: unicode = the Unicode character of a byte, a_utf8 = to UTF-8,
// desde_utf8 = from UTF-8, marca = byte-order mark, consola = console,
// forma = form (encoding and line ends), eleccion = the user's choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texto {

// The Unicode character of a code page 437 byte; 0x00-0x7F as themselves.
char32_t unicode(unsigned char byte);

// The code page 437 byte of a Unicode character, or -1 when the code page
// has none.
int cp437(char32_t caracter);

// Appends the UTF-8 form of the code page 437 text `cp437` to `destino`.
void anade_utf8(std::string& destino, std::string_view cp437);

// The UTF-8 form of code page 437 text.
std::string a_utf8(std::string_view cp437);

// The UTF-8 byte-order mark, which editors may put at the start of a file.
inline constexpr std::string_view marca = "\xEF\xBB\xBF";

// The code page 437 bytes of a file that is valid UTF-8, holds at least one
// non-ASCII character (a leading byte-order mark counts) and only characters
// of code page 437; the leading mark is dropped. std::nullopt for any other
// file (plain ASCII, code page 437 bytes, other UTF-8), which the readers
// then take as code page 437 bytes as they stand.
std::optional<std::string> desde_utf8(std::string_view bytes);

// The same conversion in place, for a file's bytes already in memory: true
// when `bytes` was UTF-8 and now holds its code page 437 form; false, with
// `bytes` untouched, otherwise. Needs no memory beyond `bytes`.
bool convierte_desde_utf8(std::string& bytes);

// The first character of a file that is valid UTF-8 but holds characters
// that code page 437 lacks: such a file cannot be converted, and is read as
// the bytes it holds. `posicion` is the offset of its first byte in the
// file's bytes, `largo` its length in bytes.
struct ajeno {
  std::size_t posicion = 0;
  std::size_t largo = 0;
  char32_t caracter = 0;
  bool operator==(const ajeno&) const = default;
};

// For a file's bytes (a leading byte-order mark allowed) that are valid
// UTF-8 throughout and hold a character outside code page 437: the first
// such character. std::nullopt for any other file: ASCII, UTF-8 that
// convierte_desde_utf8 converts, or bytes that are not UTF-8 at all.
std::optional<ajeno> primer_ajeno(std::string_view bytes);

// True when `bytes` begin with a whole, valid UTF-8 sequence of two to
// four bytes, of any character: the test that primer_ajeno and
// convierte_desde_utf8 make at a byte 0x80 or above.
bool empieza_secuencia(std::string_view bytes);

// How console text is written. CP437_CRLF is the form of files and pipes;
// UTF8_LF the form of a UTF-8 terminal; UTF8_CRLF keeps the line ends of
// files for a file that was read as UTF-8.
enum class forma : std::uint8_t { CP437_CRLF, UTF8_LF, UTF8_CRLF };

// The environment variable that chooses the console's form, and its values.
inline constexpr const char* variable_consola = "ANALISIS_CONSOLA";
enum class eleccion : std::uint8_t { AUTOMATICA, UTF8, CP437 };

// The choice a value of the variable names: "utf8" and "cp437" force a
// form; anything else, or no variable (null), leaves it to the terminal.
eleccion eleccion_de(const char* valor);

// True when the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8. Leaves
// the program's own locale as it was.
bool locale_utf8();

// The form of the text written on a file descriptor: the variable's choice
// when it makes one; otherwise UTF8_LF when the descriptor is a terminal
// and the locale uses UTF-8, and CP437_CRLF everywhere else.
forma forma_de(int descriptor);

// The form of standard output.
forma forma_consola();

}  // namespace texto
