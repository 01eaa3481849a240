// The refinement told step by step: the passes by changes against the
// literal passes, pass for pass, on random automata (partial ones, targets
// out of range, states that leave, no accepting state, empty alphabets,
// repeated symbols); the trace of what changed read back into partitions;
// the partition of any one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "literal.h"
#include "minimo.h"
#include "pasos.h"
#include "por_cambios.h"

namespace minimo {
namespace {

// A random automaton of up to `maximo` states; alfa in order of first
// appearance, as the reader collects it.
struct automata_con_alfa {
  automata DFA;
  std::string alfa;
};

automata_con_alfa genera(std::mt19937& azar, int maximo) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  auto probable = [&](int por_ciento) { return entre(1, 100) <= por_ciento; };
  automata_con_alfa r;
  const int n = probable(2) ? 0 : entre(1, maximo);
  std::string simbolos = "abcd";
  std::shuffle(simbolos.begin(), simbolos.end(), azar);
  simbolos.resize(static_cast<std::size_t>(entre(0, 3)));
  const int aceptacion = std::array<int, 5>{0, 20, 40, 60, 100}[static_cast<std::size_t>(entre(0, 4))];
  const int presencia = entre(30, 100);
  const int estrecho = probable(50) ? std::max(1, std::min(n, entre(1, 3))) : n;
  const int anomalia = probable(40) ? entre(1, 12) : 0;
  auto destino = [&]() -> int {
    if (n == 0 || probable(anomalia)) return probable(50) ? -1 : n + entre(0, 3);
    return entre(0, std::max(estrecho, 1) - 1);
  };
  r.DFA.num_estados = n;
  r.DFA.inicial = n > 0 ? entre(0, n - 1) : 0;
  for (int s = 0; s < n; ++s) {
    estado e;
    e.primera = static_cast<std::uint32_t>(r.DFA.trans.size());
    e.final = probable(aceptacion) ? 1 : 0;
    std::vector<transicion> t;
    for (char a : simbolos)
      if (probable(presencia)) t.push_back({a, destino()});
    if (!simbolos.empty() && probable(15))
      t.push_back({simbolos[static_cast<std::size_t>(entre(0, static_cast<int>(simbolos.size()) - 1))], destino()});
    std::shuffle(t.begin(), t.end(), azar);
    for (const transicion& x : t) {
      r.DFA.trans.push_back(x);
      if (r.alfa.find(x.simb) == std::string::npos) r.alfa += x.simb;
    }
    e.num_trans = static_cast<std::uint32_t>(t.size());
    r.DFA.estados.push_back(e);
  }
  return r;
}

std::string muestra(const automata_con_alfa& a) {
  std::ostringstream o;
  o << a.DFA.num_estados << " states, alfa \"" << a.alfa << "\"\n";
  for (int s = 0; s < a.DFA.num_estados; ++s) {
    o << s << (a.DFA.estados[static_cast<std::size_t>(s)].final ? " final:" : ":");
    for (const transicion& t : a.DFA.de(s)) {
      const std::int32_t d = t.destino;
      o << ' ' << t.simb << ' ' << d;
    }
    o << '\n';
  }
  return o.str();
}

std::string muestra(const std::vector<estados_de_bloque>& p) {
  std::string t;
  for (const estados_de_bloque& b : p) {
    t += '{';
    for (std::int32_t s : b) t += std::to_string(s) + ' ';
    t += "} ";
  }
  return t;
}

TEST(Pasos, PassesByChangesMatchTheLiteralPassesPassForPass) {
  std::mt19937 azar(27);
  int con_salidas = 0, largas = 0;
  for (int caso = 0; caso < 20000; ++caso) {
    const automata_con_alfa a = genera(azar, caso % 10 == 0 ? 30 : 9);
    const std::vector<pasada_de_refinado> literal = pasadas_literales(a.DFA, a.alfa);
    const std::vector<pasada_de_refinado> cambios = pasadas_por_cambios(a.DFA, a.alfa);
    SCOPED_TRACE(muestra(a));
    ASSERT_EQ(literal.size(), cambios.size());
    for (std::size_t k = 0; k < literal.size(); ++k) {
      SCOPED_TRACE("pass " + std::to_string(k) + ": literal " + muestra(literal[k].bloques) + "; by changes " +
                   muestra(cambios[k].bloques));
      ASSERT_EQ(literal[k].bloques, cambios[k].bloques);
      ASSERT_EQ(literal[k].origen, cambios[k].origen);
      ASSERT_EQ(literal[k].partido, cambios[k].partido);
      ASSERT_EQ(literal[k].salen, cambios[k].salen);
      ASSERT_EQ(literal[k].final, cambios[k].final);
      if (!literal[k].salen.empty()) ++con_salidas;
    }
    if (literal.size() > 4) ++largas;
    // The final partition is that of refina_literal.
    const particion_final f = refina_literal(a.DFA, a.alfa);
    std::uint32_t no_vacios = 0;
    for (const estados_de_bloque& b : literal.back().bloques) no_vacios += b.empty() ? 0 : 1;
    ASSERT_EQ(f.num_bloques, no_vacios);
  }
  // The generator must reach states that leave and long refinements.
  EXPECT_GT(con_salidas, 500);
  EXPECT_GT(largas, 500);
}

TEST(Pasos, AnyOnePassIsThatOfTheLiteralPasses) {
  std::mt19937 azar(2727);
  for (int caso = 0; caso < 2000; ++caso) {
    const automata_con_alfa a = genera(azar, 12);
    const std::vector<pasada_de_refinado> literal = pasadas_literales(a.DFA, a.alfa);
    SCOPED_TRACE(muestra(a));
    for (std::uint32_t k = 0; k < literal.size() + 2; ++k) {
      std::uint32_t ultima = 0;
      const pasada_de_refinado p = pasada_numero(a.DFA, a.alfa, k, ultima);
      const pasada_de_refinado& esperada = literal[std::min<std::size_t>(k, literal.size() - 1)];
      SCOPED_TRACE("pass " + std::to_string(k));
      EXPECT_EQ(p.bloques, esperada.bloques);
      EXPECT_EQ(p.salen, k < literal.size() ? esperada.salen : estados_de_bloque{});
      EXPECT_EQ(p.final, k + 1 >= literal.size());
      EXPECT_EQ(ultima, k + 1 >= literal.size() && k > 0 ? literal.size() - 1 : 0);
    }
  }
}

// Reads the trace of what changed back into the partition of every pass:
// the initial partition from the automaton, then each line "bloque i (...)
// ... -> bloque j {..}, bloque k (N estados)" replaces block i by its
// pieces, a piece given by its size holding the states of block i that no
// other piece names and that do not leave ("sale s: ...").
std::vector<std::vector<estados_de_bloque>> lee_traza(const automata_con_alfa& a, const traza_de_refinado& traza) {
  std::vector<estados_de_bloque> p(1);
  for (std::int32_t s = 0; s < a.DFA.num_estados; ++s)
    if (a.DFA.estados[static_cast<std::size_t>(s)].final == 0) {
      if (p.size() == 1) p.emplace_back();
      p[1].push_back(s);
    } else {
      p[0].push_back(s);
    }
  std::vector<std::vector<estados_de_bloque>> pasadas{p};
  for (std::size_t k = 1; k + 1 < traza.pasos.size(); ++k) {
    std::istringstream lineas(traza.pasos[k]);
    std::string linea;
    std::getline(lineas, linea);                                                    // the pass's header
    std::map<std::size_t, std::vector<std::pair<bool, estados_de_bloque>>> piezas;  // by block: (named, states)
    std::vector<std::int32_t> salen;
    while (std::getline(lineas, linea)) {
      if (linea.rfind("  sale ", 0) == 0) {
        salen.push_back(std::stoi(linea.substr(7)));
        continue;
      }
      EXPECT_EQ(linea.rfind("  bloque ", 0), 0u) << linea;
      const std::size_t i = std::stoul(linea.substr(9));
      std::vector<std::pair<bool, estados_de_bloque>>& lista = piezas[i];
      const std::size_t flecha = linea.find(" -> ");
      if (flecha == std::string::npos) continue;  // no piece left
      std::string resto = linea.substr(flecha + 4);
      while (!resto.empty()) {
        const std::size_t abre = resto.find_first_of("{(");
        const std::size_t cierra = resto.find_first_of("})", abre);
        const std::string dentro = resto.substr(abre + 1, cierra - abre - 1);
        estados_de_bloque e;
        if (resto[abre] == '{') {
          std::istringstream numeros(dentro);
          std::string x;
          while (std::getline(numeros, x, ',')) e.push_back(std::stoi(x));
        }
        lista.push_back({resto[abre] == '{', e});
        resto = resto.substr(cierra + 1);
        if (resto.rfind(", ", 0) == 0) resto = resto.substr(2);
      }
    }
    std::sort(salen.begin(), salen.end());
    std::vector<estados_de_bloque> nueva;
    for (std::size_t i = 0; i < p.size(); ++i) {
      auto hallada = piezas.find(i);
      if (hallada == piezas.end()) {
        nueva.push_back(p[i]);
        continue;
      }
      estados_de_bloque sin_nombre;
      for (std::int32_t s : p[i]) {
        bool nombrado = std::binary_search(salen.begin(), salen.end(), s);
        for (const auto& [con_nombre, e] : hallada->second)
          nombrado = nombrado || (con_nombre && std::find(e.begin(), e.end(), s) != e.end());
        if (!nombrado) sin_nombre.push_back(s);
      }
      for (const auto& [con_nombre, e] : hallada->second) nueva.push_back(con_nombre ? e : sin_nombre);
    }
    p = nueva;
    pasadas.push_back(p);
  }
  return pasadas;
}

TEST(Pasos, TheTraceOfWhatChangedTellsTheLiteralPartitions) {
  std::mt19937 azar(72);
  for (int caso = 0; caso < 3000; ++caso) {
    const automata_con_alfa a = genera(azar, caso % 5 == 0 ? 40 : 10);
    const std::vector<pasada_de_refinado> literal = pasadas_literales(a.DFA, a.alfa);
    const traza_de_refinado traza = traza_refinado(a.DFA, a.alfa, false);
    SCOPED_TRACE(muestra(a) + traza.texto());
    ASSERT_EQ(traza.pasos.size(), literal.size());
    ASSERT_FALSE(traza.completa);
    const std::vector<std::vector<estados_de_bloque>> leidas = lee_traza(a, traza);
    // The last pass changes nothing: its partition is that of the pass before.
    ASSERT_EQ(leidas.size() + 1, literal.size());
    for (std::size_t k = 0; k < leidas.size(); ++k) ASSERT_EQ(leidas[k], literal[k].bloques) << "pass " << k;
  }
}

// The full trace tells the partition after every pass on its "Resultado"
// line, as the literal passes make them.
TEST(Pasos, TheFullTraceShowsEveryLiteralPartition) {
  std::mt19937 azar(7);
  for (int caso = 0; caso < 2000; ++caso) {
    const automata_con_alfa a = genera(azar, 8);
    const std::vector<pasada_de_refinado> literal = pasadas_literales(a.DFA, a.alfa);
    const traza_de_refinado traza = traza_refinado(a.DFA, a.alfa);
    ASSERT_TRUE(traza.completa);
    ASSERT_EQ(traza.pasos.size(), literal.size());
    for (std::size_t k = 1; k < literal.size(); ++k) {
      std::string esperado = "  Resultado: ";
      for (std::size_t b = 0; b < literal[k].bloques.size(); ++b) {
        if (b > 0) esperado += ", ";
        esperado += '{';
        for (std::size_t i = 0; i < literal[k].bloques[b].size(); ++i)
          esperado += (i > 0 ? ", " : "") + std::to_string(literal[k].bloques[b][i]);
        esperado += '}';
      }
      EXPECT_NE(traza.pasos[k].find(esperado), std::string::npos) << traza.pasos[k] << "\nwanted " << esperado;
    }
  }
}

// A chain of n states, each going on a to the next and the last accepting,
// splits one state off per pass: n - 2 passes that change something, the
// last one that does not, and a trace of a few lines each.
TEST(Pasos, AChainIsToldInLinearSize) {
  const int n = 3000;
  automata DFA;
  DFA.num_estados = n;
  for (int s = 0; s < n; ++s) {
    DFA.estados.push_back({static_cast<std::uint32_t>(DFA.trans.size()), s + 1 < n ? 1u : 0u, s + 1 == n ? 1 : 0});
    if (s + 1 < n) DFA.trans.push_back({'a', s + 1});
  }
  const traza_de_refinado traza = traza_refinado(DFA, "a");
  EXPECT_FALSE(traza.completa);
  EXPECT_EQ(traza.pasos.size(), static_cast<std::size_t>(n));
  EXPECT_LT(traza.texto().size(), 200u * n);
  EXPECT_NE(traza.pasos[1].find("  bloque 1 (2999 estados) por a -> bloque 1 {2998}, bloque 2 (2998 estados)\n"),
            std::string::npos)
      << traza.pasos[1];
}

}  // namespace
}  // namespace minimo
