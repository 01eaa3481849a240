#include "dibuja.h"

#include <unistd.h>

#include <new>
#include <string>
#include <string_view>

#include "arboles.h"
#include "automatas.h"
#include "basic.h"
#include "construcciones.h"
#include "derivacion.h"
#include "pasadas.h"
#include "scan.h"
#include "texto.h"

namespace dibuja {

namespace {

// The command lines, which also open --help.
constexpr std::string_view uso = "Modo de uso: dibuja <automata.DFA>\n"
                                 "             dibuja --clases <automata.DFA>\n"
                                 "             dibuja --pasada <k> <automata.DFA>\n"
                                 "             dibuja --arbol <fichero.IN>\n"
                                 "             dibuja --thompson <fichero.IN>\n"
                                 "             dibuja --subconjuntos <fichero.IN>\n"
                                 "             dibuja --derivacion <palabra> <fichero.GRA>\n";

// The text of --help.
// clang-format off
constexpr std::string_view explicacion =
    "Escribe en la salida est\xA0" "ndar, en el lenguaje DOT de Graphviz (UTF-8), el\n"
    "dibujo del aut\xA2" "mata; con --clases, el de sus estados agrupados en las clases\n"
    "de estados equivalentes que une minimizar, numeradas como en su resultado;\n"
    "con --pasada, el de la partici\xA2" "n tras la pasada k del refinado (0: la\n"
    "inicial), las piezas de los bloques que se dividen en ella resaltadas y los\n"
    "estados que han salido aparte, en gris; desde la \xA3" "ltima pasada, el de --clases;\n"
    "con --arbol, el del \xA0" "rbol sint\xA0" "ctico de cada expresi\xA2" "n del fichero;\n"
    "con --thompson, el de su aut\xA2" "mata de Thompson (\xEE" " en los movimientos vac\xA1" "os);\n"
    "con --subconjuntos, el de su aut\xA2" "mata de subconjuntos, con el conjunto de\n"
    "cada estado bajo su n\xA3" "mero (los dos numerados como en construye);\n"
    "con --derivacion, el del \xA0" "rbol de derivaci\xA2" "n de la palabra (sus terminales\n"
    "uno tras otro) por el an\xA0" "lisis LL(1) de la gram\xA0" "tica, o una nota con su error.\n"
    "\n"
    "Opciones (como \xA3" "nico argumento):\n"
    "  --help     muestra esta ayuda\n"
    "  --version  muestra la versi\xA2" "n\n"
    "\n"
    "Ejemplo: dibuja automata.DFA | dot -Tsvg > automata.svg\n"
    "\n"
    "Estado de salida: 0 si termina, 1 si los par\xA0" "metros no valen, 253 si el\n"
    "formato es err\xA2" "neo, 254 si el fichero no se puede abrir, 255 si un estado\n"
    "no est\xA0" " en ning\xA3" "n bloque (con --clases) u otro error.\n"
    "Manual: man dibuja\n";
// clang-format on

// Reads the arguments into g; false when they make no command line.
bool lee_argumentos(int argc, char** argv) {
  g = {};
  if (argc == 2 && argv[1][0] != '-') {
    g.nombre = argv[1];
    return true;
  }
  if (argc == 4 && std::string_view(argv[1]) == "--pasada") {
    // The pass: decimal digits only.
    const std::string_view k = argv[2];
    if (k.empty() || k.size() > 9 || k.find_first_not_of("0123456789") != std::string_view::npos) return false;
    g.dibujo = modo::PASADA;
    g.pasada = static_cast<std::uint32_t>(std::stoul(std::string(k)));
    g.nombre = argv[3];
    return true;
  }
  if (argc == 4 && std::string_view(argv[1]) == "--derivacion") {
    g.dibujo = modo::DERIVACION;
    g.palabra = argv[2];
    g.nombre = argv[3];
    return true;
  }
  if (argc != 3) return false;
  const std::string_view opcion = argv[1];
  if (opcion == "--clases")
    g.dibujo = modo::CLASES;
  else if (opcion == "--arbol")
    g.dibujo = modo::ARBOL;
  else if (opcion == "--thompson")
    g.dibujo = modo::THOMPSON;
  else if (opcion == "--subconjuntos")
    g.dibujo = modo::SUBCONJUNTOS;
  else
    return false;
  g.nombre = argv[2];
  return true;
}

// Writes what the program's messages left in `mensajes` (code page 437,
// CR LF) on standard error, in its form. A message that cannot be written
// is lost: the exit status stays the one the message came with.
void escribe_mensajes(const std::string& mensajes) noexcept try {
  if (mensajes.empty()) return;
  std::string texto;
  for (std::size_t i = 0; i < mensajes.size(); ++i)
    if (!(mensajes[i] == '\r' && i + 1 < mensajes.size() && mensajes[i + 1] == '\n')) texto += mensajes[i];
  basic::salida errores(stderr);
  errores.cambia_forma(::texto::forma_de(STDERR_FILENO));
  errores.escribe(texto);
  errores.vacia();
} catch (...) {
}

// The message of a file that cannot be opened, on standard error: its
// name as the user's bytes, whatever the form.
[[noreturn]] void falla_fichero(const char* nombre) {
  try {
    basic::salida errores(stderr);
    errores.cambia_forma(::texto::forma_de(STDERR_FILENO));
    errores.escribe("Error: Imposible abrir el fichero ");
    basic::escribe_nombre(errores, nombre);
    errores.vacia();
  } catch (...) {
  }
  basic::termina(254);
}

}  // namespace

int main(int argc, char** argv) {
  if (basic::ayuda_o_version(argc, argv, "dibuja", std::string(uso).append(explicacion))) return 0;
  // Standard output carries DOT or nothing: the messages, with their texts
  // and statuses, go to standard error. The console is taken before the
  // messages are captured, so that the drawing still reaches it.
  basic::salida& consola = basic::consola();
  std::string dibujo;
  {
    basic::captura mensajes;
    try {
      try {
        if (!lee_argumentos(argc, argv)) {
          // clang-format off
          basic::consola().escribe("Error. Par\xA0" "metros incorrectos.\n");
          // clang-format on
          basic::consola().escribe(uso);
          escribe_mensajes(mensajes.texto());
          return 1;
        }
        // The input, read whole under the text conventions.
        scan::entrada fichero;
        if (!scan::entrada::abre(g.nombre, fichero)) falla_fichero(g.nombre);
        // The whole drawing, then its bytes as they are.
        switch (g.dibujo) {
          case modo::AUTOMATA: dibujo = dibuja::dibuja_fichero(fichero, false); break;
          case modo::CLASES: dibujo = dibuja::dibuja_fichero(fichero, true); break;
          case modo::ARBOL: dibuja::dibuja_arboles(fichero, consola); break;  // written as it is drawn
          case modo::THOMPSON: dibujo = dibuja::dibuja_thompson(fichero); break;
          case modo::SUBCONJUNTOS: dibujo = dibuja::dibuja_subconjuntos(fichero); break;
          case modo::DERIVACION: dibujo = dibuja::dibuja_derivacion(fichero, g.palabra); break;
          case modo::PASADA: dibujo = dibuja::dibuja_pasada(fichero, g.pasada); break;
        }
      } catch (const std::bad_alloc&) {
        basic::memory_error();
      }
    } catch (const basic::fin_programa&) {
      escribe_mensajes(mensajes.texto());
      throw;
    }
  }
  consola.escribe_crudo(dibujo);
  return 0;
}

}  // namespace dibuja
