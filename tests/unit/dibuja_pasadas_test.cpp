// The drawing of a pass: one cluster per non-empty block of that pass's
// partition (as the literal passes make it), the pieces of the blocks
// that split in it marked, the states that left fenced apart; from the
// last pass on, exactly the drawing of the classes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "automatas.h"
#include "en_proceso.h"
#include "minimo.h"
#include "minimo/pasos.h"
#include "pasadas.h"

namespace {

// A random automaton of 1 to 9 states over up to 3 symbols, as .DFA text,
// with some targets out of range.
std::string genera(std::mt19937& azar) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  const int n = entre(1, 9);
  const std::string simbolos = std::string("abc").substr(0, static_cast<std::size_t>(entre(0, 3)));
  const int fuera = entre(0, 1) * entre(0, 10);
  std::string t = std::to_string(n) + " 0\n";
  for (int s = 0; s < n; ++s) {
    std::string trans;
    int k = 0;
    for (char a : simbolos) {
      if (entre(1, 100) > 80) continue;
      const int d = entre(1, 100) <= fuera ? n + entre(0, 2) : entre(0, n - 1);
      trans += std::string(" ") + a + " " + std::to_string(d);
      ++k;
    }
    t += std::to_string(s) + " " + std::to_string(entre(0, 2) == 0 ? 1 : 0) + " " + std::to_string(k) + trans + "\n";
  }
  return t;
}

std::size_t cuenta(const std::string& texto, const std::string& que) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(que); p != std::string::npos; p = texto.find(que, p + 1)) ++n;
  return n;
}

TEST(Pasadas, EveryPassIsDrawnWithItsBlocksAndTheLastAsTheClasses) {
  std::mt19937 azar(1927);
  for (int caso = 0; caso < 1500; ++caso) {
    const std::string texto = genera(azar);
    SCOPED_TRACE(texto);
    minimo::g = {};
    std::vector<minimo::pasada_de_refinado> pasadas;
    {
      scan::entrada f(texto);
      minimo::leerDFA(f);
      pasadas = minimo::pasadas_literales(minimo::g.DFA, minimo::g.alfa);
    }
    std::string clases;
    const prueba::ejecucion c = prueba::en_proceso([&] {
      scan::entrada f(texto);
      clases = dibuja::dibuja_fichero(f, true);
    });
    for (std::uint32_t k = 0; k <= pasadas.size(); ++k) {
      SCOPED_TRACE("pass " + std::to_string(k));
      std::string dibujo;
      const prueba::ejecucion r = prueba::en_proceso([&] {
        scan::entrada f(texto);
        dibujo = dibuja::dibuja_pasada(f, k);
      });
      if (k + 1 >= pasadas.size()) {
        EXPECT_EQ(r.estado, c.estado);
        EXPECT_EQ(dibujo, clases);
        continue;
      }
      ASSERT_EQ(r.estado, 0) << r.consola;
      const minimo::pasada_de_refinado& p = pasadas[k];
      std::size_t bloques = 0, marcados = 0, dentro = 0;
      for (std::size_t b = 0; b < p.bloques.size(); ++b) {
        if (p.bloques[b].empty()) continue;
        ++bloques;
        dentro += p.bloques[b].size();
        if (p.partido[b]) ++marcados;
        EXPECT_NE(dibujo.find("label=\"bloque " + std::to_string(b) + " = {"), std::string::npos);
      }
      EXPECT_EQ(cuenta(dibujo, "subgraph cluster_b"), bloques);
      EXPECT_EQ(cuenta(dibujo, "fillcolor=lemonchiffon"), marcados);
      const bool alguno_fuera = dentro < static_cast<std::size_t>(minimo::g.DFA.num_estados);
      EXPECT_EQ(cuenta(dibujo, "subgraph cluster_fuera"), alguno_fuera ? 1u : 0u);
    }
  }
}

}  // namespace
