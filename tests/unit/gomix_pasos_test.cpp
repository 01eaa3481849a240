// The computation told step by step: after every sweep, FIRST pass,
// collection and completion turn, the table of the steps holds the sets of
// the textbook computation run literally (sweeps over every rule, the
// recursive FIRST walk, completar) at the same point; its final sets are
// those of the textbook fixpoint; and the worked examples read as stated.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "en_proceso.h"
#include "gomix.h"
#include "gomix_referencia.h"
#include "pasos.h"

namespace {

using gomix::g;
using referencia::gramatica;
using conjunto = std::set<std::uint32_t>;

// A random grammar of distinct characters, as a file and as numbers.
struct escrito {
  std::string fichero;
  // The same rules with symbols as indexes into alfabeto, nonterminal x being num_term + x; an
  // empty vector is the empty alternative.
  gramatica gr;
};

escrito genera(std::mt19937& azar) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  const std::string terminales = "abcdx$";
  const std::string no_terminales = "SABCDE";
  escrito e;
  const int t = entre(1, 5), n = entre(1, 6);
  // Terminals come first, so t = 2 and n = 3 give "abSAB", where B is symbol 4 and nonterminal 2.
  e.gr.alfabeto =
      terminales.substr(0, static_cast<std::size_t>(t)) + no_terminales.substr(0, static_cast<std::size_t>(n));
  e.gr.num_term = static_cast<std::uint32_t>(t);
  e.gr.reglas.assign(static_cast<std::size_t>(n), {});
  e.fichero = std::to_string(t + n) + "\n";
  for (int i = 0; i < t; ++i) (e.fichero += terminales[static_cast<std::size_t>(i)]) += ' ';
  e.fichero += "\n";
  for (int i = 0; i < n; ++i) (e.fichero += no_terminales[static_cast<std::size_t>(i)]) += ' ';
  e.fichero += "\n";
  // Drawn once for the whole grammar: at 0 every symbol is a nonterminal, which favours nullable
  // chains and cycles.
  const int con_terminal = entre(0, 60);  // the chance of a terminal at each place
  for (int x = 0; x < n; ++x) {
    e.fichero += std::string(1, no_terminales[static_cast<std::size_t>(x)]) + " ->";
    const int alternativas = entre(1, 3);
    for (int a = 0; a < alternativas; ++a) {
      if (a > 0) e.fichero += " |";
      std::vector<std::uint32_t> alt;
      for (int k = entre(0, 4); k > 0; --k)
        alt.push_back(
            static_cast<std::uint32_t>(entre(1, 100) <= con_terminal ? entre(0, t - 1) : t + entre(0, n - 1)));
      // The reader takes a missing symbol for an error, so the empty alternative has to be spelled
      // out in the file, while gr keeps an empty vector.
      if (alt.empty()) e.fichero += " \xEE";
      for (std::uint32_t s : alt) (e.fichero += ' ') += e.gr.alfabeto[s];
      e.gr.reglas[static_cast<std::size_t>(x)].push_back(alt);
    }
    e.fichero += "\n";
  }
  return e;
}

// The sets of the literal computation after each of its steps.
struct instantaneas {
  std::vector<std::vector<bool>> anulables;        // after each sweep
  std::vector<std::vector<conjunto>> primeros;     // after each pass (the passes' sets so far)
  std::vector<conjunto> siguientes_tras_recogida;  // after the collection and the end marker
  std::vector<std::vector<conjunto>> siguientes;   // after each turn
};

instantaneas literal(const gramatica& gr) {
  instantaneas r;
  const std::size_t n = gr.reglas.size();
  const std::uint32_t t = gr.num_term;
  std::vector<bool> anulable(n, false);
  // True when alt from desde on holds nullable nonterminals only; an empty rest counts as
  // nullable.
  auto alt_anulable = [&](const std::vector<std::uint32_t>& alt, std::size_t desde) {
    for (std::size_t i = desde; i < alt.size(); ++i)
      if (alt[i] < t || !anulable[alt[i] - t]) return false;
    return true;
  };
  bool cambiando;
  // A sweep goes from the last nonterminal to the first and uses what it has just found. With S
  // empty and A -> S it takes three: one finds S, one finds A, and one changes nothing and is
  // recorded too.
  do {
    cambiando = false;
    for (std::size_t x = n; x-- > 0;) {
      if (anulable[x]) continue;
      for (const auto& alt : gr.reglas[x])
        if (alt_anulable(alt, 0)) {
          anulable[x] = true;
          cambiando = true;
          break;
        }
    }
    r.anulables.push_back(anulable);
  } while (cambiando);

  std::vector<conjunto> primeros(n);
  std::vector<bool> pri_def(n, false);
  conjunto acumulado;
  std::vector<bool> visitados(n, false);
  std::function<void(std::size_t)> busca_nt;
  auto busca_alt = [&](const std::vector<std::uint32_t>& alt, std::size_t i) {
    for (; i < alt.size(); ++i) {
      if (alt[i] < t) {
        acumulado.insert(alt[i]);
        return;
      }
      const std::size_t y = alt[i] - t;
      if (!visitados[y]) busca_nt(y);
      if (!anulable[y]) return;
    }
  };
  busca_nt = [&](std::size_t x) {
    // Marked before its rules are walked, or a left recursion such as A -> A a would never end.
    visitados[x] = true;
    if (pri_def[x]) {
      acumulado.insert(primeros[x].begin(), primeros[x].end());
      return;
    }
    for (const auto& alt : gr.reglas[x]) busca_alt(alt, 0);
  };
  // Each pass starts with nothing visited and so finds the whole FIRST set of x; later passes
  // insert it without walking its rules again.
  for (std::size_t x = n; x-- > 0;) {
    acumulado.clear();
    visitados.assign(n, false);
    busca_nt(x);
    primeros[x] = acumulado;
    pri_def[x] = true;
    r.primeros.push_back(primeros);
  }

  std::vector<conjunto> siguientes(n);
  // hereda[b][x] means that FOLLOW(b) takes in FOLLOW(x).
  std::vector<std::vector<bool>> hereda(n, std::vector<bool>(n, false));
  for (std::size_t x = 0; x < n; ++x)
    for (const auto& alt : gr.reglas[x])
      for (std::size_t i = 0; i < alt.size(); ++i) {
        if (alt[i] < t) continue;
        const std::size_t b = alt[i] - t;
        acumulado.clear();
        visitados.assign(n, false);
        busca_alt(alt, i + 1);
        siguientes[b].insert(acumulado.begin(), acumulado.end());
        // With S -> A B and B nullable, A gets FIRST(B) and also inherits from S; B, with an empty
        // rest, inherits too.
        if (alt_anulable(alt, i + 1)) hereda[b][x] = true;
      }
  // The end marker has the number t, one past the last terminal; it cannot clash with nonterminal
  // 0, as these sets hold no nonterminals.
  if (n > 0) siguientes[0].insert(t);
  r.siguientes_tras_recogida = siguientes;
  std::function<void(std::size_t)> completar = [&](std::size_t x) {
    if (visitados[x]) return;
    visitados[x] = true;
    for (std::size_t i = 0; i < n; ++i)
      if (i != x && hereda[x][i]) {
        // In a cycle i may be visited already and still partial; x then takes what i has so far,
        // and its own turn completes it.
        completar(i);
        siguientes[x].insert(siguientes[i].begin(), siguientes[i].end());
      }
  };
  for (std::size_t x = 0; x < n; ++x) {
    visitados.assign(n, false);
    completar(x);
    // The set of x is final after its turn, so its links are dropped and later turns take it as it
    // stands.
    hereda[x].assign(n, false);
    r.siguientes.push_back(siguientes);
  }
  return r;
}

// A set as the table shows it: elements in line order, '$' last.
std::string texto(const gramatica& gr, const conjunto& c) {
  std::string s;
  // The marker is tested first because alfabeto[num_term] is the first nonterminal.
  for (std::uint32_t x : c) s += x == gr.num_term ? '$' : gr.alfabeto[x];
  return s;
}

std::vector<gomix::paso_de_conjuntos> pasos_de(const std::string& fichero, bool con_tablas) {
  // pasos_de_conjuntos gets no grammar as an argument and works on g, which must hold nothing of
  // the case before.
  g = {};
  std::vector<gomix::paso_de_conjuntos> pasos;
  const prueba::ejecucion r = prueba::en_proceso([&] {
    scan::entrada f(fichero);
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    pasos = gomix::pasos_de_conjuntos(con_tablas);
  });
  EXPECT_EQ(r.estado, 0) << r.consola;
  return pasos;
}

TEST(Pasos, TheTableAfterEveryStepHoldsTheLiteralComputationsSets) {
  std::mt19937 azar(4243);
  for (int caso = 0; caso < 4000; ++caso) {
    const escrito e = genera(azar);
    SCOPED_TRACE(e.fichero);
    const std::vector<gomix::paso_de_conjuntos> pasos = pasos_de(e.fichero, true);
    const instantaneas l = literal(e.gr);
    const referencia::conjuntos fijo = referencia::calcula(e.gr);
    const std::size_t n = e.gr.reglas.size();
    const std::size_t barridos = l.anulables.size();
    ASSERT_GE(pasos.size(), barridos + 2 * n + 1);
    // With 2 sweeps, 3 nonterminals and 9 steps this is step 5: sweeps 0 and 1, passes 2 to 4,
    // collection 5, turns 6 to 8.
    const std::size_t recogida_fin = pasos.size() - n - 1;  // the collection's last step
    for (std::size_t k = 0; k < pasos.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k) + ":\n" + pasos[k].texto);
      ASSERT_EQ(pasos[k].tabla.size(), n);
      for (std::size_t x = 0; x < n; ++x) {
        const gomix::fila_de_pasos& f = pasos[k].tabla[x];
        SCOPED_TRACE(std::string("nonterminal ") + f.letra);
        if (k < barridos) {
          EXPECT_EQ(f.anulable, l.anulables[k][x]);
          // New means nullable now and not after the sweep before; in sweep 0 every nullable one
          // is new.
          EXPECT_EQ(f.anulable_nuevo, l.anulables[k][x] && (k == 0 || !l.anulables[k - 1][x]));
          EXPECT_FALSE(f.primeros_hechos);
        } else if (k < barridos + n) {
          const std::size_t p = k - barridos;  // the pass of nonterminal n - 1 - p
          EXPECT_EQ(f.anulable, fijo.anulable[x]);
          // With n = 4, pass 1 has just done nonterminal 2, so rows 2 and 3 are done.
          EXPECT_EQ(f.primeros_hechos, x >= n - 1 - p);
          if (f.primeros_hechos) {
            EXPECT_EQ(f.primeros, texto(e.gr, l.primeros[p][x]));
          }
        } else {
          EXPECT_EQ(f.primeros, texto(e.gr, fijo.primeros[x]));
          // The collection may take several steps, and only its last one has a counterpart in the
          // literal computation.
          if (k == recogida_fin) {
            EXPECT_EQ(f.siguientes, texto(e.gr, l.siguientes_tras_recogida[x]));
          }
          if (k > recogida_fin) {
            EXPECT_EQ(f.siguientes, texto(e.gr, l.siguientes[k - recogida_fin - 1][x]));
          }
        }
      }
    }
    // The literal turns and the fixpoint are separate computations; the last table must agree with
    // both.
    for (std::size_t x = 0; x < n; ++x) EXPECT_EQ(pasos.back().tabla[x].siguientes, texto(e.gr, fijo.siguientes[x]));
  }
}

// The steps are told without tables too, with the same text.
TEST(Pasos, TheTextDoesNotDependOnTheTables) {
  std::mt19937 azar(99);
  for (int caso = 0; caso < 300; ++caso) {
    const escrito e = genera(azar);
    const std::vector<gomix::paso_de_conjuntos> con = pasos_de(e.fichero, true);
    const std::vector<gomix::paso_de_conjuntos> sin = pasos_de(e.fichero, false);
    ASSERT_EQ(con.size(), sin.size());
    for (std::size_t k = 0; k < con.size(); ++k) {
      EXPECT_EQ(con[k].texto, sin[k].texto);
      EXPECT_TRUE(sin[k].tabla.empty());
    }
  }
}

}  // namespace
