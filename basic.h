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

#include <cstdio>
#include <string>
#include <string_view>

#include "texto.h"

namespace basic {

// A text writer: turns each '\n' into CR LF, buffers, and remembers whether
// any write failed. It writes to a C stream, or only to memory (tests and
// fuzzers read what was written with `texto`).
class salida {
 public:
  explicit salida(std::FILE* f, bool propio = false);  // writes to f; closes it if propio
  salida();                       // writes to memory only
  salida(const salida&) = delete;
  salida& operator=(const salida&) = delete;
  ~salida();

  void escribe(std::string_view cp437);  // '\n' leaves as CR LF (as LF in UTF8_LF)
  void escribe_crudo(std::string_view bytes);  // bytes as they are, whatever the form: for formats with their own conventions
  [[gnu::format(printf, 2, 3)]] void imprime(const char* formato, ...);

  bool vacia();   // hands buffered bytes to the stream; false if a write failed
  bool cierra();  // flushes and closes the stream; false if anything failed
  bool fallo() const { return fallo_; }  // a write has failed so far

  // The encoding and line ends of what is written from now on; a new
  // writer writes code page 437 with CR LF.
  void cambia_forma(::texto::forma f) { forma_ = f; }
  ::texto::forma forma() const { return forma_; }

  // Memory writers: everything written so far (CR LF already expanded).
  const std::string& texto() const { return pendiente_; }

  // Opens `nombre` for writing; null when it cannot be created.
  static std::FILE* abre(const char* nombre);

 private:
  void escribe_bytes(std::string_view bytes);
  void escribe_utf8(std::string_view cp437);

  std::FILE* f_ = nullptr;  // destination stream, null for a memory writer
  bool propio_ = false;     // f_ was opened by abre and is closed by cierra
  bool fallo_ = false;      // some write or flush failed
  std::string pendiente_;   // bytes not yet handed to f_ (all of them in memory)
  ::texto::forma forma_ = ::texto::forma::CP437_CRLF;  // encoding and line ends written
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

[[noreturn]] void error(std::string_view mensaje);       // "Error: %s\n", 255
[[noreturn]] void memory_error();                        // "Imposible alojar memoria.", 255
[[noreturn]] void error_fichero(std::string_view filename);  // "Error: Imposible abrir el fichero %s", 254
[[noreturn]] void error_formato();                       // "Error de formato.\n", 253
[[noreturn]] void termina(int estado);                   // ends with that status, no message

// Prints the pause prompt and takes one character from buffered standard
// input; returns at once at the end of the input.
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
