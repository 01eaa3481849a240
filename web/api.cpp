// api: the page's only way into the programs.
//
// A run is exactly what the console does: the input file's bytes are
// written to a file of the in-memory file system, the program's own main
// runs through basic::ejecuta with the console captured in memory, and the
// console text (code page 437, CR LF, as a terminal would receive it), the
// exit status and the bytes of the output file, if the run wrote one, are
// kept for the page to fetch. Standard input is empty, so the key waits of
// tulvo return at once. Every run starts from fresh program state.
//
// Glossary: corrida = run, argumentos = arguments, resultado = result,
// entrada = input, salida = output, fichero = file, largo = length,
// busca_programa = find a program by name, conversion = converted text.
#include <emscripten/emscripten.h>

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "basic.h"
#include "compara.h"
#include "construye.h"
#include "datos_gramatica.h"
#include "dibuja.h"
#include "gomix.h"
#include "minimo.h"
#include "scan.h"
#include "texto.h"
#include "tulvo.h"

namespace {

struct resultado {
  std::string consola;       // console bytes of the last run
  std::string fichero;       // the output file's bytes
  bool hay_fichero = false;  // the last run left an output file
  int estado = 0;            // exit status of the last run
};

resultado ultimo;        // what the page fetches after a run
std::string conversion;  // the text of the last conversion
// The size of the last run's console text when there was no memory left to
// keep it; 0 otherwise.
std::size_t consola_perdida = 0;

using programa = int (*)(int, char**);

// The program's main for its console name, with its state made fresh; null
// for an unknown name.
programa busca_programa(std::string_view nombre) {
  if (nombre == "tulvo") {
    tulvo::g = {};
    return tulvo::main;
  }
  if (nombre == "minimizar") {
    minimo::g = {};
    return minimo::main;
  }
  if (nombre == "gomix") {
    gomix::g = {};
    return gomix::main;
  }
  if (nombre == "datos_de_gramatica") {  // the grammar panel's tables (datos_gramatica.h)
    gomix::g = {};
    return web::datos_de_gramatica;
  }
  if (nombre == "construye" || nombre == "compara") {  // an expression's automaton is read by tulvo's parser
    construye::g = {};
    compara::g = {};
    tulvo::g = {};
    minimo::g = {};
    return nombre == "construye" ? construye::main : compara::main;
  }
  if (nombre == "dibuja") {  // its drawings use the state of minimizar and tulvo
    dibuja::g = {};
    minimo::g = {};
    tulvo::g = {};
    return dibuja::main;
  }
  return nullptr;
}

// Writes bytes to a new file; false when it cannot be written.
bool escribe_fichero(const char* nombre, std::string_view bytes) {
  std::FILE* f = std::fopen(nombre, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Reads a whole file into texto; false when it does not exist.
bool lee_fichero(const char* nombre, std::string& texto) {
  texto.clear();
  std::FILE* f = std::fopen(nombre, "rb");
  if (f == nullptr) return false;
  char bloque[1 << 14];
  std::size_t n;
  while ((n = std::fread(bloque, 1, sizeof bloque, f)) > 0) texto.append(bloque, n);
  std::fclose(f);
  return true;
}

}  // namespace

extern "C" {

// Runs one program as its console command would run. `argumentos` holds
// `largo_argumentos` bytes: the arguments after the program's name, each
// ended by a NUL. The input file `entrada` is written first with the
// `largo` bytes at `bytes` (no file when `entrada` is empty); the output
// file `salida` is removed before the run and read back after it (none
// when `salida` is empty). Returns the exit status; an unknown program
// gives -1 and runs nothing. No exception leaves: memory that runs out
// around the program (the program itself reports its own) gives -2, with
// analisis_consola_perdida() the size of a console text that could not be
// kept, and any other failure -3; the next run starts afresh either way.
EMSCRIPTEN_KEEPALIVE int analisis_ejecuta(const char* nombre, const char* argumentos, std::size_t largo_argumentos,
                                          const char* entrada, const char* bytes, std::size_t largo,
                                          const char* salida) {
  ultimo = {};
  consola_perdida = 0;
  programa principal = busca_programa(nombre);
  if (principal == nullptr) return ultimo.estado = -1;

  try {
    std::string copia(argumentos, largo_argumentos);  // argv points into it
    std::vector<char*> argv{const_cast<char*>(nombre)};
    for (std::size_t i = 0; i < copia.size(); i = copia.find('\0', i) + 1) argv.push_back(copia.data() + i);
    argv.push_back(nullptr);

    if (*entrada != '\0' && !escribe_fichero(entrada, std::string_view(bytes, largo))) {
      ultimo.estado = -1;
    } else {
      if (*salida != '\0') std::remove(salida);
      std::freopen("/dev/null", "r", stdin);  // the key waits meet the end of the input
      {
        basic::captura consola;
        ultimo.estado = basic::ejecuta(principal, static_cast<int>(argv.size() - 1), argv.data());
        consola_perdida = consola.texto().size();
        ultimo.consola = consola.texto();
        consola_perdida = 0;
      }
      if (*salida != '\0') {
        // Emscripten's umask always answers 0777, so a file the writer creates
        // beside its output gets no permission bits, and the in-memory file
        // system enforces them: give the output back its reading bits.
        chmod(salida, 0644);
        ultimo.hay_fichero = lee_fichero(salida, ultimo.fichero);
      }
    }
  } catch (const std::bad_alloc&) {
    ultimo = {};
    ultimo.estado = -2;
  } catch (...) {
    ultimo = {};
    ultimo.estado = -3;
  }
  if (*entrada != '\0') std::remove(entrada);
  if (*salida != '\0') std::remove(salida);
  return ultimo.estado;
}

// The console bytes of the last run.
EMSCRIPTEN_KEEPALIVE const char* analisis_consola() { return ultimo.consola.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t analisis_consola_perdida() { return consola_perdida; }
EMSCRIPTEN_KEEPALIVE std::size_t analisis_consola_largo() { return ultimo.consola.size(); }

// The output file of the last run: its bytes, or -1 as its length when the
// run left none.
EMSCRIPTEN_KEEPALIVE const char* analisis_fichero() { return ultimo.fichero.data(); }
EMSCRIPTEN_KEEPALIVE long analisis_fichero_largo() {
  return ultimo.hay_fichero ? static_cast<long>(ultimo.fichero.size()) : -1;
}

// The conversions of the programs' text, with the same tables as the
// console programs. Each gives its text until the next conversion; its
// length is analisis_conversion_largo(). With no memory for the text,
// each gives null (analisis_es_utf8, -1).

// Code page 437 bytes as UTF-8; line ends are kept as they are.
EMSCRIPTEN_KEEPALIVE const char* analisis_a_utf8(const char* bytes, std::size_t largo) {
  try {
    conversion = texto::a_utf8(std::string_view(bytes, largo));
  } catch (const std::bad_alloc&) {
    std::string().swap(conversion);
    return nullptr;
  }
  return conversion.data();
}

// 1 when the programs' readers take these bytes as UTF-8 (and convert
// them), 0 when they take them as code page 437 bytes as they stand. The
// readers themselves decide: only the text before the first Ctrl-Z counts.
EMSCRIPTEN_KEEPALIVE int analisis_es_utf8(const char* bytes, std::size_t largo) {
  try {
    return scan::entrada::de_fichero(std::string(bytes, largo)).utf8() ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// The code page 437 bytes the readers see in these bytes: converted from
// UTF-8 when they take them as UTF-8, as they stand otherwise.
EMSCRIPTEN_KEEPALIVE const char* analisis_desde_utf8(const char* bytes, std::size_t largo) {
  std::string_view original(bytes, largo);
  try {
    conversion = texto::desde_utf8(original).value_or(std::string(original));
  } catch (const std::bad_alloc&) {
    std::string().swap(conversion);
    return nullptr;
  }
  return conversion.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t analisis_conversion_largo() { return conversion.size(); }

}  // extern "C"
