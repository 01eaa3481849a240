// minimo::refinado: the partition refinement, with work in each pass only
// where the previous pass changed something. This file runs the later
// passes, marks the states that need keys of their own, and numbers the
// final blocks; the overview of the engine is here, the detail in the file
// that does each part.
//
// The passes being reproduced are the readable ones, written over bit
// sets beside this engine (see minimo.h): pass 1 orders the states of every block of the initial
// partition (accepting states, then the others) by the key (block of the
// first-match target on a1, on a2, ...), symbols in alphabet order, "no
// transition" after every block, and cuts a piece at every change of key;
// a state whose target is out of range or has left belongs to no piece.
// Every later pass does the same against the partition of the pass
// before. They stop when a pass neither splits a block nor loses a state.
// The tests compare this engine, block for block, with those passes and
// with a pass that sorts every state by its whole key.
//
// The parts:
// - refinador.h: the state (transition tables, blocks as contiguous ranges
//   of one array of states in partition order, the work lists of a pass).
// - primera_pasada.cpp: the tables in alphabet order and pass 1, whose keys
//   take two bits a symbol (initial block 0 or 1, or no transition).
// - this file: from pass 2 on, only the predecessors of the smaller pieces
//   of the previous pass's splits, and of states that just left, get keys
//   of their own (all but the largest piece: a state is in a smaller piece
//   at most log2 n times, about m * n * log n in all); the others of their
//   block share one key. Every key of a pass is computed before any block
//   of that pass changes.
// - division.cpp: a block cut into its pieces by sorted keys, in place.
// - por_cuenta.cpp: a pass in which most states get keys, counted into
//   place by rank instead.
// - cadenas.cpp: a pass of one marked state, as each pass of a chain.
// - predecesores.cpp: the lists of predecessors, built once.
// - ordena_claves.cpp: the key sorts; al_lado.h and paginas.h: the second
//   processor's halves and page faulting.
//
// Only first-match transitions take part: a second transition on a symbol
// is ignored, and one written with target -1 means no transition.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "al_lado.h"
#include "refinador.h"

namespace minimo {

namespace refinado {

// Of the pieces recorded in trabajo from desde_pieza on, all of one split,
// drops a largest one, or the only one when the block did not split.
void listas_de_trabajo::deja_pequenas(std::size_t desde_pieza, const std::vector<tramo>& bloques) {
  auto tamano = [&](std::size_t i) { return bloques[trabajo[i]].fin - bloques[trabajo[i]].ini; };
  std::size_t mayor = desde_pieza;
  for (std::size_t i = desde_pieza; i < trabajo.size(); ++i)
    if (tamano(i) > tamano(mayor)) mayor = i;
  if (mayor == trabajo.size()) return;
  en_trabajo -= static_cast<std::uint64_t>(tamano(mayor));
  trabajo[mayor] = trabajo.back();
  trabajo.pop_back();
}

// Marks the predecessors of the states of the recorded ranges, those of
// non-default pieces (unless solo_salidos) and those that left in the
// previous pass: from the lists, built now if they are not yet, or, while
// they are not and those states are few, from a sweep of the rows.
void refinador::marca_predecesores(bool solo_salidos) {
  // The predecessors first, flagged when their target has left.
  std::vector<std::uint32_t>& por_marcar = indices;
  por_marcar.clear();
  if (sin_listas_que_seguir(solo_salidos)) {
    fuentes_por_barrido(solo_salidos, por_marcar);
  } else {
    prepara_predecesores();
    auto anota = [&](std::int32_t p0, std::int32_t p1, std::uint32_t salio) {
      for (std::int32_t p = p0; p < p1; ++p) {
        cada_fuente(estados[p],
                    [&](std::int32_t fuente) { por_marcar.push_back(static_cast<std::uint32_t>(fuente) | salio); });
      }
    };
    for (std::size_t i = 0; i < salidos.size(); i += 2) anota(salidos[i], salidos[i + 1], bandera);
    if (!solo_salidos)
      for (std::int32_t b : trabajo) anota(bloques[b].ini, bloques[b].fin, 0);
  }

  const std::size_t total = por_marcar.size();
  hecho.seguidos += total;
  for (std::size_t i = 0; i < total; ++i) {
    auto s = static_cast<std::int32_t>(por_marcar[i] & ~bandera);
    const lugar& l = lugares[s];
    if (l.bloque < 0) continue;
    tramo& b = bloques[l.bloque];
    if ((por_marcar[i] & bandera) == 0 && tamano(b) == 1) continue;  // cannot split; leaves only with a target
    if (l.posicion < b.ini + b.marcados) continue;                   // marked already
    marca(s, b, l.bloque);
  }
}

// The keys of this pass into claves, block after block in tocados order:
// the marked states of each, then, when it keeps unmarked states, the key
// they share, that of its first unmarked state. A key holds, for each
// transition in alphabet order, the first position of the target's block;
// `sale` first when a target has left. With piezas > 0, the keys are
// those of claves_de_lugares instead. Where the keys are.
const clave_t* refinador::calcula_claves(std::uint32_t piezas) {
  std::vector<std::uint32_t>& estados_con_clave = indices;  // then the order of a block's keys, in divide
  std::size_t total = 0, con_clave = 0;
  std::uint32_t mayor = 0;
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    std::size_t k = static_cast<std::size_t>(t.marcados) + (t.marcados < tamano(t) ? 1 : 0);
    total += k * longitud(estados[t.ini]);
    con_clave += k;
    mayor = std::max(mayor, static_cast<std::uint32_t>(t.marcados));
  }
  if (piezas == 0) claves.resize(total);
  ++hecho.pasadas;
  hecho.componentes += total;
  hecho.con_clave += con_clave;
  estados_con_clave.resize(std::max<std::size_t>({estados_con_clave.size(), mayor, con_clave}));

  // The states that get keys, in order, then their targets, then the
  // targets' blocks' positions, each a simple gather.
  std::size_t j = 0;
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::int32_t hasta = t.ini + t.marcados + (t.marcados < tamano(t) ? 1 : 0);
    for (std::int32_t p = t.ini; p < hasta; ++p) estados_con_clave[j++] = static_cast<std::uint32_t>(estados[p]);
  }
  if (piezas > 0)
    return leidas != nullptr ? claves_de_lugares(con_clave, piezas, leidas)
                             : claves_de_lugares(con_clave, piezas, destinos.data());
  if (leidas != nullptr)
    reune_destinos(con_clave, leidas);
  else
    reune_destinos(con_clave, destinos.data());
  claves_de_posiciones();
  return claves.data();
}

// Whether the keys of this pass can be the places of the targets' blocks
// among the pieces of their splits, one number below piezas^paso per
// state, as the counting pass makes them: rows of one length, the places
// of the pass before kept, no target that left, and that number below n
// (so that it is a key of positions to the sorts).
bool refinador::claves_por_lugares(std::uint32_t piezas) const {
  if (!con_hermanos || piezas > 256 || en_salidos > 0) return false;  // places 0 to 255 are kept exactly
  std::uint64_t valores = 1;
  for (std::uint32_t a = 0; a < paso; ++a) {
    valores *= piezas;
    if (valores > n) return false;
  }
  return true;
}

// The keys of the states estados_con_clave[0 .. con_clave), one component
// each: the places among the pieces of their splits of the targets'
// blocks, the first symbol highest. These order the pieces as the targets'
// block positions do (the targets of a block on one symbol lie in the
// pieces of one split), with one component in place of paso, and without
// a table of block positions. They go into the memory of pos_bloque,
// which the numbering takes over (read through clave_t, its unsigned
// counterpart), so that no fresh table of keys is touched.
template <class Fila>
const clave_t* refinador::claves_de_lugares(std::size_t con_clave, std::uint32_t piezas, const Fila* filas) {
  const std::vector<std::uint32_t>& estados_con_clave = indices;
  constexpr std::size_t adelanto = 32;  // the rows are fetched twice as far ahead as the targets' places
  pos_bloque.resize(n);
  std::int32_t* k = pos_bloque.data();
  const std::uint8_t* const por_estado = lugares_de_estados();
  auto claves_entre = [&](std::size_t desde, std::size_t hasta) {
    for (std::size_t j = desde; j < hasta; ++j) {
      // Whole job without these fetches, with them (10^6 states, 2 cores, same run): redundant2 0.130 s, 0.103 s.
      if (j + 2 * adelanto < hasta)
        adelanta(filas + inicio(static_cast<std::int32_t>(estados_con_clave[j + 2 * adelanto])), paso);
      if (j + adelanto < hasta) {
        const Fila* d = filas + inicio(static_cast<std::int32_t>(estados_con_clave[j + adelanto]));
        for (std::uint32_t a = 0; a < paso; ++a) {
          const auto t = static_cast<std::size_t>(destino_de(d[a]));
          if (por_estado != nullptr)
            __builtin_prefetch(por_estado + t);
          else
            __builtin_prefetch(&lugares[t]);
        }
      }
      const Fila* d = filas + inicio(static_cast<std::int32_t>(estados_con_clave[j]));
      std::uint32_t x = 0;
      for (std::uint32_t a = 0; a < paso; ++a) {
        const std::int32_t t = destino_de(d[a]);
        assert(en_rango(t) && lugares[static_cast<std::size_t>(t)].bloque >= 0 && "no target has left");
        x = x * piezas + lugar_de_destino(por_estado, t);
      }
      k[j] = static_cast<std::int32_t>(x);
    }
  };
  // The second half beside the first on a second processor: the keys are
  // made from reads all over the tables, and each is written alone.
  // Whole job in one half, in two (10^6 states, 2 cores, same run): redundant2 0.090 s, 0.084 s.
  const std::size_t mitad = mitad_al_lado(con_clave);
  a_la_vez(
      mitad < con_clave, [&] { claves_entre(0, mitad); }, [&] { claves_entre(mitad, con_clave); });
  return reinterpret_cast<const clave_t*>(k);
}

// The targets of the states estados_con_clave[0 .. con_clave) into claves,
// from rows of targets or of transitions.
template <class Fila>
void refinador::reune_destinos(std::size_t con_clave, const Fila* filas) {
  const std::vector<std::uint32_t>& estados_con_clave = indices;
  clave_t* k = claves.data();
  for (std::size_t j = 0; j < con_clave; ++j) {
    const auto s = static_cast<std::int32_t>(estados_con_clave[j]);
    const Fila* d = filas + inicio(s);
    for (std::uint32_t i = 0, l = longitud(s); i < l; ++i) *k++ = static_cast<clave_t>(destino_de(d[i]));
  }
}

// Turns the targets in claves into the first positions of their blocks,
// and marks with `sale` first the keys of the states with a target that left.
void refinador::claves_de_posiciones() {
  if (claves.size() >= n / 2) {
    // Most states get keys: one sweep in state order gives every state the
    // position of its block, half the memory to look in of the two steps.
    pos_bloque.resize(n);
    for (std::uint32_t s = 0; s < n; ++s) {
      std::int32_t b = lugares[s].bloque;
      pos_bloque[s] = b < 0 ? -1 : bloques[b].ini;
    }
    const std::size_t total_claves = claves.size();
    for (std::size_t i = 0; i < total_claves; ++i)
      claves[i] = static_cast<clave_t>(pos_bloque[claves[i]]);  // -1 is `sale`
  } else {
    for (clave_t& c : claves) c = static_cast<clave_t>(lugares[c].bloque);
    for (clave_t& c : claves) c = c == sale ? sale : static_cast<clave_t>(bloques[c].ini);
  }
  clave_t* k = claves.data();
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::uint32_t l = longitud(estados[t.ini]);
    const std::int32_t estados_b = t.marcados + (t.marcados < tamano(t) ? 1 : 0);
    for (std::int32_t j = 0; j < estados_b; ++j, k += l)
      if (std::find(k, k + l, sale) != k + l) k[0] = sale;
  }
}

// One pass after the first: false when the previous pass changed nothing.
// Its steps are compiled into it (flatten): a chain takes one pass per
// state, and the calls made the refinement of chain2 (10^6 states) a tenth
// slower.
[[gnu::flatten]] bool refinador::pasada() {
  if (trabajo.empty() && salidos.empty()) return false;
  lugares_por_estado = std::exchange(por_estado_escrito, false);
  if (pasadas_de_uno()) return true;
  ++pasada_actual;
  const std::uint32_t piezas_antes = std::exchange(piezas_max, 0);
  const bool validos = std::exchange(hermanos_validos, true);
  const bool enteros = ordena_enteros();
  if (enteros && en_salidos == 0 && validos && cubetas_por_bloque(piezas_antes) > 0) {
    pasada_por_cuenta(piezas_antes);
    return true;
  }
  // Every block sorted whole from the places of the pass before: one
  // component per key.
  const bool por_lugares = enteros && validos && claves_por_lugares(piezas_antes);
  // With no state that just left, no state in a block has a target that
  // left: its keys have no `sale`.
  const bool sin_salidos = en_salidos == 0;
  if (enteros) marca_bloques_enteros();
  if (!enteros || en_salidos > 0) marca_predecesores(enteros);
  trabajo.clear();
  salidos.clear();
  en_trabajo = en_salidos = 0;
  if (!enteros && sin_salidos && tocados.size() == 1 && aparta_uno(tocados[0])) {
    tocados.clear();
    return true;
  }
  const clave_t* k = calcula_claves(por_lugares ? piezas_antes : 0);
  if (por_lugares && sin_salidos && divide_en_dos(k, piezas_antes)) {
    tocados.clear();
    return true;
  }
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::size_t estados_b = static_cast<std::size_t>(t.marcados) + (t.marcados < tamano(t) ? 1 : 0);
    const std::uint32_t l = por_lugares ? 1 : longitud(estados[t.ini]);
    divide(b, k, l, true);
    k += estados_b * l;
  }
  tocados.clear();
  return true;
}

// Numbers the blocks in partition order and gives the block of every state.
particion_final refinador::numera() {
  // Done with everything but the partition itself.
  libera(desde);
  libera(destinos);
  libera(pred_desde);
  libera(predecesores);
  libera(indices);
  libera(claves);
  ordenador.libera();
  libera(grandes);
  libera(trabajo);
  libera(salidos);
  libera(lugar_de_estado);
  // Where blocks begin (1) and end (2) in estados; elsewhere a position is
  // inside the block before it or, outside every block, a state that left.
  std::vector<std::uint8_t> borde(n + 1, 0);
  for (std::int32_t b = 0; b < num_ids; ++b) {
    const tramo& t = bloques[b];
    if (t.fin == t.ini) continue;
    borde[t.ini] |= 1;
    borde[t.fin] |= 2;
  }
  libera(lugares);
  libera(bloques);
  // The result takes the memory of tables already written, which costs no
  // fresh pages: the blocks' positions, when a pass made them, hold the
  // block of each state, and estados the representatives, written behind
  // where it is read (block k starts at position k or later).
  particion_final p;
  p.bloque = std::move(pos_bloque);
  p.bloque.resize(n);
  std::vector<std::int32_t>& representante = estados;
  std::uint32_t num_bloques = 0;
  bool dentro = false;
  for (std::uint32_t q = 0; q < n; ++q) {
    if (borde[q] & 2) dentro = false;
    const std::int32_t s = estados[q];
    if (borde[q] & 1) {
      dentro = true;
      representante[num_bloques++] = s;
    } else if (dentro) {
      representante[num_bloques - 1] = std::min(representante[num_bloques - 1], s);
    }
    p.bloque[s] = dentro ? static_cast<std::int32_t>(num_bloques - 1) : -1;
  }
  representante.resize(num_bloques);
  if (num_bloques < n / 2) representante.shrink_to_fit();  // far fewer blocks than states: not kept resident
  p.num_bloques = num_bloques;
  p.representante = std::move(representante);
  return p;
}

}  // namespace refinado

particion_final refina(const automata& DFA, std::string_view alfa, trabajo_refinamiento& trabajo) {
  if (DFA.num_estados <= 0) return {};
  refinado::refinador r(DFA, alfa);
  r.prepara();
  {
    const refinado::predecesores_al_lado al_lado(r);
    r.primera_pasada();
  }
  while (r.pasada()) {
  }
  trabajo.componentes += r.hecho.componentes;
  trabajo.con_clave += r.hecho.con_clave;
  trabajo.seguidos += r.hecho.seguidos;
  trabajo.pasadas += r.hecho.pasadas;
  return r.numera();
}

particion_final refina(const automata& DFA, std::string_view alfa) {
  trabajo_refinamiento descartado;
  return refina(DFA, alfa, descartado);
}

}  // namespace minimo
