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
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "minimo.h"

namespace minimo {

namespace {

// Gives the memory of v back (assigning {} to a vector keeps its capacity).
template <class T>
void libera(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

using clave_t = std::uint32_t;  // one component of a key

// A key component of a state that leaves: it has a target that left.
constexpr clave_t sale = std::numeric_limits<clave_t>::max();

// Kept in the top bit of a state number or key index, which every state
// number leaves clear.
constexpr std::uint32_t bandera = std::uint32_t{1} << 31;

// Symbols whose pass-1 codes share one 64-bit word.
constexpr std::size_t simbolos_por_palabra = 32;

bool menor(const clave_t* x, const clave_t* y, std::uint32_t longitud) {
  for (std::uint32_t i = 0; i < longitud; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return false;
}

bool igual(const clave_t* x, const clave_t* y, std::uint32_t longitud) {
  for (std::uint32_t i = 0; i < longitud; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

struct lugar {
  std::int32_t bloque = 0;    // the state's block, -1 once it has left
  std::int32_t posicion = 0;  // its place in refinador::estados
};

struct tramo {
  std::int32_t ini = 0;       // first position of the block in refinador::estados
  std::int32_t fin = 0;       // one past its last position
  std::int32_t marcados = 0;  // states moved to its front in this pass
};

struct refinador {
  const automata& DFA;
  std::string_view alfa;
  std::uint32_t n = 0;     // states
  bool hay_final = false;  // some state accepts: the initial partition has two blocks
  bool media_palabra = false;  // at most 16 symbols: the codes of pass 1 fit in 32 bits

  // First-match transitions other than "no transition", by state, in
  // alphabet order, and the same transitions (those in range) backwards,
  // built when first needed.
  std::vector<std::uint32_t> desde;        // n + 1: the targets of s are destinos[desde[s] .. desde[s + 1])
  std::vector<std::int32_t> destinos;      // as read, so possibly out of range
  bool uniforme = false;                   // every state has `paso` of them: they start at s * paso
  std::uint32_t paso = 0;
  std::uint32_t en_rango_total = 0;        // transitions with a target in range
  std::vector<std::uint32_t> pred_desde;   // n + 1: likewise into predecesores
  std::vector<std::int32_t> predecesores;  // sources of the transitions into each state

  std::vector<std::int32_t> estados;  // every state; each block a range of it, in partition order
  std::vector<lugar> lugares;         // of each state
  std::vector<tramo> bloques;         // of each block number given out
  std::int32_t num_ids = 0;           // block numbers given out so far
  std::vector<std::int32_t> grandes;  // every block of two or more states, and some smaller ones
  std::uint64_t en_grandes = 0;       // states in blocks of two or more

  std::vector<std::int32_t> tocados;    // blocks with marked states, in marking order
  std::vector<std::int32_t> trabajo;    // ranges [from, to) of positions of pieces whose predecessors need keys
  std::vector<std::int32_t> salidos;    // likewise of states that just left
  std::uint64_t en_trabajo = 0;         // states in those pieces
  std::uint64_t en_salidos = 0;         // states that just left
  std::vector<std::uint32_t> auxiliar;  // predecessors to mark, then the order of a block's keys
  std::vector<clave_t> claves;          // the keys of a pass
  std::vector<clave_t> pos_bloque;      // when most states get keys: the first position of each state's block, or `sale`
  std::vector<std::uint64_t> empaquetadas;  // short keys packed with their index, for sorting
  std::vector<std::uint64_t> temporal;      // the second buffer of the radix sort
  std::vector<std::uint32_t> cuentas;       // its counts, by digit and value
  std::vector<std::uint32_t> rango;         // by position: its rank among the values of a sort, or sin_rango
  std::vector<std::uint32_t> distintos;     // the values of that sort
  std::vector<std::uint32_t> cubeta_de;     // the number made of each key's ranks
  std::vector<std::pair<std::uint64_t, std::uint32_t>> pares;  // longer keys: two components and the index
  std::uint32_t bits_posicion = 0;          // bits of the greatest position
  trabajo_refinamiento trabajo_hecho;       // counted for the tests

  // Pass 1: for each group of 32 symbols, the states with a transition
  // among them, in state order, with their words.
  std::vector<std::uint32_t> por_palabra;  // the group's entries start at por_palabra[group]
  std::vector<std::int32_t> con_palabra;   // their states
  std::vector<std::uint64_t> palabras;     // their words

  refinador(const automata& a, std::string_view alfabeto)
      : DFA(a),
        alfa(alfabeto),
        n(static_cast<std::uint32_t>(a.num_estados)),
        bits_posicion(static_cast<std::uint32_t>(std::bit_width(n))) {}

  bool en_rango(std::int32_t t) const { return t >= 0 && static_cast<std::uint32_t>(t) < n; }
  std::int32_t tamano(const tramo& b) const { return b.fin - b.ini; }
  std::uint32_t inicio(std::int32_t s) const { return uniforme ? static_cast<std::uint32_t>(s) * paso : desde[s]; }
  std::uint32_t longitud(std::int32_t s) const { return uniforme ? paso : desde[s + 1] - desde[s]; }

  void coloca(std::int32_t s, std::int32_t p) {
    estados[p] = s;
    lugares[s].posicion = p;
  }

  // Moves s to the front part of block b that holds this pass's marks;
  // the position it now holds.
  std::int32_t marca(std::int32_t s, tramo& b, std::int32_t numero) {
    std::int32_t q = b.ini + b.marcados;
    coloca(estados[q], lugares[s].posicion);
    coloca(s, q);
    if (b.marcados++ == 0) tocados.push_back(numero);
    return q;
  }

  // The number of a new block for positions [p0, p1); its states are
  // told by the caller.
  std::int32_t bloque_nuevo(std::int32_t p0, std::int32_t p1) {
    std::int32_t b = num_ids++;
    assert(static_cast<std::uint32_t>(b) < n && "every block number stands for a state");
    bloques[b] = {p0, p1, 0};
    if (p1 - p0 >= 2) {
      grandes.push_back(b);
      en_grandes += static_cast<std::uint64_t>(p1 - p0);
    }
    return b;
  }

  void anota_pieza(std::int32_t p0, std::int32_t p1) {
    trabajo.insert(trabajo.end(), {p0, p1});
    en_trabajo += static_cast<std::uint64_t>(p1 - p0);
  }
  void anota_salidos(std::int32_t p0, std::int32_t p1) {
    salidos.insert(salidos.end(), {p0, p1});
    en_salidos += static_cast<std::uint64_t>(p1 - p0);
  }

  void prepara();
  void primera_pasada();
  void prepara_predecesores();
  bool pasada();
  void marca_predecesores(bool solo_salidos);
  void calcula_claves();
  bool divide(std::int32_t b, const clave_t* k, std::uint32_t l, bool en_pasada);
  void deja_pequenas(std::size_t desde_pieza);
  void ordena(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l, std::uint32_t bits,
              bool posiciones);
  bool ordena_por_rangos(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l);
  void ordena_numeros(std::vector<std::uint64_t>& v, std::uint32_t bit0, std::uint32_t bits);
  particion_final numera();
};

// The first-match transitions of every state in alphabet order, the words
// of pass 1 and the initial partition, with the states that have a target
// out of range set apart.
void refinador::prepara() {
  // A symbol given twice in alfa orders nothing the first did not.
  std::array<std::int32_t, 256> indice;  // of each byte among the symbols of alfa, -1 if absent
  indice.fill(-1);
  std::size_t m = 0;
  for (char a : alfa)
    if (indice[static_cast<unsigned char>(a)] < 0) indice[static_cast<unsigned char>(a)] = static_cast<std::int32_t>(m++);
  const std::size_t num_palabras = (m + simbolos_por_palabra - 1) / simbolos_por_palabra;
  media_palabra = m <= simbolos_por_palabra / 2;

  for (std::uint32_t s = 0; s < n && !hay_final; ++s) hay_final = DFA.estados[s].final != 0;
  std::vector<std::uint8_t> inicial(n);  // block of each state in the initial partition
  for (std::uint32_t s = 0; s < n; ++s) inicial[s] = hay_final && DFA.estados[s].final == 0 ? 1 : 0;

  desde.assign(n + 1, 0);
  lugares.assign(n, lugar{});
  por_palabra.assign(num_palabras + 1, 0);
  std::array<std::uint32_t, 256> visto{};  // s + 1 once state s has shown the byte
  std::uint64_t total = 0;
  for (std::uint32_t s = 0; s < n; ++s) {
    std::uint64_t grupos = 0;  // bit g: a transition among the symbols of word g
    for (const transicion& t : DFA.de(static_cast<std::int32_t>(s))) {
      auto byte = static_cast<unsigned char>(t.simb);
      if (visto[byte] == s + 1 || indice[byte] < 0) continue;
      visto[byte] = s + 1;
      if (t.destino == -1) continue;
      ++desde[s + 1];
      ++total;
      grupos |= std::uint64_t{1} << (static_cast<std::size_t>(indice[byte]) / simbolos_por_palabra);
      if (en_rango(t.destino))
        ++en_rango_total;
      else
        lugares[s].bloque = -1;  // leaves in pass 1
    }
    for (std::size_t w = 0; w < num_palabras; ++w) por_palabra[w + 1] += (grupos >> w) & 1;
  }
  if (total >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  uniforme = true;
  paso = desde[1];
  for (std::uint32_t s = 0; s < n; ++s) {
    uniforme = uniforme && desde[s + 1] == paso;
    desde[s + 1] += desde[s];
  }
  for (std::size_t w = 0; w < num_palabras; ++w) por_palabra[w + 1] += por_palabra[w];

  destinos.assign(total, 0);
  con_palabra.assign(por_palabra[num_palabras], 0);
  palabras.assign(por_palabra[num_palabras], 0);
  {
    std::vector<std::uint32_t> siguiente(por_palabra.begin(), por_palabra.end() - 1);
    std::array<std::pair<std::int32_t, std::int32_t>, 256> propias;  // (symbol, target) of one state
    visto.fill(0);
    for (std::uint32_t s = 0; s < n; ++s) {
      std::size_t k = 0;
      for (const transicion& t : DFA.de(static_cast<std::int32_t>(s))) {
        auto byte = static_cast<unsigned char>(t.simb);
        if (visto[byte] == s + 1 || indice[byte] < 0) continue;
        visto[byte] = s + 1;
        if (t.destino == -1) continue;
        // Insertion into alphabet order: transitions are usually listed in it.
        std::size_t i = k++;
        for (; i > 0 && propias[i - 1].first > indice[byte]; --i) propias[i] = propias[i - 1];
        propias[i] = {indice[byte], t.destino};
      }
      // The words: two bits per symbol, the first symbol highest; 3 where
      // there is no transition, so that it sorts after both blocks.
      std::size_t w_actual = num_palabras;
      std::uint64_t palabra = 0;
      for (std::size_t i = 0; i <= k; ++i) {
        std::size_t w = i < k ? static_cast<std::size_t>(propias[i].first) / simbolos_por_palabra : num_palabras;
        if (w != w_actual && w_actual < num_palabras) {
          con_palabra[siguiente[w_actual]] = static_cast<std::int32_t>(s);
          palabras[siguiente[w_actual]++] = palabra;
        }
        if (i == k) break;
        if (w != w_actual) {
          w_actual = w;
          palabra = ~std::uint64_t{0};
        }
        auto [a, t] = propias[i];
        destinos[desde[s] + i] = t;
        std::size_t desplazamiento = 2 * (simbolos_por_palabra - 1 - static_cast<std::size_t>(a) % simbolos_por_palabra);
        std::uint64_t codigo = en_rango(t) ? inicial[t] : 0;  // out of range: the state leaves anyway
        palabra &= ~(std::uint64_t{3 - codigo} << desplazamiento);
      }
    }
  }

  // Initial partition: accepting states, then the others; within each
  // block's range, the states that leave in pass 1 come first, as a gap.
  std::array<std::int32_t, 2> cuenta{}, salen{};
  for (std::uint32_t s = 0; s < n; ++s) {
    ++cuenta[inicial[s]];
    if (lugares[s].bloque < 0) ++salen[inicial[s]];
  }
  estados.assign(n, 0);
  bloques.assign(n, tramo{});
  std::array<std::int32_t, 2> siguiente_sale = {0, cuenta[0]};
  std::array<std::int32_t, 2> siguiente_queda = {salen[0], cuenta[0] + salen[1]};
  for (std::uint32_t s = 0; s < n; ++s) {
    std::uint8_t c = inicial[s];
    coloca(static_cast<std::int32_t>(s), lugares[s].bloque < 0 ? siguiente_sale[c]++ : siguiente_queda[c]++);
  }
  std::int32_t comienzo = 0;
  for (std::size_t c = 0; c < 2; ++c) {
    if (cuenta[c] > salen[c]) {
      const std::int32_t p0 = comienzo + salen[c], p1 = comienzo + cuenta[c];
      const std::int32_t b = bloque_nuevo(p0, p1);
      for (std::int32_t p = p0; p < p1; ++p) lugares[estados[p]].bloque = b;
    }
    comienzo += cuenta[c];
  }
}

// Pass 1, 32 symbols at a time against the initial partition.
void refinador::primera_pasada() {
  const std::size_t num_palabras = por_palabra.size() - 1;
  const bool media = media_palabra;
  const std::uint32_t l = media ? 1 : 2;
  // The keys of the marked states are kept by position: a marked state
  // does not move again within a group.
  claves.assign(std::size_t{n} * l, 0);
  auxiliar.assign(n, 0);
  ++trabajo_hecho.pasadas;
  for (std::size_t w = 0; w < num_palabras; ++w) {
    trabajo_hecho.con_clave += por_palabra[w + 1] - por_palabra[w];
    trabajo_hecho.componentes += std::uint64_t{por_palabra[w + 1] - por_palabra[w]} * l;
    for (std::uint32_t e = por_palabra[w]; e < por_palabra[w + 1]; ++e) {
      std::int32_t s = con_palabra[e];
      std::int32_t b = lugares[s].bloque;
      if (b < 0) continue;
      std::int32_t q = marca(s, bloques[b], b);
      claves[std::size_t{static_cast<std::uint32_t>(q)} * l] = static_cast<clave_t>(palabras[e] >> 32);
      if (!media) claves[std::size_t{static_cast<std::uint32_t>(q)} * l + 1] = static_cast<clave_t>(palabras[e]);
    }
    // The others have no transition among these symbols: the greatest key.
    for (std::int32_t b : tocados) {
      const tramo& t = bloques[b];
      if (t.marcados < tamano(t))
        std::fill_n(claves.begin() + static_cast<std::ptrdiff_t>(std::size_t{static_cast<std::uint32_t>(t.ini + t.marcados)} * l), l,
                    sale);
    }
    if (w + 1 == num_palabras) {  // the words are all used: their memory goes before the sorts
      libera(con_palabra);
      libera(palabras);
    }
    for (std::int32_t b : tocados) {
      const tramo& t = bloques[b];
      divide(b, claves.data() + std::size_t{static_cast<std::uint32_t>(t.ini)} * l, l, false);
    }
    tocados.clear();
  }
  libera(por_palabra);
  libera(claves);
  libera(empaquetadas);  // sized for the initial blocks; later sorts are smaller
  libera(temporal);

  // The states that left, and the pieces of each initial block but a
  // largest one.
  std::int32_t p = 0;
  for (int c = 0; c < 2 && static_cast<std::uint32_t>(p) < n; ++c) {
    const bool acepta = hay_final && DFA.estados[estados[p]].final != 0;
    std::int32_t desde_salen = p;
    while (static_cast<std::uint32_t>(p) < n && lugares[estados[p]].bloque < 0 &&
           (hay_final && DFA.estados[estados[p]].final != 0) == acepta)
      ++p;
    if (p > desde_salen) anota_salidos(desde_salen, p);
    std::size_t desde_pieza = trabajo.size();
    while (static_cast<std::uint32_t>(p) < n && lugares[estados[p]].bloque >= 0 &&
           (hay_final && DFA.estados[estados[p]].final != 0) == acepta) {
      std::int32_t f = bloques[lugares[estados[p]].bloque].fin;
      anota_pieza(p, f);
      p = f;
    }
    deja_pequenas(desde_pieza);
  }
}

// Of the pieces recorded in trabajo from desde_pieza on, all of one split,
// drops a largest one, or the only one when the block did not split.
void refinador::deja_pequenas(std::size_t desde_pieza) {
  std::size_t mayor = desde_pieza;
  for (std::size_t i = desde_pieza; i < trabajo.size(); i += 2)
    if (trabajo[i + 1] - trabajo[i] > trabajo[mayor + 1] - trabajo[mayor]) mayor = i;
  if (mayor == trabajo.size()) return;
  en_trabajo -= static_cast<std::uint64_t>(trabajo[mayor + 1] - trabajo[mayor]);
  trabajo[mayor] = trabajo[trabajo.size() - 2];
  trabajo[mayor + 1] = trabajo[trabajo.size() - 1];
  trabajo.resize(trabajo.size() - 2);
}

void refinador::prepara_predecesores() {
  if (!pred_desde.empty()) return;
  pred_desde.assign(n + 1, 0);
  for (std::int32_t t : destinos)
    if (en_rango(t)) ++pred_desde[t + 1];
  for (std::uint32_t s = 0; s < n; ++s) pred_desde[s + 1] += pred_desde[s];
  predecesores.assign(en_rango_total, 0);
  // Each start serves as the cursor of its list, which leaves it at the
  // start of the next list; one shift puts them back.
  for (std::uint32_t s = 0; s < n; ++s)
    for (std::uint32_t e = desde[s]; e < desde[s + 1]; ++e)
      if (en_rango(destinos[e])) predecesores[pred_desde[destinos[e]]++] = static_cast<std::int32_t>(s);
  for (std::uint32_t t = n; t > 0; --t) pred_desde[t] = pred_desde[t - 1];
  pred_desde[0] = 0;
}

// Marks the predecessors of the states of the recorded ranges, those of
// non-default pieces (unless solo_salidos) and those that left in the
// previous pass.
void refinador::marca_predecesores(bool solo_salidos) {
  // The predecessors first, flagged when their target has left.
  auxiliar.clear();
  auto anota = [&](const std::vector<std::int32_t>& rangos, std::uint32_t salio) {
    for (std::size_t i = 0; i < rangos.size(); i += 2)
      for (std::int32_t p = rangos[i]; p < rangos[i + 1]; ++p) {
        std::int32_t t = estados[p];
        for (std::uint32_t e = pred_desde[t]; e < pred_desde[t + 1]; ++e)
          auxiliar.push_back(static_cast<std::uint32_t>(predecesores[e]) | salio);
      }
  };
  anota(salidos, bandera);
  if (!solo_salidos) anota(trabajo, 0);

  constexpr std::size_t adelanto = 16;  // how far ahead the memory of later states is fetched
  const std::size_t total = auxiliar.size();
  trabajo_hecho.seguidos += total;
  for (std::size_t i = 0; i < total; ++i) {
    if (i + adelanto < total) __builtin_prefetch(&lugares[auxiliar[i + adelanto] & ~bandera]);
    if (i + adelanto / 2 < total) {
      std::int32_t b = lugares[auxiliar[i + adelanto / 2] & ~bandera].bloque;
      if (b >= 0) __builtin_prefetch(&bloques[b]);
    }
    auto s = static_cast<std::int32_t>(auxiliar[i] & ~bandera);
    const lugar& l = lugares[s];
    if (l.bloque < 0) continue;
    tramo& b = bloques[l.bloque];
    if ((auxiliar[i] & bandera) == 0 && tamano(b) == 1) continue;  // cannot split; leaves only with a target
    if (l.posicion < b.ini + b.marcados) continue;                 // marked already
    marca(s, b, l.bloque);
  }
}

// The keys of this pass into claves, block after block in tocados order:
// the marked states of each, then, when it keeps unmarked states, the key
// they share, that of its first unmarked state. A key holds, for each
// transition in alphabet order, the first position of the target's block;
// `sale` first when a target has left.
void refinador::calcula_claves() {
  std::size_t total = 0, con_clave = 0;
  std::uint32_t mayor = 0;
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    std::size_t k = static_cast<std::size_t>(t.marcados) + (t.marcados < tamano(t) ? 1 : 0);
    total += k * longitud(estados[t.ini]);
    con_clave += k;
    mayor = std::max(mayor, static_cast<std::uint32_t>(t.marcados));
  }
  claves.resize(total);
  ++trabajo_hecho.pasadas;
  trabajo_hecho.componentes += total;
  trabajo_hecho.con_clave += con_clave;
  auxiliar.resize(std::max<std::size_t>({auxiliar.size(), mayor, con_clave}));

  // The states that get keys, in order, then their targets, then the
  // targets' blocks' positions. The targets are copied in block order,
  // which is no order in memory, so each state's are fetched some states
  // ahead (its start first, when that is not its number times the length).
  std::size_t j = 0;
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::int32_t hasta = t.ini + t.marcados + (t.marcados < tamano(t) ? 1 : 0);
    for (std::int32_t p = t.ini; p < hasta; ++p) auxiliar[j++] = static_cast<std::uint32_t>(estados[p]);
  }
  constexpr std::size_t adelanto = 16;
  clave_t* k = claves.data();
  for (j = 0; j < con_clave; ++j) {
    if (!uniforme && j + 2 * adelanto < con_clave) __builtin_prefetch(&desde[auxiliar[j + 2 * adelanto]]);
    if (j + adelanto < con_clave)
      __builtin_prefetch(destinos.data() + inicio(static_cast<std::int32_t>(auxiliar[j + adelanto])));
    const auto s = static_cast<std::int32_t>(auxiliar[j]);
    const std::int32_t* d = destinos.data() + inicio(s);
    for (std::uint32_t i = 0, l = longitud(s); i < l; ++i) *k++ = static_cast<clave_t>(d[i]);
  }
  if (claves.size() >= n / 2) {
    // Most states get keys: one sweep in state order gives every state the
    // position of its block, half the memory to look in of the two steps.
    pos_bloque.resize(n);
    for (std::uint32_t s = 0; s < n; ++s) {
      std::int32_t b = lugares[s].bloque;
      pos_bloque[s] = b < 0 ? sale : static_cast<clave_t>(bloques[b].ini);
    }
    const std::size_t total_claves = claves.size();
    for (std::size_t i = 0; i < total_claves; ++i) {
      if (i + 4 * adelanto < total_claves) __builtin_prefetch(&pos_bloque[claves[i + 4 * adelanto]]);
      claves[i] = pos_bloque[claves[i]];
    }
  } else {
    for (clave_t& c : claves) c = static_cast<clave_t>(lugares[c].bloque);
    for (clave_t& c : claves) c = c == sale ? sale : static_cast<clave_t>(bloques[c].ini);
  }
  k = claves.data();
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::uint32_t l = longitud(estados[t.ini]);
    const std::int32_t estados_b = t.marcados + (t.marcados < tamano(t) ? 1 : 0);
    for (std::int32_t j = 0; j < estados_b; ++j, k += l)
      if (std::find(k, k + l, sale) != k + l) k[0] = sale;
  }
}

// One pass after the first: false when the previous pass changed nothing.
bool refinador::pasada() {
  if (trabajo.empty() && salidos.empty()) return false;
  // What marking would cost, against sorting every block of two or more
  // states whole, both in transitions looked at; following a predecessor
  // to mark it costs about four times as much as reading a key.
  constexpr std::uint64_t peso_marca = 4;
  const bool enteros = peso_marca * en_trabajo * en_rango_total >= en_grandes * destinos.size();
  if (enteros) {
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
  if (!enteros || en_salidos > 0) {
    prepara_predecesores();
    marca_predecesores(enteros);
  }
  trabajo.clear();
  salidos.clear();
  en_trabajo = en_salidos = 0;
  calcula_claves();
  const clave_t* k = claves.data();
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::size_t estados_b = static_cast<std::size_t>(t.marcados) + (t.marcados < tamano(t) ? 1 : 0);
    const std::uint32_t l = longitud(estados[t.ini]);
    divide(b, k, l, true);
    k += estados_b * l;
  }
  tocados.clear();
  return true;
}

// Sorts numbers by their bits from `bit0` up to `bits`, keeping equal
// ones in the order they came: a radix sort, least significant digit
// first, through a second buffer. A digit that is the same in every
// number is skipped, which is common: keys that share their blocks share
// their high bits. Few numbers are sorted whole instead, which is the same
// order when the bits below bit0 already increase.
void refinador::ordena_numeros(std::vector<std::uint64_t>& v, std::uint32_t bit0, std::uint32_t bits) {
  const std::size_t cuantos = v.size();
  if (cuantos < 512 || bits <= bit0) {
    std::sort(v.begin(), v.end());
    return;
  }
  // Wider digits for many numbers: fewer passes, and the counts stay small
  // beside them.
  const std::uint32_t digito = cuantos >= (std::size_t{1} << 16) ? 11 : 8;
  const std::size_t cubetas = std::size_t{1} << digito;
  const std::uint64_t mascara = cubetas - 1;
  const std::uint32_t num_digitos = (bits - bit0 + digito - 1) / digito;
  cuentas.assign(std::size_t{num_digitos} * cubetas, 0);
  for (std::uint64_t x : v) {
    x >>= bit0;
    for (std::uint32_t d = 0; d < num_digitos; ++d, x >>= digito) ++cuentas[d * cubetas + (x & mascara)];
  }
  temporal.resize(cuantos);
  std::uint64_t* de = v.data();
  std::uint64_t* a = temporal.data();
  for (std::uint32_t d = 0; d < num_digitos; ++d) {
    const std::uint32_t corrimiento = bit0 + d * digito;
    std::uint32_t* c = cuentas.data() + std::size_t{d} * cubetas;
    if (c[(de[0] >> corrimiento) & mascara] == cuantos) continue;  // one value of this digit
    std::uint32_t suma = 0;
    for (std::size_t b = 0; b < cubetas; ++b) suma += std::exchange(c[b], suma);
    for (std::size_t i = 0; i < cuantos; ++i) a[c[(de[i] >> corrimiento) & mascara]++] = de[i];
    std::swap(de, a);
  }
  if (de != v.data()) v.swap(temporal);  // the sorted numbers are in the second buffer
}

// Sorts the key indices orden[0 .. cuantos) by counting, when their keys,
// made of positions, take few values: within one block they point into
// the pieces of a few blocks only. Each component is replaced by its rank
// among the values present, the ranks of a key make one small number, and
// the indices are counted into place by it, in order. False, with nothing
// done, when there are too many values for that to pay.
bool refinador::ordena_por_rangos(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l) {
  constexpr std::uint32_t sin_rango = std::numeric_limits<std::uint32_t>::max();
  const std::uint64_t max_cubetas = std::max<std::uint64_t>(4096, std::uint64_t{cuantos} * 2);
  if (rango.empty()) rango.assign(n, sin_rango);
  distintos.clear();
  auto olvida = [&] {
    for (std::uint32_t v : distintos) rango[v] = sin_rango;
  };
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    for (std::uint32_t j = 0; j < l; ++j) {
      if (rango[c[j]] != sin_rango) continue;
      if (distintos.size() >= max_cubetas) {
        olvida();
        return false;
      }
      rango[c[j]] = 0;
      distintos.push_back(c[j]);
    }
  }
  const std::uint64_t d = distintos.size();
  std::uint64_t cubetas = 1;
  for (std::uint32_t j = 0; j < l && cubetas <= max_cubetas; ++j) cubetas *= d;
  if (cubetas > max_cubetas) {
    olvida();
    return false;
  }
  std::sort(distintos.begin(), distintos.end());
  for (std::uint32_t r = 0; r < d; ++r) rango[distintos[r]] = r;

  cuentas.assign(cubetas + 1, 0);
  cubeta_de.resize(cuantos);
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    std::uint32_t x = 0;
    for (std::uint32_t j = 0; j < l; ++j) x = x * static_cast<std::uint32_t>(d) + rango[c[j]];
    cubeta_de[i] = x;
    ++cuentas[x + 1];
  }
  olvida();
  for (std::uint64_t b = 0; b < cubetas; ++b) cuentas[b + 1] += cuentas[b];
  // The sorted indices go through the second half of cubeta_de.
  cubeta_de.resize(std::size_t{cuantos} * 2);
  std::uint32_t* salida = cubeta_de.data() + cuantos;
  for (std::uint32_t i = 0; i < cuantos; ++i) salida[cuentas[cubeta_de[i]]++] = orden[i];
  std::copy(salida, salida + cuantos, orden);
  return true;
}

// Sorts the key indices orden[0 .. cuantos) by their keys in k, of l
// components below 2^bits each. Keys are compared as numbers where they
// can be, which is several times faster than component by component: a
// short key packed with its index, or else its first two components. The
// indices come in increasing order, so equal keys keep that order. Keys of
// block positions (`posiciones`) that take few values are counted instead.
void refinador::ordena(std::uint32_t* orden, std::uint32_t cuantos, const clave_t* k, std::uint32_t l,
                       std::uint32_t bits, bool posiciones) {
  if (cuantos < 2) return;
  assert(std::is_sorted(orden, orden + cuantos) && "indices in the order of their states");
  if (posiciones && cuantos >= 512 && ordena_por_rangos(orden, cuantos, k, l)) return;
  const auto bits_indice = static_cast<std::uint32_t>(std::bit_width(*std::max_element(orden, orden + cuantos)));
  if (l > 2 || l * bits + bits_indice > 64) {
    // The first two components as one number, the rest looked up on a tie.
    pares.resize(cuantos);
    for (std::uint32_t i = 0; i < cuantos; ++i) {
      const clave_t* c = k + std::size_t{orden[i]} * l;
      pares[i] = {std::uint64_t{c[0]} << 32 | c[1], orden[i]};
    }
    std::sort(pares.begin(), pares.end(), [&](const auto& x, const auto& y) {
      if (x.first != y.first) return x.first < y.first;
      return menor(k + std::size_t{x.second} * l + 2, k + std::size_t{y.second} * l + 2, l - 2);
    });
    for (std::uint32_t i = 0; i < cuantos; ++i) orden[i] = pares[i].second;
    return;
  }
  empaquetadas.resize(cuantos);
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    const clave_t* c = k + std::size_t{orden[i]} * l;
    std::uint64_t v = c[0];
    if (l == 2) v = v << bits | c[1];
    empaquetadas[i] = v << bits_indice | orden[i];
  }
  ordena_numeros(empaquetadas, bits_indice, l * bits + bits_indice);
  const std::uint64_t mascara = (std::uint64_t{1} << bits_indice) - 1;
  for (std::uint32_t i = 0; i < cuantos; ++i) orden[i] = static_cast<std::uint32_t>(empaquetadas[i] & mascara);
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

  // Leaving states first, then the others by key.
  std::uint32_t* orden = auxiliar.data();
  std::uint32_t salen = 0;
  if (en_pasada)
    for (std::uint32_t j = 0; j < marcas; ++j)
      if (clave(j)[0] == sale) orden[salen++] = j;
  std::uint32_t q = salen;
  for (std::uint32_t j = 0; j < marcas; ++j)
    if (!en_pasada || clave(j)[0] != sale) orden[q++] = j;
  ordena(orden + salen, marcas - salen, k, l, en_pasada ? bits_posicion : 32, en_pasada);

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
    orden[j] = static_cast<std::uint32_t>(estados[i0 + static_cast<std::int32_t>(orden[j] & ~bandera)]) |
               (orden[j] & bandera);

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

  // The pieces in key order, each state written once with its block and
  // place; the piece with the unmarked states keeps b, or else the first.
  const std::size_t desde_pieza = trabajo.size();
  bool b_usado = comun != nullptr;
  auto pieza = [&](std::int32_t p0, std::int32_t p1) {
    std::int32_t numero = b;
    if (!b_usado) {
      b_usado = true;
      bloques[b] = {p0, p1, 0};
      if (p1 - p0 >= 2) en_grandes += static_cast<std::uint64_t>(p1 - p0);
    } else {
      numero = bloque_nuevo(p0, p1);
    }
    if (en_pasada) anota_pieza(p0, p1);
    return numero;
  };
  // The runs of equal keys among orden[j0 .. j1), laid out from p0. The
  // places of states further on are fetched while earlier ones are written.
  constexpr std::uint32_t adelanto = 16;
  auto grupos = [&](std::uint32_t j0, std::uint32_t j1, std::int32_t p0) {
    for (std::uint32_t j = j0; j < j1;) {
      std::uint32_t e = j + 1;
      while (e < j1 && (orden[e] & bandera) == 0) ++e;
      const std::int32_t q0 = p0 + static_cast<std::int32_t>(j - j0);
      const std::int32_t numero = pieza(q0, p0 + static_cast<std::int32_t>(e - j0));
      for (std::uint32_t i = j; i < e; ++i) {
        if (i + adelanto < j1) __builtin_prefetch(&lugares[orden[i + adelanto] & ~bandera], 1);
        auto s = static_cast<std::int32_t>(orden[i] & ~bandera);
        const std::int32_t q = q0 + static_cast<std::int32_t>(i - j);
        estados[q] = s;
        lugares[s] = {numero, q};
      }
      j = e;
    }
  };
  if (comun == nullptr) {
    grupos(salen, marcas, i0 + static_cast<std::int32_t>(salen));
    if (!b_usado) bloques[b].ini = f0;  // every state left
  } else {
    grupos(salen, salen + debajo, i0 + static_cast<std::int32_t>(salen));
    const std::int32_t u0 = i0 + static_cast<std::int32_t>(salen + debajo);
    const std::int32_t u1 = f0 - static_cast<std::int32_t>(encima);
    bloques[b] = {u0, u1, 0};
    if (u1 - u0 >= 2) en_grandes += static_cast<std::uint64_t>(u1 - u0);
    if (en_pasada) anota_pieza(u0, u1);
    grupos(marcas - encima, marcas, u1);
  }
  if (en_pasada) deja_pequenas(desde_pieza);
  return true;
}

// Numbers the blocks in partition order and gives the block of every state.
particion_final refinador::numera() {
  // Done with everything but the partition itself.
  libera(desde);
  libera(destinos);
  libera(pred_desde);
  libera(predecesores);
  libera(auxiliar);
  libera(claves);
  libera(pos_bloque);
  libera(empaquetadas);
  libera(temporal);
  libera(cuentas);
  libera(rango);
  libera(distintos);
  libera(cubeta_de);
  libera(pares);
  libera(grandes);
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
  particion_final p;
  p.bloque.resize(n);
  p.representante.reserve(static_cast<std::size_t>(num_ids));
  bool dentro = false;
  constexpr std::uint32_t adelanto = 16;  // the entries of later states are fetched while earlier ones are written
  for (std::uint32_t q = 0; q < n; ++q) {
    if (q + adelanto < n) __builtin_prefetch(&p.bloque[estados[q + adelanto]], 1);
    if (borde[q] & 2) dentro = false;
    const std::int32_t s = estados[q];
    if (borde[q] & 1) {
      dentro = true;
      ++p.num_bloques;
      p.representante.push_back(s);
    }
    if (dentro) p.representante.back() = std::min(p.representante.back(), s);
    p.bloque[s] = dentro ? static_cast<std::int32_t>(p.num_bloques - 1) : -1;
  }
  return p;
}

}  // namespace

particion_final refina(const automata& DFA, std::string_view alfa, trabajo_refinamiento& trabajo) {
  if (DFA.num_estados <= 0) return {};
  refinador r(DFA, alfa);
  r.prepara();
  r.primera_pasada();
  while (r.pasada()) {
  }
  trabajo.componentes += r.trabajo_hecho.componentes;
  trabajo.con_clave += r.trabajo_hecho.con_clave;
  trabajo.seguidos += r.trabajo_hecho.seguidos;
  trabajo.pasadas += r.trabajo_hecho.pasadas;
  return r.numera();
}

particion_final refina(const automata& DFA, std::string_view alfa) {
  trabajo_refinamiento descartado;
  return refina(DFA, alfa, descartado);
}

}  // namespace minimo
