// The fast refinement against the literal one, through the whole pipeline
// (read, refine, build, write into memory), on many small random automata:
// partial ones, repeated symbols within a state, targets out of range and
// -1, no accepting state, empty alphabets, digit and high-byte symbols,
// state lines in any order. Both must give the same final partition, the
// same output bytes and the same exit status.
//
// The number of cases can be set with MINIMO_DIFERENCIAL_CASOS; sanitizer
// builds run fewer by default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "minimo.h"
#include "minimo_literal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MINIMO_CON_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MINIMO_CON_SANITIZER 1
#endif

namespace minimo {
namespace {

#ifdef MINIMO_CON_SANITIZER
constexpr long casos_por_omision = 100000;
#else
constexpr long casos_por_omision = 300000;
#endif

long numero_de_casos() {
  const char* valor = std::getenv("MINIMO_DIFERENCIAL_CASOS");
  if (valor == nullptr) return casos_por_omision;
  long n = std::strtol(valor, nullptr, 10);
  return n > 0 ? n : casos_por_omision;
}

// A random automaton of 0 to 8 states as .DFA text.
std::string genera(std::mt19937& azar) {
  auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
  auto probable = [&](int por_ciento) { return entre(1, 100) <= por_ciento; };

  const int n = probable(2) ? 0 : entre(1, 8);
  // Symbols: letters, digits, signs and bytes above 0x7F.
  static constexpr char reserva[] = {'a', 'b', 'c', '0', '7', '-', '+', '\xA2', '\xFF', 'z'};
  std::vector<char> simbolos(std::begin(reserva), std::end(reserva));
  std::shuffle(simbolos.begin(), simbolos.end(), azar);
  simbolos.resize(static_cast<std::size_t>(entre(0, 4)));

  const int aceptacion = std::array<int, 5>{0, 20, 40, 60, 100}[static_cast<std::size_t>(entre(0, 4))];
  const int presencia = entre(30, 100);                                           // chance of a transition on a symbol
  const int estrecho = probable(50) ? std::max(1, std::min(n, entre(1, 3))) : n;  // targets among few states
  const int anomalia = probable(40) ? entre(1, 12) : 0;  // chance of -1 or out-of-range targets

  auto destino = [&]() -> int {
    if (n == 0 || probable(anomalia)) {
      switch (entre(0, 3)) {
        case 0: return -1;
        case 1: return n;
        case 2: return n + entre(1, 5);
        default: return -entre(2, 3);
      }
    }
    return entre(0, std::max(estrecho, 1) - 1);
  };

  std::vector<int> orden(static_cast<std::size_t>(n));
  std::iota(orden.begin(), orden.end(), 0);
  if (probable(30)) std::shuffle(orden.begin(), orden.end(), azar);

  int inicial = n > 0 ? entre(0, n - 1) : 0;
  if (probable(3)) inicial = probable(50) ? n : -1;

  std::string texto = std::to_string(n) + (probable(50) ? "\n" : " ") + std::to_string(inicial) + "\n";
  for (int s : orden) {
    int final = 0;
    if (probable(aceptacion)) final = probable(85) ? 1 : (probable(50) ? 2 : -1);
    std::vector<std::pair<char, int>> trans;
    for (char a : simbolos)
      if (probable(presencia)) trans.emplace_back(a, destino());
    if (!simbolos.empty() && probable(15))  // a repeated symbol
      trans.emplace_back(simbolos[static_cast<std::size_t>(entre(0, static_cast<int>(simbolos.size()) - 1))],
                         destino());
    if (probable(40)) std::shuffle(trans.begin(), trans.end(), azar);
    texto += std::to_string(s) + " " + std::to_string(final) + " " + std::to_string(trans.size());
    for (const auto& [a, t] : trans) {
      texto += ' ';
      texto += a;
      texto += ' ';
      texto += std::to_string(t);
    }
    texto += '\n';
  }
  return texto;
}

TEST(Refina, FastMatchesTheLiteralPassesOnRandomAutomata) {
  const long casos = numero_de_casos();
  std::mt19937 azar(20240613);
  long fallos = 0;
  long minimizados = 0;
  for (long i = 0; i < casos && fallos < 5; ++i) {
    const std::string texto = genera(azar);
    prueba::corrida rapida = prueba::corre_tuberia(texto, refina);
    prueba::corrida literal = prueba::corre_tuberia(texto, prueba::refina_literal);
    bool igual = rapida.estado == literal.estado && rapida.consola == literal.consola &&
                 rapida.salida == literal.salida && rapida.leido == literal.leido &&
                 rapida.particion.num_bloques == literal.particion.num_bloques &&
                 rapida.particion.bloque == literal.particion.bloque;
    if (rapida.estado == 0) ++minimizados;
    if (igual) continue;
    ++fallos;
    ADD_FAILURE() << "case " << i << ":\n"
                  << texto << "fast: status " << rapida.estado << ", output\n"
                  << rapida.salida << rapida.consola << "\nliteral: status " << literal.estado << ", output\n"
                  << literal.salida << literal.consola;
  }
  // The generator must mostly produce automata that minimize successfully,
  // or the comparison would mostly compare error messages.
  EXPECT_GT(minimizados, casos / 2);
}

}  // namespace
}  // namespace minimo
