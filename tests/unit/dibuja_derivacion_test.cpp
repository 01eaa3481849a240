// The derivation trees read back from their DOT: the leaves, in the order
// they are drawn, spell the word (with an ε leaf for each empty
// alternative), every edge goes from a nonterminal, and a tree deeper than
// any call stack is drawn whole; a word that is not accepted is one note.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "derivacion.h"
#include "en_proceso.h"
#include "scan.h"

namespace {

std::string dibuja(std::string_view gramatica, std::string_view palabra) {
  std::string dot;
  const prueba::ejecucion e = prueba::en_proceso([&] {
    scan::entrada f(gramatica);
    dot = dibuja::dibuja_derivacion(f, palabra);
  });
  EXPECT_EQ(e.estado, 0) << e.consola;
  return dot;
}

// The labels of the square nodes, in the order they are declared.
std::string hojas(const std::string& dot) {
  std::string h;
  const std::string_view marca = "[shape=box, label=\"";
  for (std::size_t p = dot.find(marca); p != std::string::npos; p = dot.find(marca, p + 1)) {
    const std::size_t desde = p + marca.size();
    h += dot.substr(desde, dot.find('"', desde) - desde);
  }
  return h;
}

std::size_t cuenta(const std::string& texto, std::string_view que) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(que); p != std::string::npos; p = texto.find(que, p + 1)) ++n;
  return n;
}

const char expresiones[] =
    "10\n+ * ( ) i\nE X T Y F\nE -> T X\nX -> + T X | \xEE\nT -> F Y\nY -> * F Y | \xEE\nF -> ( E ) | i\n";

TEST(Derivacion, TheLeavesSpellTheWord) {
  struct caso {
    const char* palabra;
    const char* hojas;  // UTF-8, ε for each empty alternative
  };
  const caso casos[] = {
      {"i", "i\xCE\xB5\xCE\xB5"},
      {"i+i", "i\xCE\xB5+i\xCE\xB5\xCE\xB5"},
      {"(i)*i", "(i\xCE\xB5\xCE\xB5)*i\xCE\xB5\xCE\xB5"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.palabra);
    const std::string dot = dibuja(expresiones, c.palabra);
    EXPECT_EQ(hojas(dot), c.hojas);
    EXPECT_EQ(dot.rfind("digraph derivacion {\n", 0), 0u);
    // A tree: one edge fewer than nodes.
    EXPECT_EQ(cuenta(dot, " -> ") + 1, cuenta(dot, "label=") - 1);  // the frame's label too
  }
}

TEST(Derivacion, AWordThatIsNotAcceptedIsANote) {
  const std::string dot = dibuja(expresiones, "i+");
  EXPECT_EQ(cuenta(dot, "shape=note"), 1u);
  EXPECT_EQ(cuenta(dot, " -> "), 0u);
  EXPECT_NE(dot.find("Error en la posici\xC3\xB3n 3"), std::string::npos);
  const std::string no_ll1 = dibuja("5\ni e a\nS R\nS -> i S R | a\nR -> e S | \xEE\n", "iaea");
  EXPECT_NE(no_ll1.find("label=\"La gram\xC3\xA1tica no es LL(1): 1 conflicto.\""), std::string::npos);
}

TEST(Derivacion, ATreeDeeperThanAnyCallStack) {
  const std::string w = std::string(300000, 'a') + std::string(300000, 'b');
  const std::string dot = dibuja("3\na b\nS\nS -> a S b | \xEE\n", w);
  EXPECT_EQ(cuenta(dot, "[shape=box"), 600001u);
  EXPECT_EQ(hojas(dot), std::string(300000, 'a') + "\xCE\xB5" + std::string(300000, 'b'));
}

}  // namespace
