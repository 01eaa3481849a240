// minimo::refinado: a block split into its pieces by their keys: the
// marked states sorted by key, the pieces laid out in place, and the
// blocks of a pass split in two halves on a second processor.
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "al_lado.h"
#include "paginas.h"
#include "refinador.h"

namespace minimo::refinado {

namespace {

// Sorts the keys of the blocks desde .. hasta of a pass at once, each
// block's order into its part of `todos` (desde_clave tells where each
// block's keys begin), the keys below `tope`.
void ordena_tramo_de_una_vez(std::uint32_t* todos, const std::vector<std::size_t>& desde_clave, std::size_t desde,
                             std::size_t hasta, const clave_t* k, std::uint64_t tope) {
  std::vector<std::size_t> desde_aqui(desde_clave.begin() + static_cast<std::ptrdiff_t>(desde),
                                      desde_clave.begin() + static_cast<std::ptrdiff_t>(hasta) + 1);
  for (std::size_t& d : desde_aqui) d -= desde_clave[desde];
  ordena_bloques_de_una_vez(todos + desde_clave[desde], desde_aqui, k + desde_clave[desde],
                            static_cast<std::uint32_t>(std::bit_width(tope - 1)));
}

// Flags the first key index of every run of equal keys in a block's sorted
// order orden[0 .. marcas); the number of runs.
std::uint32_t marca_comienzos(std::uint32_t* orden, std::uint32_t marcas, const clave_t* kb) {
  std::uint32_t piezas = 1;
  for (std::uint32_t j = marcas; j-- > 1;)
    if (kb[orden[j]] != kb[orden[j - 1]]) {
      orden[j] |= bandera;
      ++piezas;
    }
  orden[0] |= bandera;
  return piezas;
}

}  // namespace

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
// processor. Whole job without it, with it (10^6 states, 2 cores, same
// run): random2 0.127 s, 0.110 s.
// Where the blocks hold few states each (under 8,192 on average), as when
// most of them split into single states, each half's keys are sorted all
// at once instead of block by block, and then on one processor too.
// Whole job block by block, at once (random2, 1 core, same run): 10^6
// states 0.139 s, 0.125 s; 10^7 1.595 s, 1.529 s; and that pass at 10^8
// (blocks of 3,000 states, 2 cores) 3.78 s, 2.28 s.
bool refinador::divide_en_dos(const clave_t* k, std::uint32_t piezas) {
  std::size_t total = 0;
  for (std::int32_t b : tocados) total += static_cast<std::size_t>(tamano(bloques[b]));
  constexpr std::size_t pocos_por_bloque = 8192;
  const bool de_una_vez = total >= minimo_en_dos && total < pocos_por_bloque * tocados.size();
  const std::size_t mitad_estados = mitad_al_lado(total);
  const bool al_lado = mitad_estados < total;
  if (!al_lado && !de_una_vez) return false;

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
    if (de_una_vez) ordena_tramo_de_una_vez(todos, desde_clave, desde, hasta, k, tope);
    for (std::size_t i = desde; i < hasta; ++i) {
      const tramo& t = bloques[tocados[i]];
      const auto marcas = static_cast<std::uint32_t>(tamano(t));
      std::uint32_t* const orden = todos + desde_clave[i];
      const clave_t* const kb = k + desde_clave[i];
      if (!de_una_vez) {
        for (std::uint32_t j = 0; j < marcas; ++j) orden[j] = j;
        o.ordena(orden, marcas, kb, 1, true);
      }
      if (kb[orden[0]] == kb[orden[marcas - 1]]) continue;
      parte[i] = marca_comienzos(orden, marcas, kb);
      for (std::uint32_t j = 0; j < marcas; ++j)
        orden[j] = static_cast<std::uint32_t>(estados[t.ini + static_cast<std::int32_t>(orden[j] & ~bandera)]) |
                   (orden[j] & bandera);
    }
  };
  // A sort that runs out of memory ends the run from this thread, once
  // both halves are done (a_la_vez).
  a_la_vez(
      al_lado, [&] { ordena_bloques(0, segunda, delante); }, [&] { ordena_bloques(segunda, tocados.size(), detras); });
  // The new pieces' records, written in turn below, have their pages
  // faulted in ahead on a second processor: splitting a million blocks
  // into single states takes a fresh page every 341 records. Whole job
  // without it, with it (random2 at 10^7 states, 2 cores, same run):
  // 1.019 s, 0.976 s.
  std::size_t nuevos = 0;
  for (std::uint32_t piezas_del_bloque : parte) nuevos += piezas_del_bloque > 1 ? piezas_del_bloque - 1 : 0;
  const plataforma::adelanta_paginas paginas_bloques(bloques.data() + num_ids, nuevos * sizeof(tramo));
  const plataforma::adelanta_paginas paginas_sellos(sello.data() + num_ids, nuevos * sizeof(std::uint32_t));
  const plataforma::adelanta_paginas paginas_hermanos(hermano.data() + num_ids, nuevos);
  const std::vector<std::int32_t> segunda_pieza = numera_piezas(desde_clave, parte);
  // The states into their pieces' places; and, where most states are
  // still in blocks that can split, so that the next pass is likely to key
  // them all, the place of every state's block among its split's pieces,
  // 0 for every state of a block that did not split (this pass keys every
  // block that can, so that is all but those laid out below). Whole job
  // without it, with it (redundant2 at 10^6 states, 1 core, alternated
  // runs): 0.092 s, 0.090 s.
  const bool para_la_siguiente = 2 * en_grandes >= n;
  if (para_la_siguiente) lugar_de_estado.assign(n, 0);
  std::uint8_t* const por_estado = para_la_siguiente ? lugar_de_estado.data() : nullptr;
  auto coloca_bloques = [&](std::size_t desde, std::size_t hasta) {
    for (std::size_t i = desde; i < hasta; ++i) {
      if (parte[i] == 0) continue;
      const std::int32_t i0 = bloques[tocados[i]].ini;
      const auto marcas = static_cast<std::uint32_t>(desde_clave[i + 1] - desde_clave[i]);
      const std::uint32_t* const orden = todos + desde_clave[i];
      std::int32_t numero = tocados[i];
      std::int32_t siguiente = segunda_pieza[i];
      for (std::uint32_t j = 0; j < marcas; ++j) {
        if (j > 0 && (orden[j] & bandera) != 0) numero = siguiente++;
        const auto s = static_cast<std::int32_t>(orden[j] & ~bandera);
        const std::int32_t q = i0 + static_cast<std::int32_t>(j);
        estados[static_cast<std::size_t>(q)] = s;
        lugares[static_cast<std::size_t>(s)] = {numero, q};
        if (por_estado != nullptr) por_estado[static_cast<std::size_t>(s)] = hermano[static_cast<std::size_t>(numero)];
      }
    }
  };
  a_la_vez(
      al_lado, [&] { coloca_bloques(0, segunda); }, [&] { coloca_bloques(segunda, tocados.size()); });
  por_estado_escrito = para_la_siguiente;
  return true;
}

// The pieces of the blocks that divide_en_dos sorted, numbered and
// recorded in turn, in partition order; of each block, the number of its
// second piece (the first keeps the block's).
std::vector<std::int32_t> refinador::numera_piezas(const std::vector<std::size_t>& desde_clave,
                                                   const std::vector<std::uint32_t>& parte) {
  std::vector<std::int32_t> segunda_pieza(tocados.size(), 0);
  for (std::size_t i = 0; i < tocados.size(); ++i) {
    const std::int32_t b = tocados[i];
    tramo& t = bloques[b];
    const std::int32_t i0 = t.ini, f0 = t.fin;
    t.marcados = 0;
    if (parte[i] == 0) continue;
    if (f0 - i0 >= 2) en_grandes -= static_cast<std::uint64_t>(f0 - i0);
    const std::uint32_t* const orden = indices.data() + desde_clave[i];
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
  return segunda_pieza;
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
        // Whole job without the fetch, with it (random2 at 10^7 states, 1
        // core, same run): 1.839 s, 1.646 s; 64 entries ahead rather than
        // 16 made its passes after the first 5 % faster.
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

}  // namespace minimo::refinado
