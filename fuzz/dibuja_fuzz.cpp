// The three drawings on arbitrary bytes, in memory: the automaton and its
// classes (the bytes read as a .DFA file) and the syntax trees (the bytes
// read as a file of expressions). Every run must end normally or through an
// ending routine; a drawing must be one DOT graph in UTF-8 holding no
// control character but the line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arboles.h"
#include "automatas.h"
#include "en_proceso.h"

namespace {

void comprueba(const std::string& dot) {
  if (!dot.starts_with("digraph ") || !dot.ends_with("}\n")) __builtin_trap();
  for (std::size_t i = 0; i < dot.size();) {
    const auto c = static_cast<unsigned char>(dot[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) __builtin_trap();
    const std::size_t largo = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (largo == 0 || i + largo > dot.size()) __builtin_trap();
    for (std::size_t j = 1; j < largo; ++j)
      if ((static_cast<unsigned char>(dot[i + j]) & 0xC0) != 0x80) __builtin_trap();
    i += largo;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 64 * 1024) return -1;  // keeps each run short
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  for (bool clases : {false, true}) {
    std::string dot;
    minimo::g = {};
    if (prueba::en_proceso([&] {
          scan::entrada fichero(texto);
          dot = dibuja::dibuja_fichero(fichero, clases);
        }).estado == 0)
      comprueba(dot);
  }
  std::string dot;
  tulvo::g = {};
  if (prueba::en_proceso([&] {
        scan::entrada fichero(texto);
        dot = dibuja::dibuja_arboles(fichero);
      }).estado == 0)
    comprueba(dot);
  return 0;
}
