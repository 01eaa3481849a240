// basic: the one way out of a program and the one way to write text.
//
// Every byte a program writes goes through a `salida`, the only code that
// knows the output conventions: each "\n" leaves as CR LF, and the text is
// already code page 437 (accented letters are written as hex escapes in the
// sources). The ending routines write their message on the console writer
// and throw `fin_programa`; only `ejecuta` catches it, flushes and returns
// the exit status, so every exit path flushes the same way and tests can run
// a whole program phase in process.
//
// Glossary: salida = output, consola = console, imprime = print (printf
// style), escribe = write, cierra = close, fin_programa = end of program,
// estado = exit status, ejecuta = run, pulsa = press (a key), fichero = file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "reemplazo.h"
#include "texto.h"

namespace basic {

// A text writer: turns each '\n' into CR LF, buffers, and remembers whether
// any write failed. It writes to standard output (the console), to a file
// it owns (`abre`), or only to memory (tests and fuzzers read what was
// written with `texto`).
//
// A file from `abre` is never changed in place: the text goes to a new file
// beside it, which takes the old file's name only once all of it is written
// and on disk (reemplazo.h). Until then the old file stays exactly as it
// was, and any failure, an interrupting signal included, leaves no trace of
// the new one. An output that is not a regular file (a device, a FIFO, a
// terminal) is written directly.
//
// The console cannot be reported to once it fails: its first failed write
// ends the run at once with status 254 (`ejecuta` adds the note).
class salida {
 public:
  salida();                             // writes to memory only
  explicit salida(std::FILE* consola);  // writes to a stream it never closes
  salida(const salida&) = delete;
  salida& operator=(const salida&) = delete;
  ~salida() = default;  // a file not closed with success is given up: the old one stays

  // Opens `nombre` for writing; null when it cannot be created. When the
  // file exists and may be written but its folder takes no new file, the
  // writer has failed from the start (`cierra` says so), and the file is
  // left as it is.
  static std::unique_ptr<salida> abre(const char* nombre);

  void escribe(std::string_view cp437);  // '\n' leaves as CR LF (as LF in UTF8_LF)
  void escribe_crudo(
      std::string_view bytes);  // bytes as they are, whatever the form: for formats with their own conventions
  [[gnu::format(printf, 2, 3)]] void imprime(const char* formato, ...);

  bool vacia();   // hands buffered bytes to the destination; false if a write failed
  bool cierra();  // flushes and closes; a file from abre takes its place now; false if anything failed
  bool fallo() const { return fallo_; }  // a write has failed so far

  // The encoding and line ends of what is written from now on; a new
  // writer writes code page 437 with CR LF.
  void cambia_forma(::texto::forma f) { forma_ = f; }
  ::texto::forma forma() const { return forma_; }

  // Memory writers: everything written so far (CR LF already expanded).
  const std::string& texto() const { return pendiente_; }

 private:
  void escribe_bytes(std::string_view bytes);
  bool pasa(const char* p, std::size_t n);  // hands bytes to the destination; false if they did not all go
  void escribe_utf8(std::string_view cp437);
  void falla();  // records a failed write; on the console, ends the run

  std::FILE* f_ = nullptr;      // the console's stream, which it never closes
  int fd_ = -1;                 // the descriptor of fichero_, while open
  bool propio_ = false;         // opened by abre: a file, not the console or memory
  std::size_t bloque_ = 0;      // bytes of each write but the last
  std::uint64_t escritos_ = 0;  // bytes handed to the destination so far
  bool fallo_ = false;          // some write or flush failed
  std::string pendiente_;       // bytes not yet handed to the destination (all of them in memory)
  ::texto::forma forma_ = ::texto::forma::CP437_CRLF;  // encoding and line ends written
  ::reemplazo::fichero fichero_;                       // the file opened by abre
};

// The writer of standard output, or the memory writer that a `captura`
// has put in its place. Standard output is written in the form that
// texto::forma_consola chooses when the program starts.
salida& consola();

// While alive, everything written to the console goes to memory.
class captura {
 public:
  captura();
  ~captura();
  captura(const captura&) = delete;
  captura& operator=(const captura&) = delete;
  const std::string& texto() const { return memoria_.texto(); }

 private:
  salida memoria_;
  salida* anterior_;
};

// Thrown by the ending routines; `ejecuta` turns it into the exit status.
struct fin_programa {
  int estado;  // exit status, 0..255
};

// Writes a file's name on `s` as the user's bytes, as it came: never
// converted as code page 437 text on a UTF-8 console.
void escribe_nombre(salida& s, std::string_view nombre);

[[noreturn]] void error(std::string_view mensaje);           // "Error: %s\n", 255
[[noreturn]] void memory_error();                            // "Imposible alojar memoria.", 255
[[noreturn]] void error_fichero(std::string_view filename);  // "Error: Imposible abrir el fichero %s", 254
[[noreturn]] void error_formato();                           // "Error de formato.\n", 253
[[noreturn]] void termina(int estado);                       // ends with that status, no message

// Prints the pause prompt and waits for a key. From a pipe or a file it
// takes one character of buffered standard input (returning at once at
// its end); at a terminal it takes one key, without echo and without
// Enter, and puts the terminal's modes back on every way out, an ending
// signal included. When standard output is not a terminal but standard
// error is, the prompt is shown there too.
void pulsa();

// The first thing each program's main does: when its only argument is
// "--help" or "--version", prints `ayuda` (the usage text) or the line
// "<programa> <version>" on the console and returns true; the program then
// ends with status 0. Any other argument list returns false at once.
bool ayuda_o_version(int argc, char** argv, std::string_view programa, std::string_view ayuda);

// The suite's version, from the build.
std::string_view version();

// Runs a program's main: catches fin_programa and std::bad_alloc (which
// becomes memory_error), flushes the console and returns the exit status.
// A console that could not be written turns any status into 254, with a
// note on standard error, the only place left to say it.
int ejecuta(int (*programa)(int, char**), int argc, char** argv) noexcept;

}  // namespace basic
