// The partition refinement, with work in each pass only where the previous
// pass changed something.
//
// The passes being reproduced: pass 1 orders the states of every block of
// the initial partition (accepting states, then the others) by the key
// (block of the first-match target on a1, on a2, ...), symbols in alphabet
// order, "no transition" after every block, and cuts a piece at every
// change of key; a state whose target is out of range or has left belongs
// to no piece. Every later pass does the same against the partition of the
// pass before. They stop when a pass neither splits a block nor loses a
// state; the blocks are then numbered in order.
//
// The tests compare this refinement, block for block, with the passes as
// literally described, over bit sets (tests/support/minimo_literal.cpp:
// `crear_nueva_particion` makes one pass, `descomp` splits one block by
// every symbol, `part` splits it by one symbol), and with a simple pass
// that sorts all states by their full key (minimo_refina_simple.cpp); a
// further test bounds the work counted in `trabajo_refinamiento`.
//
// The parts: refinador.h holds the state (the transition tables, the
// blocks as ranges of one array, the work lists of a pass);
// primera_pasada.cpp prepares the tables and runs pass 1; this file runs
// the later passes, splits blocks and numbers the final ones; the key
// sorts are in ordena_claves.cpp.
//
// How the work is kept small:
// - Blocks are contiguous ranges of one array of states, in partition
//   order, so the position of a block's first state orders blocks, and
//   pieces replace their block in place. States that leave stay behind in
//   the array as gaps that belong to no block.
// - Pass 1 compares only the initial blocks of targets, so each symbol
//   takes two bits of the key: 0 and 1 for the block, 3 for no transition.
//   The symbols are taken 32 at a time, as one word per state, and only
//   the states with a transition among those 32 symbols are sorted; the
//   others, with the greatest word, stay behind in their block.
// - From pass 2 on, the states of one block have their targets on each
//   symbol in one block of the partition two passes back (or none at all on
//   that symbol), so only the piece of that block the target fell into can
//   tell them apart. Each block that split in the previous pass keeps one
//   largest piece as its default: the states pointing on every symbol into
//   default pieces (or into blocks that did not split) share one key, that
//   of any one of them. Only predecessors of the other pieces, and of states
//   that just left (they leave now), get keys of their own; they are sorted
//   by key, and the states that kept the shared key stay in place between
//   the pieces below and above it. A state lies in a non-default piece at
//   most log2(n) times, which bounds the whole refinement by about
//   m * n * log n for m symbols.
// - When that would mark more than the blocks of two or more states hold
//   (early passes on automata that are nearly minimal), the pass sorts
//   those blocks whole instead, which gives the same pieces. Blocks of one
//   state cannot split, and are visited only when a target has left.
// - Every key of a pass is computed before any block of that pass changes.
// - A pass that marks one state of one block, as each pass of a chain
//   does, splits it off directly: its key is compared with the shared one
//   only as far as they differ, and no table of keys is made. Passes in a
//   row whose work is one state with one predecessor run without the
//   lists of marks (a chain's passes went from 45 to 34 ns each).
// - The arrays are indexed by state in no useful order, so the loops that
//   follow targets and predecessors are split into simple gathers whose
//   memory reads do not wait on one another, and fetch some entries ahead.
// - Keys are sorted as numbers, never compared component by component
//   when that can be helped: keys of one block that take few values are
//   counted into place by rank, many keys go through a radix sort that
//   skips the digits they all share, and the few keys of a small block are
//   sorted by comparison.
//
// Only first-match transitions take part: a second transition on a symbol
// is ignored, and one written with target -1 means no transition.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "paginas.h"
#include "refinador.h"

namespace minimo {

namespace refinado {

namespace {

// Below this many states a sweep takes about as long as starting a thread.
constexpr std::uint32_t minimo_en_dos = 1U << 16;

// Where the part of `total` items taken beside the others starts: half
// of them, on a second processor and from minimo_en_dos items; `total`
// (no such part) otherwise.
std::size_t mitad_al_lado(std::size_t total) {
  return total >= minimo_en_dos && minimo::varios_procesadores() ? total / 2 : total;
}

// Runs `primero` here and, when `al_lado`, `segundo` beside it on another
// thread (after it where no thread can be had, or without `al_lado`);
// returns once both have run. An exception of either (a sort out of
// memory) is thrown from here once both are done, the first's first.
template <class F, class G>
void a_la_vez(bool al_lado, F&& primero, G&& segundo) {
  std::exception_ptr fallo_aqui, fallo_al_lado;
  auto al_lado_guardado = [&] {
    try {
      segundo();
    } catch (...) {
      fallo_al_lado = std::current_exception();
    }
  };
  std::thread hilo;
  if (al_lado) {
    try {
      hilo = std::thread(std::ref(al_lado_guardado));
    } catch (const std::system_error&) {
    }
  }
  try {
    primero();
  } catch (...) {
    fallo_aqui = std::current_exception();
  }
  if (hilo.joinable())
    hilo.join();
  else if (al_lado && !fallo_aqui)
    al_lado_guardado();
  if (fallo_aqui) std::rethrow_exception(fallo_aqui);
  if (fallo_al_lado) std::rethrow_exception(fallo_al_lado);
}

// Whether the key of row ds is below that of row dc, l targets each: the
// first positions of their targets' blocks, compared component by
// component only as far as the first difference; no target has left.
template <class Fila>
bool fila_debajo(const Fila* ds, const Fila* dc, std::uint32_t l, const lugar* lug, const tramo* blo) {
  for (std::uint32_t a = 0; a < l; ++a) {
    const std::int32_t bs = lug[static_cast<std::size_t>(tablas::destino_de(ds[a]))].bloque;
    const std::int32_t bc = lug[static_cast<std::size_t>(tablas::destino_de(dc[a]))].bloque;
    assert(bs >= 0 && bc >= 0 && "no target has left");
    if (bs != bc) return blo[bs].ini < blo[bc].ini;
  }
  return false;
}

}  // namespace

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

// Marks the predecessors of the states of the recorded ranges, those of
// non-default pieces (unless solo_salidos) and those that left in the
// previous pass.
void refinador::marca_predecesores(bool solo_salidos) {
  // The predecessors first, flagged when their target has left.
  std::vector<std::uint32_t>& por_marcar = indices;
  por_marcar.clear();
  auto anota = [&](std::int32_t p0, std::int32_t p1, std::uint32_t salio) {
    for (std::int32_t p = p0; p < p1; ++p) {
      cada_fuente(estados[p],
                  [&](std::int32_t fuente) { por_marcar.push_back(static_cast<std::uint32_t>(fuente) | salio); });
    }
  };
  for (std::size_t i = 0; i < salidos.size(); i += 2) anota(salidos[i], salidos[i + 1], bandera);
  if (!solo_salidos)
    for (std::int32_t b : trabajo) anota(bloques[b].ini, bloques[b].fin, 0);

  constexpr std::size_t adelanto = 16;  // how far ahead the memory of later states is fetched
  const std::size_t total = por_marcar.size();
  hecho.seguidos += total;
  for (std::size_t i = 0; i < total; ++i) {
    // Worth 15 % of the refinement on random2 (10^6 states, 2 symbols).
    if (i + adelanto < total) __builtin_prefetch(&lugares[por_marcar[i + adelanto] & ~bandera]);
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
  auto claves_entre = [&](std::size_t desde, std::size_t hasta) {
    for (std::size_t j = desde; j < hasta; ++j) {
      if (j + 2 * adelanto < hasta)
        adelanta(filas + inicio(static_cast<std::int32_t>(estados_con_clave[j + 2 * adelanto])), paso);
      if (j + adelanto < hasta) {
        const Fila* d = filas + inicio(static_cast<std::int32_t>(estados_con_clave[j + adelanto]));
        for (std::uint32_t a = 0; a < paso; ++a)
          __builtin_prefetch(&lugares[static_cast<std::size_t>(destino_de(d[a]))]);
      }
      const Fila* d = filas + inicio(static_cast<std::int32_t>(estados_con_clave[j]));
      std::uint32_t x = 0;
      for (std::uint32_t a = 0; a < paso; ++a) {
        const std::int32_t t = destino_de(d[a]);
        assert(en_rango(t) && lugares[static_cast<std::size_t>(t)].bloque >= 0 && "no target has left");
        x = x * piezas + lugar_de_pieza(lugares[static_cast<std::size_t>(t)].bloque);
      }
      k[j] = static_cast<std::int32_t>(x);
    }
  };
  // The second half beside the first on a second processor: the keys are
  // made from reads all over the tables, and each is written alone.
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
  constexpr std::size_t adelanto = 64;
  clave_t* k = claves.data();
  for (std::size_t j = 0; j < con_clave; ++j) {
    // The states are in block order, which is no order in memory: their
    // targets are fetched ahead (where the rows differ in length, the rows'
    // starts before that). Worth 4 % of the refinement on random2 at 10^7
    // states, where the tables are far larger than the caches; fetching 64
    // states ahead rather than 16 made its passes after the first 7 % faster.
    if (!uniforme && j + 2 * adelanto < con_clave) __builtin_prefetch(&desde[estados_con_clave[j + 2 * adelanto]]);
    if (j + adelanto < con_clave) {
      const auto t = static_cast<std::int32_t>(estados_con_clave[j + adelanto]);
      adelanta(filas + inicio(t), longitud(t));
    }
    const auto s = static_cast<std::int32_t>(estados_con_clave[j]);
    const Fila* d = filas + inicio(s);
    for (std::uint32_t i = 0, l = longitud(s); i < l; ++i) *k++ = static_cast<clave_t>(destino_de(d[i]));
  }
}

// Turns the targets in claves into the first positions of their blocks,
// and marks with `sale` first the keys of the states with a target that left.
void refinador::claves_de_posiciones() {
  constexpr std::size_t adelanto = 128;  // 64 made the passes of random2 at 10^7 states 3 % slower
  if (claves.size() >= n / 2) {
    // Most states get keys: one sweep in state order gives every state the
    // position of its block, half the memory to look in of the two steps.
    pos_bloque.resize(n);
    for (std::uint32_t s = 0; s < n; ++s) {
      std::int32_t b = lugares[s].bloque;
      pos_bloque[s] = b < 0 ? -1 : bloques[b].ini;
    }
    const std::size_t total_claves = claves.size();
    for (std::size_t i = 0; i < total_claves; ++i) {
      // Worth 18 % of the refinement on chain2 and 20 % on random26 (10^6 states).
      if (i + adelanto < total_claves) __builtin_prefetch(&pos_bloque[claves[i + adelanto]]);
      claves[i] = static_cast<clave_t>(pos_bloque[claves[i]]);  // -1 is `sale`
    }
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

// Whether the key of s is below that of comun, the key the other states
// of its block share, compared component by component only as far as the
// first difference; no target has left. Counted as the pass that keys
// both would count them.
bool refinador::clave_debajo(std::int32_t s, std::int32_t comun) {
  const std::uint32_t l = longitud(s);
  ++hecho.pasadas;
  hecho.componentes += 2 * std::uint64_t{l};
  hecho.con_clave += 2;
  if (leidas != nullptr)
    return fila_debajo(leidas + inicio(s), leidas + inicio(comun), l, lugares.data(), bloques.data());
  return fila_debajo(destinos.data() + inicio(s), destinos.data() + inicio(comun), l, lugares.data(), bloques.data());
}

// Passes in a row that each split one state off one block, as the passes
// of a chain do: the work of the pass is one piece of one state, whose
// only predecessor lies in a block of two or more states. Each is the pass
// pasada would run for that shape, the marking and then aparta_uno,
// without going through the lists of marks. Stops, with everything as
// pasada would leave it, before the first pass of another shape; whether
// it ran any.
bool refinador::pasadas_de_uno() {
  if (en_salidos != 0 || trabajo.size() != 1) return false;
  const std::int32_t pieza = trabajo[0];
  if (bloques[pieza].fin - bloques[pieza].ini != 1 || ordena_enteros()) return false;
  prepara_predecesores();
  return leidas != nullptr ? pasadas_de_uno_con(leidas) : pasadas_de_uno_con(destinos.data());
}

// The row of pasadas_de_uno, over rows of transitions or of targets. A
// chain runs one pass per state, so the pass is kept to its few loads and
// stores: the counts and numbers it changes are kept in locals until the
// row stops (a store into the int32 tables could otherwise be any of them,
// and each would be read again after it), and the state of the next piece
// is known without reading it back.
template <class Fila>
bool refinador::pasadas_de_uno_con(const Fila* filas) {
  std::int32_t pieza = trabajo[0];
  // No table is resized in the row: new blocks stay within the room of
  // bloques. Its steps read them through these.
  std::int32_t* const est = estados.data();
  lugar* const lug = lugares.data();
  tramo* const blo = bloques.data();
  const std::uint32_t* const pred = pred_desde.data();
  const std::int32_t* const fuentes = predecesores.data();
  const bool unico = un_predecesor;
  const std::uint32_t* const filas_desde = uniforme ? nullptr : desde.data();
  const std::uint32_t paso_filas = paso;
  auto fila = [&](std::int32_t s) {
    const auto u = static_cast<std::uint32_t>(s);
    return filas_desde == nullptr ? filas + std::size_t{u} * paso_filas : filas + filas_desde[u];
  };
  auto largo = [&](std::int32_t s) {
    const auto u = static_cast<std::uint32_t>(s);
    return filas_desde == nullptr ? paso_filas : filas_desde[u + 1] - filas_desde[u];
  };
  // What ordena_enteros weighs against the states in blocks that can split.
  const std::uint64_t marcar = 4 * en_trabajo * en_rango_total;
  const std::uint64_t por_estado = num_destinos;
  std::uint64_t en_grandes_ahora = en_grandes;
  std::uint32_t pasada = pasada_actual;
  std::int32_t siguiente_id = num_ids;
  std::uint64_t pasadas_hechas = 0, componentes = 0;
  std::int32_t t = est[blo[pieza].ini];  // the one state of the piece
  for (;;) {
    std::int32_t s = 0;
    if (unico) {
      s = fuentes[t];
      if (s < 0) break;
    } else {
      const std::uint32_t e0 = pred[t];
      if (pred[t + 1] - e0 != 1) break;
      s = fuentes[e0];
    }
    const std::int32_t b = lug[s].bloque;
    if (b < 0) break;
    const std::int32_t i0 = blo[b].ini, f0 = blo[b].fin;
    if (f0 - i0 < 2) break;
    assert(blo[b].marcados == 0 && "no marks are left between passes");
    ++pasada;
    ++pasadas_hechas;
    // The marking: s moves to the front of its block.
    const std::int32_t primero = est[i0];
    const std::int32_t ps = lug[s].posicion;
    est[ps] = primero;
    lug[primero].posicion = ps;
    est[i0] = s;
    lug[s].posicion = i0;
    // Its key against the one the others share, that of the first of them,
    // counted as clave_debajo counts it.
    const std::uint32_t l = largo(s);
    componentes += 2 * std::uint64_t{l};
    const bool debajo = fila_debajo(fila(s), fila(est[i0 + 1]), l, lug, blo);
    // The two pieces, in partition order: s alone below or above the rest,
    // the new one numbered as bloque_nuevo numbers it. Of the two, a
    // largest one is dropped from the work, the first on a tie, so the work
    // is the piece of s unless the rest is one state too.
    const std::int32_t nuevo = siguiente_id++;
    assert(bloques.size() < bloques.capacity() && "every block number stands for a state");
    en_grandes_ahora -= static_cast<std::uint64_t>(f0 - i0);
    if (debajo) {
      bloques.push_back({i0, i0 + 1, 0});
      lug[s].bloque = nuevo;
      blo[b] = {i0 + 1, f0, 0};
    } else {
      const std::int32_t ultimo = est[f0 - 1];
      est[i0] = ultimo;
      lug[ultimo].posicion = i0;
      blo[b] = {i0, f0 - 1, 0};
      bloques.push_back({f0 - 1, f0, 0});
      est[f0 - 1] = s;
      lug[s] = {nuevo, f0 - 1};
    }
    if (f0 - i0 >= 3) en_grandes_ahora += static_cast<std::uint64_t>(f0 - i0 - 1);
    if (con_hermanos) {
      // b and nuevo are the pieces of this pass, in partition order.
      sello.push_back(pasada);
      hermano.push_back(debajo ? 0 : 1);
      sello[static_cast<std::size_t>(b)] = pasada;
      hermano[static_cast<std::size_t>(b)] = debajo ? 1 : 0;
    }
    const bool resto_de_uno = debajo && f0 - i0 == 2;
    pieza = resto_de_uno ? b : nuevo;
    t = resto_de_uno ? est[i0 + 1] : s;
    if (marcar >= en_grandes_ahora * por_estado) break;  // ordena_enteros for the next pass
  }
  if (pasadas_hechas == 0) return false;
  pasada_actual = pasada;
  num_ids = siguiente_id;
  en_grandes = en_grandes_ahora;
  piezas_max = con_hermanos ? 2 : 0;
  hermanos_validos = true;
  hecho.seguidos += pasadas_hechas;
  hecho.pasadas += pasadas_hechas;
  hecho.componentes += componentes;
  hecho.con_clave += 2 * pasadas_hechas;
  trabajo.assign(1, pieza);
  en_trabajo = 1;
  return true;
}

// One pass after the first: false when the previous pass changed nothing.
// Its steps are compiled into it (flatten): a chain takes one pass per
// state, and the calls made the refinement of chain2 (10^6 states) a tenth
// slower.
[[gnu::flatten]] bool refinador::pasada() {
  if (trabajo.empty() && salidos.empty()) return false;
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
  if (!enteros || en_salidos > 0) {
    prepara_predecesores();
    marca_predecesores(enteros);
  }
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

// The pass of a chain: block b, the only one touched, has one marked
// state s and unmarked ones. Its key and the one the others share (that
// of the first of them) are compared component by component only as far
// as the first difference, and s becomes a piece of its own below or
// above the rest: the pieces, numbers, places and work of divide, without
// the tables of keys. Only in a pass with no state that just left, so no
// target has left. False, with nothing changed, for any other block.
bool refinador::aparta_uno(std::int32_t b) {
  tramo& t = bloques[b];
  const std::int32_t i0 = t.ini, f0 = t.fin;
  if (t.marcados != 1 || f0 - i0 < 2) return false;
  const std::int32_t s = estados[i0];
  const bool debajo = clave_debajo(s, estados[i0 + 1]);
  t.marcados = 0;
  en_grandes -= static_cast<std::uint64_t>(f0 - i0);
  const std::size_t desde_pieza = trabajo.size();
  if (debajo) {  // s stays at the front, where marking put it
    const std::int32_t nuevo = bloque_nuevo(i0, i0 + 1);
    es_pieza(nuevo, 0);
    anota_pieza(nuevo, i0, i0 + 1);
    lugares[s].bloque = nuevo;
    pon_tramo(b, i0 + 1, f0);
    es_pieza(b, 1);
    anota_pieza(b, i0 + 1, f0);
  } else {  // the last unmarked state takes the front, s the end
    coloca(estados[f0 - 1], i0);
    pon_tramo(b, i0, f0 - 1);
    es_pieza(b, 0);
    anota_pieza(b, i0, f0 - 1);
    const std::int32_t nuevo = bloque_nuevo(f0 - 1, f0);
    es_pieza(nuevo, 1);
    anota_pieza(nuevo, f0 - 1, f0);
    estados[f0 - 1] = s;
    lugares[s] = {nuevo, f0 - 1};
  }
  deja_pequenas(desde_pieza, bloques);
  return true;
}

// A pass that sorts every block whole, when the pieces of the pass before
// were few: a state's key is then the place of each target's block among
// the pieces of its split (all targets of a block on one symbol lie in the
// pieces of one block of the partition before), so each block's keys are
// numbers below piezas^paso, and the states are counted into their pieces
// in state order. That reads the rows and writes the places front to back,
// where sorting by position would follow both all over the tables. The
// pieces are those divide would make, in the same order. 0 when that does
// not fit: rows of different lengths, too many key values, or blocks to
// sort that hold less than half the states (the sweeps go over them all).
std::uint64_t refinador::cubetas_por_bloque(std::uint32_t piezas) const {
  constexpr std::uint64_t tope = std::uint64_t{1} << 22;
  if (!con_hermanos || piezas > 255 || 2 * en_grandes < n) return 0;
  std::uint64_t cubetas = 1;
  for (std::uint32_t a = 0; a < paso; ++a) {
    cubetas *= piezas;
    if (cubetas * grandes.size() > std::min<std::uint64_t>(tope, n)) return 0;
  }
  return cubetas;
}

[[gnu::noinline]] void refinador::pasada_por_cuenta(std::uint32_t piezas) {
  marca_bloques_enteros();
  trabajo.clear();
  salidos.clear();
  en_trabajo = en_salidos = 0;
  const auto cubetas = static_cast<std::uint32_t>(cubetas_por_bloque(piezas));
  std::uint64_t con_clave = 0;
  for (std::size_t i = 0; i < tocados.size(); ++i) {
    tramo& t = bloques[tocados[i]];
    con_clave += static_cast<std::uint64_t>(tamano(t));
    t.marcados = static_cast<std::int32_t>(i + 1);  // for this pass, which block of tocados it is
  }
  ++hecho.pasadas;
  hecho.con_clave += con_clave;
  hecho.componentes += con_clave * paso;
  std::vector<std::uint32_t> cuenta(tocados.size() * cubetas, 0);
  if (indices.size() < n) indices.resize(n);
  // On a second processor the states from `mitad` on are keyed, and then
  // placed, beside those before it, with counts of their own: the two
  // sweeps, which read the targets' places all over the tables, are most
  // of the pass.
  auto mitad = static_cast<std::uint32_t>(mitad_al_lado(n));
  std::vector<std::uint32_t> cuenta_tras;
  if (mitad < n) {
    try {
      cuenta_tras.assign(cuenta.size(), 0);
    } catch (const std::bad_alloc&) {
      mitad = n;
    }
  }
  a_la_vez(
      mitad < n, [&] { cuenta_por_cubetas(piezas, cubetas, cuenta, 0, mitad); },
      [&] { cuenta_por_cubetas(piezas, cubetas, cuenta_tras, mitad, n); });
  if (mitad < n) {
    // The counts of the whole, and aside those of the first part, whose
    // states come first in each piece.
    for (std::size_t x = 0; x < cuenta.size(); ++x)
      cuenta_tras[x] = std::exchange(cuenta[x], cuenta[x] + cuenta_tras[x]);
  }
  std::vector<std::int32_t> numero(cuenta.size(), -1);
  reparte_cubetas(cubetas, cuenta, numero);
  if (mitad < n)
    for (std::size_t x = 0; x < cuenta.size(); ++x) cuenta_tras[x] += cuenta[x];  // where the second part starts
  a_la_vez(
      mitad < n, [&] { coloca_por_cubetas(cuenta, numero, 0, mitad); },
      [&] { coloca_por_cubetas(cuenta_tras, numero, mitad, n); });
  tocados.clear();
}

// Every state of [desde, hasta) with a key into its piece, in state order,
// from the pieces' next positions in `siguiente`.
void refinador::coloca_por_cubetas(std::vector<std::uint32_t>& siguiente, const std::vector<std::int32_t>& numero,
                                   std::uint32_t desde, std::uint32_t hasta) {
  for (std::uint32_t s = desde; s < hasta; ++s) {
    const std::uint32_t x = indices[s];
    if (x == sin_cubeta) continue;
    const auto p = static_cast<std::int32_t>(siguiente[x]++);
    estados[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(s);
    lugares[s] = {numero[x], p};
  }
}

// The key of every state of [desde, hasta) in the blocks of tocados, in
// state order, into indices (sin_cubeta for the others), counted in cuenta.
void refinador::cuenta_por_cubetas(std::uint32_t piezas, std::uint32_t cubetas, std::vector<std::uint32_t>& cuenta,
                                   std::uint32_t desde, std::uint32_t hasta) {
  // The targets' places are fetched for later states; 32 states ahead
  // rather than 16 made random2 at 10^7 states 3 % faster as a whole.
  constexpr std::uint32_t adelanto = 32;
  for (std::uint32_t s = desde; s < hasta; ++s) {
    if (s + adelanto < hasta) {
      const std::uint32_t fila = inicio(static_cast<std::int32_t>(s + adelanto));
      for (std::uint32_t a = 0; a < paso; ++a)
        if (en_rango(destino(fila + a))) __builtin_prefetch(&lugares[static_cast<std::size_t>(destino(fila + a))]);
    }
    const std::int32_t b = lugares[s].bloque;
    if (b < 0 || bloques[b].marcados == 0) {
      indices[s] = sin_cubeta;
      continue;
    }
    std::uint32_t x = 0;
    const std::uint32_t fila = inicio(static_cast<std::int32_t>(s));
    for (std::uint32_t a = 0; a < paso; ++a) {
      const std::int32_t t = destino(fila + a);
      assert(en_rango(t) && lugares[static_cast<std::size_t>(t)].bloque >= 0 && "no target has left");
      x = x * piezas + lugar_de_pieza(lugares[static_cast<std::size_t>(t)].bloque);
    }
    x += static_cast<std::uint32_t>(bloques[b].marcados - 1) * cubetas;
    indices[s] = x;
    ++cuenta[x];
  }
}

// The pieces of each block of tocados, from the counts of its key values:
// its first piece keeps the block's number, and every piece but a largest
// one is recorded for the next pass; a block with one key value stays as
// it is. The counts become the pieces' first positions.
void refinador::reparte_cubetas(std::uint32_t cubetas, std::vector<std::uint32_t>& cuenta,
                                std::vector<std::int32_t>& numero) {
  for (std::size_t i = 0; i < tocados.size(); ++i) {
    const std::int32_t b = tocados[i];
    const std::int32_t i0 = bloques[b].ini, f0 = bloques[b].fin;
    const std::size_t base = i * cubetas;
    std::uint32_t valores = 0;
    for (std::size_t x = base; x < base + cubetas; ++x) valores += cuenta[x] > 0 ? 1 : 0;
    bloques[b].marcados = 0;
    if (valores > 1 && f0 - i0 >= 2) en_grandes -= static_cast<std::uint64_t>(f0 - i0);
    const std::size_t desde_pieza = trabajo.size();
    std::int32_t p = i0;
    std::uint32_t orden_pieza = 0;
    for (std::size_t x = base; x < base + cubetas; ++x) {
      if (cuenta[x] == 0) continue;
      const std::int32_t p0 = p, p1 = p + static_cast<std::int32_t>(cuenta[x]);
      cuenta[x] = static_cast<std::uint32_t>(p0);
      p = p1;
      numero[x] = b;
      if (valores == 1) continue;
      if (orden_pieza == 0)
        pon_tramo(b, p0, p1);
      else
        numero[x] = bloque_nuevo(p0, p1);
      es_pieza(numero[x], orden_pieza++);
      anota_pieza(numero[x], p0, p1);
    }
    if (valores > 1) deja_pequenas(desde_pieza, bloques);
  }
}

// Marks every state of every block that can still split, dropping from
// `grandes` the blocks that no longer can.
void refinador::marca_bloques_enteros() {
  std::size_t quedan = 0;
  for (std::int32_t b : grandes) {
    tramo& t = bloques[b];
    if (tamano(t) < 2) continue;
    if (longitud(estados[t.ini]) == 0) {  // no transitions: it can neither split nor lose a state
      en_grandes -= static_cast<std::uint64_t>(tamano(t));
      continue;
    }
    grandes[quedan++] = b;
    t.marcados = tamano(t);
    tocados.push_back(b);
  }
  grandes.resize(quedan);
}

// Replaces block b by its pieces in key order, from the keys k of its
// marked states (and of its unmarked ones, after them), l components each.
// In the passes after the first, a key starting with `sale` takes its
// state out of the partition, and the pieces but a largest one are
// recorded for the next pass. False when b stays whole.
bool refinador::divide(std::int32_t b, const clave_t* k, std::uint32_t l, bool en_pasada) {
  tramo& bloque = bloques[b];
  const std::int32_t i0 = bloque.ini;
  const std::int32_t f0 = bloque.fin;
  const auto marcas = static_cast<std::uint32_t>(bloque.marcados);
  const auto resto = static_cast<std::uint32_t>(f0 - i0) - marcas;  // unmarked states
  bloque.marcados = 0;
  assert(l > 0 && marcas > 0 && "a touched block has transitions and marks");
  const clave_t* comun = resto > 0 ? k + std::size_t{marcas} * l : nullptr;
  auto clave = [&](std::uint32_t j) { return k + std::size_t{j & ~bandera} * l; };

  std::uint32_t* orden = indices.data();  // the order of the block's keys, sized by calcula_claves or primera_pasada
  const std::uint32_t salen = ordena_marcados(orden, marcas, k, l, en_pasada);

  // Below and above the shared key. No marked state has it: each points on
  // some symbol into a non-default piece, where the unmarked states of the
  // block point into the default one (in pass 1, it has a transition among
  // the symbols of the key, where the unmarked states have none).
  std::uint32_t debajo = marcas - salen;
  if (comun != nullptr) {
    debajo = 0;
    while (salen + debajo < marcas && menor(clave(orden[salen + debajo]), comun, l)) ++debajo;
    assert((salen + debajo == marcas || !igual(clave(orden[salen + debajo]), comun, l)) &&
           "a marked state differs from the unmarked ones");
  }
  const std::uint32_t encima = marcas - salen - debajo;
  if (salen == 0 && comun == nullptr && igual(clave(orden[0]), clave(orden[marcas - 1]), l)) return false;

  // Flag the first of every run of equal keys and turn key indices into
  // states, before any state moves.
  for (std::uint32_t j = salen; j < marcas; ++j)
    if (j == salen || !igual(clave(orden[j]), clave(orden[j - 1]), l)) orden[j] |= bandera;
  for (std::uint32_t j = 0; j < marcas; ++j)
    orden[j] =
        static_cast<std::uint32_t>(estados[i0 + static_cast<std::int32_t>(orden[j] & ~bandera)]) | (orden[j] & bandera);

  // The layout: leaving, below, [unmarked], above. The unmarked states
  // make room for the states above them first: the last ones jump to the
  // front of their range, or all of them shift when they are fewer.
  if (comun != nullptr && encima > 0) {
    const std::int32_t a0 = i0 + static_cast<std::int32_t>(marcas - encima);
    const auto g = static_cast<std::int32_t>(encima);
    const std::int32_t origen = resto >= encima ? f0 - g : i0 + static_cast<std::int32_t>(marcas);
    const std::int32_t cuantos = resto >= encima ? g : static_cast<std::int32_t>(resto);
    for (std::int32_t i = 0; i < cuantos; ++i) coloca(estados[origen + i], a0 + i);
  }
  if (f0 - i0 >= 2) en_grandes -= static_cast<std::uint64_t>(f0 - i0);
  for (std::uint32_t j = 0; j < salen; ++j) {
    auto s = static_cast<std::int32_t>(orden[j] & ~bandera);
    estados[i0 + static_cast<std::int32_t>(j)] = s;
    lugares[s] = {-1, i0 + static_cast<std::int32_t>(j)};
  }
  if (salen > 0) anota_salidos(i0, i0 + static_cast<std::int32_t>(salen));
  coloca_piezas(b, {orden, salen, debajo, encima, marcas, comun != nullptr, en_pasada});
  return true;
}

// The divisions of a pass keyed by places (claves_por_lugares), where every
// block of tocados is sorted whole by one component and no state leaves,
// on two processors: what divide does for each block, in three steps.
// First each block's keys are sorted and its states laid out in key order
// in its own part of indices (where its keys lie in k), the first of every
// run of equal keys flagged; the blocks of the second half by states
// beside those of the first, each half with a sorter of its own. Then,
// here and in tocados order, every piece is numbered and recorded as
// coloca_piezas does it (so the numbers, lists and counts are those of
// the blocks taken in turn). Last the states of each half are written
// into their places, the two halves side by side: the tables of states and
// places are written all over, and two processors wait on them together.
// False, with nothing done, below minimo_en_dos states or on one
// processor.
bool refinador::divide_en_dos(const clave_t* k, std::uint32_t piezas) {
  std::size_t total = 0;
  for (std::int32_t b : tocados) total += static_cast<std::size_t>(tamano(bloques[b]));
  const std::size_t mitad_estados = mitad_al_lado(total);
  if (mitad_estados == total) return false;

  // Where each block's keys and states begin, and the first block of the
  // second half.
  std::vector<std::size_t> desde_clave(tocados.size() + 1, 0);
  std::size_t segunda = tocados.size();
  for (std::size_t i = 0; i < tocados.size(); ++i) {
    desde_clave[i + 1] = desde_clave[i] + static_cast<std::size_t>(tamano(bloques[tocados[i]]));
    if (segunda == tocados.size() && desde_clave[i + 1] > mitad_estados) segunda = i + 1;
  }
  std::uint64_t tope = 1;  // the keys are below piezas^paso, itself at most n
  for (std::uint32_t a = 0; a < paso; ++a) tope *= piezas;
  // A sorter for each half, bounded by the keys' own bound: counting by
  // rank takes a table of ranks that large, which the refinement's own
  // sorter, bounded by n, would fill whole on its first use.
  ordenador_claves delante(static_cast<std::uint32_t>(tope)), detras(static_cast<std::uint32_t>(tope));
  std::uint32_t* const todos = indices.data();
  // The pieces of each block: 0 for a block whose keys are all equal,
  // which stays.
  std::vector<std::uint32_t> parte(tocados.size(), 0);
  auto ordena_bloques = [&](std::size_t desde, std::size_t hasta, ordenador_claves& o) {
    for (std::size_t i = desde; i < hasta; ++i) {
      const tramo& t = bloques[tocados[i]];
      const auto marcas = static_cast<std::uint32_t>(tamano(t));
      std::uint32_t* const orden = todos + desde_clave[i];
      const clave_t* const kb = k + desde_clave[i];
      for (std::uint32_t j = 0; j < marcas; ++j) orden[j] = j;
      o.ordena(orden, marcas, kb, 1, true);
      if (kb[orden[0]] == kb[orden[marcas - 1]]) continue;
      std::uint32_t piezas_del_bloque = 1;
      for (std::uint32_t j = marcas; j-- > 1;)
        if (kb[orden[j]] != kb[orden[j - 1]]) {
          orden[j] |= bandera;
          ++piezas_del_bloque;
        }
      orden[0] |= bandera;
      parte[i] = piezas_del_bloque;
      for (std::uint32_t j = 0; j < marcas; ++j)
        orden[j] = static_cast<std::uint32_t>(estados[t.ini + static_cast<std::int32_t>(orden[j] & ~bandera)]) |
                   (orden[j] & bandera);
    }
  };
  // A sort that runs out of memory ends the run from this thread, once
  // both halves are done (a_la_vez).
  a_la_vez(
      true, [&] { ordena_bloques(0, segunda, delante); }, [&] { ordena_bloques(segunda, tocados.size(), detras); });
  // The new pieces' records, written in turn below, have their pages
  // faulted in ahead on a second processor: splitting a million blocks
  // into single states takes a fresh page every 341 records.
  std::size_t nuevos = 0;
  for (std::uint32_t piezas_del_bloque : parte) nuevos += piezas_del_bloque > 1 ? piezas_del_bloque - 1 : 0;
  const minimo::adelanta_paginas paginas_bloques(bloques.data() + num_ids, nuevos * sizeof(tramo));
  const minimo::adelanta_paginas paginas_sellos(sello.data() + num_ids, nuevos * sizeof(std::uint32_t));
  const minimo::adelanta_paginas paginas_hermanos(hermano.data() + num_ids, nuevos);
  // The pieces numbered and recorded in turn; of each block, the number of
  // its second piece (the first keeps the block's).
  std::vector<std::int32_t> segunda_pieza(tocados.size(), 0);
  for (std::size_t i = 0; i < tocados.size(); ++i) {
    const std::int32_t b = tocados[i];
    tramo& t = bloques[b];
    const std::int32_t i0 = t.ini, f0 = t.fin;
    t.marcados = 0;
    if (parte[i] == 0) continue;
    if (f0 - i0 >= 2) en_grandes -= static_cast<std::uint64_t>(f0 - i0);
    const std::uint32_t* const orden = todos + desde_clave[i];
    const auto marcas = static_cast<std::uint32_t>(f0 - i0);
    const std::size_t desde_pieza = trabajo.size();
    std::uint32_t orden_pieza = 0;
    segunda_pieza[i] = num_ids;
    for (std::uint32_t j = 0; j < marcas;) {
      std::uint32_t e = j + 1;
      while (e < marcas && (orden[e] & bandera) == 0) ++e;
      const std::int32_t p0 = i0 + static_cast<std::int32_t>(j), p1 = i0 + static_cast<std::int32_t>(e);
      std::int32_t numero = b;
      if (j == 0)
        pon_tramo(b, p0, p1);
      else
        numero = bloque_nuevo(p0, p1);
      es_pieza(numero, orden_pieza++);
      anota_pieza(numero, p0, p1);
      j = e;
    }
    deja_pequenas(desde_pieza, bloques);
  }
  // The states into their pieces' places.
  auto coloca_bloques = [&](std::size_t desde, std::size_t hasta) {
    constexpr std::uint32_t adelanto = 64;  // as in coloca_piezas
    for (std::size_t i = desde; i < hasta; ++i) {
      if (parte[i] == 0) continue;
      const std::int32_t i0 = bloques[tocados[i]].ini;
      const auto marcas = static_cast<std::uint32_t>(desde_clave[i + 1] - desde_clave[i]);
      const std::uint32_t* const orden = todos + desde_clave[i];
      std::int32_t numero = tocados[i];
      std::int32_t siguiente = segunda_pieza[i];
      for (std::uint32_t j = 0; j < marcas; ++j) {
        if (j + adelanto < marcas) __builtin_prefetch(&lugares[orden[j + adelanto] & ~bandera], 1);
        if (j > 0 && (orden[j] & bandera) != 0) numero = siguiente++;
        const auto s = static_cast<std::int32_t>(orden[j] & ~bandera);
        const std::int32_t q = i0 + static_cast<std::int32_t>(j);
        estados[static_cast<std::size_t>(q)] = s;
        lugares[static_cast<std::size_t>(s)] = {numero, q};
      }
    }
  };
  a_la_vez(
      true, [&] { coloca_bloques(0, segunda); }, [&] { coloca_bloques(segunda, tocados.size()); });
  return true;
}

// Puts the key indices of the marked states of a block, orden[0 .. marcas),
// leaving states first (in the passes after the first), then the others by
// key; the number that leave.
std::uint32_t refinador::ordena_marcados(std::uint32_t* orden, std::uint32_t marcas, const clave_t* k, std::uint32_t l,
                                         bool en_pasada) {
  std::uint32_t salen = 0;
  if (en_pasada)
    for (std::uint32_t j = 0; j < marcas; ++j)
      if (k[std::size_t{j} * l] == sale) orden[salen++] = j;
  std::uint32_t q = salen;
  for (std::uint32_t j = 0; j < marcas; ++j)
    if (!en_pasada || k[std::size_t{j} * l] != sale) orden[q++] = j;
  ordenador.ordena(orden + salen, marcas - salen, k, l, en_pasada);
  return salen;
}

// The pieces of block b in key order, after its leaving states: each state
// written once with its block and place; the piece with the unmarked
// states keeps b, or else the first.
void refinador::coloca_piezas(std::int32_t b, const piezas& pz) {
  const std::int32_t i0 = bloques[b].ini;
  const std::int32_t f0 = bloques[b].fin;
  const std::size_t desde_pieza = trabajo.size();
  bool b_usado = pz.hay_comun;
  std::uint32_t orden_pieza = 0;
  auto pieza = [&](std::int32_t p0, std::int32_t p1) {
    std::int32_t numero = b;
    if (!b_usado) {
      b_usado = true;
      pon_tramo(b, p0, p1);
    } else {
      numero = bloque_nuevo(p0, p1);
    }
    es_pieza(numero, orden_pieza++);
    if (pz.en_pasada) anota_pieza(numero, p0, p1);
    return numero;
  };
  // The runs of equal keys among orden[j0 .. j1), laid out from p0.
  constexpr std::uint32_t adelanto = 64;
  const std::uint32_t* orden = pz.orden;
  auto grupos = [&](std::uint32_t j0, std::uint32_t j1, std::int32_t p0) {
    for (std::uint32_t j = j0; j < j1;) {
      std::uint32_t e = j + 1;
      while (e < j1 && (orden[e] & bandera) == 0) ++e;
      const std::int32_t q0 = p0 + static_cast<std::int32_t>(j - j0);
      const std::int32_t numero = pieza(q0, p0 + static_cast<std::int32_t>(e - j0));
      for (std::uint32_t i = j; i < e; ++i) {
        // Worth 7 % of the refinement on random2 at 10^7 states; 64 entries
        // ahead rather than 16, 5 % of its passes after the first.
        if (i + adelanto < j1) __builtin_prefetch(&lugares[orden[i + adelanto] & ~bandera], 1);
        auto s = static_cast<std::int32_t>(orden[i] & ~bandera);
        const std::int32_t q = q0 + static_cast<std::int32_t>(i - j);
        estados[q] = s;
        lugares[s] = {numero, q};
      }
      j = e;
    }
  };
  if (!pz.hay_comun) {
    grupos(pz.salen, pz.marcas, i0 + static_cast<std::int32_t>(pz.salen));
    if (!b_usado) bloques[b].ini = f0;  // every state left
  } else {
    grupos(pz.salen, pz.salen + pz.debajo, i0 + static_cast<std::int32_t>(pz.salen));
    const std::int32_t u0 = i0 + static_cast<std::int32_t>(pz.salen + pz.debajo);
    const std::int32_t u1 = f0 - static_cast<std::int32_t>(pz.encima);
    pon_tramo(b, u0, u1);
    es_pieza(b, orden_pieza++);
    if (pz.en_pasada) anota_pieza(b, u0, u1);
    grupos(pz.marcas - pz.encima, pz.marcas, u1);
  }
  if (pz.en_pasada) deja_pequenas(desde_pieza, bloques);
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
  constexpr std::uint32_t adelanto = 64;  // the entries of later states are fetched while earlier ones are written
  for (std::uint32_t q = 0; q < n; ++q) {
    // Worth 11 % of the refinement on random2 and 10 % on random26 (10^6
    // states); 64 states ahead rather than 16 numbers random2 at 10^7
    // states a sixth faster.
    if (q + adelanto < n) __builtin_prefetch(&p.bloque[estados[q + adelanto]], 1);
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

predecesores_al_lado::predecesores_al_lado(refinador& r) {
  // Below this the lists take less time to build than a thread to start.
  constexpr std::uint32_t minimo_estados = 1U << 16;
  if (r.n < minimo_estados || !minimo::varios_procesadores()) return;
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
