/*
 * Checks the path from the text of a grammar to the printed FIRST and FOLLOW sets, and some of the
 * routines on the way. The helpers empty the global g, run the reader inside en_proceso and, if
 * asked, the whole calculation, then hand back the status and the console text; tabla turns the
 * rules left in g into a string to compare. Since g is shared, a test of a single phase must first
 * read a grammar, then call inicializar and the phases in order: nullables, FIRST, collection,
 * completion. The last tests push size and recursion depth.
 */
#include "gomix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "en_proceso.h"
#include "resumen.h"

namespace {

using gomix::g;

// What a run of the reader, or of the whole calculation, left behind.
struct resultado {
  int estado = 0;     // 0, or the status the program ended with
  std::string texto;  // console output (CR LF expanded)
};

// Reads `fichero` into g; with `calcula`, runs every phase and the report.
resultado corre(std::string_view fichero, bool calcula) {
  // The reset drops what an earlier run left in g; what this run puts there stays for the caller
  // to look at, which is how tabla and the tests of single routines get their grammar.
  g = {};
  // A malformed file makes the program end; en_proceso gives that end back as a status, so the
  // test goes on.
  const prueba::ejecucion e = prueba::en_proceso([&] {
    scan::entrada f(fichero);
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    if (calcula) gomix::calcula_e_imprime();
  });
  return {e.estado, e.consola};
}

// A run of the reader on the file named g.GRA, with the note it left on
// standard error in code page 437 (the console's form on a pipe).
struct con_nota {
  resultado r;
  std::string nota;
};
con_nota corre_con_nota(std::string_view fichero) {
  g = {};
  setenv(texto::variable_consola, "cp437", 1);
  testing::internal::CaptureStderr();
  const prueba::ejecucion e = prueba::en_proceso([&] {
    scan::entrada f(fichero);
    // Without a name the reader leaves no note on standard error, as the end of
    // SaysWhereAndWhyOnStandardError shows.
    f.pon_nombre("g.GRA");
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
  });
  std::string nota = testing::internal::GetCapturedStderr();
  unsetenv(texto::variable_consola);
  return {{e.estado, e.consola}, nota};
}

// The rule table as "index:[numbers][numbers] index:- ...", - for no rule line.
std::string tabla() {
  std::string s;
  for (std::size_t nt = 0; nt < g.gram.size(); ++nt) {
    if (!s.empty()) s += ' ';
    s += std::to_string(nt) + ':';
    if (g.gram[nt] == nullptr) {
      s += '-';
      continue;
    }
    for (gomix::alternativa alt : gomix::alternativas(g.gram[nt].get())) {
      EXPECT_EQ(alt.back(), gomix::fin_alternativa);
      s += '[';
      // The last character is the terminator just checked, so it is left out; an alternative that
      // is nothing but its terminator gives [].
      for (std::size_t i = 0; i + 1 < alt.size(); ++i) {
        if (i > 0) s += ' ';
        s += std::to_string(gomix::sim_to_num(alt[i]));
      }
      s += ']';
    }
  }
  return s;
}

// clang-format off
const std::string numero = "Error: N\xA3" "mero de s\xA1" "mbolos leidos no coincide con los esperados\r\n";
// The literals are cut after an escape because in \xA1do the d would be read as one more
// hexadecimal digit.
const std::string izquierda =
    "Error: Le\xA1" "do un s\xA1" "mbolo distinto de los no terminales en la izquierda de una regla\r\n";
const std::string desconocido = "Error: Le\xA1" "do un s\xA1" "mbolo desconocido\r\n";
// clang-format on
const std::string fin = "Error: Fin de fichero inesperado\r\n";
const std::string memoria = "Imposible alojar memoria.";

const std::string ejemplo =
    "10\n+ * ( ) i\nE X T Y F\nE -> T X\nX -> + T X | \xEE\nT -> F Y\nY -> * F Y | \xEE\nF -> ( E ) | i\n";
// Symbols are numbered in the order declared: + to i are 0 to 4, and E X T Y F are 5 to 9. So E ->
// T X is [7 6], the empty alternative of X is [] and F is [2 5 3][4].
const std::string tabla_ejemplo = "0:[7 6] 1:[0 7 6][] 2:[9 8] 3:[1 9 8][] 4:[2 5 3][4]";

// The expected tables show the rules of the format: blanks between symbols mean nothing, a run of
// bars and newlines that starts with a bar is one separator, a line end without a bar before it
// ends the rule, and the arrow may be missing in whole or in half.
TEST(LeeGram, ReadsTheRuleTable) {
  struct caso {
    const char* nombre;
    std::string fichero;
    std::string alfabeto;
    std::uint32_t num_term;
    std::string tabla;
  };
  // As many rule lines are read as there are nonterminals declared, whatever their left sides.
  // With S and A declared and the lines S->a, S->b, A->b, the second replaces the first and the
  // third is not read, so the table is 0:[1] 1:-. A character declared twice means its first
  // number: in "abaSa" a is 0, not 2 or 4.
  const caso casos[] = {
      // clang-format off
      {"example", ejemplo, "+*()iEXTYF", 5, tabla_ejemplo},
      {"example without blanks", "10\n+*()i\nEXTYF\nE->TX\nX->+TX|\xEE\nT->FY\nY->*FY|\xEE\nF->(E)|i\n", "+*()iEXTYF",
       5, tabla_ejemplo},
      {"example, rules in another order",
       "10\n+ * ( ) i\nE X T Y F\nF -> ( E ) | i\nY -> * F Y | \xEE\nT -> F Y\nE -> T X\nX -> + T X | \xEE\n",
       "+*()iEXTYF", 5, tabla_ejemplo},
      {"tabs, blanks around the arrow, sign and blanks before the count",
       "  +10 \n\t+ *\t ( )i  \n\tE X\tT Y F\t\n\tE\t->\tT X\nX->+TX|\xEE\nT->FY\nY->*FY|\xEE\nF->(E)|i",
       "+*()iEXTYF", 5, tabla_ejemplo},
      {"empty lines everywhere", "\n3\n\n\na b\n\n\nS\n\n\nS->a|\n\n\nb\n\n", "abS", 2, "0:[0][1]"},
      {"bar continues on the next line", "4\n+ i\nE T\nE->E+T|\nT\nT->i\n", "+iET", 2, "0:[2 0 3][3] 1:[1]"},
      {"two bars are one separator", "3\na b\nA\nA->a||b\n", "abA", 2, "0:[0][1]"},
      {"bars and newlines in one run", "3\na b\nA\nA->a|\n|\n\n|b\n", "abA", 2, "0:[0][1]"},
      {"blanks before a bar and after a symbol", "3\na b\nA\nA->a \t|b  \t\n", "abA", 2, "0:[0][1]"},
      {"blanks after a bar on the same line", "3\na b\nA\nA->a|  b\n", "abA", 2, "0:[0][1]"},
      {"epsilon inside an alternative", "3\na b\nA\nA->a\xEE" "b\n", "abA", 2, "0:[0 1]"},
      // clang-format on
      {"two epsilons", "3\na b\nA\nA->\xEE\xEE\n", "abA", 2, "0:[]"},
      {"epsilon then b", "3\na b\nA\nA->\xEE|b\n", "abA", 2, "0:[][1]"},
      {"epsilon with blanks around", "3\na b\nA\nA-> \xEE a \xEE | \xEE \n", "abA", 2, "0:[0][]"},
      {"a bar at the start of a line is swallowed", "4\na c\nS b\nS->a\n|b->c\n", "acSb", 2, "0:[0] 1:[1]"},
      {"no arrow", "3\nb c\nA\nA b|c\n", "bcA", 2, "0:[0][1]"},
      {"half an arrow", "3\nb c\nA\nA-b|c\n", "bcA", 2, "0:[0][1]"},
      {"arrow characters as symbols", "4\n- >\nA B\nA->->|>\nB->>-\n", "->AB", 2, "0:[0 1][1] 1:[1 0]"},
      {"no final newline", "3\na b\nA\nA->a|b", "abA", 2, "0:[0][1]"},
      {"no final newline after blanks", "3\na b\nA\nA->a|b  ", "abA", 2, "0:[0][1]"},
      {"CR LF line ends", "3\r\na b\r\nA\r\nA->a|\r\nb\r\n", "abA", 2, "0:[0][1]"},
      {"Ctrl-Z ends the input", "3\na b\nA\nA->a\x1A|b\nZ", "abA", 2, "0:[0]"},
      {"symbols beyond the count start the first rule line", "3\na\nS A S->a\nA->S\n", "aSA", 1, "0:[0] 1:[1]"},
      {"a second line replaces the first; A gets none", "4\na b\nS A\nS->a\nS->b\nA->b\n", "abSA", 2, "0:[1] 1:-"},
      {"a character declared twice is its first declaration", "5\na b a\nS a\nS->b\nS->a b\n", "abaSa", 3,
       "0:[0 1] 1:-"},
      {"a character declared as terminal and nonterminal", "4\na b\nS b\nS->a\nS->b\n", "abSb", 2, "0:[1] 1:-"},
      {"dollar as a terminal", "3\n$ a\nS\nS->$a\n", "$aS", 2, "0:[0 1]"},
      {"epsilon may be declared and named on the left", "2\na\n\xEE\n\xEE->a\xEE\n", "a\xEE", 1, "0:[0]"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    resultado r = corre(c.fichero, false);
    ASSERT_EQ(r.estado, 0) << r.texto;
    EXPECT_EQ(r.texto, "");
    EXPECT_EQ(g.alfabeto, c.alfabeto);
    EXPECT_EQ(g.num_simb, c.alfabeto.size());
    EXPECT_EQ(g.num_term, c.num_term);
    EXPECT_EQ(g.num_no_term, c.alfabeto.size() - c.num_term);
    EXPECT_EQ(tabla(), c.tabla);
  }
}

// A symbol is due after the arrow and after a separator. In "S->a| " the blank closes the run of
// bars and newlines, so the line end comes where a symbol is due and counts as unknown, while
// "S->a|" followed at once by line ends runs into the end of the file. In "S - > a" the lone -
// passes for the arrow and > is read as a symbol.
TEST(LeeGram, EndsOnEveryMalformedFile) {
  struct caso {
    const char* nombre;
    std::string fichero;
    const std::string& mensaje;
  };
  // The count must equal the symbols on the two declaration lines. 4294967298 is 2^32 + 2, so a
  // count wrapped to 32 bits would pass as 2, just the number declared; the case makes sure that
  // it does not. A count of 0, a missing number or a terminal line that uses up the whole count
  // gives the memory message instead.
  const caso casos[] = {
      {"fewer symbols than the count", "4\na\nS\nS->a\n", numero},
      {"blank-only line between the declaration lines", "3\na b\n  \nS\nS->a\n", numero},
      {"end of input in the terminal line", "5\na b", numero},
      {"end of input in the nonterminal line", "5\na b\nS", numero},
      {"end of input right after the count", "3", numero},
      {"a count of 2^32 - 1", "4294967295\na\nS\nS->a\n", numero},
      {"a count that overflows 32 bits", "4294967298\na\nS\nS->a\n", numero},
      {"a count far beyond 32 bits", "99999999999999999999999\na\nS\nS->a\n", numero},
      {"a negative count", "-2\na\nS\nS->a\n", numero},
      {"a huge count in a tiny file", "2000000000\na b\nS A\n", numero},
      {"a terminal on the left", "2\na\nS\na->a\n", izquierda},
      {"an undeclared character on the left", "2\na\nS\nX->a\n", izquierda},
      {"blank-only line after the nonterminal line", "2\na\nS\n \t\nS->a\n", izquierda},
      {"blank-only line between rule lines", "3\na\nS A\nS->a\n  \nA->a\n", izquierda},
      {"unknown symbol", "2\na\nS\nS->ab\n", desconocido},
      {"alternative left empty before a bar", "3\na b\nS\nS->|b\n", desconocido},
      {"nothing after the arrow", "2\na\nS\nS->\n", desconocido},
      {"a blank after a final bar", "3\na b\nS\nS->a| \nb\n", desconocido},
      {"an arrow split by a blank", "2\na\nS\nS - > a\n", desconocido},
      {"a count of 0", "0\na\nS\nS->a\n", memoria},
      {"no number at the start", "x\na\nS\nS->a\n", memoria},
      {"an empty file", "", memoria},
      {"the terminal line holds the whole count", "2\na S\nS\nS->a\n", memoria},
      {"the terminal line holds more than the count", "2\na b c\nS\n", memoria},
      {"end of input before all rule lines", "3\na\nS A\nS->a\n", fin},
      {"end of input after empty lines before a rule line", "3\na\nS A\nS->a\n\n\n", fin},
      {"end of input after blanks before a left side", "3\na\nS A\nS->a\n  ", fin},
      {"end of input after the left side", "2\na\nS\nS", fin},
      {"end of input after the left side and blanks", "2\na\nS\nS  ", fin},
      {"end of input inside the arrow", "2\na\nS\nS-", fin},
      {"end of input after the arrow", "2\na\nS\nS->", fin},
      {"end of input after the arrow and blanks", "2\na\nS\nS->  ", fin},
      {"end of input after a final bar", "2\na\nS\nS->a|", fin},
      {"end of input after a bar and a newline", "2\na\nS\nS->a|\n\n", fin},
      {"end of input after an epsilon and a bar", "2\na\nS\nS->\xEE|", fin},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    resultado r = corre(c.fichero, false);
    EXPECT_EQ(r.estado, 255);
    EXPECT_EQ(r.texto, c.mensaje);
  }
}

// Every message of the reader keeps its text on the console and is told on
// standard error with where it went wrong, what was there and what was due.
TEST(LeeGram, SaysWhereAndWhyOnStandardError) {
  struct caso {
    const char* nombre;
    std::string fichero;
    const std::string& mensaje;
    // File name, line and column, both counted from 1, then the reason, in code page 437. In the
    // first case the count stands behind an empty line and a blank, hence g.GRA:2:2. The line end
    // is not part of it and is added at the comparison.
    std::string nota;
  };
  // clang-format off
  const caso casos[] = {
      {"fewer symbols than the count", "\n 4\na\nS\nS->a\n", numero,
       "g.GRA:2:2: la cuenta anuncia 4 s\xA1" "mbolos y las l\xA1" "neas de terminales y no terminales tienen 2"},
      {"end of input in the declarations", "5\na b\nS", numero,
       "g.GRA:1:1: la cuenta anuncia 5 s\xA1" "mbolos y las l\xA1" "neas de terminales y no terminales tienen 3 "
       "antes del fin del fichero"},
      {"a count that overflows", "4294967298\na\nS\nS->a\n", numero,
       "g.GRA:1:1: la cuenta de s\xA1" "mbolos no cabe en 32 bits y las l\xA1" "neas de terminales y no terminales "
       "tienen 2"},
      {"a terminal on the left", "2\na\nS\n  a->a\n", izquierda,
       "g.GRA:4:3: se esperaba un no terminal a la izquierda de una regla y se encontr\xA2 \xAE" "a\xAF, que es un "
       "terminal"},
      {"an undeclared character on the left", "2\na\nS\nX->a\n", izquierda,
       "g.GRA:4:1: se esperaba un no terminal a la izquierda de una regla y se encontr\xA2 \xAEX\xAF, que no est\xA0 "
       "declarado"},
      {"a blank-only line between rule lines", "3\na\nS A\nS->a\n  \nA->a\n", izquierda,
       "g.GRA:5:3: se esperaba un no terminal a la izquierda de una regla y se encontr\xA2 el fin de la l\xA1" "nea"},
      {"an unknown symbol", "2\na\nS\nS -> a b\n", desconocido,
       "g.GRA:4:8: s\xA1" "mbolo desconocido \xAE" "b\xAF en la regla de \xAES\xAF: se esperaba un terminal o un no "
       "terminal declarado"},
      {"a control character", "2\na\nS\nS->a\x01\n", desconocido,
       "g.GRA:4:5: s\xA1" "mbolo desconocido el byte 0x01 en la regla de \xAES\xAF: se esperaba un terminal o un no "
       "terminal declarado"},
      {"an alternative left empty before a bar", "3\na b\nS\nS->a | | b\n", desconocido,
       "g.GRA:4:8: alternativa vac\xA1" "a en la regla de \xAES\xAF: se esperaba un s\xA1" "mbolo y se encontr\xA2 "
       "\xAE|\xAF; una alternativa vac\xA1" "a se escribe \xEE"},
      {"nothing after the arrow", "2\na\nS\nS->\n", desconocido,
       "g.GRA:4:4: alternativa vac\xA1" "a en la regla de \xAES\xAF: se esperaba un s\xA1" "mbolo y se encontr\xA2 "
       "el fin de la l\xA1" "nea; una alternativa vac\xA1" "a se escribe \xEE"},
      {"a blank after a final bar", "3\na b\nS\nS->a| \nb\n", desconocido,
       "g.GRA:4:7: alternativa vac\xA1" "a en la regla de \xAES\xAF: se esperaba un s\xA1" "mbolo y se encontr\xA2 "
       "el fin de la l\xA1" "nea; una alternativa vac\xA1" "a se escribe \xEE"},
      {"a final bar meant as an empty alternative", "6\n+ i\nE X T T\nE -> T X\nX -> + T X |\nT -> i\n",
       desconocido,
       "g.GRA:6:3: s\xA1" "mbolo desconocido \xAE-\xAF en la regla de \xAEX\xAF: se esperaba un terminal o un no "
       "terminal declarado; la l\xA1" "nea anterior acaba en \xAE|\xAF, as\xA1 que la regla sigue en esta, y una "
       "alternativa vac\xA1" "a se escribe \xEE"},
      {"a bar first on a line is no continuation", "3\na b\nS\nS->a|b|-\n", desconocido,
       "g.GRA:4:8: s\xA1" "mbolo desconocido \xAE-\xAF en la regla de \xAES\xAF: se esperaba un terminal o un no "
       "terminal declarado"},
      {"end of input after a final bar", "2\na\nS\nS->a|\n\n", fin,
       "g.GRA:6:1: el fichero acaba en la regla de \xAES\xAF tras \xAE|\xAF; una alternativa vac\xA1" "a se escribe "
       "\xEE"},
      {"end of input after the arrow", "2\na\nS\nS->", fin,
       "g.GRA:4:4: el fichero acaba en la regla de \xAES\xAF; se esperaba un s\xA1" "mbolo"},
      {"end of input before all rule lines", "3\na\nS A\nS->a\n", fin,
       "g.GRA:5:1: se esperaban 2 l\xA1" "neas de reglas, una por no terminal, y el fichero acaba tras 1"},
  };
  // clang-format on
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    con_nota r = corre_con_nota(c.fichero);
    EXPECT_EQ(r.r.estado, 255);
    EXPECT_EQ(r.r.texto, c.mensaje);
    EXPECT_EQ(r.nota, c.nota + "\r\n");
  }
  // A text without a name, and a file read whole, note nothing.
  g = {};
  // One capture spans both runs: the first ends in an error and still notes nothing, as corre
  // gives the text no name.
  testing::internal::CaptureStderr();
  EXPECT_EQ(corre("2\na\nS\nS->b\n", false).estado, 255);
  EXPECT_EQ(corre(ejemplo, false).estado, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The rule table holds the rules read, never a place per declared
// nonterminal: only first declarations can have rules.
TEST(LeeGram, TheRuleTableHoldsOnlyTheRulesRead) {
  // The file declares a, then S 100000 times, then B, which makes n + 2 symbols and n + 1
  // nonterminals: S is number 0 with its repeats at 1 to n - 1, and B is n.
  constexpr std::uint32_t n = 100000;
  std::string fichero = std::to_string(n + 2) + "\na\n" + std::string(n, 'S') + "B\n";
  for (std::uint32_t i = 0; i < n; ++i) fichero += "S->a\n";
  fichero += "B->S\n";
  resultado r = corre(fichero, false);
  ASSERT_EQ(r.estado, 0) << r.texto;
  EXPECT_EQ(g.gram.size(), n + 1);
  EXPECT_NE(g.gram[0], nullptr);
  EXPECT_EQ(g.gram[1], nullptr);
  EXPECT_EQ(g.gram[n - 1], nullptr);
  ASSERT_NE(g.gram[n], nullptr);
  EXPECT_EQ(g.gram[n]->simbolos, "S\n");
  EXPECT_EQ(tabla().substr(0, 10), "0:[0] 1:- ");

  // Filled out of order and twice at 3: the table has to find each place by its number, not by the
  // order of arrival, and give null for those never filled.
  gomix::tabla_reglas t(5);
  EXPECT_EQ(t.size(), 5U);
  t.pon(3, std::make_unique<gomix::regla>(gomix::regla{"a\n"}));
  t.pon(1, std::make_unique<gomix::regla>(gomix::regla{"b\n"}));
  t.pon(3, std::make_unique<gomix::regla>(gomix::regla{"c\n"}));  // replaces the first
  EXPECT_EQ(t[0], nullptr);
  EXPECT_EQ(t[1]->simbolos, "b\n");
  EXPECT_EQ(t[2], nullptr);
  EXPECT_EQ(t[3]->simbolos, "c\n");
  EXPECT_EQ(t[4], nullptr);
}

TEST(LeeGram, AcceptsRulesAndBlankRunsOfAnyLength) {
  // 300 alternatives of 300 symbols each, every symbol behind 200 blanks.
  std::string fichero = "3\na b\nS\nS->";
  // The file comes to some 18 million bytes, 300 x 300 symbols of 201 bytes each, of which the
  // rule keeps 90000 symbols; no small fixed buffer for a line or a run of blanks would do.
  const std::string blancos(200, ' ');
  std::string esperada = "0:";
  for (int alt = 0; alt < 300; ++alt) {
    if (alt > 0) fichero += "|";
    esperada += '[';
    for (int i = 0; i < 300; ++i) {
      fichero += blancos + (i % 2 == 0 ? "a" : "b");
      if (i > 0) esperada += ' ';
      esperada += i % 2 == 0 ? '0' : '1';
    }
    esperada += ']';
  }
  fichero += "\n";
  resultado r = corre(fichero, false);
  ASSERT_EQ(r.estado, 0) << r.texto;
  EXPECT_EQ(tabla(), esperada);
}

// The rule read is kept as it was read: no second copy beside the buffer.
TEST(CopiaBuff, TakesTheBufferAsTheRule) {
  // Forty characters are too many for a std::string to hold inside itself in the common libraries,
  // so the text lies on the heap and a move hands over its address; with a short text the check of
  // data() would mean nothing.
  const std::string largo(40, 'a');
  const std::string texto = largo + "\n\nc\n";
  std::string buf = texto;
  const char* datos = buf.data();
  std::unique_ptr<gomix::regla> r = gomix::copia_buff(buf, 3, texto.size());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->simbolos, texto);
  EXPECT_EQ(r->simbolos.data(), datos);
  EXPECT_TRUE(buf.empty());
  std::vector<std::string_view> partes;
  for (gomix::alternativa alt : gomix::alternativas(r.get())) partes.push_back(alt);
  // Each alternative comes with its terminator, so an empty one is the single character \n.
  EXPECT_EQ(partes, (std::vector<std::string_view>{largo + "\n", "\n", "c\n"}));
  // A null rule is an empty range, so a loop over the alternatives of a nonterminal without a rule
  // does nothing.
  EXPECT_FALSE(gomix::alternativas(nullptr).begin() != gomix::alternativas(nullptr).end());
}

// One record of the report, as written.
std::string registro(std::string_view nt, std::string_view primeros, std::string_view siguientes) {
  // The line end stands before the record, and each element brings its own blank: registro("A",
  // "", "$ ") is a line end, First(A) = { }, two tabs and Follow(A) = { $ }.
  return "\r\nFirst(" + std::string(nt) + ") = { " + std::string(primeros) + "}\t\tFollow(" + std::string(nt) +
         ") = { " + std::string(siguientes) + "}";
}

TEST(Informe, GivesTheSetsOfEachNonterminal) {
  const std::string e = "\xEE ";
  struct caso {
    const char* nombre;
    std::string fichero;
    std::string informe;
  };
  // Some of the sets traced: in S->BXY|BXZ each of X, Y and Z is nullable, so B is followed by x,
  // by y or z, and by what follows S, which gives x y z $. In S->aS$ the terminal $ and the end
  // marker are two elements that look alike, hence $ $. The end marker goes to nonterminal 0 even
  // when its character means a terminal: with a declared on both lines, First(a) is empty and
  // Follow(a) is $.
  const caso casos[] = {
      {"example", ejemplo,
       registro("E", "( i ", ") $ ") + registro("X", "+ " + e, ") $ ") + registro("T", "( i ", "+ ) $ ") +
           registro("Y", "* " + e, "+ ) $ ") + registro("F", "( i ", "+ * ) $ ")},
      {"cycle through three nonterminals", "8\nw y x v z\nS A B\nS->wA|Bz\nA->yB\nB->xS|v\n",
       registro("S", "w x v ", "z $ ") + registro("A", "y ", "z $ ") + registro("B", "x v ", "z $ ")},
      {"FIRST through a cycle, the later nonterminal first", "6\nx y w z\nA B\nA->Bx|y\nB->Az|w\n",
       registro("A", "y w ", "z $ ") + registro("B", "y w ", "x ")},
      {"nullability resting on a lower index", "3\na\nS A\nS->Aa|\xEE\nA->S\n",
       registro("S", "a " + e, "a $ ") + registro("A", "a " + e, "a ")},
      {"A -> A: nothing at all", "2\na\nA\nA->A\n", registro("A", "", "$ ")},
      {"left recursion with epsilon", "2\na\nA\nA->Aa|\xEE\n", registro("A", "a " + e, "a $ ")},
      {"all alternatives epsilon", "2\na\nA\nA->\xEE|\xEE\xEE\n", registro("A", e, "$ ")},
      {"nullable prefix before a terminal", "5\nb d\nA B N\nA->BNd\nB->b|\xEE\nN->\xEE\n",
       registro("A", "b d ", "$ ") + registro("B", "b " + e, "d ") + registro("N", e, "d ")},
      {"nullable tail inherits", "4\nb\nA B N\nA->BN\nB->b\nN->\xEE|b\n",
       registro("A", "b ", "$ ") + registro("B", "b ", "b $ ") + registro("N", "b " + e, "$ ")},
      {"one nonterminal before a different nullable run in each alternative",
       "9\nb x y z\nS B X Y Z\nS->BXY|BXZ\nB->b\nX->x|\xEE\nY->y|\xEE\nZ->z|\xEE\n",
       registro("S", "b ", "$ ") + registro("B", "b ", "x y z $ ") + registro("X", "x " + e, "y z $ ") +
           registro("Y", "y " + e, "$ ") + registro("Z", "z " + e, "$ ")},
      {"own rule end inherits from itself", "2\na\nA\nA->aA|a\n", registro("A", "a ", "$ ")},
      {"two nonterminals inheriting from each other", "5\nc d\nS A B\nS->Ac|Bd\nA->B\nB->A|c\n",
       registro("S", "c ", "$ ") + registro("A", "c ", "c d ") + registro("B", "c ", "c d ")},
      {"unreachable nonterminal, start symbol unused", "4\na\nS U V\nS->a\nU->Va\nV->a\n",
       registro("S", "a ", "$ ") + registro("U", "a ", "") + registro("V", "a ", "a ")},
      {"dollar as a terminal stands twice", "3\na $\nS\nS->aS$|\xEE\n", registro("S", "a " + e, "$ $ ")},
      {"elements in terminal order, not rule order", "4\nc b a\nS\nS->a|b|c\n", registro("S", "c b a ", "$ ")},
      {"nonterminals in declaration order", "4\na\nS A B\nB->a\nA->B\nS->AB\n",
       registro("S", "a ", "$ ") + registro("A", "a ", "a ") + registro("B", "a ", "a $ ")},
      {"a rule line replaced, a nonterminal without alternatives", "4\na b\nS A\nS->a\nS->b\nA->b\n",
       registro("S", "b ", "$ ") + registro("A", "", "")},
      {"repeats have empty sets", "6\na b a\nS S A\nS->b\nA->\xEE\nS->Aa|b\n",
       registro("S", "a b ", "$ ") + registro("S", "", "") + registro("A", e, "a ")},
      {"start symbol declared as a terminal still gets the end marker", "4\na\na S B\nS->aB\nB->S|a\nS->a\n",
       registro("a", "", "$ ") + registro("S", "a ", "") + registro("B", "a ", "")},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    resultado r = corre(c.fichero, true);
    ASSERT_EQ(r.estado, 0) << r.texto;
    EXPECT_EQ(r.texto, c.informe);
  }
}

// The report in each of the console's forms, a run of repeats included
// that is long enough to be written in blocks of copies of its record:
// the character \xA5 is a nonterminal (Ñ in UTF-8).
TEST(Informe, RepeatsAreWrittenInTheConsolesForm) {
  constexpr int repeticiones = 5000;
  // a, S and 5001 declarations of the one character make 5003 symbols, and the first of the 5001
  // is the live one.
  std::string fichero = std::to_string(repeticiones + 3) + "\na\nS";
  for (int i = 0; i <= repeticiones; ++i) fichero += " \xA5";
  fichero += "\nS->a\xA5|\xEE\n";
  for (int i = 0; i <= repeticiones; ++i) fichero += "\xA5->a\n";  // one rule line per declaration
  struct caso {
    texto::forma forma;
    std::string_view fin, enie, epsilon;  // the line end, Ñ and ε in that form
  };
  const caso casos[] = {
      {texto::forma::CP437_CRLF, "\r\n", "\xA5", "\xEE"},
      {texto::forma::UTF8_LF, "\n", "\xC3\x91", "\xCE\xB5"},
      {texto::forma::UTF8_CRLF, "\r\n", "\xC3\x91", "\xCE\xB5"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.forma));
    const std::string n(c.fin), enie(c.enie), e(c.epsilon);
    std::string esperado = n + "First(S) = { a " + e + " }\t\tFollow(S) = { $ }" + n + "First(" + enie +
                           ") = { a }\t\tFollow(" + enie + ") = { $ }";
    for (int i = 0; i < repeticiones; ++i) esperado += n + "First(" + enie + ") = { }\t\tFollow(" + enie + ") = { }";
    g = {};
    const prueba::ejecucion r = prueba::en_proceso([&] {
      basic::consola().cambia_forma(c.forma);
      scan::entrada f(fichero);
      g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
      gomix::calcula_e_imprime();
    });
    ASSERT_EQ(r.estado, 0) << r.consola.substr(0, 200);
    EXPECT_EQ(r.consola.size(), esperado.size());
    // Compared as a truth value so that a failure prints the first 200 characters and not two
    // texts of more than 150000 bytes.
    EXPECT_EQ(r.consola == esperado, true) << r.consola.substr(0, 200);
  }
}

// The routines on the rest of an alternative, once every set is final, on
// the example (terminals + * ( ) i, nonterminals E X T Y F).
TEST(RestoDeAlternativa, NullableAndFirstOfASuffix) {
  ASSERT_EQ(corre(ejemplo, true).estado, 0);
  struct caso {
    std::string_view resto;  // characters, then the terminator
    gomix::boolean anulable;
    std::string primeros;  // terminal characters, in terminal order
  };
  // In XYi, X adds + and is nullable, Y adds * and is nullable, i is added and ends the walk, so
  // the set is +*i and the rest is not nullable.
  const caso casos[] = {
      {"TX\n", gomix::FALSE, "(i"}, {"X\n", gomix::TRUE, "+"},      {"\n", gomix::TRUE, ""},
      {"XY\n", gomix::TRUE, "+*"},  {"XYi\n", gomix::FALSE, "+*i"}, {")E\n", gomix::FALSE, ")"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(std::string(c.resto));
    EXPECT_EQ(gomix::es_anulable_alt(c.resto), c.anulable);
    // The walk adds to g.cnj_pri and marks g.visitados; left from the case before, one would show
    // foreign elements and the other would cut the walk short.
    sets::cnjvac(*g.cnj_pri);
    sets::cnjvac(*g.visitados);
    gomix::busca_primeros_alt(c.resto);
    std::string primeros;
    for (std::uint32_t t = 0; t < 5; ++t)
      if (sets::cnjper(*g.cnj_pri, t) == 1) primeros += "+*()i"[t];
    EXPECT_EQ(primeros, c.primeros);
  }
  const gomix::boolean anulables[] = {gomix::FALSE, gomix::TRUE, gomix::FALSE, gomix::TRUE, gomix::FALSE};
  for (std::uint32_t nt = 0; nt < 5; ++nt) EXPECT_EQ(gomix::es_anulable_nt(nt), anulables[nt]) << nt;
}

// The summary of one rule S over the terminals a to h: each alternative
// of up to 255 symbols once, in the order met, and the longer ones (and
// those the limits leave out) in stretches of the rule, joined across
// short gaps.
TEST(Resumen, KeepsEachAlternativeOnceAndWalksTheLongestWhereTheyStand) {
  const std::string largo30(30, 'a'), largo255(255, 'b'), largo256(256, 'c');
  std::string corridas;  // 40 repeats of "a", 80 bytes between two long alternatives
  for (int i = 0; i < 40; ++i) corridas += "|a";
  struct caso {
    const char* nombre;
    std::string regla;  // right side of S
    gomix::limites limites;
    // The alternatives kept apart, each with its terminator, in one string; an empty one is a bare
    // \n.
    std::string propias;
    std::vector<std::string> tramos;  // the pieces after propias
  };
  const gomix::limites holgados{};
  // The limits in the last cases: {1, 100} keeps only a, so b|a|b is left, and the a inside it is
  // a gap short enough to be walked again, giving one stretch b a b. The second number caps what
  // is kept in all: at 5, ab is kept and cd is not. Between two alternatives of 256 symbols a gap
  // of one a is joined, while one of 80 bytes parts the stretches.
  const caso casos[] = {
      {"repeats left out, the empty one included", "a|b|a|ab|ba|ab|\xEE|\xEE", holgados, "a\nb\nab\nba\n\n", {}},
      {"seven symbols are one key", "abcdefg|abcdefg", holgados, "abcdefg\n", {}},
      {"longer ones are told apart by their bytes", "abcdefgh|abcdefhg|abcdefgh", holgados, "abcdefgh\nabcdefhg\n", {}},
      {"the end of a long one found by a search", largo30 + "|b|" + largo30, holgados, largo30 + "\nb\n", {}},
      {"255 symbols are kept apart", largo255 + "|" + largo255, holgados, largo255 + "\n", {}},
      {"256 are walked where they stand, and a short gap again",
       largo256 + "|a|" + largo256,
       holgados,
       "a\n",
       {largo256 + "\na\n" + largo256 + "\n"}},
      {"a long gap parts the stretches",
       largo256 + corridas + "|" + largo256,
       holgados,
       "a\n",
       {largo256 + "\n", largo256 + "\n"}},
      {"one alternative kept apart per rule", "a|b|a|b", {1, 100}, "a\n", {"b\na\nb\n"}},
      {"nothing kept apart", "a|abcdefgh|a|abcdefgh", {0, 100}, "", {"a\nabcdefgh\na\nabcdefgh\n"}},
      {"room for one in all", "ab|cd|ab|cd", {100, 5}, "ab\n", {"cd\nab\ncd\n"}},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_EQ(corre("9\na b c d e f g h\nS\nS->" + c.regla + "\n", false).estado, 0);
    gomix::inicializar();
    const gomix::resumen_reglas r = gomix::resume(c.limites);
    ASSERT_EQ(r.propias.size(), 1U);
    EXPECT_EQ(r.propias[0], c.propias);
    std::vector<std::string> tramos;
    for (std::string_view t : r.trozos[0]) tramos.emplace_back(t);
    std::vector<std::string> esperados = c.tramos;
    // trozos gives the alternatives kept apart as its first piece, and no such piece when there
    // are none.
    if (!c.propias.empty()) esperados.insert(esperados.begin(), c.propias);
    EXPECT_EQ(tramos, esperados);
  }
}

// The nullable nonterminals are found in the order C, B, A, E, D, long
// after S's alternatives began to wait: 151 of them wait on A, the
// decisive "ADE" first, then 124 wait on D, filling their blocks, so that
// "ADE" moves on into a block that A's list gave back, and S is found
// nullable only when D is.
TEST(BuscaAnulables, AlternativesWaitAcrossBlocksUntilTheirNonterminalIsNullable) {
  // Aa and Da end in a terminal and can never make S nullable; ADE alone can, once A, D and E all
  // are. C has the empty alternative, B and A follow from it, then E through A and D through E.
  std::string fichero = "7\na\nS A B C D E\nS->ADE";
  for (int i = 0; i < 150; ++i) fichero += "|Aa";
  for (int i = 0; i < 124; ++i) fichero += "|Da";
  fichero += "\nA->B\nB->C\nC->\xEE\nD->E\nE->a|A\n";
  resultado r = corre(fichero, true);
  ASSERT_EQ(r.estado, 0) << r.texto;
  for (std::uint32_t nt = 0; nt < 6; ++nt) {
    SCOPED_TRACE(nt);
    EXPECT_EQ(sets::cnjper(*g.anulables, nt), 1);
  }
  const std::string primero = registro("S", "a \xEE ", "$ ");
  EXPECT_EQ(r.texto.substr(0, primero.size()), primero);
}

// The turns of the completion, in the cycle S -> w A | B z, A -> y B,
// B -> x S | v: the first turn leaves A with the end marker only; the
// others complete it.
TEST(BuscaSiguientes, TurnsCompleteWhatACycleLeftPartial) {
  ASSERT_EQ(corre("8\nw y x v z\nS A B\nS->wA|Bz\nA->yB\nB->xS|v\n", false).estado, 0);
  gomix::inicializar();
  gomix::busca_anulables();
  gomix::busca_primeros();
  g.cnj_pri = sets::cnjini(5);
  for (std::uint32_t nt = 0; nt < 3; ++nt) gomix::recoger_siguientes(nt);
  sets::cnjins(*g.siguientes[0], 5);
  auto elementos = [](std::uint32_t nt) {
    std::string s;
    for (std::uint32_t t = 0; t <= 5; ++t)
      if (sets::cnjper(*g.siguientes[nt], t) == 1) s += t == 5 ? '$' : "wyxvz"[t];
    return s;
  };
  // The collection itself finds only z, from S->Bz; the rest is inherited: A from S, B from A and
  // S from B.
  EXPECT_EQ(elementos(0), "$");
  EXPECT_EQ(elementos(1), "");
  EXPECT_EQ(elementos(2), "z");
  // The turn of S goes to B, which goes to A, which finds S already visited and takes the $ that S
  // has so far. Then B adds $ to its z, and S takes both. A stays at $ until its own turn.
  sets::cnjvac(*g.visitados);
  gomix::completar(0);
  // S is final now; without its links it is taken as it stands when A asks for it.
  sets::cnjvac(*g.siguientes_nt[0]);
  EXPECT_EQ(elementos(0), "z$");
  EXPECT_EQ(elementos(1), "$");
  EXPECT_EQ(elementos(2), "z$");
  for (std::uint32_t nt = 1; nt < 3; ++nt) {
    sets::cnjvac(*g.visitados);
    gomix::completar(nt);
    sets::cnjvac(*g.siguientes_nt[nt]);
  }
  EXPECT_EQ(elementos(1), "z$");
}

// A file may declare a symbol many times over: only the first declaration
// of each character is live, and the report still lists every nonterminal.
TEST(Escala, HundredsOfThousandsOfRepeatedSymbols) {
  constexpr int n = 100000;
  // n times a, one b and n times S; b is terminal number n, after all the repeats of a.
  std::string fichero = std::to_string(2 * n + 1) + "\n";
  for (int i = 0; i < n; ++i) fichero += "a ";
  fichero += "b\n";
  for (int i = 0; i < n; ++i) fichero += "S ";
  fichero += "\n";
  for (int i = 0; i < n - 1; ++i) fichero += "S->a\n";
  // The last rule line replaces the n - 1 before it, and it alone shapes the sets: First(S) is a
  // and Follow(S) is b $.
  fichero += "S->Sb|a";
  std::string esperado = registro("S", "a ", "b $ ");
  for (int i = 1; i < n; ++i) esperado += registro("S", "", "");
  resultado r = corre(fichero, true);
  ASSERT_EQ(r.estado, 0) << r.texto.substr(0, 200);
  EXPECT_EQ(r.texto == esperado, true);
  EXPECT_EQ(g.terminales_vivos, (std::vector<gomix::simbolo>{0, n}));
}

TEST(Escala, AMillionNullableNonterminalsInOneRule) {
  // Each of the million A has the ones after it as its rest. Walking every rest to its end would
  // take about 5 x 10^11 steps, so the calculation has to do with far less.
  std::string fichero = "4\na b\nS A\nS->" + std::string(1000000, 'A') + "|b\nA->\xEE|a\n";
  resultado r = corre(fichero, true);
  ASSERT_EQ(r.estado, 0) << r.texto;
  EXPECT_EQ(r.texto, registro("S", "a b \xEE ", "$ ") + registro("A", "a \xEE ", "a $ "));
}

// Every byte that can stand for a nonterminal, in one cycle N0 -> a | Nk,
// Ni -> Ni-1: the passes for FIRST and the turn of N0 for FOLLOW each walk
// the whole chain, the deepest recursion the calculation can meet.
TEST(Escala, TheLongestChainOfNonterminals) {
  std::string nts;
  // Left out are the blanks, the line ends, Ctrl-Z, which ends the input, the bar, the terminal a
  // and epsilon: 8 of 256 bytes, which leaves 248. The arrow's own characters - and > stay in as
  // nonterminals.
  for (int b = 0; b < 256; ++b)
    if (b != ' ' && b != '\t' && b != '\n' && b != '\r' && b != 0x1A && b != '|' && b != 'a' && b != gomix::epsilon)
      nts += static_cast<char>(b);
  ASSERT_EQ(nts.size(), 248U);
  std::string fichero = std::to_string(nts.size() + 1) + "\na\n" + nts + "\n";
  // N0 closes the cycle by naming the last nonterminal, N247; the walk from there goes down to N1
  // and back to N0.
  fichero += nts.substr(0, 1) + "->a|" + nts.back() + "\n";
  for (std::size_t i = 1; i < nts.size(); ++i) fichero += nts.substr(i, 1) + "->" + nts[i - 1] + "\n";
  std::string esperado;
  // The a of N0 reaches every FIRST set along the chain, and its $ goes round the cycle through
  // the rule ends to every FOLLOW set.
  for (char c : nts) esperado += registro(std::string(1, c), "a ", "$ ");
  resultado r = corre(fichero, true);
  ASSERT_EQ(r.estado, 0) << r.texto;
  EXPECT_EQ(r.texto, esperado);
}

}  // namespace
