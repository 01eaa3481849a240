// Unit tests of minimo: the reader against a compact dump of what it
// stored, the writer and `move`, the order of the blocks of the refinement
// (fast and literal alike) and the construction of the merged automaton.
#include "minimo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "en_proceso.h"
#include "minimo_literal.h"
#include "minimo_volcado.h"

namespace minimo {
namespace {

using prueba::vuelca;

// Outcome of one read. volcado is filled as the last step of the callback in `lee`, so it stays
// empty when the reader ends the run early.
struct lectura {
  int estado = 0;
  std::string volcado;  // of g.DFA and g.alfa when estado is 0
  std::string consola;
};

// Clears g first, so nothing left by an earlier case can show up in the dump. The automaton stays
// in g afterwards: the tests of `salvar_DFA`, `move` and the refinement call this and then work on
// g.DFA.
lectura lee(std::string_view texto) {
  g = {};
  lectura r;
  // The reader reports bad input by ending the run, so it is called through en_proceso, which
  // turns that into a status and the console text. The callback captures by reference, which is
  // how the dump reaches r.
  const ::prueba::ejecucion e = ::prueba::en_proceso([&] {
    scan::entrada f(texto);
    leerDFA(f);
    r.volcado = vuelca(g.DFA, g.alfa);
  });
  r.estado = e.estado;
  r.consola = e.consola;
  return r;
}

// Five states, initial state 0. The line "0 0 2 a 1 b 3" is state 0, final value 0, two
// transitions: a to 1 and b to 3. The dump below shows it as "0 0: a1 b3". States 2 and 4 accept
// and have no transitions.
constexpr const char* ejemplo = "5\n0\n0 0 2 a 1 b 3\n1 0 1 b 2\n2 1 0\n3 0 1 b 4\n4 1 0\n";
constexpr const char* volcado_ejemplo = "5 0 alfa=ab | 0 0: a1 b3 | 1 0: b2 | 2 1: | 3 0: b4 | 4 1:";

TEST(LeerDFA, AcceptsTheLayoutsOfTheFormat) {
  struct caso {
    const char* nombre;
    std::string_view texto;
    const char* volcado;
  };
  // Some literals are split after a hex escape, as in "\xFF" "0". An escape takes as many hex
  // digits as follow it, so an unsplit 0 would become part of the escape instead of the symbol's
  // target.
  const caso casos[] = {
      // clang-format off
      {"example", ejemplo, volcado_ejemplo},
      {"header on one line, empty line, a1, indented line, no final line end",
       "5 0\n\n0 0 2 a1 b 3\n   1 0 1 b 2\n2 1 0\n3 0 1 b 4\n4 1 0", volcado_ejemplo},
      {"CR LF line ends and blank lines everywhere", "5\r\n0\r\n\r\n\r\n0 0 2 a 1 b 3\r\n\r\n1 0 1 b 2\r\n  \t \r\n"
                                                      "2 1 0\r\n3 0 1 b 4\r\n4 1 0\r\n\r\n\r\n",
       volcado_ejemplo},
      {"blank-only line between state lines", "2 0\n0 0 0\n   \n1 0 0\n", "2 0 alfa= | 0 0: | 1 0:"},
      {"state lines in any order", "3 2\n2 1 1 x 0\n0 0 1 y 2\n1 0 0\n", "3 2 alfa=xy | 0 0: y2 | 1 0: | 2 1: x0"},
      {"header and first state line share a line", "2 1 1 7 1 a 0\n0 0 0\n", "2 1 alfa=a | 0 0: | 1 7: a0"},
      {"digit and sign symbols, target after a line end", "1 0\n0 0 4 5 0 -0 +0 a\n0\n",
       "1 0 alfa=5-+a | 0 0: 50 -0 +0 a0"},
      {"a target written -1 and any non-zero final kept", "2 0\n0 -3 1 a -1\n1 2 1 a 1\n",
       "2 0 alfa=a | 0 -3: a-1 | 1 2: a1"},
      {"out-of-range targets and initial state are read as written", "1 9\n0 0 2 a 7 b -5\n",
       "1 9 alfa=ab | 0 0: a7 b-5"},
      {"alphabet in order of first appearance", "2 0\n1 0 2 b 0 a 1\n0 0 2 a 0 c 1\n",
       "2 0 alfa=bac | 0 0: a0 c1 | 1 0: b0 a1"},
      {"bytes 0x80 and above are symbols", "1 0\n0 0 3 \xA2 0 \xFF" "0 \xA2 0\n", "1 0 alfa=\xA2\xFF | 0 0: \xA2" "0 \xFF" "0 \xA2" "0"},
      {"repeated symbol kept in file order", "2 0\n0 0 2 a 1 a 0\n1 1 0\n", "2 0 alfa=a | 0 0: a1 a0 | 1 1:"},
      {"no states at all", "0 0\n", "0 0 alfa="},
      {"no states, initial out of range, no line end", "0 3", "0 3 alfa="},
      {"32-bit numbers", "1 -2147483648\n0 2147483647 1 z 2147483647\n",
       "1 -2147483648 alfa=z | 0 2147483647: z2147483647"},
      {"Ctrl-Z ends the input", "1 0\n0 1 0\n\x1A" "garbage", "1 0 alfa= | 0 1:"},
      // clang-format on
  };
  // EXPECT is used rather than ASSERT so that one failing layout does not hide the others; the
  // trace adds the name of the case to the failure message.
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    lectura r = lee(c.texto);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(r.consola, "");
    EXPECT_EQ(r.volcado, c.volcado);
  }
}

TEST(LeerDFA, RejectsBadlyFormedFiles) {
  struct caso {
    const char* nombre;
    std::string_view texto;
  };
  // The numbers beyond 32 bits catch silent truncation. 4294967296 is 2^32: kept to its low 32
  // bits it would be 0, and "0 0" is a valid file with no states. The huge counts with few lines
  // after them must end in the same format error, not in a failed allocation.
  const caso casos[] = {
      {"empty file", ""},
      {"one header number", "5\n"},
      {"header number missing before a letter", "5 x\n"},
      {"state line with two numbers", "1 0\n0 0\n"},
      {"state line with a letter for a number", "1 0\n0 a 0\n"},
      {"transition without target at the end", "1 0\n0 0 1 a"},
      {"transition without target number", "1 0\n0 0 1 a b\n"},
      {"fewer transitions than the count", "1 0\n0 0 2 a 0\n"},
      {"more transitions than the count", "1 0\n0 0 1 a 0 b 0\n"},
      {"second transition on the next line", "2 0\n0 0 2 a 1\nb 0\n1 0 0\n"},
      {"fewer state lines than announced", "3 0\n0 0 0\n1 0 0\n"},
      {"more state lines than announced", "1 0\n0 0 0\n0 0 0\n"},
      {"blank-only line after the last state line", "1 0\n0 0 0\n   "},
      {"state number equal to the count", "2 0\n0 0 0\n2 0 0\n"},
      {"negative state number", "2 0\n0 0 0\n-1 0 0\n"},
      {"state number repeated, count matching", "2 0\n0 0 0\n0 1 0\n"},
      {"negative number of states", "-1 0\n"},
      {"negative number of transitions", "1 0\n0 0 -1\n"},
      {"number of states beyond 32 bits", "4294967296 0\n"},
      {"target beyond 32 bits", "1 0\n0 0 1 a 2147483648\n"},
      {"final flag beyond 32 bits", "1 0\n0 99999999999 0\n"},
      {"two thousand million states announced", "2000000000 0\n0 0 0\n"},
      {"two thousand million transitions announced", "1 0\n0 0 2000000000 a 0\n"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    lectura r = lee(c.texto);
    // Whatever the defect, the status and the message are the same, so a new kind of format error
    // needs a row in the table and no new expectation.
    EXPECT_EQ(r.estado, 253);
    EXPECT_EQ(r.consola, "Error de formato.\r\n");
  }
}

TEST(SalvarDFA, WritesTheFormatWithCrLf) {
  // The input mixes blank lines, indentation and a symbol joined to its target. None of that
  // survives in the output, which has one field separator, one header number per line and CR LF
  // even after the last state.
  lectura r = lee("5 0\n\n0 0 2 a1 b 3\n   1 0 1 b 2\n2 1 0\n3 0 1 b 4\n4 1 0");
  ASSERT_EQ(r.estado, 0);
  basic::salida memoria;
  salvar_DFA(g.DFA, memoria);
  EXPECT_EQ(memoria.texto(), "5\r\n0\r\n0 0 2 a 1 b 3\r\n1 0 1 b 2\r\n2 1 0\r\n3 0 1 b 4\r\n4 1 0\r\n");

  // Values and symbols leave exactly as they were read.
  ASSERT_EQ(lee("2 -7\n1 -2147483648 0\n0 2 3 \xA2 -1 5 2147483647 \xFF 0\n").estado, 0);
  // A fresh sink keeps this text apart from the first one. The input lists state 1 before state 0,
  // and the expected output has them in ascending order, since the writer goes by state number and
  // not by file order.
  basic::salida otra;
  salvar_DFA(g.DFA, otra);
  EXPECT_EQ(otra.texto(), "2\r\n-7\r\n0 2 3 \xA2 -1 5 2147483647 \xFF 0\r\n1 -2147483648 0\r\n");
}

TEST(SalvarDFA, LargeAutomatonIsWrittenWhole) {
  // Lines that straddle the writer's internal pieces come out unbroken.
  automata a;
  // The lines average about 25 bytes, so the text comes to roughly half a megabyte. The initial
  // state is left at its default, which the expected header shows as 0.
  a.num_estados = 20000;
  for (std::int32_t s = 0; s < a.num_estados; ++s) {
    // The first field is the index of the state's first transition, so the size of the table must
    // be taken before its two transitions are appended. The second field has to match the number
    // of appends below.
    a.estados.push_back({static_cast<std::uint32_t>(a.trans.size()), 2, s % 3});
    a.trans.push_back({'a', (s + 1) % a.num_estados});
    a.trans.push_back({'b', s});
  }
  basic::salida memoria;
  salvar_DFA(a, memoria);
  // The expected text is put together with plain string operations and not with the writer's own
  // sink, so an error in how the sink joins its pieces cannot appear on both sides.
  std::string esperado = "20000\r\n0\r\n";
  for (std::int32_t s = 0; s < a.num_estados; ++s)
    esperado += std::to_string(s) + " " + std::to_string(s % 3) + " 2 a " + std::to_string((s + 1) % 20000) + " b " +
                std::to_string(s) + "\r\n";
  EXPECT_EQ(memoria.texto(), esperado);
}

TEST(Move, FirstMatchOrMinusOne) {
  // State 0 has two transitions on a, and the first one, to 1, must win. State 1 stores a target
  // of -1 on b, which a caller cannot tell from the missing transition on a: both give -1.
  ASSERT_EQ(lee("3 0\n0 0 3 a 1 a 2 \xA2 2\n1 0 1 b -1\n2 0 0\n").estado, 0);
  struct caso {
    std::int32_t s;
    char a;
    std::int32_t destino;
  };
  // The last two rows ask for states 3 and -1, just outside 0..2 on either side, and expect -1
  // instead of a read beyond the table.
  const caso casos[] = {{0, 'a', 1},  {0, '\xA2', 2}, {0, 'b', -1}, {1, 'b', -1},
                        {1, 'a', -1}, {2, 'a', -1},   {3, 'a', -1}, {-1, 'a', -1}};
  for (const caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.s) + " " + c.a);
    EXPECT_EQ(move(c.s, c.a), c.destino);
  }
}

// "{4} {3} {1} {0,2}", then " left: 1 5" for the states that left.
std::string bloques(const particion_final& p) {
  // One text per block, indexed by block number. States are visited in ascending order, so members
  // print sorted, while the order of the braces is the numbering that the refinement chose.
  std::vector<std::string> texto(p.num_bloques);
  std::string fuera;
  for (std::size_t s = 0; s < p.bloque.size(); ++s) {
    std::int32_t b = p.bloque[s];
    // A negative block number marks a state that left the partition. It must be caught before the
    // cast to unsigned below, which would turn it into a huge index.
    if (b < 0) {
      fuera += ' ';
      fuera += std::to_string(s);
      continue;
    }
    // A bad number gives a text that matches no expected value, so the test fails with a readable
    // message instead of writing outside the vector.
    if (static_cast<std::uint32_t>(b) >= p.num_bloques) return "block number out of range";
    std::string& t = texto[static_cast<std::size_t>(b)];
    if (!t.empty()) t += ',';
    t += std::to_string(s);
  }
  std::string r;
  // An empty block would print as "{}", so a refinement that failed to drop one would not match
  // the expected text.
  for (const std::string& t : texto) {
    if (!r.empty()) r += ' ';
    r += '{';
    r += t;
    r += '}';
  }
  if (!fuera.empty()) r += " left:" + fuera;
  return r;
}

TEST(Refina, BlocksComeInTheOrderOfThePasses) {
  struct caso {
    const char* nombre;
    const char* texto;
    const char* bloques;
  };
  // In the first case the start is {4} {0,1,2,3}. State 3 goes to the accepting block on b, so it
  // splits off ahead of the rest: {4} {3} {0,1,2}. Then 1 reaches {3} on b and splits off in turn:
  // {4} {3} {1} {0,2}. Pieces are ordered by target block, symbol by symbol in alphabet order,
  // with a missing transition last, which is why swapping a and b changes the numbering.
  const caso casos[] = {
      {"three passes, pieces after the blocks of their targets",
       "5 0\n0 0 2 a 1 b 2\n1 0 2 a 1 b 3\n2 0 2 a 1 b 2\n3 0 2 a 1 b 4\n4 1 2 a 1 b 2\n", "{4} {3} {1} {0,2}"},
      {"states without a transition come last", ejemplo, "{2,4} {0} {1,3}"},
      {"alphabet a then b", "4 0\n0 0 2 a 3 b 2\n1 0 2 a 2 b 3\n2 0 2 a 2 b 2\n3 1 0\n", "{3} {0} {1} {2}"},
      {"alphabet b then a: same blocks, other order", "4 0\n0 0 2 b 2 a 3\n1 0 2 a 2 b 3\n2 0 2 a 2 b 2\n3 1 0\n",
       "{3} {1} {0} {2}"},
      {"every state accepting, one block", "3 0\n0 1 0\n1 2 0\n2 1 0\n", "{0,1,2}"},
      {"every state accepting, split by a", "3 0\n0 1 1 a 0\n1 1 0\n2 1 1 a 1\n", "{0} {2} {1}"},
      {"no accepting state, with transitions", "3 0\n0 0 1 a 1\n1 0 0\n2 0 1 a 2\n", "{2} {0} {1}"},
      {"no accepting state, no transitions: the empty block is dropped", "3 0\n0 0 0\n1 0 0\n2 0 0\n", "{0,1,2}"},
      {"empty alphabet keeps the initial partition", "3 0\n0 0 0\n1 1 0\n2 0 0\n", "{1} {0,2}"},
      {"no states at all", "0 0\n", ""},
      {"target out of range leaves, then its predecessor", "3 0\n0 0 1 a 1\n1 0 1 a 7\n2 1 0\n", "{2} left: 0 1"},
      {"negative target other than -1 leaves", "2 0\n0 0 1 a -2\n1 0 0\n", "{1} left: 0"},
      {"target -1 is no transition", "2 0\n0 0 1 a -1\n1 0 0\n", "{0,1}"},
      {"only the first transition on a symbol counts", "3 0\n0 0 2 a 2 a 1\n1 0 1 a 2\n2 1 0\n", "{2} {0,1}"},
      {"a second transition out of range is ignored", "2 0\n0 0 2 a 1 a 9\n1 1 0\n", "{1} {0}"},
      {"unreachable states are refined like every other", "4 0\n0 0 1 a 1\n1 1 0\n2 0 1 a 3\n3 1 0\n", "{1,3} {0,2}"},
      {"more than ten pieces of one block in one pass",
       "13 12\n0 0 3 a 12 b 12 c 12\n1 0 3 a 12 b 12 c 0\n2 0 2 a 12 b 12\n3 0 3 a 12 b 0 c 12\n"
       "4 0 3 a 12 b 0 c 0\n5 0 2 a 12 b 0\n6 0 2 a 12 c 12\n7 0 2 a 12 c 0\n8 0 1 a 12\n"
       "9 0 3 a 0 b 12 c 12\n10 0 3 a 0 b 12 c 0\n11 0 2 a 0 b 12\n12 1 0\n",
       "{12} {0} {1} {2} {3} {4} {5} {6} {7} {8} {9} {10} {11}"},
      {"a chain needs one pass per state", "6 0\n0 0 1 a 1\n1 0 1 a 2\n2 0 1 a 3\n3 0 1 a 4\n4 0 1 a 5\n5 1 0\n",
       "{5} {4} {3} {2} {1} {0}"},
      {"a cycle with one accepting state", "4 0\n0 0 1 a 1\n1 0 1 a 2\n2 0 1 a 3\n3 1 1 a 0\n", "{3} {2} {1} {0}"},
      {"equivalent cycles merge", "4 0\n0 1 1 a 1\n1 0 1 a 0\n2 1 1 a 3\n3 0 1 a 2\n", "{0,2} {1,3}"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    lectura r = lee(c.texto);
    ASSERT_EQ(r.estado, 0);
    // Both refinements are held to the same written text, so a failure tells which one is wrong,
    // and an error common to both is still noticed. Block numbers become output state numbers,
    // hence the comparison of order as well as content.
    EXPECT_EQ(bloques(prueba::refina_literal(g.DFA, g.alfa)), c.bloques) << "literal refinement";
    EXPECT_EQ(bloques(refina(g.DFA, g.alfa)), c.bloques) << "fast refinement";
  }
}

TEST(ConstruirDFA, BlockIsStateModelledOnItsLowestState) {
  struct caso {
    const char* nombre;
    const char* texto;
    int estado;
    const char* salida;  // the output file, or the console message on failure
  };
  // For the shared example the blocks are {2,4} {0} {1,3}. Initial state 0 lies in block 1, so the
  // second header line is 1. Block 1 is modelled on state 0, whose targets 1 and 3 are both in
  // block 2, giving "1 0 2 a 2 b 2". Targets of a state that is not the lowest of its block are
  // not looked up, so a -1 there does no harm, while in a representative it ends the run with 255.
  const caso casos[] = {
      {"four output states", "5\n0\n0 0 2 a 1 b 2\n1 0 2 a 1 b 3\n2 0 2 a 1 b 2\n3 0 2 a 1 b 4\n4 1 2 a 1 b 2\n", 0,
       "4\r\n3\r\n0 1 2 a 2 b 3\r\n1 0 2 a 2 b 0\r\n2 0 2 a 2 b 1\r\n3 0 2 a 2 b 3\r\n"},
      {"three output states", ejemplo, 0, "3\r\n1\r\n0 1 0\r\n1 0 2 a 2 b 2\r\n2 0 1 b 0\r\n"},
      {"a state that left has no output state", "3 0\n0 0 1 a 2\n1 0 1 a 7\n2 1 0\n", 0,
       "2\r\n1\r\n0 1 0\r\n1 0 1 a 0\r\n"},
      {"the initial state left", "3 0\n0 0 1 a 1\n1 0 1 a 7\n2 1 0\n", 255,
       "Error en la b\xA3squeda de estados equivalentes.\r\n"},
      {"initial state out of range", "1 1\n0 0 0\n", 255, "Error en la b\xA3squeda de estados equivalentes.\r\n"},
      {"no states at all", "0 0\n", 255, "Error en la b\xA3squeda de estados equivalentes.\r\n"},
      {"final values differ, lowest member's kept", "3 0\n0 0 2 a 1 b 2\n1 2 0\n2 1 0\n", 0,
       "2\r\n1\r\n0 2 0\r\n1 0 2 a 0 b 0\r\n"},
      {"every transition of the representative copied in order", "3 0\n0 0 3 a 1 b 2 a 2\n1 1 0\n2 0 0\n", 0,
       "3\r\n1\r\n0 1 0\r\n1 0 3 a 0 b 2 a 2\r\n2 0 0\r\n"},
      {"target -1 of a representative is in no block", "1 0\n0 1 1 a -1\n", 255,
       "Error en la b\xA3squeda de estados equivalentes.\r\n"},
      {"target -1 of a state that is no representative", "2 0\n0 0 0\n1 0 1 a -1\n", 0, "1\r\n0\r\n0 0 0\r\n"},
      {"second target on a repeated symbol in no block", "1 0\n0 1 2 a 0 a 5\n", 255,
       "Error en la b\xA3squeda de estados equivalentes.\r\n"},
      {"the empty block of accepting states gives no state", "2 1\n0 0 0\n1 0 0\n", 0, "1\r\n0\r\n0 0 0\r\n"},
      {"unreachable state keeps its own output state", "3 0\n0 0 1 a 1\n1 1 0\n2 0 1 b 1\n", 0,
       "3\r\n1\r\n0 1 0\r\n1 0 1 a 0\r\n2 0 1 b 0\r\n"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::corrida r = prueba::corre_tuberia(c.texto, refina);
    EXPECT_EQ(r.estado, c.estado);
    // A failed run is judged by its console message and a successful one by its output; the check
    // below adds that success prints nothing on the console.
    EXPECT_EQ(c.estado == 0 ? r.salida : r.consola, c.salida);
    if (c.estado == 0) {
      EXPECT_EQ(r.consola, "");
    }
  }
}

// A chain of n states, each with one to three transitions (on a, b, c),
// all to the next state, the last accepting with none: no two states are
// equivalent, so every block of the partition is one state.
automata cadena(std::size_t n) {
  automata a;
  a.num_estados = static_cast<std::int32_t>(n);
  for (std::size_t s = 0; s < n; ++s) {
    // The counts repeat as 1, 2, 3, so transitions are unevenly spread and a state's position in
    // the table cannot be worked out as a fixed multiple of its number. Comparing s + 1 with n
    // avoids computing n - 1, which would wrap for n = 0.
    const std::uint32_t k = s + 1 < n ? static_cast<std::uint32_t>(s % 3 + 1) : 0;
    a.estados.push_back({static_cast<std::uint32_t>(a.trans.size()), k, s + 1 == n ? 1 : 0});
    for (std::uint32_t j = 0; j < k; ++j)
      a.trans.push_back({static_cast<char>('a' + j), static_cast<std::int32_t>(s + 1)});
  }
  return a;
}

// The text of the merged automaton as the construction describes it:
// block b modelled on its representative, each transition's target
// replaced by its block.
std::string construido(const automata& a, const particion_final& p) {
  // Works in one plain sweep and checks nothing: the initial state and the targets of the
  // representatives must lie in a block, since a block number of -1 would be copied into the
  // result as it is. It is therefore used here just for chains whose targets are valid.
  automata m;
  m.num_estados = static_cast<std::int32_t>(p.num_bloques);
  m.inicial = p.bloque[static_cast<std::size_t>(a.inicial)];
  for (std::uint32_t b = 0; b < p.num_bloques; ++b) {
    const estado& e = a.estados[static_cast<std::size_t>(p.representante[b])];
    // The start index is the size of the new table before this block's transitions go in, so
    // blocks must be appended in ascending order, and the loop below has to add exactly num_trans
    // entries.
    m.estados.push_back({static_cast<std::uint32_t>(m.trans.size()), e.num_trans, e.final});
    for (const transicion& t : a.de(p.representante[b]))
      m.trans.push_back({t.simb, p.bloque[static_cast<std::size_t>(t.destino)]});
  }
  basic::salida memoria;
  salvar_DFA(m, memoria);
  return memoria.texto();
}

TEST(ConstruirDFA, AutomatonWithNoMergesIsBuiltAsInOneSweep) {
  // Over 2^18 states, where on a second processor the two halves of the
  // tables are built side by side; also with a transition in the table
  // that no state lists, where the halves' counts do not meet and the
  // tables are built again in one sweep.
  constexpr std::size_t n = 300000;
  for (bool de_sobra : {false, true}) {
    SCOPED_TRACE(de_sobra ? "a transition listed by no state" : "every transition listed");
    // Drops the automaton and the merged result of the previous round, so the comparison cannot
    // succeed on leftovers.
    g = {};
    g.DFA = cadena(n);
    // Appended at the end so that no state's start index moves. The states list 599997 transitions
    // in total and the table now holds 599998, yet the expected text is unchanged because the
    // extra one belongs to no state.
    if (de_sobra) g.DFA.trans.push_back({'a', 0});
    // The reader normally collects the alphabet; here the automaton is built in memory, so it must
    // be set by hand to the symbols that the chain uses.
    g.alfa = "abc";
    const particion_final p = refina(g.DFA, g.alfa);
    // Without this the test could pass for the wrong reason: a single merge would mean that the
    // construction is no longer handling an automaton with as many blocks as states.
    ASSERT_EQ(p.num_bloques, n);
    construir_DFA(p);
    basic::salida memoria;
    salvar_DFA(g.DFAmin, memoria);
    EXPECT_EQ(memoria.texto(), construido(g.DFA, p));
  }
  // A representative's target of -1, in the first half of the blocks and
  // in the second, ends the run as it does in one sweep.
  for (std::size_t s : {std::size_t{10}, n - 10}) {
    SCOPED_TRACE("target -1 of state " + std::to_string(s));
    g = {};
    g.DFA = cadena(n);
    // Both chosen states have more than one transition: 10 % 3 + 1 = 2 and 299990 % 3 + 1 = 3.
    // Losing a to -1 still leaves b to the next state, so the states remain distinct and the count
    // of blocks stays n. As each is alone in its block, it is its own representative, and the
    // construction has to look up the -1.
    g.DFA.trans[g.DFA.estados[s].primera].destino = -1;
    g.alfa = "abc";
    const particion_final p = refina(g.DFA, g.alfa);
    ASSERT_EQ(p.num_bloques, n);
    // Just the construction runs inside en_proceso, because it is the step expected to end the
    // run; the partition is computed before it and must succeed.
    const ::prueba::ejecucion e = ::prueba::en_proceso([&] { construir_DFA(p); });
    EXPECT_EQ(e.estado, 255);
    EXPECT_EQ(e.consola, "Error en la b\xA3squeda de estados equivalentes.\r\n");
  }
}

}  // namespace
}  // namespace minimo
