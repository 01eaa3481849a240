// compara: the walk over pairs against a brute force over all words, on
// random small partial automata with different alphabets; the automata
// made ready; expressions compared; the word test.
#include "compara.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "construye.h"
#include "en_proceso.h"
#include "minimo.h"
#include "tulvo.h"

namespace {

class Compara : public ::testing::Test {
 protected:
  void SetUp() override {
    tulvo::g = {};
    minimo::g = {};
    compara::g = {};
    tulvo::crea_first_t();
  }
  void TearDown() override {
    tulvo::g = {};
    minimo::g = {};
    compara::g = {};
  }
};

// A random partial automaton of 1 to 4 states over some of a, b, c: each
// transition present with probability 2/3, any target.
minimo::automata al_azar(std::mt19937& azar) {
  auto tira = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(azar); };
  minimo::automata a;
  const int n = 1 + tira(4);
  std::string alfabeto;
  for (char c : std::string("abc"))
    if (tira(3) != 0) alfabeto += c;
  a.num_estados = n;
  a.inicial = 0;
  for (int q = 0; q < n; ++q) {
    minimo::estado e;
    e.primera = static_cast<std::uint32_t>(a.trans.size());
    e.final = tira(2);
    std::string orden = alfabeto;
    std::shuffle(orden.begin(), orden.end(), azar);  // file order need not be sorted
    for (char c : orden)
      if (tira(3) != 0) a.trans.push_back({c, static_cast<std::int32_t>(tira(n))});
    e.num_trans = static_cast<std::uint32_t>(a.trans.size() - e.primera);
    a.estados.push_back(e);
  }
  return a;
}

// Acceptance by minimizar's own look-up: the first transition on a symbol.
bool acepta(const minimo::automata& a, const std::string& w) {
  std::int32_t q = a.inicial;
  for (char c : w) {
    std::int32_t t = -1;
    for (const minimo::transicion& x : a.de(q))
      if (x.simb == c) {
        t = x.destino;
        break;
      }
    if (t < 0 || t >= a.num_estados) return false;
    q = t;
  }
  return a.estados[static_cast<std::size_t>(q)].final != 0;
}

TEST_F(Compara, WalkEqualsBruteForce) {
  std::mt19937 azar(2027);
  int equivalentes = 0, distintos = 0;
  for (int caso = 0; caso < 3000; ++caso) {
    const minimo::automata a = al_azar(azar), b = al_azar(azar);
    // Completed with a dead state, n + 1 and m + 1 states: a shortest word
    // that tells two states of their union apart has at most n + m symbols.
    const std::size_t largo = static_cast<std::size_t>(a.num_estados + b.num_estados);
    std::string primera;
    bool hallada = false;
    // All words in length-then-byte order.
    std::vector<std::string> nivel{""};
    for (std::size_t l = 0; l <= largo && !hallada; ++l) {
      for (const std::string& w : nivel)
        if (acepta(a, w) != acepta(b, w)) {
          primera = w;
          hallada = true;
          break;
        }
      std::vector<std::string> siguiente;
      for (const std::string& w : nivel)
        for (char c : std::string("abc")) siguiente.push_back(w + c);
      nivel.swap(siguiente);
    }
    const compara::comparado ca = compara::de_automata(a), cb = compara::de_automata(b);
    const compara::diferencia d = compara::compara(ca, cb);
    SCOPED_TRACE(caso);
    ASSERT_EQ(d.equivalentes, !hallada);
    if (!hallada) {
      ++equivalentes;
      continue;
    }
    ++distintos;
    ASSERT_EQ(d.palabra, primera);
    EXPECT_EQ(d.acepta, acepta(a, primera) ? 0 : 1);
    // The paths agree with the verdict.
    EXPECT_EQ(compara::recorre(ca, primera).acepta, acepta(a, primera));
    EXPECT_EQ(compara::recorre(cb, primera).acepta, acepta(b, primera));
  }
  // Both verdicts were met often enough to mean something.
  EXPECT_GT(equivalentes, 100);
  EXPECT_GT(distintos, 1000);
}

TEST_F(Compara, MadeReadyAsMinimizarSeesIt) {
  // State 0: b twice (the first counts), a to a state that does not exist,
  // c to -1; initial state out of range in the second.
  minimo::automata a;
  a.num_estados = 2;
  a.inicial = 0;
  a.trans = {{'b', 1}, {'b', 0}, {'a', 7}, {'c', -1}, {'\xEE', 1}};
  a.estados = {{0, 5, 0}, {5, 0, 3}};
  const compara::comparado c = compara::de_automata(a);
  EXPECT_EQ(c.inicial, 0);
  EXPECT_EQ(c.mueve(0, 'b'), 1);
  EXPECT_EQ(c.mueve(0, 'a'), -1);
  EXPECT_EQ(c.mueve(0, 'c'), -1);
  EXPECT_EQ(c.mueve(0, 0xEE), 1);
  EXPECT_EQ(c.final, (std::vector<std::uint8_t>{0, 1}));
  a.inicial = 2;
  EXPECT_EQ(compara::de_automata(a).inicial, -1);

  // With no initial state the language is empty: equal to another empty one.
  minimo::automata vacio;
  vacio.num_estados = 0;
  EXPECT_TRUE(compara::compara(compara::de_automata(vacio), compara::de_automata(a)).equivalentes);
  const compara::recorrido r = compara::recorre(compara::de_automata(vacio), "ab");
  EXPECT_EQ(r.estados, (std::vector<std::int32_t>{-1}));
  EXPECT_FALSE(r.acepta);
}

compara::comparado de_expresion(const std::string& e) {
  tulvo::analizar(e);
  EXPECT_EQ(tulvo::g.flag_error, 0) << e;
  construye::afd d;
  EXPECT_EQ(construye::subconjuntos(construye::thompson(tulvo::g.raiz), construye::alfabeto(e), 1000, d),
            construye::resultado::HECHO);
  return compara::de_subconjuntos(d);
}

TEST_F(Compara, Expressions) {
  struct caso {
    const char *uno, *otro;
    bool equivalentes;
    const char* palabra;
    int acepta;
  };
  const caso casos[] = {
      {"a*", "(a*)*", true, "", 0},       {"ab|ac", "a(b|c)", true, "", 0},
      {"&", "&*", true, "", 0},           {"(a|b)*abb", "(a|b)*ab", false, "ab", 1},
      {"a*", "aa*", false, "", 0},        {"b|a", "A|a", false, "A", 1},  // capitals come first
      {"(a|b)*", "(a*b*)*", true, "", 0}, {"ab", "ba", false, "ab", 0},
      {"c", "&", false, "", 1},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(std::string(c.uno) + " vs " + c.otro);
    const compara::comparado a = de_expresion(c.uno), b = de_expresion(c.otro);
    const compara::diferencia d = compara::compara(a, b);
    EXPECT_EQ(d.equivalentes, c.equivalentes);
    if (c.equivalentes) continue;
    EXPECT_EQ(d.palabra, c.palabra);
    EXPECT_EQ(d.acepta, c.acepta);
  }
}

TEST_F(Compara, KindOfFile) {
  struct caso {
    std::string comienzo;
    bool automata;
  };
  const caso casos[] = {{"5\n0\n", true},
                        {"  \r\n -1", true},
                        {"+3", true},
                        {"\xEF\xBB\xBF"
                         "2 0",
                         true},
                        {"(a|b)*", false},
                        {"", false},
                        {"  \n", false},
                        {"\x1A"
                         "5",
                         false},
                        {"a1", false},
                        {"&", false},
                        {"\xEF\xBB\xBF"
                         "a",
                         false}};
  for (const caso& c : casos) {
    SCOPED_TRACE(c.comienzo);
    EXPECT_EQ(compara::es_automata(c.comienzo), c.automata);
  }
}

TEST_F(Compara, PathsWritten) {
  const compara::comparado a = de_expresion("(a|b)*abb");
  basic::salida s;
  compara::escribe_recorrido(compara::recorre(a, "abb"), "abb", s);
  s.escribe("\n");
  compara::escribe_recorrido(compara::recorre(a, "abc"), "abc", s);
  s.escribe("\n");
  compara::escribe_recorrido(compara::recorre(a, ""), "", s);
  EXPECT_EQ(s.texto(), "0 -a-> 1 -b-> 3 -b-> 4\r\n0 -a-> 1 -b-> 3 -c-> (ninguno)\r\n0");
}

}  // namespace
