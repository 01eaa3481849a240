// minimo::refinado: the passes that mark one state of one block, as each
// pass of a chain does: the state is split off directly, and runs of such
// passes whose state has one predecessor go without the lists of marks.
#include <cassert>
#include <cstdint>
#include <vector>

#include "refinador.h"

namespace minimo::refinado {

namespace {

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

// The marking of a chain's pass: s moves to the front of its block, which
// starts at position i0.
[[gnu::always_inline]] inline void lleva_al_frente(std::int32_t* est, lugar* lug, std::int32_t s, std::int32_t i0) {
  const std::int32_t primero = est[i0];
  const std::int32_t ps = lug[s].posicion;
  est[ps] = primero;
  lug[primero].posicion = ps;
  est[i0] = s;
  lug[s].posicion = i0;
}

// The two pieces of block b, whose first state is s, in partition order:
// s alone below the rest (`debajo`) or above it, the new piece numbered
// `nuevo` and appended to `bloques` within its room.
[[gnu::always_inline]] inline void parte_en_dos(std::int32_t* est, lugar* lug, tramo* blo, std::vector<tramo>& bloques,
                                                std::int32_t b, std::int32_t s, std::int32_t nuevo, bool debajo) {
  const std::int32_t i0 = blo[b].ini, f0 = blo[b].fin;
  if (debajo) {
    bloques.push_back({i0, i0 + 1, 0});
    lug[s].bloque = nuevo;
    blo[b] = {i0 + 1, f0, 0};
    return;
  }
  const std::int32_t ultimo = est[f0 - 1];
  est[i0] = ultimo;
  lug[ultimo].posicion = i0;
  blo[b] = {i0, f0 - 1, 0};
  bloques.push_back({f0 - 1, f0, 0});
  est[f0 - 1] = s;
  lug[s] = {nuevo, f0 - 1};
}

}  // namespace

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
    lleva_al_frente(est, lug, s, i0);  // the marking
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
    parte_en_dos(est, lug, blo, bloques, b, s, nuevo, debajo);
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

}  // namespace minimo::refinado
