#include "dibuja.h"

#include <string>
#include <string_view>

#include "basic.h"
#include "minimo/dibujo.h"
#include "scan.h"
#include "tulvo/dibujo.h"

namespace dibuja {

namespace {

void uso() {
  basic::salida& s = basic::consola();
  s.escribe("Modo de uso :\n");
  s.escribe("\tDIBUJA <automata.DFA>           dibuja el aut\xA2" "mata\n");
  s.escribe("\tDIBUJA --clases <automata.DFA>  dibuja sus clases de estados equivalentes\n");
  s.escribe("\tDIBUJA --arbol <fichero.IN>     dibuja el \xA0" "rbol de cada expresi\xA2" "n\n");
  s.escribe("\n");
  s.escribe("El dibujo sale en formato DOT de Graphviz (UTF-8) por la salida est\xA0" "ndar.\n");
}

// Reads the arguments into g; false when they make no command line.
bool lee_argumentos(int argc, char** argv) {
  g = {};
  if (argc == 2 && argv[1][0] != '-') {
    g.nombre = argv[1];
    return true;
  }
  if (argc != 3) return false;
  const std::string_view opcion = argv[1];
  if (opcion == "--clases")
    g.dibujo = modo::CLASES;
  else if (opcion == "--arbol")
    g.dibujo = modo::ARBOL;
  else
    return false;
  g.nombre = argv[2];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  basic::salida& consola = basic::consola();
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    uso();
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    consola.escribe("dibuja 1.0\n");
    return 0;
  }
  if (!lee_argumentos(argc, argv)) {
    consola.escribe("Error. Par\xA0" "metros incorrectos.\n");
    uso();
    return 1;
  }

  // The input, read whole under the text conventions.
  scan::entrada fichero;
  if (!scan::entrada::abre(g.nombre, fichero)) basic::error_fichero(g.nombre);

  // The whole drawing, then its bytes as they are.
  std::string dibujo;
  switch (g.dibujo) {
    case modo::AUTOMATA: dibujo = minimo::dibuja_fichero(fichero, false); break;
    case modo::CLASES: dibujo = minimo::dibuja_fichero(fichero, true); break;
    case modo::ARBOL: dibujo = tulvo::dibuja_arboles(fichero); break;
  }
  consola.escribe_crudo(dibujo);
  return 0;
}

}  // namespace dibuja
