// minimo::refinado: a later pass in which most states get keys: the keys
// are counted into buckets by rank and placed without a sort, the states
// on a second processor in two halves.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "al_lado.h"
#include "refinador.h"

namespace minimo::refinado {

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
  // of the pass. Whole job in one half, in two (random2 at 10^7 states, 2
  // cores, same run): 1.092 s, 0.979 s.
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
  // Each key value's place among the pieces of its split, for the next pass.
  std::vector<std::uint8_t> lugar(cuenta.size(), 0);
  for (std::size_t x = 0; x < cuenta.size(); ++x)
    if (numero[x] >= 0 && sello[static_cast<std::size_t>(numero[x])] == pasada_actual)
      lugar[x] = hermano[static_cast<std::size_t>(numero[x])];
  lugar_de_estado.resize(n);
  if (mitad < n)
    for (std::size_t x = 0; x < cuenta.size(); ++x) cuenta_tras[x] += cuenta[x];  // where the second part starts
  a_la_vez(
      mitad < n, [&] { coloca_por_cubetas(cuenta, numero, lugar, 0, mitad); },
      [&] { coloca_por_cubetas(cuenta_tras, numero, lugar, mitad, n); });
  por_estado_escrito = true;
  tocados.clear();
}

// Every state of [desde, hasta) with a key into its piece, in state order,
// from the pieces' next positions in `siguiente`; and the place of every
// state's block among its split's pieces (0 where it did not split).
void refinador::coloca_por_cubetas(std::vector<std::uint32_t>& siguiente, const std::vector<std::int32_t>& numero,
                                   const std::vector<std::uint8_t>& lugar, std::uint32_t desde, std::uint32_t hasta) {
  std::uint8_t* const por_estado = lugar_de_estado.data();
  for (std::uint32_t s = desde; s < hasta; ++s) {
    const std::uint32_t x = indices[s];
    if (x == sin_cubeta) {
      por_estado[s] = 0;
      continue;
    }
    por_estado[s] = lugar[x];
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
  // Whole job without the fetches, with them (10^6 states, 2 cores, same
  // run): redundant2 0.108 s, 0.089 s.
  constexpr std::uint32_t adelanto = 32;
  const std::uint8_t* const por_estado = lugares_de_estados();
  for (std::uint32_t s = desde; s < hasta; ++s) {
    if (s + adelanto < hasta) {
      const std::uint32_t fila = inicio(static_cast<std::int32_t>(s + adelanto));
      for (std::uint32_t a = 0; a < paso; ++a) {
        const std::int32_t t = destino(fila + a);
        if (!en_rango(t)) continue;
        if (por_estado != nullptr)
          __builtin_prefetch(por_estado + t);
        else
          __builtin_prefetch(&lugares[static_cast<std::size_t>(t)]);
      }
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
      x = x * piezas + lugar_de_destino(por_estado, t);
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

}  // namespace minimo::refinado
