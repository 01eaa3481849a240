// Time of gomix's whole run (reader, sets, report into memory) on large
// grammars: one rule of a million nullable nonterminals, hundreds of
// thousands of repeated declarations, and the worst case of the FIRST
// passes, where every pass walks the same long rule again. Prints medians;
// asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gomix.h"

namespace {

using gomix::g;

double corre(const std::string& fichero) {
  auto inicio = std::chrono::steady_clock::now();
  g = {};
  basic::captura c;
  try {
    scan::entrada f(fichero);
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    gomix::calcula_e_imprime();
  } catch (const basic::fin_programa& fin) {
    std::printf("ended with status %d\n", fin.estado);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void mide(const char* nombre, const std::string& fichero) {
  std::vector<double> tiempos;
  for (int i = 0; i < 5; ++i) tiempos.push_back(corre(fichero));
  std::sort(tiempos.begin(), tiempos.end());
  std::printf("%-44s %9zu bytes  %8.3f s (median of 5)\n", nombre, fichero.size(), tiempos[2]);
}

}  // namespace

int main() {
  mide("one rule of 1,000,000 nullable symbols", "4\na b\nS A\nS->" + std::string(1000000, 'A') + "|b\nA->\xEE|a\n");

  std::string repetidos = "400001\n";
  for (int i = 0; i < 200000; ++i) repetidos += "a ";
  repetidos += "b\n";
  for (int i = 0; i < 200000; ++i) repetidos += "S ";
  repetidos += "\n";
  for (int i = 0; i < 200000; ++i) repetidos += "S->Sb|a\n";
  mide("200,000 terminals and 200,000 nonterminals", repetidos);

  // S -> X1 X2 ... (a million symbols), Xi -> S | ε: each of the 200
  // passes for the Xi enters S before its set is final.
  std::string nts;
  for (int b = 33; b < 256 && nts.size() < 200; ++b)
    if (b != '|' && b != 'a' && b != 0xEE && b != 'S') nts += static_cast<char>(b);
  std::string peor = std::to_string(nts.size() + 2) + "\na\nS" + nts + "\nS->";
  for (std::size_t i = 0; i < 1000000; ++i) peor += nts[i % nts.size()];
  peor += "|a\n";
  for (char x : nts) peor += std::string(1, x) + "->S|\xEE\n";
  mide("200 passes over one rule of 1,000,000 symbols", peor);
  return 0;
}
