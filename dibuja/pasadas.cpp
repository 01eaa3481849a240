// The drawing of one pass (pasadas.h).
#include "pasadas.h"

#include "automatas.h"
#include "minimo.h"
#include "minimo/pasos.h"

namespace dibuja {

std::string dibuja_pasada(scan::entrada& fichero, std::uint32_t k) {
  minimo::leerDFA(fichero);
  return dibuja_pasada(k);
}

std::string dibuja_pasada(std::uint32_t k) {
  using minimo::g;
  std::uint32_t ultima = 0;
  const minimo::pasada_de_refinado p = minimo::pasada_numero(g.DFA, g.alfa, k, ultima);
  if (p.final) {
    // The classes, exactly as dibuja --clases draws them.
    minimo::particion_final clases = minimo::refina(g.DFA, g.alfa);
    // Only this branch runs the construction, so an earlier pass cannot end the program with its
    // 255.
    minimo::construir_DFA(clases);
    return dibuja_automata(g.DFA, &clases);
  }
  minimo::particion_final bloques;
  bloques.num_bloques = static_cast<std::uint32_t>(p.bloques.size());
  // States that no block lists keep -1, which marks them as outside the partition.
  bloques.bloque.assign(static_cast<std::size_t>(g.DFA.num_estados), -1);
  // Turns the lists of members into a block number per state: with four states, blocks {0, 2} and
  // {1} give 0, 1, 0, -1.
  for (std::size_t b = 0; b < p.bloques.size(); ++b)
    for (std::int32_t s : p.bloques[b]) bloques.bloque[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(b);
  rotulos_de_bloques rotulos;
  // The bytes C3 B3 are the UTF-8 form of ó, not its code page 437 byte.
  rotulos.titulo = k == 0 ? "Partici\xC3\xB3n inicial" : "Pasada " + std::to_string(k);
  rotulos.marcados = p.partido;
  return dibuja_automata(g.DFA, bloques, rotulos);
}

}  // namespace dibuja
