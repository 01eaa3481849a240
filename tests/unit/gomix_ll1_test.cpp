// The LL(1) table against the textbook construction (gomix_ll1_referencia.h)
// on the expression grammar and on thousands of random grammars (ε
// alternatives, left recursion direct and through cycles, unreachable
// nonterminals), the causes it gives its conflicts, and the parser against
// the language up to a length on random LL(1) grammars.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "en_proceso.h"
#include "gomix.h"
#include "gomix_ll1_referencia.h"
#include "ll1.h"

namespace {

using gomix::g;

// Reads the grammar file and computes the sets and the table.
gomix::tabla_ll1 construye(std::string_view fichero) {
  // The grammar globals are cleared before the read and left filled on return, so after a call g
  // belongs to the last grammar built and a second call replaces it.
  g = {};
  gomix::tabla_ll1 t;
  // The table is captured by reference, so what the lambda assigns to t outlives the run. The run
  // hands back a status and the console text, and the text explains a failure.
  const prueba::ejecucion e = prueba::en_proceso([&] {
    scan::entrada f(fichero);
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    gomix::calcula();
    t = gomix::construye_tabla();
  });
  // An EXPECT and not an ASSERT, because ASSERT macros need a function that returns void. After a
  // failed read the caller still gets t, as far as it was filled.
  EXPECT_EQ(e.estado, 0) << e.consola;
  return t;
}

// The cells as the reference gives them.
referencia::celdas celdas_de(const gomix::tabla_ll1& t) {
  referencia::celdas c;
  for (std::uint32_t f = 0; f < t.num_filas; ++f)
    for (std::uint32_t k = 0; k < t.num_columnas; ++k) {
      // The cells lie one after another in entradas: those of cell cel run from inicio[cel] up to,
      // but not including, inicio[cel + 1]. An empty cell runs no iteration and so makes no key in
      // the map, just as the expected tables have no line for it.
      const std::size_t cel = t.celda(f, k);
      for (std::size_t i = t.inicio[cel]; i < t.inicio[cel + 1]; ++i) c[{f, k}].push_back(t.entradas[i]);
    }
  return c;
}

// One line per filled cell, so that two tables compare as text and a mismatch can be read. A key
// is (row, column): row r is the nonterminal numbered num_term + r, and column num_term is $. In
// the expression grammar, key (3, 5) with alternative 5 gives "Y,$:5 ", since symbol 5 + 3 is Y.
std::string volcado(const referencia::celdas& c, const referencia::gramatica& gr) {
  std::string s;
  for (const auto& [clave, alternativas] : c) {
    s += gr.alfabeto[gr.num_term + clave.first];
    s += ',';
    s += clave.second == gr.num_term ? '$' : gr.alfabeto[clave.second];
    s += ':';
    for (std::uint32_t a : alternativas) s += std::to_string(a) + ' ';
    s += '\n';
  }
  return s;
}

const char expresiones[] =
    "10\n+ * ( ) i\nE X T Y F\nE -> T X\nX -> + T X | \xEE\nT -> F Y\nY -> * F Y | \xEE\nF -> ( E ) | i\n";

// The same grammar as the text above, written by hand so that the reference does not depend on the
// reader. Symbols are numbered by their place in the alphabet: 0 to 4 are + * ( ) i, then E 5, X
// 6, T 7, Y 8, F 9. Thus {7, 6} is T X, and {} is the empty alternative. The rules must stand in
// the order of the nonterminals.
referencia::gramatica gramatica_expresiones() {
  referencia::gramatica gr;
  gr.alfabeto = "+*()iEXTYF";
  gr.num_term = 5;
  gr.reglas = {{{7, 6}}, {{0, 7, 6}, {}}, {{9, 8}}, {{1, 9, 8}, {}}, {{2, 5, 3}, {4}}};
  return gr;
}

TEST(Referencia, FirstOfAStringFollowAndTheCellsOfTheExpressionGrammar) {
  const referencia::gramatica gr = gramatica_expresiones();
  const referencia::conjuntos c = referencia::calcula(gr);
  // FIRST of strings: X T (X nullable), Y X (all nullable), ( E ).
  EXPECT_EQ(referencia::primeros_cadena(gr, c, {6, 7}), (std::pair<std::set<std::uint32_t>, bool>{{0, 2, 4}, false}));
  // Y gives * (1) and X gives + (0). Both can vanish, so the string can too, and the second member
  // is true.
  EXPECT_EQ(referencia::primeros_cadena(gr, c, {8, 6}), (std::pair<std::set<std::uint32_t>, bool>{{0, 1}, true}));
  EXPECT_EQ(referencia::primeros_cadena(gr, c, {2, 5, 3}), (std::pair<std::set<std::uint32_t>, bool>{{2}, false}));
  // siguientes is indexed by nonterminal alone, so Y is 8 - 5 = 3. The number 5, one past the last
  // terminal, stands for $.
  EXPECT_EQ(c.siguientes[3], (std::set<std::uint32_t>{0, 3, 5}));  // Follow(Y) = { + ) $ }
  // The textbook table: alternatives 0 E->TX, 1 X->+TX, 2 X->ε, 3 T->FY,
  // 4 Y->*FY, 5 Y->ε, 6 F->(E), 7 F->i.
  const std::string esperado =
      "E,(:0 \nE,i:0 \nX,+:1 \nX,):2 \nX,$:2 \nT,(:3 \nT,i:3 \nY,+:5 \nY,*:4 \nY,):5 \nY,$:5 \nF,(:6 \nF,i:7 \n";
  // The reference is held to the hand-written table first and the calculator to the same text
  // afterwards, so an error shared by the two would still show.
  EXPECT_EQ(volcado(referencia::tabla(gr, c), gr), esperado);
  const gomix::tabla_ll1 t = construye(expresiones);
  EXPECT_EQ(volcado(celdas_de(t), gr), esperado);
  EXPECT_TRUE(t.es_ll1());
  // Alternatives are numbered through the whole grammar, not from zero in each rule: E has 0, X
  // has 1 and 2, and so on. An empty one is printed with the ε byte of code page 437.
  EXPECT_EQ(gomix::texto_alternativa(t, 2), "X -> \xEE");
  EXPECT_EQ(gomix::texto_alternativa(t, 6), "F -> ( E )");
}

// Random grammars of distinct one-character symbols, each nonterminal with
// one rule line in a random order, written with the reader's layouts.
struct escrito {
  std::string fichero;
  referencia::gramatica gramatica;
};

// Draws the grammar as numbers first and then writes the text from them, so that the reference
// works from the numbers and the calculator from the text. The sequence of grammars follows from
// the seed.
class generador {
 public:
  // max_terminales may not pass 4: the letters come from "abcd", and a larger count would leave
  // the alphabet shorter than the symbol numbers used to index it.
  explicit generador(std::uint32_t semilla, int max_terminales = 4) : rng_(semilla), max_t_(max_terminales) {}

  escrito genera() {
    escrito e;
    const int num_t = entre(1, max_t_);
    const int num_nt = entre(1, 5);
    referencia::gramatica& gr = e.gramatica;
    // Lower case for terminals and upper case for nonterminals keeps the characters distinct, and
    // S comes first, so it is row 0, the start symbol. Two terminals and three nonterminals give
    // "abSAB".
    gr.alfabeto = std::string("abcd").substr(0, static_cast<std::size_t>(num_t)) +
                  std::string("SABCD").substr(0, static_cast<std::size_t>(num_nt));
    gr.num_term = static_cast<std::uint32_t>(num_t);
    gr.reglas.assign(static_cast<std::size_t>(num_nt), {});
    const int num_s = num_t + num_nt;
    for (int a = 0; a < num_nt; ++a) {
      const int num_alt = entre(1, 3);
      for (int k = 0; k < num_alt; ++k) {
        std::vector<std::uint32_t> alt;
        if (moneda(15)) alt.push_back(static_cast<std::uint32_t>(num_t + a));  // left recursion
        // With zero symbols drawn and no left recursion before them, the alternative stays empty,
        // which is how ε alternatives arise. Repeated alternatives are not filtered out, so that
        // cause of conflict can turn up as well.
        for (int n = entre(0, 3); n > 0; --n) alt.push_back(static_cast<std::uint32_t>(entre(0, num_s - 1)));
        gr.reglas[static_cast<std::size_t>(a)].push_back(alt);
      }
    }
    std::string& f = e.fichero;
    f = std::to_string(num_s) + "\n";
    // The line end after the last terminal parts the two declaration lines. With a, b and S, A the
    // text is "4\na b\nS A \n"; the blank left after the last nonterminal is part of what the
    // reader has to accept.
    for (int i = 0; i < num_s; ++i)
      f += std::string(1, gr.alfabeto[static_cast<std::size_t>(i)]) + (i + 1 == num_t ? "\n" : " ");
    f += "\n";
    std::vector<int> orden(static_cast<std::size_t>(num_nt));
    for (int a = 0; a < num_nt; ++a) orden[static_cast<std::size_t>(a)] = a;
    // The rule lines are shuffled while gr.reglas stays in declaration order. The cells are
    // compared by alternative number, so this also checks that the numbering follows the
    // nonterminals and not the lines of the file.
    std::shuffle(orden.begin(), orden.end(), rng_);
    for (int a : orden) {
      f += std::string(1, gr.alfabeto[static_cast<std::size_t>(num_t + a)]) + " ->";
      const auto& reglas = gr.reglas[static_cast<std::size_t>(a)];
      for (std::size_t k = 0; k < reglas.size(); ++k) {
        if (k > 0) f += " |";
        // An empty alternative has no symbols for the next loop to write, so the ε byte stands in
        // its place.
        if (reglas[k].empty()) f += " \xEE";
        for (std::uint32_t x : reglas[k]) (f += ' ') += gr.alfabeto[x];
      }
      f += "\n";
    }
    return e;
  }

 private:
  // Both ends are included. A call advances the shared generator, so adding, removing or
  // reordering draws changes the grammars that follow for the same seed, and with them the counts
  // that the tests ask for.
  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  bool moneda(int por_ciento) { return entre(1, 100) <= por_ciento; }
  std::mt19937 rng_;
  int max_t_;
};

// Symbols of an alternative by number, as the reference has them.
std::vector<std::uint32_t> numeros(gomix::alternativa alt) {
  std::vector<std::uint32_t> v;
  // The last element of an alternativa is not a symbol and is left out, so an empty alternative
  // gives an empty vector. Writing i + 1 < size() keeps a size of zero from wrapping round, as
  // size() - 1 would.
  for (std::size_t i = 0; i + 1 < alt.size(); ++i) v.push_back(static_cast<std::uint32_t>(gomix::sim_to_num(alt[i])));
  return v;
}

// Whether the conflict's cause holds, by the reference sets.
void comprueba_causa(const gomix::tabla_ll1& t, const gomix::conflicto& k, const referencia::gramatica& gr,
                     const referencia::conjuntos& c) {
  // The column number serves directly as a member of the reference sets: a terminal's number, or
  // num_term for $, which can come from a Follow set but not from a First set.
  const std::uint32_t a = k.columna;
  const std::vector<std::uint32_t> una = numeros(gomix::alternativa_de(t, k.una));
  const std::vector<std::uint32_t> otra = numeros(gomix::alternativa_de(t, k.otra));
  const referencia::celdas todas = celdas_de(t);
  // cel refers into todas, so the map has to be a named local that outlives it. at() throws if the
  // conflict names an empty cell, which fails the test.
  const std::vector<std::uint32_t>& cel = todas.at({k.fila, a});
  auto en_celda = [&](std::uint32_t x) { return std::find(cel.begin(), cel.end(), x) != cel.end(); };
  ASSERT_TRUE(en_celda(k.una));
  // Left recursion is proved by the chain in ciclo and not by a pair, so there the second
  // alternative is not examined. The other causes must name two different alternatives of the
  // cell.
  if (k.motivo != gomix::causa::RECURSION_IZQUIERDA) {
    ASSERT_TRUE(en_celda(k.otra));
    ASSERT_NE(k.una, k.otra);
  }
  // The pair holds the First set of the string and whether the whole string can derive ε.
  auto primeros = [&](const std::vector<std::uint32_t>& v) { return referencia::primeros_cadena(gr, c, v); };
  switch (k.motivo) {
    case gomix::causa::RECURSION_IZQUIERDA: {
      // A chain of left corners from the row back to the row.
      std::uint32_t fila = k.fila;
      ASSERT_EQ(gomix::fila_de(t, k.ciclo[0]), k.fila);
      // Alternative i must belong to the row reached so far and lead to the row of the next one;
      // the last must lead back to the conflict's row. For A -> B x, B -> C, C -> A the rows go 0,
      // 1, 2 and back to 0.
      for (std::size_t i = 0; i < k.ciclo.size(); ++i) {
        ASSERT_EQ(gomix::fila_de(t, k.ciclo[i]), fila);
        const std::uint32_t destino = i + 1 < k.ciclo.size() ? gomix::fila_de(t, k.ciclo[i + 1]) : k.fila;
        bool esquina = false;
        // Goes through the symbols that can stand leftmost: it ends at a terminal, or after the
        // first nonterminal that is not nullable. In A -> N A a with N nullable, N is passed and A
        // is found, so the recursion is direct. The comparison comes before the nullable test
        // because the symbol that ends the walk is itself a left corner.
        for (std::uint32_t x : numeros(gomix::alternativa_de(t, k.ciclo[i]))) {
          if (x < gr.num_term) break;
          esquina = esquina || x - gr.num_term == destino;
          if (!c.anulable[x - gr.num_term]) break;
        }
        ASSERT_TRUE(esquina) << i;
        fila = destino;
      }
      break;
    }
    case gomix::causa::REPETIDA: EXPECT_EQ(una, otra); break;
    case gomix::causa::PREFIJO_COMUN: {
      // These two bounds protect what follows: with a prefix of at least one symbol, una[0]
      // exists, and with one no longer than the shorter alternative, std::equal stays inside both.
      ASSERT_GE(k.prefijo, 1u);
      ASSERT_LE(k.prefijo, std::min(una.size(), otra.size()));
      EXPECT_TRUE(std::equal(una.begin(), una.begin() + static_cast<std::ptrdiff_t>(k.prefijo), otra.begin()));
      EXPECT_EQ(primeros({una[0]}).first.count(a), 1u);
      break;
    }
    // The roles are fixed whatever the order in the rule: una is the alternative that derives ε,
    // otra the one whose First set holds the column. In R -> e S | ε, una is therefore the second.
    case gomix::causa::ANULABLE_Y_SIGUIENTES:
      EXPECT_TRUE(primeros(una).second);
      EXPECT_EQ(c.siguientes[k.fila].count(a), 1u);
      EXPECT_EQ(primeros(otra).first.count(a), 1u);
      break;
    case gomix::causa::DOS_ANULABLES:
      EXPECT_TRUE(primeros(una).second);
      EXPECT_TRUE(primeros(otra).second);
      EXPECT_EQ(c.siguientes[k.fila].count(a), 1u);
      break;
    // Alternatives with a common prefix would often pass this check too. That the closer cause is
    // preferred is tested by the exact texts of the Causas test.
    case gomix::causa::PRIMEROS_COMUNES:
      EXPECT_EQ(primeros(una).first.count(a), 1u);
      EXPECT_EQ(primeros(otra).first.count(a), 1u);
      break;
  }
}

TEST(Diferencial, TheCellsAreTheTextbookOnesOnRandomGrammars) {
  generador gen(20270103);
  int con_conflictos = 0;
  for (int n = 0; n < 4000; ++n) {
    const escrito e = gen.genera();
    SCOPED_TRACE(e.fichero);
    const gomix::tabla_ll1 t = construye(e.fichero);
    const referencia::conjuntos c = referencia::calcula(e.gramatica);
    const referencia::celdas esperadas = referencia::tabla(e.gramatica, c);
    ASSERT_EQ(volcado(celdas_de(t), e.gramatica), volcado(esperadas, e.gramatica));
    // A conflict for every cell of two alternatives or more, in order, each
    // with a cause that holds.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> dobles, nombrados;
    // The map yields its keys by row and then by column, so the comparison below requires one
    // conflict per such cell, in that order, with none missing or named twice.
    for (const auto& [clave, alternativas] : esperadas)
      if (alternativas.size() > 1) dobles.push_back(clave);
    for (const gomix::conflicto& k : t.conflictos) {
      nombrados.emplace_back(k.fila, k.columna);
      comprueba_causa(t, k, e.gramatica, c);
    }
    ASSERT_EQ(nombrados, dobles);
    con_conflictos += t.es_ll1() ? 0 : 1;
    // The texts are made without fault.
    EXPECT_FALSE(gomix::informe_ll1(t).empty());
  }
  EXPECT_GT(con_conflictos, 1000);  // both kinds of grammar were met
}

// One table of small grammars and the cause of their one conflict.
TEST(Causas, EachTextbookCauseIsNamed) {
  // The expected text is compared whole. It is in code page 437, where \xA2 is ó, \xA0 is á and
  // \xEE is ε.
  struct caso {
    const char* nombre;
    const char* fichero;
    const char* conflictos;
  };
  // Each grammar has exactly one cell in conflict, as the verdict checked below says "1
  // conflicto". In the dangling else, S -> i S R puts First(R), which holds e, into Follow(S); R
  // ends that alternative, so e reaches Follow(R), and both alternatives of R land in M[R, e].
  const caso casos[] = {
      {"direct left recursion", "2\na\nE\nE -> E a | a\n",
       "Conflictos:\nM[E, a]: E -> E a y E -> a\n  Causa: recursi\xA2n por la izquierda directa en E -> E a\n"},
      {"left recursion behind a nullable nonterminal", "3\na\nA N\nA -> N A a | a\nN -> \xEE\n",
       "Conflictos:\nM[A, a]: A -> N A a y A -> a\n  Causa: recursi\xA2n por la izquierda directa en A -> N A a\n"},
      {"left recursion through a cycle", "5\nx y\nA B C\nA -> B x | y\nB -> C\nC -> A\n",
       "Conflictos:\nM[A, y]: A -> B x y A -> y\n  Causa: recursi\xA2n por la izquierda en el ciclo A -> B x, "
       "B -> C, C -> A\n"},
      {"common prefix", "4\na b c\nS\nS -> a b | a c\n",
       "Conflictos:\nM[S, a]: S -> a b y S -> a c\n  Causa: S -> a b y S -> a c empiezan por el mismo prefijo, a\n"},
      {"repeated alternative", "2\na\nS\nS -> a | a\n",
       "Conflictos:\nM[S, a]: S -> a y S -> a\n  Causa: la alternativa S -> a est\xA0 repetida\n"},
      {"repeated empty alternative", "2\na\nS\nS -> \xEE | \xEE\n",
       "Conflictos:\nM[S, $]: S -> \xEE y S -> \xEE\n  Causa: la alternativa S -> \xEE est\xA0 repetida\n"},
      {"two nullable alternatives", "3\na\nS N\nS -> \xEE | N\nN -> \xEE\n",
       "Conflictos:\nM[S, $]: S -> \xEE y S -> N\n  Causa: S -> \xEE y S -> N derivan \xEE las dos, y $ est\xA0 en "
       "Follow(S)\n"},
      {"dangling else", "5\ni e a\nS R\nS -> i S R | a\nR -> e S | \xEE\n",
       "Conflictos:\nM[R, e]: R -> e S y R -> \xEE\n  Causa: R -> \xEE deriva \xEE y e est\xA0 en Follow(R) y en "
       "First(e S)\n"},
      {"first sets that meet", "4\na\nS A B\nS -> A | B\nA -> a\nB -> a\n",
       "Conflictos:\nM[S, a]: S -> A y S -> B\n  Causa: a est\xA0 en First(A) y en First(B)\n"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const gomix::tabla_ll1 t = construye(c.fichero);
    EXPECT_EQ(gomix::texto_conflictos(t), c.conflictos);
    EXPECT_EQ(gomix::texto_veredicto(t), "La gram\xA0tica no es LL(1): 1 conflicto.\n");
  }
}

// Every word over the terminals of at most n symbols.
std::vector<std::string> palabras(const std::string& terminales, std::size_t n) {
  // The list is its own queue: words are extended while the loop walks over them, so lengths come
  // out in increasing order. It goes by index because push_back may move the elements. Over a and
  // b with n = 2 it gives the empty word, a, b, aa, ab, ba, bb.
  std::vector<std::string> todas{""};
  for (std::size_t i = 0; i < todas.size(); ++i)
    if (todas[i].size() < n)
      for (char c : terminales) todas.push_back(todas[i] + c);
  return todas;
}

// The leaves of the tree in order, ε left out, after checking that every
// node stands for one alternative of its nonterminal.
std::string hojas(const std::vector<gomix::nodo_derivacion>& arbol, const referencia::gramatica& gr) {
  std::string w;
  // Node 0 is the root. An explicit stack replaces recursion, so the depth of the tree does not
  // matter.
  std::vector<std::uint32_t> pila{0};
  while (!pila.empty()) {
    const gomix::nodo_derivacion& n = arbol[pila.back()];
    pila.pop_back();
    if (n.hoja) {
      EXPECT_EQ(n.num_hijos, 0u);
      if (n.letra != '\xEE') w += n.letra;
      continue;
    }
    const std::uint32_t nt = static_cast<std::uint32_t>(gr.alfabeto.find(n.letra)) - gr.num_term;
    std::string hijos;
    for (std::uint32_t k = 0; k < n.num_hijos; ++k) hijos += arbol[n.primer_hijo + k].letra;
    bool es_alternativa = false;
    for (const auto& alt : gr.reglas[nt]) {
      std::string texto;
      for (std::uint32_t x : alt) texto += gr.alfabeto[x];
      // An empty alternative appears in the tree as a single ε leaf, not as a node without
      // children, so it needs its own comparison.
      es_alternativa = es_alternativa || texto == hijos || (texto.empty() && hijos == "\xEE");
    }
    EXPECT_TRUE(es_alternativa) << n.letra << " -> " << hijos;
    // Children are pushed from last to first, so that the first is popped next and the leaves come
    // out from left to right. The k-- > 0 form counts an unsigned index down to 0 without
    // wrapping.
    for (std::uint32_t k = n.num_hijos; k-- > 0;) pila.push_back(n.primer_hijo + k);
  }
  return w;
}

TEST(Diferencial, TheParserAcceptsExactlyTheLanguageOnRandomLL1Grammars) {
  generador gen(20270104, 3);
  constexpr std::size_t largo = 5;
  int gramaticas = 0, aceptadas = 0;
  // Grammars that are not LL(1), or have too few words, do not count towards the 300. The limit on
  // attempts ends the loop if the generator yields too few, and the check after it then fails.
  for (int intento = 0; gramaticas < 300 && intento < 1000000; ++intento) {
    const escrito e = gen.genera();
    const gomix::tabla_ll1 t = construye(e.fichero);
    if (!t.es_ll1()) continue;
    const auto lenguaje = referencia::lenguaje(e.gramatica, largo);
    if (lenguaje[0].size() < 3) continue;  // too few words to tell much
    ++gramaticas;
    SCOPED_TRACE(e.fichero);
    // With at most three terminals and five symbols there are at most 1 + 3 + 9 + 27 + 81 + 243 =
    // 364 words per grammar, few enough to try them all.
    for (const std::string& w : palabras(e.gramatica.alfabeto.substr(0, e.gramatica.num_term), largo)) {
      SCOPED_TRACE(w);
      const gomix::analisis a = gomix::analiza(t, w, false, true);
      const bool derivada = lenguaje[0].count(w) == 1;
      ASSERT_EQ(a.veredicto == gomix::resultado::ACEPTADA, derivada) << a.mensaje;
      if (!derivada) {
        // The words are made of declared terminals, so a word outside the language must be refused
        // as such and not for an unknown symbol. No tree is left behind, although one was asked
        // for.
        EXPECT_EQ(a.veredicto, gomix::resultado::RECHAZADA);
        EXPECT_TRUE(a.arbol.empty());
        continue;
      }
      ++aceptadas;
      ASSERT_EQ(a.arbol[0].letra, e.gramatica.alfabeto[e.gramatica.num_term]);
      // Since hojas also checks the node against the rules as it goes, equal leaves mean that the
      // tree is a derivation of w.
      EXPECT_EQ(hojas(a.arbol, e.gramatica), w);
    }
  }
  EXPECT_EQ(gramaticas, 300);
  EXPECT_GT(aceptadas, 1000);
}

TEST(Analiza, TheStepsOfTheExpressionGrammar) {
  const gomix::tabla_ll1 t = construye(expresiones);
  // The blanks and the tab are skipped: the remaining input in the steps below reads i*i$. The
  // stack is shown with its top on the left.
  const gomix::analisis a = gomix::analiza(t, " i *\ti", true, false);
  ASSERT_EQ(a.veredicto, gomix::resultado::ACEPTADA);
  std::string s;
  for (const gomix::paso& p : a.pasos) s += p.pila + ' ' + p.entrada + ' ' + p.accion + '\n';
  EXPECT_EQ(s, "E$ i*i$ expandir E -> T X\nTX$ i*i$ expandir T -> F Y\nFYX$ i*i$ expandir F -> i\n"
               "iYX$ i*i$ emparejar i\nYX$ *i$ expandir Y -> * F Y\n*FYX$ *i$ emparejar *\n"
               "FYX$ i$ expandir F -> i\niYX$ i$ emparejar i\nYX$ $ expandir Y -> \xEE\nX$ $ expandir X -> \xEE\n"
               "$ $ aceptar\n");
  // Eleven steps: seven expansions, three matches and the final acceptance.
  EXPECT_EQ(a.num_pasos, a.pasos.size());
}

TEST(Analiza, ErrorsSayWhereAndWhatWasExpected) {
  struct caso {
    const char* palabra;
    gomix::resultado veredicto;
    std::size_t posicion;
    const char* mensaje;
  };
  // Positions count from 1 and include blanks, so the second i of "i i" is at 3, and the end of a
  // word is one past its length. For "(i" just ) is expected: at the end of the word Y and X are
  // both expanded to ε, since $ is in their Follow sets, and the mismatch appears at the ) below
  // them.
  const caso casos[] = {
      {"i+", gomix::resultado::RECHAZADA, 3,
       "Error en la posici\xA2n 3: se encontr\xA2 el fin de la palabra donde se esperaba uno de { ( i }."},
      {"(i", gomix::resultado::RECHAZADA, 3,
       "Error en la posici\xA2n 3: se encontr\xA2 el fin de la palabra donde se esperaba )."},
      {"i i", gomix::resultado::RECHAZADA, 3,
       "Error en la posici\xA2n 3: se encontr\xA2 i donde se esperaba uno de { + * ) $ }."},
      {"i)", gomix::resultado::RECHAZADA, 2,
       "Error en la posici\xA2n 2: se encontr\xA2 ) donde se esperaba el fin de la palabra."},
      {"i+E", gomix::resultado::NO_TERMINAL, 3, "Error en la posici\xA2n 3: E no es un terminal de la gram\xA0tica."},
      {"i z", gomix::resultado::NO_TERMINAL, 3, "Error en la posici\xA2n 3: z no es un terminal de la gram\xA0tica."},
  };
  const gomix::tabla_ll1 t = construye(expresiones);
  for (const caso& c : casos) {
    SCOPED_TRACE(c.palabra);
    const gomix::analisis a = gomix::analiza(t, c.palabra, false, true);
    EXPECT_EQ(a.veredicto, c.veredicto);
    EXPECT_EQ(a.posicion, c.posicion);
    EXPECT_EQ(a.mensaje, c.mensaje);
    EXPECT_TRUE(a.arbol.empty());
  }
  // The four results have different statuses, so that a caller can tell a refused word from a
  // grammar or a symbol that could not be used.
  EXPECT_EQ(gomix::estado_de(gomix::resultado::ACEPTADA), 0);
  EXPECT_EQ(gomix::estado_de(gomix::resultado::RECHAZADA), 1);
  EXPECT_EQ(gomix::estado_de(gomix::resultado::NO_LL1), 2);
  EXPECT_EQ(gomix::estado_de(gomix::resultado::NO_TERMINAL), 3);
}

TEST(Analiza, AGrammarWithConflictsIsNotParsed) {
  const gomix::tabla_ll1 t = construye("5\ni e a\nS R\nS -> i S R | a\nR -> e S | \xEE\n");
  // The word belongs to the language, as i S R with S -> a and R -> e S, so the refusal comes from
  // the table alone. The trace and the tree are both requested, and still no step is taken.
  const gomix::analisis a = gomix::analiza(t, "iaea", true, true);
  EXPECT_EQ(a.veredicto, gomix::resultado::NO_LL1);
  EXPECT_TRUE(a.pasos.empty());
  EXPECT_EQ(a.num_pasos, 0u);
}

// A long word and a deep tree: the parse keeps its own stack.
TEST(Analiza, ALongWordAndADeepTree) {
  const gomix::tabla_ll1 t = construye("3\na b\nS\nS -> a S b | \xEE\n");
  const std::string w = std::string(200000, 'a') + std::string(200000, 'b');
  const gomix::analisis a = gomix::analiza(t, w, false, true);
  ASSERT_EQ(a.veredicto, gomix::resultado::ACEPTADA);
  EXPECT_EQ(a.arbol.size(), 1 + 3 * 200000 + 1);  // each S has three children, the last one ε
  // The root, three children for each of the 200000 uses of S -> a S b, and the one ε leaf under
  // the innermost S make 600002 nodes. The steps below come to the same number: 200001 expansions,
  // 400000 matches and the acceptance. They are counted even with the trace off.
  EXPECT_EQ(a.num_pasos, 200001 + 400000 + 1);
  const gomix::analisis b = gomix::analiza(t, w + "b", false, false);
  EXPECT_EQ(b.veredicto, gomix::resultado::RECHAZADA);
  EXPECT_EQ(b.posicion, w.size() + 1);
}

TEST(Opciones, TheLL1OptionsAreTakenOutOfTheArguments) {
  struct caso {
    std::vector<std::string> argumentos;
    bool bien;
    std::vector<std::string> quedan;
    bool tabla, analiza, traza;
  };
  // The trace is on unless --sin-traza is given, and that option is accepted only along with a
  // word to parse. A missing value and a second word are errors too. For the failing cases the
  // remaining columns are fillers that are not compared.
  const caso casos[] = {
      {{"gomix", "g.GRA"}, true, {"gomix", "g.GRA"}, false, false, true},
      {{"gomix", "--tabla", "g.GRA"}, true, {"gomix", "g.GRA"}, true, false, true},
      {{"gomix", "--analiza", "i+i", "g.GRA"}, true, {"gomix", "g.GRA"}, false, true, true},
      {{"gomix", "g.GRA", "--sin-traza", "--analiza-fichero", "w"}, true, {"gomix", "g.GRA"}, false, true, false},
      {{"gomix", "--analiza"}, false, {}, false, false, false},
      {{"gomix", "--analiza", "a", "--analiza", "b", "g.GRA"}, false, {}, false, false, false},
      {{"gomix", "--sin-traza", "g.GRA"}, false, {}, false, false, false},
  };
  for (const caso& c : casos) {
    // The function takes writable char pointers, so it works on a copy. The pointers are collected
    // once the copy is complete, and the copy is not resized afterwards, so they stay valid.
    std::vector<std::string> copia = c.argumentos;
    std::vector<char*> argv;
    for (std::string& s : copia) argv.push_back(s.data());
    int argc = static_cast<int>(argv.size());
    gomix::peticion_ll1 p;
    SCOPED_TRACE(c.argumentos.size());
    const bool bien = gomix::quita_opciones_ll1(argc, argv.data(), p);
    ASSERT_EQ(bien, c.bien);
    if (!bien) continue;
    // The options are removed in place: argc shrinks and the arguments that remain move to the
    // front, so just the first argc pointers are compared.
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), c.quedan);
    EXPECT_EQ(p.tabla, c.tabla);
    EXPECT_EQ(p.analiza, c.analiza);
    EXPECT_EQ(p.traza, c.traza);
  }
}

}  // namespace
