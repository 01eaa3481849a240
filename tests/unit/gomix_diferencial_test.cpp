// The calculator against the textbook fixpoint of gomix_referencia.h, on
// thousands of random grammar files: left recursion, cycles, nullable
// chains, unreachable nonterminals, ε alternatives, characters declared
// twice (also as terminal and nonterminal), '$' as a terminal, and every
// layout the reader accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "en_proceso.h"
#include "gomix.h"
#include "gomix_referencia.h"
#include "resumen.h"

namespace {

using gomix::g;

struct escrito {
  std::string fichero;              // the .GRA text
  referencia::gramatica gramatica;  // what it means, worked out apart from the reader
};

class generador {
 public:
  // Rules of 1 to max_alternativas alternatives of 0 to max_simbolos symbols.
  explicit generador(std::uint32_t semilla, int max_alternativas = 3, int max_simbolos = 4)
      : rng_(semilla), max_alternativas_(max_alternativas), max_simbolos_(max_simbolos) {}

  escrito genera() {
    while (true) {
      escrito e;
      if (intenta(e)) return e;
    }
  }

 private:
  int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  bool moneda(int por_ciento) { return entre(1, 100) <= por_ciento; }
  std::string blancos(int max) {
    std::string s;
    for (int n = entre(0, max); n > 0; --n) s += moneda(70) ? ' ' : '\t';
    return s;
  }
  std::string epsilons() { return moneda(15) ? std::string(static_cast<std::size_t>(entre(1, 2)), '\xEE') : ""; }

  bool intenta(escrito& e) {
    // Few characters, so that repeats and shared characters are common.
    static const std::string pool = "abcxy$+(-S>ABTXYZ\xEE";
    const int num_t = entre(1, 5);
    const int num_nt = entre(1, 6);
    std::string alfabeto;
    for (int i = 0; i < num_t; ++i) alfabeto += pool[static_cast<std::size_t>(entre(0, 8))];
    for (int i = 0; i < num_nt; ++i) alfabeto += pool[static_cast<std::size_t>(entre(moneda(20) ? 0 : 9, 17))];

    // Symbol numbers by first declaration.
    auto numero = [&](char c) { return static_cast<std::uint32_t>(alfabeto.find(c)); };
    std::vector<char> izquierdas;  // characters whose first declaration is a nonterminal
    for (int i = num_t; i < num_t + num_nt; ++i)
      if (numero(alfabeto[static_cast<std::size_t>(i)]) == static_cast<std::uint32_t>(i))
        izquierdas.push_back(alfabeto[static_cast<std::size_t>(i)]);
    if (izquierdas.empty()) return false;
    std::string usables;  // characters a rule may name (ε would be skipped)
    for (char c : alfabeto)
      if (c != '\xEE' && usables.find(c) == std::string::npos) usables += c;
    if (usables.empty()) return false;

    e.gramatica.alfabeto = alfabeto;
    e.gramatica.num_term = static_cast<std::uint32_t>(num_t);
    e.gramatica.reglas.assign(static_cast<std::size_t>(num_nt), {});

    // One rule line per declared nonterminal: every live one at least
    // once, unless a repeat takes its place.
    std::vector<char> lineas = izquierdas;
    while (lineas.size() < static_cast<std::size_t>(num_nt))
      lineas.push_back(izquierdas[static_cast<std::size_t>(entre(0, static_cast<int>(izquierdas.size()) - 1))]);
    if (moneda(15)) lineas[0] = lineas.back();
    std::shuffle(lineas.begin(), lineas.end(), rng_);

    std::string& f = e.fichero;
    f += blancos(1) + (moneda(10) ? "+" : "") + std::to_string(num_t + num_nt) + blancos(1) + "\n";
    if (moneda(20)) f += "\n";
    for (int linea = 0; linea < 2; ++linea) {
      const int desde = linea == 0 ? 0 : num_t;
      const int hasta = linea == 0 ? num_t : num_t + num_nt;
      for (int i = desde; i < hasta; ++i) f += blancos(2) + alfabeto[static_cast<std::size_t>(i)];
      f += blancos(2) + "\n";
      if (moneda(20)) f += "\n";
    }
    for (std::size_t l = 0; l < lineas.size(); ++l) {
      const char izquierda = lineas[l];
      f += blancos(1) + izquierda + blancos(1) + "->";
      std::vector<std::vector<std::uint32_t>> alternativas;
      const int num_alt = entre(1, max_alternativas_);
      for (int a = 0; a < num_alt; ++a) {
        std::vector<std::uint32_t> alt;
        std::string texto = epsilons();
        for (int n = entre(0, max_simbolos_); n > 0; --n) {
          const char c = usables[static_cast<std::size_t>(entre(0, static_cast<int>(usables.size()) - 1))];
          alt.push_back(numero(c));
          texto += blancos(1) + c + epsilons();
        }
        if (texto.empty()) texto = "\xEE";  // an empty alternative must be written
        f += blancos(1) + texto + blancos(1);
        if (a + 1 < num_alt) {
          switch (entre(0, 3)) {
            case 0: f += "|"; break;
            case 1: f += "||"; break;
            case 2: f += "|\n"; break;
            default: f += "|\n\n" + blancos(1); break;
          }
        }
        alternativas.push_back(alt);
      }
      e.gramatica.reglas[numero(izquierda) - e.gramatica.num_term] = alternativas;  // the last line wins
      if (l + 1 < lineas.size() || moneda(70)) f += moneda(20) ? "\n\n" : "\n";
    }
    if (moneda(20)) {
      std::string crlf;
      for (char c : f) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      f = crlf;
    }
    // clang-format off
    if (moneda(10)) f += "\x1A" "garbage";
    // clang-format on
    return true;
  }

  std::mt19937 rng_;
  int max_alternativas_;
  int max_simbolos_;
};

std::string imprimible(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n' || (c >= ' ' && c < 127))
      r += c;
    else
      (r += '<').append(std::to_string(static_cast<unsigned char>(c))) += '>';
  }
  return r;
}

// Runs the calculator and the reference on n grammars of the generator;
// with `limites`, the rules are summarised under those limits.
void compara(generador& gen, int n, const gomix::limites* limites = nullptr) {
  for (int k = 0; k < n; ++k) {
    escrito e = gen.genera();
    SCOPED_TRACE(imprimible(e.fichero));
    g = {};
    const prueba::ejecucion r = prueba::en_proceso([&] {
      scan::entrada f(e.fichero);
      g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
      if (limites == nullptr) return gomix::calcula_e_imprime();
      gomix::inicializar();
      g.resumen = std::make_shared<gomix::resumen_reglas>(gomix::resume(*limites));
      gomix::busca_anulables();
      gomix::busca_primeros();
      gomix::busca_siguientes();
      gomix::imprimir();
    });
    ASSERT_EQ(r.estado, 0) << imprimible(r.consola);
    const std::string esperado = referencia::informe(e.gramatica, referencia::calcula(e.gramatica));
    ASSERT_EQ(imprimible(r.consola), imprimible(esperado));
  }
}

TEST(Diferencial, EqualsTheTextbookFixpointOnRandomGrammars) {
  generador gen(20240611);
  compara(gen, 5000);
}

// Rules of up to 200 alternatives: hundreds of alternatives wait on the
// same nonterminal until it is found nullable, more than one block of
// waiting places holds, and woken blocks serve other lists.
TEST(Diferencial, EqualsTheTextbookFixpointOnRulesOfManyAlternatives) {
  generador gen(20261224, 200, 6);
  compara(gen, 400);
}

// Alternatives of up to 24 symbols, many of them repeated, and of up to
// 400, which are walked where they stand, in stretches that take in the
// short ones between them again.
TEST(Diferencial, EqualsTheTextbookFixpointOnLongAndRepeatedAlternatives) {
  generador medianas(20270103, 30, 24);
  compara(medianas, 400);
  generador largas(20270105, 8, 400);
  compara(largas, 100);
}

// However few short alternatives the summary keeps apart, the sets are
// the same.
TEST(Diferencial, EqualsTheTextbookFixpointWhateverTheSummaryKeepsApart) {
  const gomix::limites limites[] = {{0, 0}, {1, 1000}, {3, 1000}, {1000, 12}};
  for (const gomix::limites& l : limites) {
    SCOPED_TRACE(std::to_string(l.por_regla) + " per rule, " + std::to_string(l.en_total) + " bytes");
    generador gen(20270104, 12, 10);
    compara(gen, 300, &l);
  }
}

}  // namespace
