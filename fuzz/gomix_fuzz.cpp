// gomix on arbitrary bytes: the reader, the three computations and the
// report, in memory. Every input must end normally or through one of the
// ending routines; a grammar that was read must give the sets of the
// textbook fixpoint.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "en_proceso.h"
#include "gomix.h"
#include "gomix_referencia.h"

namespace {

// The grammar that was read, by symbol numbers, for the reference.
referencia::gramatica leida() {
  using gomix::g;
  referencia::gramatica gr;
  gr.alfabeto = g.alfabeto;
  gr.num_term = g.num_term;
  gr.reglas.resize(g.num_no_term);
  for (std::size_t nt = 0; nt < g.gram.size(); ++nt) {
    if (g.gram[nt] == nullptr) continue;
    for (gomix::alternativa alt : gomix::alternativas(g.gram[nt].get())) {
      std::vector<std::uint32_t> simbolos;
      for (char c : alt)
        if (c != gomix::fin_alternativa) simbolos.push_back(static_cast<std::uint32_t>(gomix::sim_to_num(c)));
      gr.reglas[nt].push_back(simbolos);
    }
  }
  return gr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > (1 << 16)) return 0;
  using gomix::g;
  g = {};
  bool leido = false;
  const prueba::ejecucion r = prueba::en_proceso([&] {
    scan::entrada f(std::string_view(reinterpret_cast<const char*>(datos), tamano));
    g.gram = gomix::LeeGram(f, g.num_simb, g.num_term, g.num_no_term, g.alfabeto);
    leido = true;
    gomix::calcula_e_imprime();
  });
  if (r.estado != 0) {
    if (leido) std::abort();  // only the reader may end the program
    return 0;
  }
  // The reference is slow on long rules; it checks the smaller grammars.
  if (tamano <= 4096) {
    referencia::gramatica gr = leida();
    if (r.consola != referencia::informe(gr, referencia::calcula(gr))) std::abort();
  }
  return 0;
}
