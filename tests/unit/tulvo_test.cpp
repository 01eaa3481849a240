#include "tulvo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "en_proceso.h"
#include "tulvo_referencia.h"

namespace {

using tulvo::g;

class Tulvo : public ::testing::Test {
 protected:
  void SetUp() override {
    g = {};
    tulvo::crea_first_t();
  }
  void TearDown() override { g = {}; }
};

// Expands "9c 6| 12a" (spaces before each character, line by line) into
// the bytes the console receives.
std::string lineas(std::string_view compacto) {
  std::string salida;
  while (!compacto.empty()) {
    std::size_t fin = std::min(compacto.find(' '), compacto.size());
    std::string_view item = compacto.substr(0, fin);
    std::size_t digitos = item.find_first_not_of("0123456789");
    salida.append(std::stoul(std::string(item.substr(0, digitos))), ' ');
    salida += item.substr(digitos);
    salida += "\r\n";
    compacto.remove_prefix(std::min(fin + 1, compacto.size()));
  }
  return salida;
}

std::string impreso(tulvo::enlace p, int i) {
  return prueba::en_proceso([&] { tulvo::ver_arbol(p, i); }).consola;
}

TEST_F(Tulvo, PrintsTreesSideways) {
  struct caso {
    std::string_view frase;
    std::string_view arbol;  // as printed from depth 2
  };
  const caso casos[] = {
      {"ab*|c", "9c 6| 12* 15b 9. 12a"},
      {"a|b|c", "12c 9| 12b 6| 9a"},     // alternation groups to the right
      {"abc", "12c 9. 12b 6. 9a"},       // so does concatenation
      {"xyz*", "12* 15z 9. 12y 6. 9x"},  // the star takes z only
      {"a**", "6* 9* 12a"},
      {"&", "6&"},
      {"&*", "6* 9&"},
      {"(a|b)", "9b 6| 9a"},  // no node for the parentheses
      {"aB", "9B 6. 9a"},
      {"(a|&)*b", "9b 6. 9* 15& 12| 15a"},
      {"((a))((b))", "9b 6. 9a"},
      {"(((((((((a)))))))))", "6a"},  // 19 characters
      {"abcdefghijklmnopqrstuvwxyz",  // longer than 19 characters, whole
       "81z 78. 81y 75. 78x 72. 75w 69. 72v 66. 69u 63. 66t 60. 63s 57. 60r 54. 57q 51. 54p 48. 51o 45. 48n"
       " 42. 45m 39. 42l 36. 39k 33. 36j 30. 33i 27. 30h 24. 27g 21. 24f 18. 21e 15. 18d 12. 15c 9. 12b 6. 9a"},
      {std::string_view("ab\0)", 4), "9b 6. 9a"},  // the text ends at its first NUL
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.frase);
    tulvo::analizar(c.frase);
    ASSERT_EQ(g.flag_error, 0);
    EXPECT_EQ(impreso(g.raiz, 2), lineas(c.arbol));
  }
}

TEST_F(Tulvo, ReportsThePositionOfTheFirstError) {
  struct caso {
    std::string_view frase;
    std::int32_t posicion;
  };
  const caso casos[] = {
      {"|a", 1},
      {"*a", 1},
      {"()", 2},
      {"a)", 2},
      {"a1", 2},
      {"(a", 3},
      {"a|", 3},
      {"a||b", 3},
      {"ab)c", 3},
      {"(())", 3},
      {"a(b", 4},
      {"((a|))", 5},
      {"", 1},      // an empty text: its end cannot begin a factor
      {"\x82", 1},  // code page 437 letters are no symbols
      {"a\xA0", 2},
      {"a*1", 3},   // found when the star is matched
      {"1)", 1},    // the first error wins
      {"a)1", 2},   // the 1 is never looked at
      {"(a|b", 5},  // a missing ")" at the end of the text
      {"(a|b(", 6},
      {"((((((((((a))))))))", 20},  // 19 characters: the end is position 20
      {"abcdefghijklmnopqrstuvwxy)", 26},
      {"abcdefghijklmnopqrstuvw1yz", 24},
      {std::string_view("a)\0b", 4), 2},
      {std::string_view("a|\0b", 4), 3},  // the NUL ends the text
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.frase);
    tulvo::analizar(c.frase);
    EXPECT_EQ(g.flag_error, c.posicion);
  }
}

TEST_F(Tulvo, NothingCarriesOverFromOneAnalysisToTheNext) {
  const std::string_view antes[] = {"abcdefghijklmnopqrstuvwxyz|((", "a)", "(", "a|b|c", "x1"};
  tulvo::analizar("a*");
  const std::string solo = referencia::vuelca(g.raiz);
  for (std::string_view a : antes) {
    SCOPED_TRACE(a);
    tulvo::analizar(a);
    tulvo::analizar("a*");
    EXPECT_EQ(g.flag_error, 0);
    EXPECT_EQ(referencia::vuelca(g.raiz), solo);
    EXPECT_EQ(g.nodos.size(), 1U);  // the earlier trees were released; the leaf a is not stored
  }
}

TEST_F(Tulvo, ProceduresGiveTheirSpecifiedResults) {
  static const tulvo::enlace hoja = tulvo::hoja('x');
  using tulvo::tokens;
  struct caso {
    const char* nombre;
    std::string_view frase;
    std::int32_t error_previo;  // 0, or an error recorded before the call (lookahead ID)
    tulvo::enlace (*procedimiento)();
    std::string_view arbol;  // the result, dumped ("-" for null)
    std::size_t ip;          // where the scan is afterwards
    tokens lookahead;        // the token afterwards
  };
  using tulvo::END_OF_LINE;
  using tulvo::ID;
  using tulvo::PAREN_CERRAR;
  auto resto_cotermino = [] { return tulvo::resto_cotermino(hoja); };
  const caso casos[] = {
      // expresion stops before a ")" and leaves it as the lookahead.
      {"expresion before )", "a|b)", 0, tulvo::expresion, "|[a,b]", 4, PAREN_CERRAR},
      // The rests give null for an empty rest, without touching the input;
      // resto_cotermino then gives its argument back.
      {"empty resto_expresion", ")", 0, tulvo::resto_expresion, "-", 1, PAREN_CERRAR},
      {"empty resto_termino", ")", 0, tulvo::resto_termino, "-", 1, PAREN_CERRAR},
      {"empty resto_cotermino", ")", 0, resto_cotermino, "x", 1, PAREN_CERRAR},
      // resto_expresion leaves izq of its node for expresion to fill.
      {"resto_expresion", "|b", 0, tulvo::resto_expresion, "|[-,b]", 3, END_OF_LINE},
      // resto_cotermino wraps the given tree once per star.
      {"resto_cotermino", "**", 0, resto_cotermino, "*[*[x,-],-]", 3, END_OF_LINE},
      // After an error every procedure gives null and reads nothing further.
      {"expresion after an error", "a", 7, tulvo::expresion, "-", 0, ID},
      {"termino after an error", "a", 7, tulvo::termino, "-", 0, ID},
      {"cotermino after an error", "a", 7, tulvo::cotermino, "-", 0, ID},
      {"factor after an error", "a", 7, tulvo::factor, "-", 0, ID},
      {"resto_cotermino after an error", "a", 7, resto_cotermino, "-", 0, ID},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    g = {};
    tulvo::crea_first_t();
    g.frase = c.frase;
    if (c.error_previo != 0) {
      g.flag_error = c.error_previo;
      g.lookahead = ID;
    } else {
      g.lookahead = tulvo::get_token();
    }
    tulvo::enlace p = c.procedimiento();
    EXPECT_EQ(referencia::vuelca(p), c.arbol);
    if (c.arbol == "x") {
      EXPECT_TRUE(p == hoja);
    }
    EXPECT_EQ(g.ip, c.ip);
    EXPECT_EQ(g.lookahead, c.lookahead);
    EXPECT_EQ(g.flag_error, c.error_previo);
  }
}

TEST_F(Tulvo, VerArbolPrintsRightSubtreesAbove) {
  const tulvo::enlace a = tulvo::hoja('a');
  const tulvo::enlace abajo = tulvo::nuevo_nodo('.', tulvo::hoja('b'), nullptr);
  const tulvo::enlace raiz = tulvo::nuevo_nodo('|', abajo, tulvo::hoja('c'));
  struct caso {
    tulvo::enlace p;
    int i;
    std::string_view esperado;
  };
  const caso casos[] = {
      {nullptr, 2, ""},
      {a, 0, "0a"},
      {a, 70, "210a"},  // deeper than one block of indentation
      {raiz, 1, "6c 3| 6. 9b"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    EXPECT_EQ(impreso(c.p, c.i), lineas(c.esperado));
  }
}

// Random texts over the tokens and some unrecognised bytes, and random
// valid expressions with a stray character now and then, analysed by both
// parsers: the same error position, the same tree, the same printout.
TEST_F(Tulvo, AgreesWithTheRecursiveProcedures) {
  std::mt19937 azar(20240611);
  constexpr std::string_view alfabeto = "ab|*()&1Z\x82.";
  auto aleatoria = [&] {
    std::string s(azar() % 14, ' ');
    for (char& c : s) c = alfabeto[azar() % alfabeto.size()];
    return s;
  };
  // A valid expression, built with an explicit work list of holes.
  auto valida = [&] {
    std::string s = "E";
    for (int pasos = 0; pasos < 12; ++pasos) {
      std::size_t h = s.find('E');
      if (h == std::string::npos) break;
      static constexpr std::string_view formas[] = {"E|E", "EE", "E*", "(E)", "a", "b", "&", "Q"};
      s.replace(h, 1, formas[azar() % std::size(formas)]);
    }
    for (char& c : s)
      if (c == 'E' || c == 'Q') c = "abY&"[azar() % 4];
    if (azar() % 4 == 0) s[azar() % s.size()] = alfabeto[azar() % alfabeto.size()];
    return s;
  };
  int validas = 0;
  for (int n = 0; n < 60000; ++n) {
    const std::string frase = n % 2 == 0 ? aleatoria() : valida();
    SCOPED_TRACE(frase);
    referencia::analizador ref;
    ref.analizar(frase);
    tulvo::analizar(frase);
    ASSERT_EQ(g.flag_error, ref.flag_error);
    if (ref.flag_error != 0) continue;
    ++validas;
    ASSERT_EQ(referencia::vuelca(g.raiz), referencia::vuelca(ref.raiz));
    // One stored node per operator: the leaves are not stored.
    ASSERT_EQ(g.nodos.size(), std::count_if(ref.nodos.begin(), ref.nodos.end(), [](const referencia::nodo& n) {
                return n.izq != nullptr || n.der != nullptr;
              }));
    std::string esperado;
    referencia::ver_arbol(ref.raiz, 2, esperado);
    ASSERT_EQ(impreso(g.raiz, 2), esperado);
  }
  EXPECT_GT(validas, 10000);  // the generator reaches the trees, not only errors
}

// Depth set by the input is limited by memory only. The trees are checked,
// not printed, where their printout would grow with the square of the depth.
TEST_F(Tulvo, AnalysesWordsOfAnyDepth) {
  constexpr std::size_t n = 200000;
  const std::string anidada = std::string(n, '(') + "a" + std::string(n, ')');
  tulvo::analizar(anidada);
  ASSERT_EQ(g.flag_error, 0);
  EXPECT_EQ(impreso(g.raiz, 2), lineas("6a"));

  tulvo::analizar(anidada.substr(0, anidada.size() - 1));  // one ")" short
  EXPECT_EQ(g.flag_error, static_cast<std::int32_t>(2 * n + 1));

  struct caso {
    std::string nombre;
    std::string frase;
    std::int32_t posicion;
  };
  constexpr std::size_t m = 1000000;
  const caso casos[] = {
      {"concatenation then a digit", std::string(m - 1, 'a') + "1", m},
      {"stars then a digit", "a" + std::string(m - 2, '*') + "1", m},
      {"alternation cut short",
       [] {
         std::string s;
         for (std::size_t k = 0; k < m / 2; ++k) s += "a|";
         return s;
       }(),
       m + 1},
      {"nesting then a stray parenthesis", std::string(m / 2 - 1, '(') + "a" + std::string(m / 2 - 1, ')') + ")", m},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_EQ(c.frase.size(), m);
    tulvo::analizar(c.frase);
    EXPECT_EQ(g.flag_error, c.posicion);
  }

  // A valid concatenation and a valid chain of stars of the same length.
  tulvo::analizar(std::string(m, 'a'));
  ASSERT_EQ(g.flag_error, 0);
  EXPECT_EQ(g.nodos.size(), m - 1);  // the dots; the leaves are not stored
  tulvo::enlace p = g.raiz;
  std::size_t puntos = 0;
  for (; p->info == '.'; p = p->der) {
    ASSERT_EQ(p->izq->info, 'a');
    ++puntos;
  }
  EXPECT_EQ(puntos, m - 1);

  tulvo::analizar("b" + std::string(m - 1, '*'));
  ASSERT_EQ(g.flag_error, 0);
  std::size_t estrellas = 0;
  for (p = g.raiz; p->info == '*'; p = p->izq) {
    ASSERT_EQ(p->der, nullptr);
    ++estrellas;
  }
  EXPECT_EQ(estrellas, m - 1);
  EXPECT_EQ(p->info, 'b');
}

TEST_F(Tulvo, PrintsDeepTreesLikeTheRecursivePrinter) {
  const std::string frase = "(a|b)" + std::string(3000, '*') + "c|d";
  referencia::analizador ref;
  ref.analizar(frase);
  tulvo::analizar(frase);
  ASSERT_EQ(g.flag_error, 0);
  std::string esperado;
  referencia::ver_arbol(ref.raiz, 2, esperado);
  EXPECT_EQ(impreso(g.raiz, 2), esperado);
}

}  // namespace
