// Every drawing on arbitrary bytes, in memory: the automaton, its classes
// and the partition after a pass (the bytes read as a .DFA file); the
// syntax trees, Thompson's automata and the subset automata (the bytes read
// as a file of expressions); and the derivation tree (the bytes up to the
// first NUL read as a grammar, the word what follows). Every run must end
// normally or through an ending routine; a drawing must be one DOT graph in
// UTF-8 holding no control character but the line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arboles.h"
#include "automatas.h"
#include "construcciones.h"
#include "derivacion.h"
#include "en_proceso.h"
#include "gomix.h"
#include "pasadas.h"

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

// Whether the subset automata of the file's expressions stay small: their
// states are at most 2^n + 1 for n letters, so each word may hold a few
// letters, and the file a few dozen.
bool subconjuntos_pequenos(std::string_view texto) {
  std::size_t en_palabra = 0, en_total = 0;
  for (char c : texto) {
    if (scan::es_blanco(static_cast<unsigned char>(c))) {
      en_palabra = 0;
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      if (++en_palabra > 10 || ++en_total > 64) return false;
    }
  }
  return true;
}

// Draws with `dibuja` from a fresh reading of `texto`; checks the drawing
// of a run that ended normally.
template <class F>
void dibuja_y_comprueba(std::string_view texto, F&& dibuja) {
  std::string dot;
  if (prueba::en_proceso([&] {
        scan::entrada fichero(texto);
        dot = dibuja(fichero);
      }).estado == 0)
    comprueba(dot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 64 * 1024) return -1;  // keeps each run short
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  for (bool clases : {false, true}) {
    minimo::g = {};
    dibuja_y_comprueba(texto, [&](scan::entrada& f) { return dibuja::dibuja_fichero(f, clases); });
  }
  tulvo::g = {};
  dibuja_y_comprueba(texto, [](scan::entrada& f) { return dibuja::dibuja_arboles(f); });

  // A pass of the refinement: the first ones, and from the last one on.
  for (std::uint32_t k : {static_cast<std::uint32_t>(tamano % 4), std::uint32_t{1000}}) {
    minimo::g = {};
    dibuja_y_comprueba(texto, [&](scan::entrada& f) { return dibuja::dibuja_pasada(f, k); });
  }
  tulvo::g = {};
  dibuja_y_comprueba(texto, [](scan::entrada& f) { return dibuja::dibuja_thompson(f); });
  if (subconjuntos_pequenos(texto)) {
    tulvo::g = {};
    dibuja_y_comprueba(texto, [](scan::entrada& f) { return dibuja::dibuja_subconjuntos(f); });
  }
  const std::size_t corte = texto.find('\0');
  const std::string_view palabra = corte == std::string_view::npos ? "" : texto.substr(corte + 1, 512);
  dibuja_y_comprueba(texto.substr(0, corte), [&](scan::entrada& f) { return dibuja::dibuja_derivacion(f, palabra); });
  gomix::g = {};
  return 0;
}
