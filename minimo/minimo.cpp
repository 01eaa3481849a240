// minimo: the construction of the merged automaton from the final
// partition, and the driver of `minimizar`.
//
// The driver builds DFAmin completely before it opens the output file, so
// every failure (reading or construction) leaves an existing output file as
// it was, even when the input and output names are the same.
#include "minimo.h"

#include <algorithm>
#include <cassert>
#include <utility>


namespace minimo {

std::int32_t move(std::int32_t s, char a) {
  if (s < 0 || s >= g.DFA.num_estados) return -1;
  for (const transicion& t : g.DFA.de(s))
    if (t.simb == a) return t.destino;
  return -1;
}

std::uint32_t estado_equiv(const particion_final& p, std::int32_t s) {
  if (s < 0 || static_cast<std::size_t>(s) >= p.bloque.size() || p.bloque[static_cast<std::size_t>(s)] < 0) {
    basic::consola().escribe("Error en la b\xA3" "squeda de estados equivalentes.\n");
    basic::termina(255);
  }
  return static_cast<std::uint32_t>(p.bloque[static_cast<std::size_t>(s)]);
}

void pon_representantes(particion_final& p) {
  p.representante.assign(p.num_bloques, -1);
  for (std::size_t s = 0; s < p.bloque.size(); ++s) {
    std::int32_t b = p.bloque[s];
    if (b >= 0 && p.representante[static_cast<std::size_t>(b)] < 0)
      p.representante[static_cast<std::size_t>(b)] = static_cast<std::int32_t>(s);
  }
}

void construir_DFA(const particion_final& p) {
  const automata& DFA = g.DFA;
  automata& DFAmin = g.DFAmin;
  DFAmin = {};
  DFAmin.num_estados = static_cast<std::int32_t>(p.num_bloques);
  DFAmin.inicial = static_cast<std::int32_t>(estado_equiv(p, DFA.inicial));

  const std::size_t n = p.bloque.size();
  const std::vector<std::int32_t>& representante = p.representante;
  assert(representante.size() == p.num_bloques && "a representative for every block");

  // The new tables are written in block order, front to back. The reads of
  // the representatives and of their targets' blocks land all over the
  // automaton, so each is fetched some blocks ahead of its use: a
  // representative's record, then its transitions, then their targets'
  // blocks, so that the fetches overlap instead of waiting in turn.
  DFAmin.estados.resize(p.num_bloques);
  DFAmin.trans.reserve(DFA.trans.size());  // pages never written cost no memory
  // About 32 targets in flight: fewer blocks ahead when states have many.
  const std::size_t num_bloques = p.num_bloques;
  const std::size_t adelanto =
      std::clamp<std::size_t>(32 * std::max<std::size_t>(n, 1) / std::max<std::size_t>(DFA.trans.size(), 1), 1, 8);
  auto modelo = [&](std::size_t b) -> const estado& {
    assert(representante[b] >= 0 && "every numbered block holds a state");
    return DFA.estados[static_cast<std::size_t>(representante[b])];
  };
  for (std::size_t b = 0; b < num_bloques; ++b) {
    if (b + 3 * adelanto < num_bloques) __builtin_prefetch(&modelo(b + 3 * adelanto));
    if (b + 2 * adelanto < num_bloques) __builtin_prefetch(DFA.trans.data() + modelo(b + 2 * adelanto).primera);
    if (b + adelanto < num_bloques) {
      const estado& e = modelo(b + adelanto);
      for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i) {
        auto t = static_cast<std::size_t>(DFA.trans[i].destino);
        if (t < n) __builtin_prefetch(&p.bloque[t]);
      }
    }
    const estado& e = modelo(b);
    DFAmin.estados[b] = {DFAmin.trans.size(), e.num_trans, e.final};
    // Every transition is copied, also a repeated symbol the refinement ignored.
    for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i)
      DFAmin.trans.push_back({DFA.trans[i].simb, static_cast<std::int32_t>(estado_equiv(p, DFA.trans[i].destino))});
  }
}

void minimiza() { construir_DFA(refina(g.DFA, g.alfa)); }

int main(int argc, char** argv) {
  basic::salida& consola = basic::consola();
  if (argc < 3) {
    consola.escribe("Error. Faltan par\xA0" "metros.\n");
    consola.escribe("Modo de uso :\n");
    consola.escribe("\tMINIMIZAR <automata.DFA> <minimo.DFA>\n\n");
    consola.escribe("aut\xA2" "mata.DFA = fichero descriptor del aut\xA2" "mata.\n");
    consola.escribe("minimo.DFA   = fichero de salida con el aut\xA2" "mata minimizado.\n");
    return 1;
  }
  const char* nombre_entrada = argv[1];
  const char* nombre_salida = argv[2];

  // Read the input whole; its text is released before the refinement.
  {
    scan::entrada fichero;
    if (!scan::entrada::abre(nombre_entrada, fichero)) basic::error_fichero(nombre_entrada);
    leerDFA(fichero);
  }

  // Refine and build the merged automaton before touching the output.
  minimiza();

  std::FILE* f = basic::salida::abre(nombre_salida);
  if (f == nullptr) basic::error_fichero(nombre_salida);
  basic::salida fichero(f, true);
  salvar_DFA(g.DFAmin, fichero);
  if (!fichero.cierra()) {
    consola.escribe("Error: Imposible escribir el fichero ");
    consola.escribe(nombre_salida);
    basic::termina(254);
  }
  return 0;
}

}  // namespace minimo
