// The passes by changes (see por_cambios.h): the tables, pass 1 by whole
// keys, the later passes by the marks of the predecessors of touched
// states, and one block's pieces put in place.
#include "por_cambios.h"

#include <algorithm>
#include <array>
#include <utility>

namespace minimo {

refinado_por_cambios::refinado_por_cambios(const automata& DFA, std::string_view alfa)
    : alfa_(alfa), n_(static_cast<std::size_t>(std::max(DFA.num_estados, 0))), a_(alfa.size()) {
  // First-match targets by symbol index, and their sources by target.
  std::array<std::int32_t, 256> indice{};
  indice.fill(-1);
  for (std::size_t i = 0; i < a_; ++i) indice[static_cast<unsigned char>(alfa[i])] = static_cast<std::int32_t>(i);
  destinos_.assign(n_ * a_, -1);
  for (std::size_t s = 0; s < n_; ++s) {
    std::vector<bool> visto(a_, false);
    for (const transicion& t : DFA.de(static_cast<std::int32_t>(s))) {
      const std::int32_t i = indice[static_cast<unsigned char>(t.simb)];
      if (i < 0 || visto[static_cast<std::size_t>(i)]) continue;
      visto[static_cast<std::size_t>(i)] = true;
      destinos_[s * a_ + static_cast<std::size_t>(i)] = t.destino;
    }
  }
  inicio_pred_.assign(n_ + 1, 0);
  for (std::int32_t t : destinos_)
    if (t >= 0 && static_cast<std::size_t>(t) < n_) ++inicio_pred_[static_cast<std::size_t>(t) + 1];
  for (std::size_t t = 0; t < n_; ++t) inicio_pred_[t + 1] += inicio_pred_[t];
  pred_.resize(inicio_pred_[n_]);
  std::vector<std::uint32_t> siguiente(inicio_pred_.begin(), inicio_pred_.end() - 1);
  for (std::size_t k = 0; k < destinos_.size(); ++k) {
    const std::int32_t t = destinos_[k];
    if (t >= 0 && static_cast<std::size_t>(t) < n_) pred_[siguiente[static_cast<std::size_t>(t)]++] = k;
  }

  // The initial partition: the accepting states, then the others if any.
  inicial_.assign(n_, 1);
  for (std::size_t s = 0; s < n_; ++s)
    if (DFA.estados[s].final != 0) {
      inicial_[s] = 0;
      orden_.push_back(static_cast<std::int32_t>(s));
    }
  const auto aceptadores = static_cast<std::uint32_t>(orden_.size());
  for (std::size_t s = 0; s < n_; ++s)
    if (inicial_[s] == 1) orden_.push_back(static_cast<std::int32_t>(s));
  lugar_.resize(n_);
  bloque_.assign(n_, 0);
  for (std::size_t k = 0; k < n_; ++k) {
    lugar_[static_cast<std::size_t>(orden_[k])] = static_cast<std::uint32_t>(k);
    bloque_[static_cast<std::size_t>(orden_[k])] =
        static_cast<std::int32_t>(inicial_[static_cast<std::size_t>(orden_[k])]);
  }
  fisicos_.push_back({0, aceptadores, 0, -1, -1});
  fisico_de_.push_back(0);
  primero_ = 0;
  if (aceptadores < n_) {
    fisicos_.push_back({aceptadores, static_cast<std::uint32_t>(n_), 1, 0, -1});
    fisicos_[0].siguiente = 1;
    fisico_de_.push_back(1);
  }
  componente_.assign(n_, 0);
  defecto_.assign(n_, 0);
}

std::span<const std::int32_t> refinado_por_cambios::estados(std::uint32_t id) const {
  if (id >= fisico_de_.size() || fisico_de_[id] < 0) return {};
  const bloque_fisico& b = fisicos_[static_cast<std::size_t>(fisico_de_[id])];
  return {orden_.data() + b.ini, b.fin - b.ini};
}

std::vector<std::uint32_t> refinado_por_cambios::ids_en_orden() const {
  std::vector<std::uint32_t> ids;
  for (std::int32_t b = primero_; b >= 0; b = fisicos_[static_cast<std::size_t>(b)].siguiente)
    ids.push_back(fisicos_[static_cast<std::size_t>(b)].id);
  return ids;
}

std::vector<estados_de_bloque> refinado_por_cambios::bloques() const {
  std::vector<estados_de_bloque> r;
  for (std::uint32_t id : ids_en_orden()) {
    std::span<const std::int32_t> e = estados(id);
    r.emplace_back(e.begin(), e.end());
    std::sort(r.back().begin(), r.back().end());
  }
  return r;
}

bool refinado_por_cambios::pasada() {
  if (terminado_) return false;
  divisiones_.clear();
  salidas_.clear();
  ++pasadas_;
  if (pasadas_ == 1)
    primera_pasada();
  else
    terminado_ = !pasada_siguiente();
  if (pasadas_ == 1) terminado_ = divisiones_.empty();
  std::sort(salidas_.begin(), salidas_.end(), [](const salida& x, const salida& y) { return x.estado < y.estado; });
  return !terminado_;
}

std::uint32_t refinado_por_cambios::nuevo_fisico(std::uint32_t ini, std::uint32_t fin) {
  fisicos_.push_back({ini, fin, 0, -1, -1});
  return static_cast<std::uint32_t>(fisicos_.size() - 1);
}

void refinado_por_cambios::sale(std::int32_t s, std::uint32_t defecto) {
  const auto u = static_cast<std::size_t>(s);
  bloque_[u] = -1;
  componente_[u] = FUERA;
  defecto_[u] = defecto;
  tocados_.push_back(s);
}

// Pass 1: each initial block's states ordered by their whole key.
void refinado_por_cambios::primera_pasada() {
  tocados_.clear();
  if (a_ == 0) return;  // with no symbol every block stays as it is, the empty one too
  std::vector<std::uint32_t> clave(n_ * a_);
  std::vector<salida> razones(n_);
  std::vector<bool> fuera(n_, false);
  for (std::size_t s = 0; s < n_; ++s)
    for (std::size_t i = 0; i < a_; ++i) {
      const std::int32_t t = destino(static_cast<std::int32_t>(s), i);
      std::uint32_t c = SIN_TRANSICION;
      if (t >= 0 && static_cast<std::size_t>(t) < n_)
        c = static_cast<std::uint32_t>(inicial_[static_cast<std::size_t>(t)]);
      else if (t != -1)
        c = FUERA;
      clave[s * a_ + i] = c;
      if (c == FUERA && !fuera[s]) {
        fuera[s] = true;
        razones[s] = {static_cast<std::int32_t>(s), alfa_[i], t};
      }
    }
  auto menor = [&](std::int32_t x, std::int32_t y) {
    const std::uint32_t* cx = clave.data() + static_cast<std::size_t>(x) * a_;
    const std::uint32_t* cy = clave.data() + static_cast<std::size_t>(y) * a_;
    return std::lexicographical_compare(cx, cx + a_, cy, cy + a_);
  };
  std::vector<plan> planes;
  for (std::int32_t b = primero_; b >= 0; b = fisicos_[static_cast<std::size_t>(b)].siguiente) {
    const bloque_fisico& f = fisicos_[static_cast<std::size_t>(b)];
    plan p;
    p.bloque = static_cast<std::uint32_t>(b);
    std::vector<std::int32_t> quedan, salen;
    for (std::uint32_t k = f.ini; k < f.fin; ++k)
      (fuera[static_cast<std::size_t>(orden_[k])] ? salen : quedan).push_back(orden_[k]);
    std::sort(quedan.begin(), quedan.end(), menor);
    std::sort(salen.begin(), salen.end());
    std::vector<bool> distingue(a_, false);
    for (std::size_t k = 0; k < quedan.size(); ++k) {
      if (k > 0 && !menor(quedan[k - 1], quedan[k])) {
        ++p.tamano.back();
        continue;
      }
      p.tamano.push_back(1);
      if (k > 0)
        for (std::size_t i = 0; i < a_; ++i)
          if (clave[static_cast<std::size_t>(quedan[k - 1]) * a_ + i] !=
              clave[static_cast<std::size_t>(quedan[k]) * a_ + i])
            distingue[i] = true;
    }
    for (std::size_t i = 0; i < a_; ++i)
      if (distingue[i]) p.simbolos += alfa_[i];
    p.marcados = std::move(quedan);
    p.marcados.insert(p.marcados.end(), salen.begin(), salen.end());
    p.salen = static_cast<std::uint32_t>(salen.size());
    if (p.tamano.size() == 1 && p.salen == 0) continue;  // stays whole
    for (std::int32_t s : salen) salidas_.push_back(razones[static_cast<std::size_t>(s)]);
    planes.push_back(std::move(p));
  }
  for (const plan& p : planes) aplica(p);
}

// A later pass: only the predecessors of the states touched in the last
// pass are marked; false when nothing changes.
bool refinado_por_cambios::pasada_siguiente() {
  const std::vector<marca> marcas = marcas_de_tocados();
  if (marcas.empty()) return false;
  std::vector<plan> planes;
  claves_marcadas claves;  // its room kept from block to block
  for (std::size_t ini = 0, fin = 0; ini < marcas.size(); ini = fin) {
    for (fin = ini; fin < marcas.size() && marcas[fin].bloque == marcas[ini].bloque; ++fin) {
    }
    plan p;
    if (planea(std::span<const marca>(marcas).subspan(ini, fin - ini), claves, p)) planes.push_back(std::move(p));
  }
  if (planes.empty()) {
    salidas_.clear();
    return false;
  }
  for (const plan& p : planes) aplica(p);
  return true;
}

// The marks of a later pass, one per first-match transition into a touched
// state from a state still in the partition; sorted by block, state and
// symbol, so that each block's marks, and within them each state's, come
// together.
std::vector<refinado_por_cambios::marca> refinado_por_cambios::marcas_de_tocados() {
  std::vector<marca> marcas;
  for (std::int32_t t : tocados_) {
    const auto u = static_cast<std::size_t>(t);
    for (std::uint32_t k = inicio_pred_[u]; k < inicio_pred_[u + 1]; ++k) {
      const auto s = static_cast<std::int32_t>(pred_[k] / a_);
      const auto i = static_cast<std::uint32_t>(pred_[k] % a_);
      const std::int32_t b = bloque_[static_cast<std::size_t>(s)];
      if (b < 0) continue;  // already gone
      marcas.push_back({static_cast<std::uint32_t>(b), s, i, componente_[u], defecto_[u]});
    }
  }
  tocados_.clear();
  std::sort(marcas.begin(), marcas.end(), [](const marca& x, const marca& y) {
    if (x.bloque != y.bloque) return x.bloque < y.bloque;
    if (x.estado != y.estado) return x.estado < y.estado;
    return x.simbolo < y.simbolo;
  });
  return marcas;
}

// One block's plan in a later pass, from its marks; false when it stays
// whole. Every key is worked out before any block of the pass changes.
bool refinado_por_cambios::planea(std::span<const marca> marcas, claves_marcadas& claves, plan& p) {
  p.bloque = marcas.front().bloque;
  claves_de_bloque(marcas, claves);
  const bloque_fisico& f = fisicos_[p.bloque];
  std::vector<const std::uint32_t*> claves_de_piezas;  // one key per piece, for the symbols that told them apart
  reparte_en_piezas(claves, f.fin - f.ini - claves.marcados.size(), p, claves_de_piezas);
  std::vector<std::int32_t> salen;
  for (std::size_t k = 0; k < claves.marcados.size(); ++k)
    if (claves.sale[k]) salen.push_back(claves.marcados[k]);
  std::sort(salen.begin(), salen.end());
  p.marcados.insert(p.marcados.end(), salen.begin(), salen.end());
  p.salen = static_cast<std::uint32_t>(salen.size());
  if (p.tamano.size() == 1 && p.salen == 0) return false;  // stays whole
  const std::size_t w = claves.simbolos.size();
  for (std::size_t j = 0; j < w; ++j)
    for (const std::uint32_t* c : claves_de_piezas)
      if (c[j] != claves_de_piezas.front()[j]) {
        p.simbolos += alfa_[claves.simbolos[j]];
        break;
      }
  return true;
}

// The keys of one block's marked states, over the symbols marked in the
// block: a marked symbol's component, the shared default on the others. A
// state with a target out of the partition leaves, for the first such
// symbol.
void refinado_por_cambios::claves_de_bloque(std::span<const marca> marcas, claves_marcadas& claves) {
  std::vector<std::uint32_t>& simbolos = claves.simbolos;
  simbolos.clear();
  for (const marca& m : marcas) simbolos.push_back(m.simbolo);
  std::sort(simbolos.begin(), simbolos.end());
  simbolos.erase(std::unique(simbolos.begin(), simbolos.end()), simbolos.end());
  auto posicion = [&](std::uint32_t i) {
    return static_cast<std::size_t>(std::lower_bound(simbolos.begin(), simbolos.end(), i) - simbolos.begin());
  };
  claves.defecto.assign(simbolos.size(), 0);
  for (const marca& m : marcas) claves.defecto[posicion(m.simbolo)] = m.defecto;
  claves.marcados.clear();
  claves.clave.clear();
  claves.sale.clear();
  for (std::size_t k = 0; k < marcas.size();) {
    const std::int32_t s = marcas[k].estado;
    const std::size_t base = claves.clave.size();
    claves.clave.insert(claves.clave.end(), claves.defecto.begin(), claves.defecto.end());
    bool fuera = false;
    for (; k < marcas.size() && marcas[k].estado == s; ++k) {
      claves.clave[base + posicion(marcas[k].simbolo)] = marcas[k].componente;
      if (marcas[k].componente == FUERA && !fuera) {
        fuera = true;
        const std::size_t i = marcas[k].simbolo;
        salidas_.push_back({s, alfa_[i], destino(s, i)});
      }
    }
    claves.marcados.push_back(s);
    claves.sale.push_back(fuera);
  }
}

// The pieces of a block: its marked states that stay, in key order, a
// piece for each key, and the `resto` unmarked states, which share the
// default key, as a piece of their own in its place in that order.
void refinado_por_cambios::reparte_en_piezas(const claves_marcadas& claves, std::size_t resto, plan& p,
                                             std::vector<const std::uint32_t*>& claves_de_piezas) {
  const std::size_t w = claves.simbolos.size();
  std::vector<std::uint32_t> quedan;  // indices into claves.marcados
  for (std::uint32_t k = 0; k < claves.marcados.size(); ++k)
    if (!claves.sale[k]) quedan.push_back(k);
  auto menor = [&](std::uint32_t x, std::uint32_t y) {
    return std::lexicographical_compare(claves.de(x), claves.de(x) + w, claves.de(y), claves.de(y) + w);
  };
  std::sort(quedan.begin(), quedan.end(), menor);
  const std::uint32_t* defecto = claves.defecto.data();
  bool resto_puesto = resto == 0;
  auto pon_resto_si_va_antes = [&](const std::uint32_t* siguiente) {
    if (resto_puesto) return;
    if (siguiente != nullptr && !std::lexicographical_compare(defecto, defecto + w, siguiente, siguiente + w)) return;
    p.resto = static_cast<std::int32_t>(p.tamano.size());
    p.tamano.push_back(static_cast<std::uint32_t>(resto));
    claves_de_piezas.push_back(defecto);
    resto_puesto = true;
  };
  for (std::size_t k = 0; k < quedan.size(); ++k) {
    if (k > 0 && !menor(quedan[k - 1], quedan[k])) {
      ++p.tamano.back();
    } else {
      pon_resto_si_va_antes(claves.de(quedan[k]));
      p.tamano.push_back(1);
      claves_de_piezas.push_back(claves.de(quedan[k]));
    }
    p.marcados.push_back(claves.marcados[quedan[k]]);
  }
  pon_resto_si_va_antes(nullptr);
}

// Puts the pieces of one block in place: the marked states, in piece
// order, at the end of its range, after them those that leave; the
// unmarked rest, if any, keeps the front of the range and the block's
// record. Then the touched states of the split.
void refinado_por_cambios::aplica(const plan& p) {
  const std::uint32_t b = p.bloque;
  const auto m = static_cast<std::uint32_t>(p.marcados.size());
  pon_marcados_al_final(p);
  const std::vector<rango> rangos = rangos_de_piezas(p);
  const std::uint32_t id_viejo = fisicos_[b].id;
  division d;
  d.bloque = id_viejo;
  d.simbolos = p.simbolos;
  d.perdidos = p.salen;
  const std::size_t k = p.tamano.size();
  const std::size_t mayor = pieza_por_defecto(p);
  if (k == 0) {
    quita_del_orden(b);  // every state left
  } else {
    const std::vector<std::uint32_t> fisico = enlaza_piezas(p, rangos);
    if (k == 1) {
      d.piezas.push_back(id_viejo);
    } else {
      fisico_de_[id_viejo] = -1;
      for (std::size_t j = 0; j < k; ++j) {
        fisicos_[fisico[j]].id = static_cast<std::uint32_t>(fisico_de_.size());
        d.piezas.push_back(fisicos_[fisico[j]].id);
        fisico_de_.push_back(static_cast<std::int32_t>(fisico[j]));
      }
    }
    // Touched: the states of every piece but the default one.
    for (std::size_t j = 0; j < k; ++j) {
      if (j == mayor) continue;
      for (std::uint32_t q = rangos[j].first; q < rangos[j].second; ++q) {
        const std::int32_t s = orden_[q];
        componente_[static_cast<std::size_t>(s)] = static_cast<std::uint32_t>(j);
        defecto_[static_cast<std::size_t>(s)] = static_cast<std::uint32_t>(mayor);
        tocados_.push_back(s);
      }
    }
  }
  for (std::uint32_t j = m - p.salen; j < m; ++j)
    sale(p.marcados[j], k == 0 ? NINGUNA : static_cast<std::uint32_t>(mayor));
  divisiones_.push_back(std::move(d));
}

// Swaps the marked states of a plan, in its order, into the end of their
// block's range, so that each piece is a run of it.
void refinado_por_cambios::pon_marcados_al_final(const plan& p) {
  const std::uint32_t fin = fisicos_[p.bloque].fin;
  const auto m = static_cast<std::uint32_t>(p.marcados.size());
  for (std::uint32_t j = 0; j < m; ++j) {
    const std::uint32_t q = fin - m + j;
    const std::int32_t s = p.marcados[j];
    const std::uint32_t desde = lugar_[static_cast<std::size_t>(s)];
    const std::int32_t otro = orden_[q];
    orden_[q] = s;
    orden_[desde] = otro;
    lugar_[static_cast<std::size_t>(s)] = q;
    lugar_[static_cast<std::size_t>(otro)] = desde;
  }
}

// The range of each piece of a plan in orden_, the marked ones after one
// another from the end of the block's unmarked front, the rest's that front.
std::vector<refinado_por_cambios::rango> refinado_por_cambios::rangos_de_piezas(const plan& p) const {
  const std::uint32_t ini = fisicos_[p.bloque].ini, fin = fisicos_[p.bloque].fin;
  const auto m = static_cast<std::uint32_t>(p.marcados.size());
  std::vector<rango> rangos(p.tamano.size());
  std::uint32_t siguiente = fin - m;
  for (std::size_t j = 0; j < rangos.size(); ++j) {
    if (static_cast<std::int32_t>(j) == p.resto) {
      rangos[j] = {ini, fin - m};
      continue;
    }
    rangos[j] = {siguiente, siguiente + p.tamano[j]};
    siguiente += p.tamano[j];
  }
  return rangos;
}

// A largest piece of a plan, the rest's if it is one of them: the default
// piece, whose states are not touched.
std::size_t refinado_por_cambios::pieza_por_defecto(const plan& p) {
  std::size_t mayor = 0;
  for (std::size_t j = 0; j < p.tamano.size(); ++j)
    if (p.tamano[j] > p.tamano[mayor] || (p.tamano[j] == p.tamano[mayor] && static_cast<std::int32_t>(j) == p.resto))
      mayor = j;
  return mayor;
}

// Takes a block that lost every state out of the partition order; its id
// is gone.
void refinado_por_cambios::quita_del_orden(std::uint32_t b) {
  bloque_fisico& f = fisicos_[b];
  if (f.anterior >= 0)
    fisicos_[static_cast<std::size_t>(f.anterior)].siguiente = f.siguiente;
  else
    primero_ = f.siguiente;
  if (f.siguiente >= 0) fisicos_[static_cast<std::size_t>(f.siguiente)].anterior = f.anterior;
  f.fin = f.ini;
  fisico_de_[f.id] = -1;
}

// The physical blocks of the pieces of block b, linked in its place in the
// partition order: the kept piece (the rest's, or else the first) stays in
// b's record, the others get records of their own. Their ids are still to
// be given.
std::vector<std::uint32_t> refinado_por_cambios::enlaza_piezas(const plan& p, const std::vector<rango>& rangos) {
  const std::uint32_t b = p.bloque;
  const std::size_t k = rangos.size();
  const std::size_t guardada = p.resto >= 0 ? static_cast<std::size_t>(p.resto) : 0;
  std::vector<std::uint32_t> fisico(k);
  for (std::size_t j = 0; j < k; ++j) {
    if (j == guardada) {
      fisico[j] = b;
      continue;
    }
    fisico[j] = nuevo_fisico(rangos[j].first, rangos[j].second);
    for (std::uint32_t q = rangos[j].first; q < rangos[j].second; ++q)
      bloque_[static_cast<std::size_t>(orden_[q])] = static_cast<std::int32_t>(fisico[j]);
  }
  fisicos_[b].ini = rangos[guardada].first;
  fisicos_[b].fin = rangos[guardada].second;
  const std::int32_t antes = fisicos_[b].anterior, despues = fisicos_[b].siguiente;
  for (std::size_t j = 0; j < k; ++j) {
    fisicos_[fisico[j]].anterior = j == 0 ? antes : static_cast<std::int32_t>(fisico[j - 1]);
    fisicos_[fisico[j]].siguiente = j + 1 == k ? despues : static_cast<std::int32_t>(fisico[j + 1]);
  }
  if (antes >= 0)
    fisicos_[static_cast<std::size_t>(antes)].siguiente = static_cast<std::int32_t>(fisico[0]);
  else
    primero_ = static_cast<std::int32_t>(fisico[0]);
  if (despues >= 0) fisicos_[static_cast<std::size_t>(despues)].anterior = static_cast<std::int32_t>(fisico[k - 1]);
  return fisico;
}

}  // namespace minimo
