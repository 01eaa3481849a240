// The fast refinement against the simple pass-by-pass one, on automata
// built directly in memory: many thousands of small random ones (partial,
// repeated symbols, -1 and out-of-range targets, symbols outside the
// alphabet, no or every state accepting, empty alphabet), families whose
// passes are long or whose splits are uneven (chains, chains that leave,
// cycles, copies of one automaton that must merge again, counters), and a
// few hundred with thousands of states. Both must give the same block for
// every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "minimo.h"
#include "minimo_refina_simple.h"
#include "minimo_volcado.h"
#include "paginas.h"
#include "refinado/refinador.h"

namespace minimo {
namespace {

// Builds automata state by state.
struct constructor {
  automata a;
  explicit constructor(std::int32_t n) {
    a.num_estados = n;
    a.estados.resize(static_cast<std::size_t>(n));
  }
  // Transitions must be added state by state, in increasing state order.
  void transicion_de(std::int32_t s, char simb, std::int32_t destino) {
    estado& e = a.estados[static_cast<std::size_t>(s)];
    if (e.num_trans == 0) e.primera = static_cast<std::uint32_t>(a.trans.size());
    a.trans.push_back({simb, destino});
    ++e.num_trans;
  }
  void acepta(std::int32_t s, std::int32_t valor = 1) { a.estados[static_cast<std::size_t>(s)].final = valor; }
};

// The automaton for a failure message, whole when it is small.
std::string vuelca(const automata& a, std::string_view alfa) {
  if (a.num_estados > 40) return "n=" + std::to_string(a.num_estados) + " alfa=" + std::string(alfa) + " (large)";
  return prueba::vuelca(a, alfa);
}

std::string lista(const particion_final& p) {
  std::string r = std::to_string(p.num_bloques) + ":";
  for (std::int32_t b : p.bloque) {
    r += ' ';
    r += std::to_string(b);
  }
  return r;
}

// Both refinements on one automaton; true when they agree.
::testing::AssertionResult coinciden(const automata& a, std::string_view alfa) {
  particion_final esperada = prueba::refina_simple(a, alfa);
  particion_final obtenida = refina(a, alfa);
  if (esperada.num_bloques == obtenida.num_bloques && esperada.bloque == obtenida.bloque &&
      esperada.representante == obtenida.representante)
    return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure() << vuelca(a, alfa);
  if (a.num_estados <= 200)
    r << "\nexpected " << lista(esperada) << "\nactual   " << lista(obtenida);
  else
    r << "\nexpected " << esperada.num_bloques << " blocks, actual " << obtenida.num_bloques;
  return r;
}

struct azar {
  std::mt19937 motor;
  explicit azar(std::uint32_t semilla) : motor(semilla) {}
  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(motor); }
  bool probable(int por_ciento) { return entre(1, 100) <= por_ciento; }
};

// A random automaton over `alfa`, partial with probability hueco per cent
// per symbol, with the odd repeated symbol, bad target and stray symbol.
automata aleatorio(azar& z, std::int32_t n, std::string_view alfa, int hueco, int raros, int finales) {
  constructor c(n);
  for (std::int32_t s = 0; s < n; ++s) {
    if (z.probable(finales)) c.acepta(s, z.probable(90) ? 1 : z.entre(-3, 3) | 1);
    std::string simbolos(alfa);
    std::shuffle(simbolos.begin(), simbolos.end(), z.motor);
    if (z.probable(50)) std::sort(simbolos.begin(), simbolos.end());
    for (char a : simbolos) {
      if (z.probable(hueco)) continue;
      std::int32_t t = z.entre(0, n - 1);
      if (z.probable(raros)) {
        switch (z.entre(0, 5)) {
          case 0: t = -1; break;
          case 1: t = n + z.entre(0, 3); break;
          case 2: t = -2 - z.entre(0, 3); break;
          case 3: t = std::numeric_limits<std::int32_t>::max(); break;
          case 4: t = std::numeric_limits<std::int32_t>::min(); break;
          default: c.transicion_de(s, a, z.entre(0, n - 1)); break;  // then a second one on a
        }
      }
      c.transicion_de(s, a, t);
      if (z.probable(raros)) c.transicion_de(s, a, z.probable(50) ? z.entre(0, n - 1) : n + 7);
    }
    if (z.probable(raros)) c.transicion_de(s, '#', z.entre(0, n - 1));  // not in the alphabet
  }
  return c.a;
}

// k copies of one random complete automaton, renumbered at random: the
// copies must merge back, the pieces of every split being of one size.
automata copias(azar& z, std::int32_t base, std::int32_t k, std::string_view alfa) {
  automata modelo = aleatorio(z, base, alfa, 0, 0, 40);
  const std::int32_t n = base * k;
  std::vector<std::int32_t> numero(static_cast<std::size_t>(n));
  std::iota(numero.begin(), numero.end(), 0);
  std::shuffle(numero.begin(), numero.end(), z.motor);
  std::vector<std::int32_t> original(static_cast<std::size_t>(n));  // state of the copy behind each number
  for (std::int32_t i = 0; i < n; ++i) original[static_cast<std::size_t>(numero[static_cast<std::size_t>(i)])] = i;
  constructor c(n);
  for (std::int32_t s = 0; s < n; ++s) {
    std::int32_t i = original[static_cast<std::size_t>(s)];
    std::int32_t copia = i / base, m = i % base;
    c.acepta(s, modelo.estados[static_cast<std::size_t>(m)].final);
    for (const transicion& t : modelo.de(m)) {
      // Targets go to any copy: equivalent states stay equivalent.
      std::int32_t otra = z.probable(50) ? copia : z.entre(0, k - 1);
      c.transicion_de(s, t.simb, numero[static_cast<std::size_t>(otra * base + t.destino)]);
    }
  }
  return c.a;
}

// State i goes to i + 1 on a; the last accepts, or (sale) goes out of range.
automata cadena(std::int32_t n, bool sale, bool al_reves) {
  constructor c(n);
  auto numero = [&](std::int32_t i) { return al_reves ? n - 1 - i : i; };
  std::vector<std::int32_t> destino(static_cast<std::size_t>(n), -1);
  for (std::int32_t i = 0; i + 1 < n; ++i) destino[static_cast<std::size_t>(numero(i))] = numero(i + 1);
  for (std::int32_t s = 0; s < n; ++s) {
    if (destino[static_cast<std::size_t>(s)] >= 0) {
      c.transicion_de(s, 'a', destino[static_cast<std::size_t>(s)]);
    } else if (sale) {
      c.transicion_de(s, 'a', n + 1);
    } else {
      c.acepta(s);
    }
  }
  return c.a;
}

// A counter modulo n with b-transitions to a random state: long runs of
// passes with uneven splits on both symbols.
automata contador(azar& z, std::int32_t n) {
  constructor c(n);
  for (std::int32_t s = 0; s < n; ++s) {
    if (s == 0 || z.probable(5)) c.acepta(s);
    c.transicion_de(s, 'a', (s + 1) % n);
    if (z.probable(30)) c.transicion_de(s, 'b', z.probable(80) ? s : z.entre(0, n - 1));
  }
  return c.a;
}

// Every state with a transition on every symbol of alfa or on none (about
// `vacias` per cent), in the order of alfa when `en_orden`; the targets
// mostly the next state, else anywhere, or (raros per cent) out of range.
automata llenas_o_vacias(azar& z, std::int32_t n, std::string_view alfa, int vacias, int raros, bool en_orden) {
  constructor c(n);
  for (std::int32_t s = 0; s < n; ++s) {
    if (z.probable(30)) c.acepta(s);
    if (z.probable(vacias)) continue;
    std::string simbolos(alfa);
    if (!en_orden) std::shuffle(simbolos.begin(), simbolos.end(), z.motor);
    for (char a : simbolos) {
      std::int32_t t = z.probable(70) ? std::min(s + 1, n - 1) : z.entre(0, n - 1);
      c.transicion_de(s, a, z.probable(raros) ? n + 2 : t);
    }
  }
  return c.a;
}

// State i goes to i + 1 on every symbol of alfa; the last accepts and has
// no transition.
automata cadena_de(std::int32_t n, std::string_view alfa) {
  constructor c(n);
  for (std::int32_t s = 0; s + 1 < n; ++s)
    for (char a : alfa) c.transicion_de(s, a, s + 1);
  c.acepta(n - 1);
  return c.a;
}

// A chain with faults: state i goes to i + 1 on most symbols, else to
// itself, to any state or (raros per cent) out of range; a few states have
// no transition and a few more accept. Long runs of passes then split one
// state off a block, broken by passes of other shapes.
automata cadena_torcida(azar& z, std::int32_t n, std::string_view alfa, int raros) {
  constructor c(n);
  for (std::int32_t s = 0; s < n; ++s) {
    if (s + 1 == n || z.probable(5)) c.acepta(s);
    if (s + 1 == n || z.probable(2)) continue;
    for (char a : alfa) {
      std::int32_t t = s + 1;
      if (z.probable(8)) t = z.probable(50) ? s : z.entre(0, n - 1);
      c.transicion_de(s, a, z.probable(raros) ? n + 1 : t);
    }
  }
  return c.a;
}

// One automaton of a table of cases, named, with its alphabet.
struct automata_de_tabla {
  std::string nombre;
  automata a;
  std::string alfa;
};

TEST(RefinaRapida, MatchesTheSimplePassesOnSmallRandomAutomata) {
  azar z(20240611);
  const std::string_view alfabetos[] = {"", "a", "ab", "ba", "abc", "xyz\x80\xff", "0123456789"};
  for (int caso = 0; caso < 20000; ++caso) {
    std::string_view alfa = alfabetos[z.entre(0, 6)];
    if (alfa.size() > 4 && z.probable(50)) alfa = alfa.substr(0, 3);
    std::int32_t n = z.entre(0, 12);
    automata a = n == 0 ? automata{} : aleatorio(z, n, alfa, z.entre(0, 70), z.entre(0, 15), z.entre(0, 100));
    SCOPED_TRACE(caso);
    ASSERT_TRUE(coinciden(a, alfa));
  }
}

TEST(RefinaRapida, MatchesTheSimplePassesOnStructuredFamilies) {
  azar z(7);
  std::vector<automata_de_tabla> casos;
  for (std::int32_t n : {1, 2, 3, 5, 17, 64}) {
    casos.push_back({"chain " + std::to_string(n), cadena(n, false, false), "a"});
    casos.push_back({"reversed chain " + std::to_string(n), cadena(n, false, true), "a"});
    casos.push_back({"chain out of range " + std::to_string(n), cadena(n, true, false), "a"});
    casos.push_back({"counter " + std::to_string(n), contador(z, n), "ab"});
  }
  for (int i = 0; i < 200; ++i) {
    std::int32_t base = z.entre(1, 8), k = z.entre(1, 6);
    casos.push_back({"copies " + std::to_string(i), copias(z, base, k, i % 2 ? "ab" : "abc"), i % 2 ? "ab" : "abc"});
  }
  for (automata_de_tabla& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(coinciden(c.a, c.alfa));
  }
}

TEST(RefinaRapida, MatchesTheSimplePassesOnLargeAutomata) {
  azar z(99);
  for (int caso = 0; caso < 300; ++caso) {
    SCOPED_TRACE(caso);
    std::int32_t n = z.entre(1000, 5000);
    automata a;
    std::string alfa;
    switch (caso % 6) {
      case 0:
        alfa = "ab";
        a = aleatorio(z, n, alfa, 0, 0, 50);
        break;  // complete, nearly minimal
      case 1:
        alfa = "abcd";
        a = aleatorio(z, n, alfa, 60, 1, 10);
        break;  // partial, a few bad targets
      case 2:
        alfa = "ab";
        a = copias(z, n / 20, 20, alfa);
        break;  // many merges
      case 3:
        alfa = "abc";
        a = copias(z, 50, n / 50, alfa);
        break;  // few classes, large blocks
      case 4:
        alfa = "ab";
        a = contador(z, n / 4);
        break;  // long runs of passes
      default:
        alfa = "a";
        a = cadena(z.entre(300, 1500), z.probable(50), z.probable(50));
        break;
    }
    ASSERT_TRUE(coinciden(a, alfa));
  }
}

// More symbols than one word of pass-1 codes holds (32): the codes of a
// state span several words.
TEST(RefinaRapida, MatchesTheSimplePassesOnLargeAlphabets) {
  azar z(4321);
  std::string todos;
  for (int c = 0x21; c < 0x7F; ++c) todos += static_cast<char>(c);
  for (int c = 0x80; c < 0x100; c += 7) todos += static_cast<char>(c);
  for (int caso = 0; caso < 400; ++caso) {
    SCOPED_TRACE(caso);
    std::string alfa = todos;
    std::shuffle(alfa.begin(), alfa.end(), z.motor);
    alfa.resize(static_cast<std::size_t>(z.entre(31, 110)));
    std::int32_t n = caso % 4 == 0 ? z.entre(1000, 2000) : z.entre(1, 60);
    automata a = caso % 3 == 0 ? copias(z, z.entre(1, 8), z.entre(1, 6), alfa)
                               : aleatorio(z, n, alfa, z.entre(0, 97), z.entre(0, 10), z.entre(0, 100));
    ASSERT_TRUE(coinciden(a, alfa));
  }
}

// Blocks of well over 65,536 states, where the key sorts take wider
// digits, and pieces many enough to be counted into place by rank; and,
// on a second processor, the passes keyed by places that divide their
// blocks in two halves (complete automata, copies that merge), after each
// of which every block's states must know their block and place.
TEST(RefinaRapida, MatchesTheSimplePassesOnVeryLargeAutomata) {
  azar z(2718);
  const automata_de_tabla casos[] = {
      {"complete over ab", aleatorio(z, 150000, "ab", 0, 0, 50), "ab"},
      {"partial over abc with bad targets", aleatorio(z, 150000, "abc", 20, 1, 30), "abc"},
      {"copies over ab", copias(z, 3000, 50, "ab"), "ab"},
      {"many copies of a larger automaton over ab", copias(z, 20000, 8, "ab"), "ab"},
  };
  for (const automata_de_tabla& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(coinciden(c.a, c.alfa));
    refinado::refinador r(c.a, c.alfa);
    r.prepara();
    r.primera_pasada();
    while (r.pasada()) {
      std::size_t desordenados = 0;
      for (std::int32_t b = 0; b < r.num_ids; ++b)
        for (std::int32_t q = r.bloques[b].ini; q < r.bloques[b].fin; ++q) {
          const refinado::lugar& l = r.lugares[static_cast<std::size_t>(r.estados[static_cast<std::size_t>(q)])];
          desordenados += l.bloque != b || l.posicion != q ? 1 : 0;
        }
      ASSERT_EQ(desordenados, 0U) << "after pass " << r.pasada_actual;
    }
  }
}

// Every state's transitions put in alphabet order, as a file usually
// lists them; the refinement then reads the rows where they are instead of
// copying them. `desorden` states keep a row out of that order, which
// sends the whole automaton back to the copy.
automata filas_en_orden(automata a, std::string_view alfa, std::int32_t desorden = 0) {
  auto indice = [&](char c) { return alfa.find(c); };
  for (std::int32_t s = 0; s < a.num_estados; ++s) {
    const estado& e = a.estados[static_cast<std::size_t>(s)];
    auto fila = a.trans.begin() + static_cast<std::ptrdiff_t>(e.primera);
    std::stable_sort(fila, fila + e.num_trans,
                     [&](const transicion& x, const transicion& y) { return indice(x.simb) < indice(y.simb); });
    if (s < desorden && e.num_trans >= 2) std::reverse(fila, fila + e.num_trans);
  }
  return a;
}

// Rows in alphabet order: complete ones (the words of pass 1 made from the
// rows, over up to 32 symbols), rows of different lengths, and a row out
// of order or with a repeated symbol, which go through the copy.
TEST(RefinaRapida, MatchesTheSimplePassesOnRowsInAlphabetOrder) {
  azar z(1618);
  const std::string veintiseis = "abcdefghijklmnopqrstuvwxyz", cuarenta = veintiseis + "ABCDEFGHIJKLMN";
  const automata_de_tabla casos[] = {
      {"complete over ab", filas_en_orden(aleatorio(z, 150000, "ab", 0, 0, 50), "ab"), "ab"},
      {"complete over ab, one row reversed", filas_en_orden(aleatorio(z, 20000, "ab", 0, 0, 50), "ab", 1), "ab"},
      {"complete over 26 symbols", filas_en_orden(aleatorio(z, 20000, veintiseis, 0, 0, 50), veintiseis), veintiseis},
      {"complete over 40 symbols", filas_en_orden(aleatorio(z, 3000, cuarenta, 0, 0, 50), cuarenta), cuarenta},
      {"partial over abc", filas_en_orden(aleatorio(z, 150000, "abc", 20, 0, 30), "abc"), "abc"},
      {"partial over abc with bad targets", filas_en_orden(aleatorio(z, 20000, "abc", 20, 1, 30), "abc"), "abc"},
      {"copies over ab", filas_en_orden(copias(z, 3000, 50, "ab"), "ab"), "ab"},
      {"copies over abc", filas_en_orden(copias(z, 50, 400, "abc"), "abc"), "abc"},
      {"counter", filas_en_orden(contador(z, 20000), "ab"), "ab"},
  };
  for (const automata_de_tabla& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(coinciden(c.a, c.alfa));
  }
}

// Rows of every symbol or of none, where pass 1 counts the states into
// their pieces, those with no transition last: small ones at random, then
// chains (one pass per state) and larger ones, in alphabet order and not.
TEST(RefinaRapida, MatchesTheSimplePassesOnFullOrEmptyRows) {
  azar z(2024);
  const std::string_view alfabetos[] = {"a",
                                        "ab",
                                        "abc",
                                        "abcdefghijklmnop",
                                        "abcdefghijklmnopq",
                                        "abcdefghijklmnopqrstuvwxyz012345",
                                        "abcdefghijklmnopqrstuvwxyz0123456"};
  for (int caso = 0; caso < 5000; ++caso) {
    SCOPED_TRACE(caso);
    const std::string_view alfa = alfabetos[z.entre(0, 6)];
    automata a = llenas_o_vacias(z, z.entre(1, 12), alfa, z.entre(0, 80), z.probable(30) ? 10 : 0, z.probable(50));
    ASSERT_TRUE(coinciden(a, alfa));
  }
  const automata_de_tabla casos[] = {
      {"chain over ab", cadena_de(3000, "ab"), "ab"},
      {"chain over 16 symbols", cadena_de(2000, "abcdefghijklmnop"), "abcdefghijklmnop"},
      {"chain over 26 symbols", cadena_de(2000, "abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnopqrstuvwxyz"},
      {"full or empty over 26 symbols", llenas_o_vacias(z, 5000, "abcdefghijklmnopqrstuvwxyz", 20, 1, true),
       "abcdefghijklmnopqrstuvwxyz"},
      {"full or empty over ab", llenas_o_vacias(z, 20000, "ab", 10, 0, true), "ab"},
      {"full or empty over abc, unordered", llenas_o_vacias(z, 20000, "abc", 30, 0, false), "abc"},
      {"full or empty over ab with bad targets", llenas_o_vacias(z, 20000, "ab", 10, 1, true), "ab"},
  };
  for (const automata_de_tabla& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(coinciden(c.a, c.alfa));
  }
}

// Passes that split one state off a block, run in a row without the lists
// of marks, between passes of other shapes: small chains with faults at
// random, then long ones.
TEST(RefinaRapida, MatchesTheSimplePassesOnChainsWithFaults) {
  azar z(1224);
  const std::string_view alfabetos[] = {"a", "ab", "abc", "ba"};
  for (int caso = 0; caso < 5000; ++caso) {
    SCOPED_TRACE(caso);
    const std::string_view alfa = alfabetos[z.entre(0, 3)];
    automata a = cadena_torcida(z, z.entre(2, 40), alfa, z.probable(20) ? 3 : 0);
    ASSERT_TRUE(coinciden(a, alfa));
  }
  for (std::int32_t n : {500, 3000, 20000})
    for (const std::string_view alfa : alfabetos) {
      SCOPED_TRACE(std::to_string(n) + " over " + std::string(alfa));
      ASSERT_TRUE(coinciden(cadena_torcida(z, n, alfa, 0), alfa));
      ASSERT_TRUE(coinciden(cadena_torcida(z, n, alfa, 1), alfa));
    }
}

// On a second processor, the predecessor lists of a chain are built
// beside pass 1: they are the lists built when first needed (one source a
// state, in the one-entry form), and the partition is the same. A random
// automaton's are left unbuilt.
TEST(RefinaRapida, PredecessorsBuiltBesidePassOneAreThoseBuiltWhenNeeded) {
  azar z(2512);
  constexpr std::int32_t n = 100000;  // above the size that starts a thread
  constructor c(n);
  for (std::int32_t s = 0; s < n; ++s) {
    if (s + 1 == n || z.probable(3)) c.acepta(s);
    if (s + 1 == n || z.probable(1)) continue;
    for (char a : std::string_view("ab")) c.transicion_de(s, a, z.probable(2) ? n + 1 : s + 1);
  }
  const automata_de_tabla casos[] = {{"chain", c.a, "ab"}, {"random", aleatorio(z, n, "ab", 0, 0, 50), "ab"}};
  for (const automata_de_tabla& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    refinado::refinador al_lado(caso.a, caso.alfa);
    al_lado.prepara();
    {
      const refinado::predecesores_al_lado hilo(al_lado);
      al_lado.primera_pasada();
    }
    const bool cadena = caso.nombre == "chain";
    if (plataforma::varios_procesadores()) {
      EXPECT_EQ(al_lado.con_predecesores, cadena);
    }
    refinado::refinador despues(caso.a, caso.alfa);
    despues.prepara();
    despues.primera_pasada();
    EXPECT_FALSE(despues.con_predecesores);
    if (cadena) {
      // A chain's states have one source each: the one-entry form.
      refinado::refinador solo(caso.a, caso.alfa);
      solo.prepara();
      solo.prepara_predecesores();
      EXPECT_TRUE(solo.un_predecesor);
    }
    if (al_lado.con_predecesores) {
      despues.prepara_predecesores();
      EXPECT_EQ(al_lado.un_predecesor, despues.un_predecesor);
      EXPECT_EQ(al_lado.pred_desde, despues.pred_desde);
      EXPECT_EQ(al_lado.predecesores, despues.predecesores);
    }
    while (al_lado.pasada()) {
    }
    while (despues.pasada()) {
    }
    EXPECT_EQ(lista(al_lado.numera()), lista(despues.numera()));
  }
}

// Passes with few states whose predecessors are wanted, before the lists
// are built, find them by sweeping the rows: in the same order as the
// lists give them, so that every pass marks, keys and splits the same,
// and the partition is the one made with the lists built from the start.
TEST(RefinaRapida, PredecessorsFoundBySweepingAreThoseOfTheLists) {
  azar z(4242);
  const automata_de_tabla casos[] = {
      {"copies over ab", copias(z, 20000, 8, "ab"), "ab"},
      {"partial over abc with bad targets", aleatorio(z, 150000, "abc", 20, 1, 30), "abc"},
  };
  for (const automata_de_tabla& c : casos) {
    SCOPED_TRACE(c.nombre);
    refinado::refinador barre(c.a, c.alfa), listas(c.a, c.alfa);
    for (refinado::refinador* r : {&barre, &listas}) {
      r->prepara();
      r->primera_pasada();
    }
    listas.prepara_predecesores();
    while (barre.pasada()) {
    }
    while (listas.pasada()) {
    }
    EXPECT_GT(barre.barridos, 0U);
    EXPECT_EQ(listas.barridos, 0U);
    EXPECT_EQ(barre.hecho.seguidos, listas.hecho.seguidos);
    EXPECT_EQ(barre.hecho.pasadas, listas.hecho.pasadas);
    EXPECT_EQ(lista(barre.numera()), lista(listas.numera()));
  }
}

// The refinement's work, counted rather than timed: keys computed, states
// given keys and transitions followed backwards stay within a small
// constant times m * n * log2 n for m symbols. Losing the bound (a
// smallest piece kept as the default, blocks sorted whole where marking
// is cheaper) keeps every partition but makes a long chain quadratic.
TEST(RefinaRapida, WorkStaysWithinMTimesNTimesLogN) {
  azar z(31415);
  const automata_de_tabla casos[] = {
      {"chain", cadena(20000, false, false), "a"},
      {"reversed chain", cadena(20000, false, true), "a"},
      {"chain out of range", cadena(20000, true, false), "a"},
      {"counter", contador(z, 50000), "ab"},
      {"complete over ab", aleatorio(z, 150000, "ab", 0, 0, 50), "ab"},
      {"complete over 26 symbols", aleatorio(z, 20000, "abcdefghijklmnopqrstuvwxyz", 0, 0, 50),
       "abcdefghijklmnopqrstuvwxyz"},
      {"partial over abc with bad targets", aleatorio(z, 150000, "abc", 20, 1, 30), "abc"},
      {"copies over ab", copias(z, 3000, 50, "ab"), "ab"},
  };
  for (const automata_de_tabla& c : casos) {
    SCOPED_TRACE(c.nombre);
    trabajo_refinamiento t;
    refina(c.a, c.alfa, t);
    const double n = c.a.num_estados;
    const double cota = static_cast<double>(c.alfa.size()) * n * std::log2(n);
    const double hecho = static_cast<double>(t.componentes + t.con_clave + t.seguidos);
    EXPECT_LE(hecho, 3 * cota) << t.pasadas << " passes";
  }
}

}  // namespace
}  // namespace minimo
