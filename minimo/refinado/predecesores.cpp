// minimo::refinado: the lists of the predecessors of every state, built
// once, when a later pass first needs them, and beside the first pass on
// a second processor when there is one.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "plataforma.h"
#include "refinador.h"

namespace minimo::refinado {

std::uint32_t tablas::predecesores_de_fila(std::int32_t s) const {
  std::uint32_t cuenta = 0;
  cada_predecesor_de_fila(s, [&](std::int32_t) { ++cuenta; });
  return cuenta;
}

void tablas::prepara_predecesores() { prepara_predecesores_hasta(std::numeric_limits<std::uint32_t>::max()); }

bool tablas::pocos_predecesores() const {
  constexpr std::uint32_t muestras = 1024;
  if (n == 0) return true;
  std::uint64_t en_muestra = 0;
  for (std::uint32_t i = 0; i < muestras; ++i)
    en_muestra += predecesores_de_fila(static_cast<std::int32_t>(std::uint64_t{i} * n / muestras));
  return en_muestra <= muestras;
}

// The one-entry form, in one sweep and with no table of starts; false,
// with nothing kept, at a second source for some state.
bool tablas::prepara_un_predecesor() {
  predecesores.assign(n, -1);
  bool unico = true;
  cada_predecesor([&](std::uint32_t s, std::int32_t t) {
    std::int32_t& fuente = predecesores[static_cast<std::uint32_t>(t)];
    unico = unico && fuente < 0;
    fuente = static_cast<std::int32_t>(s);
  });
  if (!unico) predecesores.clear();
  return unico;
}

bool tablas::prepara_predecesores_hasta(std::uint32_t tope) {
  if (con_predecesores) return true;
  if (pocos_predecesores() && prepara_un_predecesor()) {
    con_predecesores = un_predecesor = true;
    return true;
  }
  // Each start is counted two places on, so that after the sums it stands
  // one place on and serves as the cursor of its list, which leaves it
  // where it belongs: the start of the next list. The place beyond goes.
  pred_desde.assign(std::size_t{n} + 2, 0);
  std::uint32_t total = 0;
  cada_predecesor([&](std::uint32_t, std::int32_t t) {
    ++pred_desde[static_cast<std::uint32_t>(t) + 2];
    ++total;
  });
  if (total > tope) {
    libera(pred_desde);
    libera(predecesores);  // and any room given to it
    return false;
  }
  for (std::uint32_t s = 2; s <= n; ++s) pred_desde[s] += pred_desde[s - 1];
  predecesores.assign(total, 0);
  cada_predecesor([&](std::uint32_t s, std::int32_t t) {
    predecesores[pred_desde[static_cast<std::uint32_t>(t) + 1]++] = static_cast<std::int32_t>(s);
  });
  pred_desde.pop_back();
  con_predecesores = true;
  return true;
}

// Whether this pass finds the predecessors it marks by a sweep of the
// rows: the lists are not built, the states whose predecessors are wanted
// are under 1/64 of all, and at most two passes have swept before. The
// lists take two sweeps and writes all over a table as large as the rows,
// for what may be the last pass (an automaton that merges into a tenth of
// its states ends with a pass of a few pieces); a third such pass builds
// them, so that passes of a few states each do not each sweep them all.
bool refinador::sin_listas_que_seguir(bool solo_salidos) const {
  constexpr std::uint32_t barridos_max = 2;
  const std::uint64_t buscados = en_salidos + (solo_salidos ? 0 : en_trabajo);
  return !con_predecesores && barridos < barridos_max && buscados * 64 < n;
}

// The predecessors that marca_predecesores takes from the lists, in the
// same order, from one sweep of the rows: of each recorded range in turn
// (those that left first), of each of its states in turn, the sources in
// state order, each flagged when its target has left. Whole job building
// the lists, sweeping (redundant2 at 10^6 states, 1 core, alternated
// runs): 0.109 s, 0.099 s.
void refinador::fuentes_por_barrido(bool solo_salidos, std::vector<std::uint32_t>& por_marcar) {
  ++barridos;
  // The wanted states in the order of their lists, each with its flag.
  std::vector<std::uint32_t> buscados;
  auto anota = [&](std::int32_t p0, std::int32_t p1, std::uint32_t salio) {
    for (std::int32_t p = p0; p < p1; ++p) buscados.push_back(static_cast<std::uint32_t>(estados[p]) | salio);
  };
  for (std::size_t i = 0; i < salidos.size(); i += 2) anota(salidos[i], salidos[i + 1], bandera);
  if (!solo_salidos)
    for (std::int32_t b : trabajo) anota(bloques[b].ini, bloques[b].fin, 0);
  // Each wanted state's rank in that order, through a table of the states
  // in state order; the states are told apart by a bit each.
  std::vector<std::uint64_t> buscado(std::size_t{n} / 64 + 1, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rango;  // state, rank
  rango.reserve(buscados.size());
  for (std::uint32_t i = 0; i < buscados.size(); ++i) {
    const std::uint32_t t = buscados[i] & ~bandera;
    buscado[t / 64] |= std::uint64_t{1} << (t % 64);
    rango.emplace_back(t, i);
  }
  std::sort(rango.begin(), rango.end());
  // The transitions into them, found in state order, then put in the order
  // of their targets' ranks (a stable sort keeps each target's sources in
  // state order, as its list has them).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> halladas;  // rank of the target, source
  cada_predecesor([&](std::uint32_t s, std::int32_t t) {
    const auto u = static_cast<std::uint32_t>(t);
    if ((buscado[u / 64] >> (u % 64) & 1) == 0) return;
    const auto r = std::lower_bound(rango.begin(), rango.end(), std::pair<std::uint32_t, std::uint32_t>{u, 0});
    halladas.emplace_back(r->second, s);
  });
  std::stable_sort(halladas.begin(), halladas.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  por_marcar.reserve(halladas.size());
  for (const auto& [r, s] : halladas) por_marcar.push_back(s | (buscados[r] & bandera));
}

predecesores_al_lado::predecesores_al_lado(refinador& r) {
  // Below this the lists take less time to build than a thread to start.
  constexpr std::uint32_t minimo_estados = 1U << 16;
  if (r.n < minimo_estados || !plataforma::varios_procesadores()) return;
  // Whether they are few, told from states taken evenly over the rows
  // first: the lists of a random automaton are not even counted.
  if (!r.pocos_predecesores()) return;
  try {
    // Their room comes from this thread, so that their memory is the
    // heap's next, as pass 1's is, and is taken again once given back;
    // the lists are then made within it, with no allocation, in their
    // one-entry form (a state with two sources has the table of starts
    // made on the thread).
    r.predecesores.reserve(r.n);
    hilo_ = std::thread([&r] {
      // The thread writes the two lists only; pass 1 reads neither, nor
      // changes the rows they are made from.
      r.prepara_predecesores_hasta(r.n);
    });
  } catch (const std::exception&) {  // no room (std::bad_alloc) or no thread (std::system_error)
    libera(r.pred_desde);
    libera(r.predecesores);
  }
}

predecesores_al_lado::~predecesores_al_lado() {
  if (hilo_.joinable()) hilo_.join();
}

}  // namespace minimo::refinado
