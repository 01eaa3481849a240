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
// Places: a reader that gives up can say where, as compilers do, in one
// line on standard error ("fichero:linea:columna: what was found and what
// was expected"); standard output keeps its message as it is. Lines and
// columns count from 1 in the text after the conventions, so a column
// counts characters (a UTF-8 character read as one code page 437 byte is
// one column, and a CR is none). A file read as UTF-8 that holds characters
// outside code page 437 is noted there too when it is opened (it is then
// read as the bytes it holds, as before).
//
// Glossary: entrada = input, lee = read, devuelve = push back,
// desbordado = overflowed, patron = pattern, directiva = directive,
// conjunto = set, ancho = width, suprime = suppress (the `*`), lugar =
// place, linea = line, columna = column, nombre = name, aviso / avisa =
// note on standard error, ajeno = a character outside the code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "texto.h"

namespace scan {

// A place in a text: line and column, both counted from 1.
struct lugar {
  std::size_t linea = 1;
  std::size_t columna = 1;
  bool operator==(const lugar&) const = default;
};

// The place of byte `posicion` of `texto` (the end of the text when it is
// beyond it): lines end at LF, and every other byte is one column.
lugar lugar_de(std::string_view texto, std::size_t posicion);

// True for the six whitespace bytes: blank, tab, LF, VT, FF, CR.
constexpr bool es_blanco(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A file descriptor (or -1), closed when it goes.
struct descriptor {
  int n;
  explicit descriptor(int d) : n(d) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor();
};

// One read(2) of at most n bytes into p, again when a signal interrupts it:
// the bytes read, 0 at the end, -1 when the file cannot be read.
std::ptrdiff_t lee_trozo(int fichero, char* p, std::size_t n);

// Gives back a block of std::malloc of `bytes` bytes; a large one on a
// second thread, where there is one: unmapping its pages costs about a
// third of faulting them in, and nothing need wait for it.
struct libera_bloque {
  std::size_t bytes = 0;
  void operator()(char* p) const noexcept;
};

// The bytes of a text: a string's, or a block of memory of their own,
// which a file is read straight into without clearing it first.
class bytes_texto {
 public:
  bytes_texto() = default;
  explicit bytes_texto(std::string cadena) noexcept : cadena_(std::move(cadena)) { apunta(); }
  // Takes the block from std::malloc, its first `tamano` bytes the text.
  bytes_texto(char* bloque, std::size_t tamano) noexcept : bloque_(bloque, libera_bloque{tamano}), tamano_(tamano) {
    apunta();
  }
  bytes_texto(bytes_texto&& otro) noexcept
      : cadena_(std::move(otro.cadena_)), bloque_(std::move(otro.bloque_)), tamano_(otro.tamano_) {
    apunta();
    otro.vacia();
  }
  bytes_texto& operator=(bytes_texto&& otro) noexcept {
    cadena_ = std::move(otro.cadena_);
    bloque_ = std::move(otro.bloque_);
    tamano_ = otro.tamano_;
    apunta();
    otro.vacia();
    return *this;
  }
  bytes_texto(const bytes_texto&) = delete;
  bytes_texto& operator=(const bytes_texto&) = delete;
  ~bytes_texto() = default;

  const char* data() const { return datos_; }
  std::size_t size() const { return tamano_; }
  operator std::string_view() const { return {datos_, tamano_}; }  // NOLINT: the text as a view

 private:
  void apunta() noexcept {
    if (bloque_ == nullptr) tamano_ = cadena_.size();
    datos_ = bloque_ != nullptr ? bloque_.get() : cadena_.data();
  }
  void vacia() noexcept {
    cadena_.clear();
    bloque_.reset();
    apunta();
  }
  std::string cadena_;
  std::unique_ptr<char, libera_bloque> bloque_;
  std::size_t tamano_ = 0;
  const char* datos_ = cadena_.data();
};

class entrada {
 public:
  entrada() = default;
  // The text of a file's bytes after the text conventions.
  explicit entrada(std::string_view bytes);

  // Reads the named file whole. False when it cannot be opened or read (a
  // directory, say); `f` is then left empty. The file is read in pieces of
  // `pieza` bytes, each brought to the text conventions as it comes while
  // the text is plain; the result is the same for any size of the pieces.
  [[nodiscard]] static bool abre(const char* nombre, entrada& f, std::size_t pieza = pieza_de_lectura);
  static constexpr std::size_t pieza_de_lectura = std::size_t{1} << 18;
  // The text of a file's bytes as `abre` reads them: cut at the first
  // Ctrl-Z, converted from UTF-8 when it is UTF-8, CR bytes dropped. With
  // the file's name, notes on standard error begin with it, and a UTF-8
  // file with characters outside code page 437 is noted at once.
  static entrada de_fichero(std::string bytes, std::string_view nombre = {});
  bool utf8() const { return utf8_; }  // the file was read as UTF-8

  // The first character outside code page 437 of a file that is UTF-8
  // otherwise (0 for none), and its place in the file.
  char32_t ajeno() const { return ajeno_; }
  lugar lugar_ajeno() const { return lugar_ajeno_; }

  // The name the file was opened by, as the user wrote it (empty for a
  // text that came from memory); notes on standard error begin with it.
  const std::string& nombre() const { return nombre_; }
  void pon_nombre(std::string nombre) { nombre_ = std::move(nombre); }
  std::string_view texto() const { return texto_; }  // the whole text after the conventions
  // The place of byte `posicion` of the text. A UTF-8 file read as its
  // bytes (with characters outside code page 437) counts a column per
  // UTF-8 character, as its editor shows it.
  lugar lugar_en(std::size_t posicion) const;

  int lee() {  // the next byte, 0..255, or -1 at the end (setting the indicator)
    if (pos_ < texto_.size()) return static_cast<unsigned char>(texto_.data()[pos_++]);
    eof_ = true;
    return -1;
  }
  void devuelve(int c) {  // pushes back c, the byte just read (-1 is ignored)
    if (c >= 0) --pos_;
  }
  bool eof() const { return eof_; }                // a read has met the end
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
  std::string_view resto() const { return texto().substr(pos_); }

 private:
  bytes_texto texto_;    // the whole input after the conventions
  std::size_t pos_ = 0;  // next byte to deliver
  bool eof_ = false;     // end-of-file indicator
  bool desbordado_ = false;
  bool utf8_ = false;          // the file's bytes were UTF-8, now code page 437
  std::string nombre_;         // the name it was opened by
  char32_t ajeno_ = 0;         // the first character outside code page 437 of a UTF-8 file, 0 for none
  lugar lugar_ajeno_;          // and where it stands in the file
  std::string caracter_utf8_;  // and its bytes
};

// The line of a note, without its line end: "nombre:linea:columna: que".
// The name is written as the user's bytes, whatever the form; `que` is code
// page 437 text, written in form `f` (converted for a UTF-8 console).
std::string nota(std::string_view nombre, lugar l, std::string_view que, ::texto::forma f);

// Writes the note of `que` at byte `posicion` of f's text on standard
// error, in the form of standard error, when f has a name; nothing else.
// Never fails: a note that cannot be written is lost.
void avisa(const entrada& f, std::size_t posicion, std::string_view que) noexcept;

// The same note at a place already known, for a text no longer held.
void avisa(std::string_view nombre, lugar l, std::string_view que) noexcept;

// How a byte of a text shows in a note: «c» for a printable character,
// otherwise what it is ("el fin de la l\xA1nea", "el byte 0x01").
std::string muestra(int c);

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
  bool suprime = false;                     // `*`: consumes without storing or counting
  unsigned char byte = 0;                   // the byte of a LITERAL
  std::uint32_t ancho = 0;                  // 0 = no width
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

  constexpr patron(const char* p);  // NOLINT: implicit, so a literal can be passed

  constexpr std::span<const directiva> directivas() const { return {dir.data(), n}; }

 private:
  static constexpr void pon(directiva& d, int c) { d.conjunto[c >> 6] |= std::uint64_t{1} << (c & 63); }
  static constexpr void pon_conjunto(directiva& d, const char*& p);
};

// A destination of one assigning conversion.
struct destino {
  enum clase : std::uint8_t { ENTERO, NATURAL, CARACTER, TEXTO };
  clase tipo;
  void* p;
};

}  // namespace scan

#include "scan_detalle.h"  // the scan's implementation, inline for the readers' hot loops

namespace scan {

// The scan over type-erased destinations. Throws std::logic_error when a
// destination does not fit its conversion (a programming error).
int explora(entrada& f, const patron& p, std::span<const destino> destinos);

// Scans `f` by pattern `p` into the destinations, one per conversion
// without `*`, in order. Returns the number of values stored, or -1 when the
// input ended before the first one. A pattern text converts to a `patron`,
// compiled at each call: build the `patron` once where that matters.
template <class... D>
int fscanf(entrada& f, const patron& p, D&... d) {
  if constexpr (sizeof...(D) == 0) {
    return explora(f, p, {});
  } else {
    const destino destinos[] = {detalle::hacia(d)...};
    return explora(f, p, destinos);
  }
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
