// construye: Thompson's automaton and the subset automaton against an
// independent matcher on the syntax tree, the textbook example, the
// bounds, deep and long expressions, and minimizar of the result against a
// reference minimization.
#include "construye.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "en_proceso.h"
#include "minimo.h"
#include "scan.h"
#include "tulvo.h"

namespace {

class Construye : public ::testing::Test {
 protected:
  void SetUp() override {
    tulvo::g = {};
    construye::g = {};
    minimo::g = {};
    tulvo::crea_first_t();
  }
  void TearDown() override {
    tulvo::g = {};
    construye::g = {};
    minimo::g = {};
  }
};

// The tree of a valid expression.
tulvo::enlace arbol(const std::string& expresion) {
  tulvo::analizar(expresion);
  EXPECT_EQ(tulvo::g.flag_error, 0) << expresion;
  return tulvo::g.raiz;
}

// ---- The independent matcher: the positions where a node's words can end,
// from a set of positions where they can start, on the tree itself.
using posiciones = std::vector<bool>;

posiciones finales(tulvo::enlace p, const std::string& w, const posiciones& desde) {
  const std::size_t n = w.size();
  posiciones r(n + 1, false);
  switch (p->info) {
    case '|': {
      posiciones a = finales(p->izq, w, desde), b = finales(p->der, w, desde);
      for (std::size_t i = 0; i <= n; ++i) r[i] = a[i] || b[i];
      return r;
    }
    case '.': return finales(p->der, w, finales(p->izq, w, desde));
    case '*': {
      r = desde;
      while (true) {
        posiciones mas = finales(p->izq, w, r);
        bool cambia = false;
        for (std::size_t i = 0; i <= n; ++i)
          if (mas[i] && !r[i]) r[i] = cambia = true;
        if (!cambia) return r;
      }
    }
    case '&': return desde;
    default:
      for (std::size_t i = 0; i < n; ++i) r[i + 1] = desde[i] && w[i] == p->info;
      return r;
  }
}

bool coincide(tulvo::enlace raiz, const std::string& w) {
  posiciones inicio(w.size() + 1, false);
  inicio[0] = true;
  return finales(raiz, w, inicio)[w.size()];
}

// Thompson's automaton simulated on a word, with its ε-closures.
bool acepta_afn(const construye::afn& a, const std::string& w) {
  auto cierre = [&](std::set<std::int32_t> s) {
    std::vector<std::int32_t> pila(s.begin(), s.end());
    while (!pila.empty()) {
      const auto& e = a.estados[static_cast<std::size_t>(pila.back())];
      pila.pop_back();
      if (e.simb != 0) continue;
      for (std::int32_t y : {e.uno, e.otro})
        if (y >= 0 && s.insert(y).second) pila.push_back(y);
    }
    return s;
  };
  std::set<std::int32_t> s = cierre({a.inicial});
  for (char c : w) {
    std::set<std::int32_t> t;
    for (std::int32_t x : s) {
      const auto& e = a.estados[static_cast<std::size_t>(x)];
      if (e.simb == c) t.insert(e.uno);
    }
    s = cierre(t);
  }
  return s.count(a.final) != 0;
}

bool acepta_afd(const construye::afd& d, const std::string& w) {
  std::size_t q = 0;
  for (char c : w) {
    const std::size_t j = d.alfa.find(c);
    if (j == std::string::npos) return false;
    const std::int32_t t = d.destino(q, j);
    if (t < 0) return false;
    q = static_cast<std::size_t>(t);
  }
  return d.final[q] != 0;
}

// Every word up to `largo` symbols over `alfabeto`.
std::vector<std::string> palabras(const std::string& alfabeto, std::size_t largo) {
  std::vector<std::string> todas{""};
  for (std::size_t i = 0, desde = 0; i < largo; ++i) {
    const std::size_t hasta = todas.size();
    for (std::size_t k = desde; k < hasta; ++k)
      for (char c : alfabeto) todas.push_back(todas[k] + c);
    desde = hasta;
  }
  return todas;
}

// A random valid expression: every construct, "&", nested stars, groups.
struct generador {
  std::mt19937 azar;
  std::string letras;

  int tira(int n) { return std::uniform_int_distribution<int>(0, n - 1)(azar); }
  std::string alternativa(int hondo) {
    std::string s = concatenacion(hondo);
    while (hondo > 0 && tira(4) == 0) {
      s += '|';
      s += concatenacion(hondo - 1);
    }
    return s;
  }
  std::string concatenacion(int hondo) {
    std::string s = clausura(hondo);
    while (hondo > 0 && tira(3) == 0) s += clausura(hondo - 1);
    return s;
  }
  std::string clausura(int hondo) {
    std::string s = atomo(hondo);
    for (int k = tira(6); k >= 4; --k) s += "*";
    return s;
  }
  std::string atomo(int hondo) {
    const int r = tira(10);
    if (hondo > 0 && r < 3) {
      std::string s(1, '(');
      s += alternativa(hondo - 1);
      s += ')';
      return s;
    }
    if (r == 3) return "&";
    return std::string(1, letras[static_cast<std::size_t>(tira(static_cast<int>(letras.size())))]);
  }
};

TEST_F(Construye, ThompsonNumbersTheTextbookFigure) {
  const construye::afn a = construye::thompson(arbol("(a|b)*abb"));
  // Per state: its symbol (0 for ε-moves) and targets.
  const std::vector<construye::estado_afn> esperado = {{0, 1, 7},    {0, 2, 4},     {'a', 3, -1}, {0, 6, -1},
                                                       {'b', 5, -1}, {0, 6, -1},    {0, 1, 7},    {'a', 8, -1},
                                                       {'b', 9, -1}, {'b', 10, -1}, {0, -1, -1}};
  ASSERT_EQ(a.estados.size(), esperado.size());
  for (std::size_t i = 0; i < esperado.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.estados[i].simb, esperado[i].simb);
    EXPECT_EQ(a.estados[i].uno, esperado[i].uno);
    EXPECT_EQ(a.estados[i].otro, esperado[i].otro);
  }
  EXPECT_EQ(a.inicial, 0);
  EXPECT_EQ(a.final, 10);
}

TEST_F(Construye, SubsetsOfTheTextbookExample) {
  construye::afd d;
  ASSERT_EQ(construye::subconjuntos(construye::thompson(arbol("(a|b)*abb")), "ab", 100, d),
            construye::resultado::HECHO);
  const std::vector<std::vector<std::int32_t>> conjuntos = {
      {0, 1, 2, 4, 7}, {1, 2, 3, 4, 6, 7, 8}, {1, 2, 4, 5, 6, 7}, {1, 2, 4, 5, 6, 7, 9}, {1, 2, 4, 5, 6, 7, 10}};
  const std::vector<std::int32_t> destinos = {1, 2, 1, 3, 1, 2, 1, 4, 1, 2};
  ASSERT_EQ(d.num_estados(), 5U);
  EXPECT_EQ(d.destinos, destinos);
  EXPECT_EQ(d.final, (std::vector<std::uint8_t>{0, 0, 0, 0, 1}));
  std::vector<std::int32_t> miembros;
  for (std::size_t s = 0; s < 5; ++s) {
    d.miembros(s, miembros);
    EXPECT_EQ(miembros, conjuntos[s]) << "state " << s;
  }
}

TEST_F(Construye, AlphabetInOrderOfFirstAppearance) {
  EXPECT_EQ(construye::alfabeto("(b|a)*cAb&"), "bacA");
  EXPECT_EQ(construye::alfabeto("&*"), "");
}

TEST_F(Construye, EmptyExpressionsAcceptOnlyTheEmptyWord) {
  for (const char* e : {"&", "&*", "(&|&)*", "&&"}) {
    SCOPED_TRACE(e);
    construye::afd d;
    const std::string alfa = construye::alfabeto(e);
    ASSERT_EQ(construye::subconjuntos(construye::thompson(arbol(e)), alfa, 100, d), construye::resultado::HECHO);
    EXPECT_EQ(d.num_estados(), 1U);
    EXPECT_EQ(d.final[0], 1);
    EXPECT_EQ(d.alfa, "");
  }
}

// Differential: on random expressions, both automata accept exactly the
// words the matcher finds, over the expression's letters and one more.
TEST_F(Construye, AutomataAcceptWhatTheTreeMatches) {
  generador gen{std::mt19937(29), "abc"};
  for (int caso = 0; caso < 400; ++caso) {
    const std::string e = gen.alternativa(caso % 5 + (caso % 37 == 0 ? 4 : 0));
    SCOPED_TRACE(e);
    tulvo::enlace raiz = arbol(e);
    ASSERT_NE(raiz, nullptr);
    const construye::afn a = construye::thompson(raiz);
    construye::afd d;
    ASSERT_EQ(construye::subconjuntos(a, construye::alfabeto(e), construye::maximo_de_estados, d),
              construye::resultado::HECHO);
    std::string letras = construye::alfabeto(e) + "z";  // z never occurs
    for (const std::string& w : palabras(letras, letras.size() <= 3 ? 6 : 5)) {
      const bool esperado = coincide(raiz, w);
      ASSERT_EQ(acepta_afd(d, w), esperado) << "word " << w;
      ASSERT_EQ(acepta_afn(a, w), esperado) << "word " << w;
    }
  }
}

// The states of Thompson's automaton: two per symbol, "&", "|" and "*",
// one fewer per concatenation; every target is a state, the accepting
// state has no moves, and only it.
TEST_F(Construye, ThompsonSizeAndShape) {
  generador gen{std::mt19937(7), "ab"};
  for (int caso = 0; caso < 200; ++caso) {
    const std::string e = gen.alternativa(4);
    SCOPED_TRACE(e);
    const construye::afn a = construye::thompson(arbol(e));
    std::size_t esperado = 2 * static_cast<std::size_t>(std::count_if(e.begin(), e.end(), [](char c) {
                             return c != '(' && c != ')';  // leaves, "|" and "*"
                           }));
    for (const tulvo::nodo& nodo : tulvo::g.nodos)
      if (nodo.info == '.') --esperado;
    EXPECT_EQ(a.estados.size(), esperado);
    for (std::size_t x = 0; x < a.estados.size(); ++x) {
      const construye::estado_afn& s = a.estados[x];
      EXPECT_LT(s.uno, static_cast<std::int32_t>(a.estados.size()));
      EXPECT_LT(s.otro, static_cast<std::int32_t>(a.estados.size()));
      EXPECT_EQ(s.uno < 0, static_cast<std::int32_t>(x) == a.final);
    }
  }
}

// (a|b)*a(a|b)^(n-1): 2^n + 1 subset states (the initial set and the
// one after b hold the same moves); a bound below stops it.
TEST_F(Construye, ExponentialFamilyAndItsBound) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    std::string e = "(a|b)*a";
    for (int i = 1; i < n; ++i) e += "(a|b)";
    const construye::afn a = construye::thompson(arbol(e));
    construye::afd d;
    const std::uint32_t estados = (std::uint32_t{1} << n) + 1;
    EXPECT_EQ(construye::subconjuntos(a, "ab", estados, d), construye::resultado::HECHO);
    EXPECT_EQ(d.num_estados(), estados);
    EXPECT_EQ(construye::subconjuntos(a, "ab", estados - 1, d), construye::resultado::DEMASIADOS_ESTADOS);
    EXPECT_EQ(d.num_estados(), estados - 1);
  }
}

// Expressions of 10^5 characters, deep and long, with no recursion.
TEST_F(Construye, LongAndDeepExpressions) {
  struct caso {
    std::string e;
    std::size_t afn, afd;
  };
  const std::size_t n = 50000;
  std::vector<caso> casos;
  casos.push_back({std::string(n, '(') + "a" + std::string(n, ')'), 2, 2});
  casos.push_back({std::string(2 * n, 'a'), 2 * n + 1, 2 * n + 1});
  casos.push_back({"a" + std::string(2 * n, '*'), 2 + 4 * n, 2});
  std::string alternativas = "a";
  for (std::size_t i = 1; i < n; ++i) alternativas += i % 2 ? "|b" : "|a";
  casos.push_back({alternativas, 4 * n - 2, 3});
  std::string estrellas;
  for (std::size_t i = 0; i < n; ++i) estrellas += "a*";
  casos.push_back({estrellas, 3 * n + 1, 2});
  for (const caso& c : casos) {
    SCOPED_TRACE(c.e.substr(0, 20));
    const construye::afn a = construye::thompson(arbol(c.e));
    EXPECT_EQ(a.estados.size(), c.afn);
    construye::afd d;
    ASSERT_EQ(construye::subconjuntos(a, construye::alfabeto(c.e), construye::maximo_de_estados, d),
              construye::resultado::HECHO);
    EXPECT_EQ(d.num_estados(), c.afd);
  }
}

// ---- minimizar of the written automaton against a reference minimization.

// The number of states of the minimal partial automaton of d: Moore's
// refinement of d completed with a dead state, less the class of the
// states with an empty language. Unreachable states are removed first.
std::size_t minimo_de_referencia(const construye::afd& d) {
  const std::size_t k = d.alfa.size();
  // Reachable states, then the dead one.
  std::vector<std::int32_t> nuevo(d.num_estados(), -1);
  std::vector<std::size_t> orden{0};
  nuevo[0] = 0;
  for (std::size_t i = 0; i < orden.size(); ++i)
    for (std::size_t j = 0; j < k; ++j) {
      const std::int32_t t = d.destino(orden[i], j);
      if (t >= 0 && nuevo[static_cast<std::size_t>(t)] < 0) {
        nuevo[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(orden.size());
        orden.push_back(static_cast<std::size_t>(t));
      }
    }
  const std::size_t n = orden.size() + 1, muerto = orden.size();
  std::vector<std::vector<std::size_t>> delta(n, std::vector<std::size_t>(k, muerto));
  std::vector<int> acepta(n, 0);
  for (std::size_t i = 0; i < orden.size(); ++i) {
    acepta[i] = d.final[orden[i]];
    for (std::size_t j = 0; j < k; ++j) {
      const std::int32_t t = d.destino(orden[i], j);
      if (t >= 0) delta[i][j] = static_cast<std::size_t>(nuevo[static_cast<std::size_t>(t)]);
    }
  }
  std::vector<std::size_t> clase(n);
  for (std::size_t i = 0; i < n; ++i) clase[i] = static_cast<std::size_t>(acepta[i]);
  std::size_t cuantas = 0;
  while (true) {
    std::map<std::vector<std::size_t>, std::size_t> firmas;
    std::vector<std::size_t> otra(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<std::size_t> f{clase[i]};
      for (std::size_t j = 0; j < k; ++j) f.push_back(clase[delta[i][j]]);
      otra[i] = firmas.emplace(f, firmas.size()).first->second;
    }
    clase = otra;
    if (firmas.size() == cuantas) break;
    cuantas = firmas.size();
  }
  // The dead state's class is that of every state with an empty language.
  return cuantas - 1;
}

TEST_F(Construye, MinimizarGivesTheMinimalAutomaton) {
  generador gen{std::mt19937(2029), "abc"};
  std::size_t estados = 0, minimos = 0;
  for (int caso = 0; caso < 300; ++caso) {
    std::string e = gen.alternativa(caso % 6);
    if (caso % 50 == 0) e = "(a|b)*abb";
    SCOPED_TRACE(e);
    construye::afd d;
    ASSERT_EQ(
        construye::subconjuntos(construye::thompson(arbol(e)), construye::alfabeto(e), construye::maximo_de_estados, d),
        construye::resultado::HECHO);
    // Written as the program writes it, read as minimizar reads it.
    basic::salida memoria;
    minimo::salvar_DFA(construye::a_automata(d), memoria);
    minimo::g = {};
    scan::entrada texto(memoria.texto());
    const prueba::ejecucion r = prueba::en_proceso([&] {
      minimo::leerDFA(texto);
      minimo::minimiza();
    });
    ASSERT_EQ(r.estado, 0) << r.consola;
    EXPECT_EQ(static_cast<std::size_t>(minimo::g.DFA.num_estados), d.num_estados());
    EXPECT_EQ(static_cast<std::size_t>(minimo::g.DFAmin.num_estados), minimo_de_referencia(d));
    if (e == "(a|b)*abb") {
      EXPECT_EQ(minimo::g.DFAmin.num_estados, 4);
    }
    estados += d.num_estados();
    minimos += static_cast<std::size_t>(minimo::g.DFAmin.num_estados);
  }
  // Enough states, and enough merged, for the comparison to mean something.
  EXPECT_GT(minimos, 600U);
  EXPECT_GT(estados, minimos + 100);
}

// The program: its report of the textbook example, its file, and that a
// passed bound or a syntax error leaves no file.
TEST_F(Construye, ReportOfTheTextbookExample) {
  construye::afd d;
  ASSERT_EQ(construye::subconjuntos(construye::thompson(arbol("(a|b)*abb")), "ab", 100, d),
            construye::resultado::HECHO);
  basic::salida tabla;
  construye::escribe_tabla(d, tabla);
  EXPECT_EQ(tabla.texto(), "Subconjuntos: 5 estados, inicial 0; * marca los de aceptaci\xA2n\r\n"
                           "estado  a  b  conjunto\r\n"
                           "     0  1  2  {0,1,2,4,7}\r\n"
                           "     1  1  3  {1,2,3,4,6,7,8}\r\n"
                           "     2  1  2  {1,2,4,5,6,7}\r\n"
                           "     3  1  4  {1,2,4,5,6,7,9}\r\n"
                           "    *4  1  2  {1,2,4,5,6,7,10}\r\n");
}

TEST_F(Construye, WideTableColumns) {
  // 12 states: two-digit columns; a missing move is a hyphen.
  construye::afd d;
  ASSERT_EQ(construye::subconjuntos(construye::thompson(arbol("abcdefghijk")), "abcdefghijk", 100, d),
            construye::resultado::HECHO);
  basic::salida tabla;
  construye::escribe_tabla(d, tabla);
  const std::string& t = tabla.texto();
  EXPECT_NE(t.find("estado   a   b   c   d   e   f   g   h   i   j   k  conjunto\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("     0   1   -   -   -   -   -   -   -   -   -   -  {0}\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("   *11   -   -   -   -   -   -   -   -   -   -   -  {11}\r\n"), std::string::npos) << t;
}

TEST_F(Construye, SetKeysBothWays) {
  // Over 64 Thompson states sets of few members are lists, sets of many
  // bit maps; both give back their members.
  std::string e = "(a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p)*q";
  construye::afd d;
  ASSERT_EQ(construye::subconjuntos(construye::thompson(arbol(e)), construye::alfabeto(e), 100, d),
            construye::resultado::HECHO);
  EXPECT_GT(d.palabras, 1U);
  std::vector<std::int32_t> miembros;
  bool lista = false, mapa = false;
  for (std::size_t s = 0; s < d.num_estados(); ++s) {
    d.miembros(s, miembros);
    EXPECT_TRUE(std::is_sorted(miembros.begin(), miembros.end()));
    (miembros.size() < d.palabras ? lista : mapa) = true;
  }
  EXPECT_TRUE(mapa);
  EXPECT_TRUE(lista);
}

TEST_F(Construye, ReadsOneExpression) {
  struct caso {
    std::string texto;
    bool una;
    std::string expresion;
  };
  const caso casos[] = {
      {"", true, ""}, {"  \n", true, ""}, {"ab*\n", true, "ab*"}, {"a b", false, "a"}, {"\n(a|b)\r\n", true, "(a|b)"}};
  for (const caso& c : casos) {
    SCOPED_TRACE(c.texto);
    scan::entrada f(c.texto);
    std::string e;
    EXPECT_EQ(construye::lee_expresion(f, e), c.una);
    EXPECT_EQ(e, c.expresion);
  }
}

}  // namespace
