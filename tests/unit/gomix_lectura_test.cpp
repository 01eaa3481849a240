// The grammar reader's direct parse against the exact scans alone: on
// random grammar texts and on mutations of valid ones, with every error
// shape, CR LF, Ctrl-Z, UTF-8, ε, and blanks and bars in unusual places,
// both must leave the same tables, the same console text, the same note on
// standard error, the same status and the same reading position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "en_proceso.h"
#include "gomix.h"
#include "lectura_llana.h"

namespace {

using gomix::g;

// Everything a read leaves behind, as text.
struct lectura {
  int estado = 0;
  std::string consola;
  std::string nota;
  std::string tablas;  // counts, alphabet, every rule and where the reading stopped

  bool operator==(const lectura&) const = default;
};

std::ostream& operator<<(std::ostream& os, const lectura& l) {
  return os << "status " << l.estado << "\nconsole: " << l.consola << "\nnote: " << l.nota << "\ntables: " << l.tablas;
}

lectura lee(const std::string& bytes, bool llana) {
  g = {};
  lectura l;
  setenv(texto::variable_consola, "cp437", 1);
  testing::internal::CaptureStderr();
  scan::entrada f = scan::entrada::de_fichero(bytes, "g.GRA");
  const prueba::ejecucion e = prueba::en_proceso(
      [&] { g.gram = gomix::lectura_gra::lee_gramatica(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto, llana); });
  l.nota = testing::internal::GetCapturedStderr();
  unsetenv(texto::variable_consola);
  l.estado = e.estado;
  l.consola = e.consola;
  l.tablas = std::to_string(g.num_simb) + ' ' + std::to_string(g.num_term) + ' ' + std::to_string(g.num_no_term) +
             " [" + g.alfabeto + "]";
  for (std::size_t nt = 0; nt < g.gram.size() && e.estado == 0; ++nt) {
    l.tablas += ' ' + std::to_string(nt) + ':';
    l.tablas += g.gram[nt] == nullptr ? std::string("-") : '[' + g.gram[nt]->simbolos + ']';
  }
  l.tablas += " at " + std::to_string(f.posicion()) + (f.eof() ? " eof" : "");
  g = {};
  return l;
}

void compara(const std::string& bytes) {
  const lectura exacta = lee(bytes, false);
  const lectura llana = lee(bytes, true);
  ASSERT_EQ(llana, exacta) << "input: " << testing::PrintToString(bytes);
}

// Cases chosen by hand: every message, every place the direct parse hands
// over, and the plain shapes around the eight-byte steps.
TEST(LecturaLlana, GivesWhatTheScansGiveOnChosenFiles) {
  const std::string fijos[] = {
      // clang-format off
      "10\n+ * ( ) i\nE X T Y F\nE -> T X\nX -> + T X | \xEE\nT -> F Y\nY -> * F Y | \xEE\nF -> ( E ) | i\n",
      "10\r\n+*()i\r\nEXTYF\r\nE->TX\r\nX->+TX|\xEE\r\nT->FY\r\nY->*FY|\xEE\r\nF->(E)|i\r\n",
      "3\na b\nS\nS->aaaaaaaabbbbbbbb|abababab|a|b|ab|ba||a|\n|\n\n|b\n",
      "3\na b\nS\nS->aaaaaaa|bbbbbbb|aaaaaaa||bbbbbbb|\n\nab",
      "3\na b\nS\nS->a|b|a|b|a|b|a|b|a|b|a|b|a|b|a|b|a|b\n",
      "3\na b\nS\nS->a|b|a|b|a|b|a| b|a|b|a\tb|a|b|a|b|a\xEE" "b\n",
      "3\na b\nS\nS->abababa| |b\n", "3\na b\nS\nS->abababa|\n \nb\n", "3\na b\nS\nS->ababab|abab| \n",
      "3\na b\nS\nS->abababab|", "3\na b\nS\nS->abababab|\n\n", "3\na b\nS\nS->abababab", "3\na b\nS\nS->",
      "3\na b\nS\nS->abcabab\n", "3\na b\nS\nS->abababababc\n", "3\na b\nS\nS->ababab\x01" "abab\n",
      "3\na |\nS\nS->|a|a\n", "3\na |\nS\nS->a| |b\n", "3\na |\nS\nS->a|||a\n", "3\na |\nS\n|S->a\n",
      "4\na b\nS T\nS->a\n|b\nT->b\n", "4\na b\nS T\nS->a\n\n\nT->b\n", "4\na b\nS T\nS->a\n  \nT->b\n",
      "3\na\nS A\nS->a\n", "3\na\nS A\nS->a", "3\na\nS A\nS->a\n\n\n", "3\na\nS A\nS->a\n  ",
      "2\na\nS\nS", "2\na\nS\nS  ", "2\na\nS\nS-", "2\na\nS\nS->  ", "2\na\nS\nS - > a\n", "3\nb c\nA\nA b|c\n",
      "3\nb c\nA\nA-b|c\n", "4\n- >\nA B\nA->->|>\nB->>-\n", "2\na\nS\na->a\n", "2\na\nS\nX->a\n",
      "4\na b\nS A\nS->a\nS->b\nA->b\n", "5\na b a\nS a\nS->b\nS->a b\n", "2\na\n\xEE\n\xEE->a\xEE\n",
      "3\na\nS A S->a\nA->S\n", "2\na S\nS\nS->a\n", "4\na\nS\nS->a\n", "5\na b", "3", "", "x\na\nS\n",
      "0\na\nS\n", "4294967298\na\nS\nS->a\n", "3\na b\nA\nA->a\x1A|b\nZ", "3\na b\nA\nA->\xEE\xEE\n",
      "3\na b\nA\nA-> \xEE a \xEE | \xEE \n", "3\n\x00 b\nA\nA->\x00\x00\x00\x00\x00\x00\x00\x00\x00b|\x00\n",
      "3\n\xC3\xA1 b\nA\nA->\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1\xC3\xA1" "b|\xCE\xB5\n",
      "3\n\xC3\xA1 b\nA\nA->\xC3\xA1\xE2\x82\xAC" "b\n",
      "6\n+ i\nE X T T\nE -> T X\nX -> + T X |\nT -> i\n",
      // clang-format on
  };
  for (const std::string& f : fijos) {
    SCOPED_TRACE(testing::PrintToString(f));
    compara(f);
  }
  // A rule whose alternatives cross the eight-byte steps at every offset.
  for (int largo = 1; largo <= 20; ++largo) {
    std::string f = "3\na b\nS\nS->";
    for (int k = 0; k < 40; ++k) f += std::string(static_cast<std::size_t>(largo + k % 3), k % 2 ? 'a' : 'b') + '|';
    for (const char* cola : {"a\n", "|", " ", "\n|b", "c", "", "\xEE"}) {
      SCOPED_TRACE(largo);
      compara(f + cola);
    }
  }
}

// A random grammar text: a count near the declarations', declaration
// lines and rule lines of bytes drawn mostly from the declared ones, with
// blanks, bars, line ends, ε, undeclared bytes and arrows of every shape
// where they can stand and where they cannot.
class generador {
 public:
  explicit generador(std::uint32_t semilla) : rng_(semilla) {}

  std::string genera() {
    static const std::string pool = "abcS|AB-T>\xEE$";
    std::string terminales, no_terminales;
    for (int i = entre(1, 4); i > 0; --i) terminales += pool[static_cast<std::size_t>(entre(0, 4))];
    for (int i = entre(1, 4); i > 0; --i) no_terminales += pool[static_cast<std::size_t>(entre(3, 9))];
    const std::string salto = moneda(30) ? "\r\n" : "\n";
    std::string f = moneda(5) ? "" : std::to_string(terminales.size() + no_terminales.size() + (moneda(5) ? 1 : 0));
    f += salto + declaracion(terminales) + salto + declaracion(no_terminales) + salto;
    const std::string simbolos = terminales + no_terminales;
    for (int linea = entre(0, static_cast<int>(no_terminales.size()) + 1); linea > 0; --linea) {
      f += blancos(10) +
           (moneda(90) ? no_terminales[static_cast<std::size_t>(entre(0, static_cast<int>(no_terminales.size()) - 1))]
                       : pool[static_cast<std::size_t>(entre(0, 12))]);
      f += blancos(10);
      const int flecha = entre(1, 20);
      f += flecha == 1 ? "" : flecha == 2 ? "-" : flecha == 3 ? " - >" : "->";
      for (int alt = entre(1, 6); alt > 0; --alt) {
        f += blancos(15);
        for (int s = entre(0, 20); s > 0; --s) {
          const int que = entre(1, 100);
          if (que <= 80)
            f += simbolos[static_cast<std::size_t>(entre(0, static_cast<int>(simbolos.size()) - 1))];
          else if (que <= 88)
            f += blancos(3);
          else if (que <= 95)
            f += '\xEE';
          else
            f += "xz\x01\x00\xC3\xA1"[entre(0, 5)];
        }
        if (alt > 1) {
          f += '|';
          const int tras = entre(1, 100);
          if (tras > 80) f += tras <= 90 ? std::string(1, '|') : salto;
          if (tras > 95) f += '|';
        }
      }
      f += moneda(10) ? salto + salto : moneda(5) ? "" : salto;
    }
    if (moneda(5)) f.insert(f.begin() + entre(0, static_cast<int>(f.size())), '\x1A');
    if (moneda(10)) f.resize(static_cast<std::size_t>(entre(0, static_cast<int>(f.size()))));
    return f;
  }

  // A few bytes changed, inserted or removed.
  std::string muta(std::string f) {
    static const std::string bytes = "ab|\n \t\xEE-> S\r\x1A";
    for (int n = entre(1, 3); n > 0 && !f.empty(); --n) {
      const auto donde = static_cast<std::size_t>(entre(0, static_cast<int>(f.size()) - 1));
      const char b = bytes[static_cast<std::size_t>(entre(0, static_cast<int>(bytes.size()) - 1))];
      switch (entre(1, 3)) {
        case 1: f[donde] = b; break;
        case 2: f.insert(donde, 1, b); break;
        default: f.erase(donde, 1); break;
      }
    }
    return f;
  }

 private:
  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  bool moneda(int por_ciento) { return entre(1, 100) <= por_ciento; }
  std::string blancos(int max) {
    std::string s;
    if (moneda(50)) return s;
    for (int n = entre(0, max); n > 0; --n) s += moneda(70) ? ' ' : '\t';
    return s;
  }
  std::string declaracion(const std::string& simbolos) {
    std::string s = blancos(3);
    for (char c : simbolos) {
      s += c;
      s += blancos(3);
    }
    return s;
  }
  std::mt19937 rng_;
};

TEST(LecturaLlana, GivesWhatTheScansGiveOnRandomFiles) {
  generador gen(20270103);
  int leidas = 0;  // how many were whole grammars, so that both kinds are known to occur
  for (int n = 0; n < 4000; ++n) {
    const std::string f = gen.genera();
    compara(f);
    compara(gen.muta(f));
    leidas += lee(f, true).estado == 0 ? 1 : 0;
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(leidas, 100);
  EXPECT_LT(leidas, 3900);
}

// Long rules, so that the eight-byte steps take most of the text.
TEST(LecturaLlana, GivesWhatTheScansGiveOnLongRules) {
  std::mt19937 rng(7);
  const std::string bytes = "aaaabbbbS|||\n \xEE";
  for (int n = 0; n < 300; ++n) {
    std::string f = "4\na b\nS T\nS->a";
    const int largo = std::uniform_int_distribution<int>(10, 2000)(rng);
    const int raros = std::uniform_int_distribution<int>(0, 3)(rng);  // fewer bars, blanks and line ends
    for (int k = 0; k < largo; ++k) {
      const int i = std::uniform_int_distribution<int>(0, static_cast<int>(bytes.size()) - 1)(rng);
      f += i >= 9 && std::uniform_int_distribution<int>(0, raros)(rng) != 0 ? 'a' : bytes[static_cast<std::size_t>(i)];
    }
    f += "\nT->b\n";
    compara(f);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Two bars side by side, a blank, ε or an undeclared byte at every offset
// of a run of symbols, so that it falls in every place of the one or two
// words the direct parse takes at once, on a small text and on a large one.
TEST(LecturaLlana, GivesWhatTheScansGiveOnAnOddByteAtEveryOffset) {
  const std::string cola(std::size_t{1} << 20, '\n');
  for (const char* raro : {"||", "| |", " ", "\xEE", "z", "|\n|"}) {
    for (int antes = 0; antes <= 40; ++antes) {
      SCOPED_TRACE(testing::PrintToString(std::string(raro)) + " after " + std::to_string(antes));
      const std::string f = "4\na b\nS T\nS->" + std::string(static_cast<std::size_t>(antes), 'a') + raro +
                            std::string(40, 'b') + "|ab\nT->a\n";
      compara(f);
      if (antes % 8 == 0) compara(f + cola);
    }
  }
}

// The same on a text of more than a megabyte (a tail that is never read),
// where the direct parse takes its symbols two bytes at a time.
TEST(LecturaLlana, GivesWhatTheScansGiveOnLongRulesOfALargeText) {
  std::mt19937 rng(8);
  const std::string bytes = "aaaabbbbS|||\n \xEE\x01";
  const std::string cola(std::size_t{1} << 20, '\n');
  for (int n = 0; n < 40; ++n) {
    std::string f = "5\na b\nS T U\nS->a";
    for (int k = std::uniform_int_distribution<int>(10, 3000)(rng); k > 0; --k) {
      const int i = std::uniform_int_distribution<int>(0, static_cast<int>(bytes.size()) - 1)(rng);
      f += i >= 9 && std::uniform_int_distribution<int>(0, 3)(rng) != 0 ? 'a' : bytes[static_cast<std::size_t>(i)];
    }
    f += "\nT->ab|b\nU->b|a\n" + cola;
    compara(f);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Many short rule lines and declarations of symbols one blank apart, the
// shapes that the direct parse takes a word at a time: rule lines of
// symbols and single bars that end within eight bytes or just past them,
// with a bar first, last or doubled, ε, blanks, undeclared bytes and runs
// after the line end; declarations one blank apart, with tabs, runs of
// blanks, line ends and a count that stops inside a word.
TEST(LecturaLlana, GivesWhatTheScansGiveOnShortLinesAndEvenDeclarations) {
  const std::string fijos[] = {
      // clang-format off
      "6\na b c d\nS T\nS->ab|c\nT->a|b|c\n", "10\na b c d e f g h\nS T\nS->ab|c\nT->d\n",
      "9\na b c d e f g h\nS T\nS->a\nT->b\n", "7\na b c d e f g h\nS\nS->a\n", "5\na b c d\nS\nS->a\n",
      "4\na b c d\nS\nS->a\n", "6\na b c d \n S\nS->a\n", "6\na b  c d\nS\nS->a\n", "6\na\tb c d\nS\nS->a\n",
      "6\na b c d\n\nS\nS->a\n", "3\n|   \nS\nS->|\n", "5\na b | d\nS\nS->a|b\n", "4\na b\nS T\nS->|a\nT->a\n",
      "4\na b\nS T\nS->a|\nT->a\n", "4\na b\nS T\nS->a||b\nT->a\n", "4\na b\nS T\nS->a|b \nT->a\n",
      "4\na b\nS T\nS->a\xEE|b\nT->a\n", "4\na b\nS T\nS->aza\nT->a\n", "4\na b\nS T\nS->abababa\nT->a\n",
      "4\na b\nS T\nS->abababab\nT->a\n", "4\na b\nS T\nS->a\n|\n|b\nT->a\n", "4\na b\nS T\nS->a\n\n\nT->a",
      "4\na b\nS T\nS->a|b\nT->a", "4\na b\nS T\nS->a|b\n", "4\na b\nS T\nS->a|b", "4\na b\nS T\n S->a\nT ->b\n",
      "4\na b\nS T\nS->a\nS->b\n", "4\na b\nS T\nS->S\nT->T|S|a\n", "4\na b\nS T\na->a\nT->b\n",
      // clang-format on
  };
  const std::string cola(std::size_t{1} << 20, '\n');
  for (const std::string& f : fijos) {
    SCOPED_TRACE(testing::PrintToString(f));
    compara(f);
    compara(f + cola);  // with the table of pairs of a large text
  }
  std::mt19937 rng(31);
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const std::string cuerpo = "aabbST||||\xEE z\n";
  for (int n = 0; n < 2000; ++n) {
    std::string decl = "a b S T";
    for (int k = entre(0, 12); k > 0; --k) decl += std::string(entre(0, 9) == 0 ? "  " : " ") + "ab\tST"[entre(0, 4)];
    std::string f = std::to_string(entre(2, 16)) + '\n' + decl + '\n' + (entre(0, 1) ? "S T\n" : "S T S T S\n");
    for (int linea = entre(1, 12); linea > 0; --linea) {
      f += std::string(1, "STS Ta"[entre(0, 5)]) + "->";
      for (int k = entre(0, 10); k > 0; --k)
        f += cuerpo[static_cast<std::size_t>(entre(0, 4) ? entre(0, 5) : entre(0, 13))];
      f += entre(0, 5) ? "\n" : entre(0, 1) ? "\n|" : "\n\n";
    }
    SCOPED_TRACE(testing::PrintToString(f));
    compara(f);
    if (n % 8 == 0) compara(f + cola);  // and with the table of pairs of a large text
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
