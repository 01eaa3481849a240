// minimizar --pasos on arbitrary bytes, in memory: the automaton read as
// minimizar reads it, then the trace of its refinement in both forms.
// Every input must end normally or through an ending routine. On automata
// small enough for the literal passes, the passes by changes must give
// their partitions pass for pass (blocks, origins, splits, states that
// leave, the last pass), the partition of any one pass must be theirs, the
// last one must have the blocks of the final partition, and the trace must
// tell one step per pass, in full up to traza_completa_hasta states.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "en_proceso.h"
#include "literal.h"
#include "minimo.h"
#include "pasos.h"

namespace {

using namespace minimo;

// Up to this many states the literal passes, which cost about
// passes x blocks^2 x states x symbols, check the others.
constexpr std::int32_t literal_hasta = 80;
// Up to this many states the trace of what changed (about n log n) is made.
constexpr std::int32_t traza_hasta = 1 << 14;

void comprueba(const automata& DFA, std::string_view alfa, std::uint32_t k_elegida) {
  const std::vector<pasada_de_refinado> literal = pasadas_literales(DFA, alfa);
  const std::vector<pasada_de_refinado> cambios = pasadas_por_cambios(DFA, alfa);
  if (literal.empty() || literal.size() != cambios.size()) __builtin_trap();
  for (std::size_t k = 0; k < literal.size(); ++k) {
    const pasada_de_refinado &l = literal[k], &c = cambios[k];
    if (l.bloques != c.bloques || l.origen != c.origen || l.partido != c.partido || l.salen != c.salen ||
        l.final != c.final || l.final != (k + 1 == literal.size()))
      __builtin_trap();
  }
  const particion_final f = refina_literal(DFA, alfa);
  std::uint32_t no_vacios = 0;
  for (const estados_de_bloque& b : literal.back().bloques) no_vacios += b.empty() ? 0 : 1;
  if (f.num_bloques != no_vacios || refina(DFA, alfa).num_bloques != no_vacios) __builtin_trap();

  const auto pasadas = static_cast<std::uint32_t>(literal.size());
  for (std::uint32_t k : {0u, 1u, pasadas - 1, pasadas, pasadas + 1, k_elegida % (pasadas + 2)}) {
    std::uint32_t ultima = 0;
    const pasada_de_refinado p = pasada_numero(DFA, alfa, k, ultima);
    const pasada_de_refinado& esperada = literal[std::min<std::size_t>(k, literal.size() - 1)];
    if (p.bloques != esperada.bloques || p.salen != (k < pasadas ? esperada.salen : estados_de_bloque{}) ||
        p.final != (k + 1 >= pasadas) || ultima != (k + 1 >= pasadas && k > 0 ? pasadas - 1 : 0))
      __builtin_trap();
  }

  const traza_de_refinado completa = traza_refinado(DFA, alfa, true);
  const traza_de_refinado cambiada = traza_refinado(DFA, alfa, false);
  if (!completa.completa || cambiada.completa || completa.pasos.size() != pasadas || cambiada.pasos.size() != pasadas)
    __builtin_trap();
  // What --pasos shows: in full up to traza_completa_hasta states.
  const traza_de_refinado elegida = traza_refinado(DFA, alfa);
  if (elegida.pasos != (DFA.num_estados <= traza_completa_hasta ? completa : cambiada).pasos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 64 * 1024) return -1;  // keeps each run short
  const std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
  g = {};
  if (prueba::en_proceso([&] {
        scan::entrada fichero(texto);
        leerDFA(fichero);
      }).estado != 0)
    return 0;
  const automata& DFA = g.DFA;
  if (DFA.num_estados <= literal_hasta) {
    comprueba(DFA, g.alfa, static_cast<std::uint32_t>(tamano));
  } else if (DFA.num_estados <= traza_hasta) {
    // What --pasos shows on a larger automaton.
    const traza_de_refinado t = traza_refinado(DFA, g.alfa);
    if (t.completa || t.pasos.empty() || t.texto().empty()) __builtin_trap();
  }
  return 0;
}
