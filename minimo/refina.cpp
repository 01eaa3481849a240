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
// - Pass 1 splits every initial block symbol by symbol, as the passes are
//   described, but touching only the states that have a transition on the
//   symbol: those whose target accepts move to the front of their group,
//   then those whose target does not, and the rest (no transition) stay
//   behind; so pass 1 costs the number of transitions.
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
// - Every key of a pass is computed before any block of that pass changes.
// - The arrays are indexed by state in no useful order, so the loops that
//   follow targets and predecessors are split into simple gathers whose
//   memory reads do not wait on one another.
//
// Only first-match transitions take part: a second transition on a symbol
// is ignored, and one written with target -1 means no transition.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "minimo.h"

namespace minimo {

namespace {

// Flags kept in the top bit of a state number or key index, which every
// state number leaves clear.
constexpr std::uint32_t bandera = std::uint32_t{1} << 31;

// Lexicographic order of two keys of `longitud` components.
bool menor(const std::int32_t* x, const std::int32_t* y, std::uint32_t longitud) {
  for (std::uint32_t i = 0; i < longitud; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return false;
}

bool igual(const std::int32_t* x, const std::int32_t* y, std::uint32_t longitud) {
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

  // First-match transitions other than "no transition", by state, in
  // alphabet order, and the same transitions (those in range) backwards.
  std::vector<std::uint32_t> desde;        // n + 1: the targets of s are destinos[desde[s] .. desde[s + 1])
  std::vector<std::int32_t> destinos;      // as read, so possibly out of range
  std::vector<std::uint32_t> pred_desde;   // n + 1: likewise into predecesores
  std::vector<std::int32_t> predecesores;  // sources of the transitions into each state

  std::vector<std::int32_t> estados;  // every state; each block a range of it, in partition order
  std::vector<lugar> lugares;         // of each state
  std::vector<tramo> bloques;         // of each block number given out
  std::int32_t num_ids = 0;           // block numbers given out so far

  std::vector<std::int32_t> tocados;    // blocks with marked states, in marking order
  std::vector<std::int32_t> trabajo;    // position ranges [from, to) whose predecessors need keys
  std::vector<std::uint32_t> auxiliar;  // pass 1: cursors into destinos; later: predecessors, key indices
  std::vector<std::int32_t> claves;     // pass 1: the states by symbol; later: the keys of a pass
  std::vector<std::uint32_t> por_simbolo;  // pass 1: symbol a's states are claves[por_simbolo[a] ..]
  std::vector<std::uint8_t> inicial;       // pass 1: block of each state in the initial partition

  refinador(const automata& a, std::string_view alfabeto)
      : DFA(a), alfa(alfabeto), n(static_cast<std::uint32_t>(a.num_estados)) {}

  bool en_rango(std::int32_t t) const { return t >= 0 && static_cast<std::uint32_t>(t) < n; }

  void coloca(std::int32_t s, std::int32_t p) {
    estados[p] = s;
    lugares[s].posicion = p;
  }

  // Moves s to the front part of its block b that holds this pass's marks.
  void marca(std::int32_t s, tramo& b, std::int32_t numero) {
    std::int32_t q = b.ini + b.marcados;
    coloca(estados[q], lugares[s].posicion);
    coloca(s, q);
    if (b.marcados++ == 0) tocados.push_back(numero);
  }

  // A new block for positions [p0, p1), whose states move into it.
  void bloque_nuevo(std::int32_t p0, std::int32_t p1) {
    std::int32_t b = num_ids++;
    assert(static_cast<std::uint32_t>(b) < n && "every block number stands for a state");
    bloques[b] = {p0, p1, 0};
    for (std::int32_t p = p0; p < p1; ++p) lugares[estados[p]].bloque = b;
  }

  std::uint32_t longitud(std::int32_t s) const { return desde[s + 1] - desde[s]; }

  void prepara();
  void primera_pasada();
  bool pasada();
  void marca_predecesores();
  void calcula_claves();
  void divide(std::int32_t b, const std::int32_t* k);
  void deja_pequenas(std::size_t desde_pieza);
  particion_final numera();
};

// The first-match transitions of every state, in alphabet order, their
// predecessor lists, the initial partition (states that have a target out
// of range already set apart), and for pass 1 the states by symbol.
void refinador::prepara() {
  const std::size_t m = alfa.size();
  std::array<std::int32_t, 256> indice;  // of each byte in alfa, -1 if absent
  indice.fill(-1);
  for (std::size_t a = m; a-- > 0;) indice[static_cast<unsigned char>(alfa[a])] = static_cast<std::int32_t>(a);

  desde.assign(n + 1, 0);
  pred_desde.assign(n + 1, 0);
  lugares.assign(n, lugar{});
  por_simbolo.assign(m + 1, 0);
  std::array<std::uint32_t, 256> visto{};  // s + 1 once state s has shown the byte
  std::uint64_t total = 0;
  for (std::uint32_t s = 0; s < n; ++s) {
    for (const transicion& t : DFA.de(static_cast<std::int32_t>(s))) {
      auto byte = static_cast<unsigned char>(t.simb);
      if (visto[byte] == s + 1 || indice[byte] < 0) continue;
      visto[byte] = s + 1;
      if (t.destino == -1) continue;
      ++desde[s + 1];
      ++por_simbolo[indice[byte] + 1];
      ++total;
      if (en_rango(t.destino))
        ++pred_desde[t.destino + 1];
      else
        lugares[s].bloque = -1;  // leaves in pass 1
    }
  }
  if (total >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  for (std::uint32_t s = 0; s < n; ++s) {
    desde[s + 1] += desde[s];
    pred_desde[s + 1] += pred_desde[s];
  }
  for (std::size_t a = 0; a < m; ++a) por_simbolo[a + 1] += por_simbolo[a];

  destinos.assign(total, 0);
  predecesores.assign(pred_desde[n], 0);
  claves.assign(total, 0);
  {
    std::vector<std::uint32_t> siguiente_pred(pred_desde.begin(), pred_desde.end() - 1);
    std::vector<std::uint32_t> siguiente_simb(por_simbolo.begin(), por_simbolo.end() - 1);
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
      for (std::size_t i = 0; i < k; ++i) {
        auto [a, t] = propias[i];
        destinos[desde[s] + i] = t;
        claves[siguiente_simb[a]++] = static_cast<std::int32_t>(s);
        if (en_rango(t)) predecesores[siguiente_pred[t]++] = static_cast<std::int32_t>(s);
      }
    }
  }

  // Initial partition: accepting states, then the others; within each
  // block's range, the states that leave in pass 1 come first, as a gap.
  for (std::uint32_t s = 0; s < n && !hay_final; ++s) hay_final = DFA.estados[s].final != 0;
  inicial.assign(n, 0);
  std::array<std::int32_t, 2> cuenta{}, salen{};
  for (std::uint32_t s = 0; s < n; ++s) {
    inicial[s] = hay_final && DFA.estados[s].final == 0 ? 1 : 0;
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
    if (salen[c] > 0) trabajo.insert(trabajo.end(), {comienzo, comienzo + salen[c]});
    if (cuenta[c] > salen[c]) bloque_nuevo(comienzo + salen[c], comienzo + cuenta[c]);
    comienzo += cuenta[c];
  }
}

// Pass 1, symbol by symbol against the initial partition.
void refinador::primera_pasada() {
  const std::size_t m = alfa.size();
  auxiliar.assign(desde.begin(), desde.end() - 1);  // each state's next transition in alphabet order
  for (std::size_t a = 0; a < m; ++a) {
    const std::int32_t* lista = claves.data() + por_simbolo[a];
    const std::int32_t* fin_lista = claves.data() + por_simbolo[a + 1];
    // Targets accepting first, then the others; no transition stays last.
    for (std::uint8_t r = 0; r < 2; ++r) {
      for (const std::int32_t* x = lista; x != fin_lista; ++x) {
        std::int32_t s = *x;
        std::int32_t b = lugares[s].bloque;
        if (b < 0 || inicial[destinos[auxiliar[s]]] != r) continue;
        marca(s, bloques[b], b);
      }
      for (std::int32_t b : tocados) {
        tramo& t = bloques[b];
        std::int32_t c = t.marcados;
        t.marcados = 0;
        if (c == t.fin - t.ini) continue;
        t.ini += c;
        bloque_nuevo(t.ini - c, t.ini);  // bloques is never resized: t stays valid
      }
      tocados.clear();
    }
    for (const std::int32_t* x = lista; x != fin_lista; ++x) ++auxiliar[*x];
  }
  claves = {};
  por_simbolo = {};

  // Each initial block keeps a largest piece as its default.
  std::int32_t comienzo = 0;
  for (std::uint8_t c = 0; c < 2; ++c) {
    std::int32_t final_rango = comienzo;
    while (static_cast<std::uint32_t>(final_rango) < n && inicial[estados[final_rango]] == c) ++final_rango;
    std::size_t desde_pieza = trabajo.size();
    for (std::int32_t p = comienzo; p < final_rango;) {
      std::int32_t b = lugares[estados[p]].bloque;
      if (b < 0) {
        ++p;
        continue;
      }
      trabajo.insert(trabajo.end(), {p, bloques[b].fin});
      p = bloques[b].fin;
    }
    deja_pequenas(desde_pieza);
    comienzo = final_rango;
  }
  inicial = {};
}

// Of the pieces recorded in trabajo from desde_pieza on, all of one split,
// drops a largest one, or the only one when the block did not split.
void refinador::deja_pequenas(std::size_t desde_pieza) {
  std::size_t mayor = desde_pieza;
  for (std::size_t i = desde_pieza; i < trabajo.size(); i += 2)
    if (trabajo[i + 1] - trabajo[i] > trabajo[mayor + 1] - trabajo[mayor]) mayor = i;
  if (mayor == trabajo.size()) return;
  trabajo[mayor] = trabajo[trabajo.size() - 2];
  trabajo[mayor + 1] = trabajo[trabajo.size() - 1];
  trabajo.resize(trabajo.size() - 2);
}

// Marks the predecessors of the states of the recorded ranges: those of
// non-default pieces, and those that left in the previous pass.
void refinador::marca_predecesores() {
  // The predecessors first, flagged when their target has left.
  auxiliar.clear();
  for (std::size_t i = 0; i < trabajo.size(); i += 2)
    for (std::int32_t p = trabajo[i]; p < trabajo[i + 1]; ++p) {
      std::int32_t t = estados[p];
      std::uint32_t salio = lugares[t].bloque < 0 ? bandera : 0;
      for (std::uint32_t e = pred_desde[t]; e < pred_desde[t + 1]; ++e)
        auxiliar.push_back(static_cast<std::uint32_t>(predecesores[e]) | salio);
    }
  trabajo.clear();

  constexpr std::size_t adelanto = 16;  // how far ahead the memory of later states is fetched
  const std::size_t total = auxiliar.size();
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
    if ((auxiliar[i] & bandera) == 0 && b.fin - b.ini == 1) continue;  // cannot split; leaves only with a target
    if (l.posicion < b.ini + b.marcados) continue;                      // marked already
    marca(s, b, l.bloque);
  }
}

// The keys of this pass into claves, block after block in tocados order:
// the marked states of each, then, when it keeps unmarked states, the key
// they share, that of its first unmarked state. A key holds, for each
// transition in alphabet order, the first position of the target's block;
// -1 first when a target has left.
void refinador::calcula_claves() {
  std::size_t total = 0;
  std::uint32_t mayor = 0;
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    std::size_t k = static_cast<std::size_t>(t.marcados) + (t.marcados < t.fin - t.ini ? 1 : 0);
    total += k * longitud(estados[t.ini]);
    mayor = std::max(mayor, static_cast<std::uint32_t>(t.marcados));
  }
  claves.resize(total);
  auxiliar.resize(std::max<std::size_t>(auxiliar.size(), mayor));

  // The targets, then their blocks, then the blocks' positions.
  std::int32_t* k = claves.data();
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::int32_t hasta = t.ini + t.marcados + (t.marcados < t.fin - t.ini ? 1 : 0);
    for (std::int32_t p = t.ini; p < hasta; ++p) {
      std::int32_t s = estados[p];
      k = std::copy(destinos.begin() + desde[s], destinos.begin() + desde[s + 1], k);
    }
  }
  for (std::int32_t& c : claves) c = lugares[c].bloque;
  for (std::int32_t& c : claves) c = c < 0 ? -1 : bloques[c].ini;
  k = claves.data();
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::uint32_t l = longitud(estados[t.ini]);
    const std::int32_t estados_b = t.marcados + (t.marcados < t.fin - t.ini ? 1 : 0);
    for (std::int32_t j = 0; j < estados_b; ++j, k += l)
      if (std::find(k, k + l, -1) != k + l) k[0] = -1;
  }
}

// One pass after the first: false when the previous pass changed nothing.
bool refinador::pasada() {
  if (trabajo.empty()) return false;
  marca_predecesores();
  calcula_claves();
  const std::int32_t* k = claves.data();
  for (std::int32_t b : tocados) {
    const tramo& t = bloques[b];
    const std::size_t estados_b = static_cast<std::size_t>(t.marcados) + (t.marcados < t.fin - t.ini ? 1 : 0);
    const std::uint32_t l = longitud(estados[t.ini]);
    divide(b, k);
    k += estados_b * l;
  }
  tocados.clear();
  return true;
}

// Replaces block b by its pieces in key order, from the keys k of its
// marked states (and of its unmarked ones, after them).
void refinador::divide(std::int32_t b, const std::int32_t* k) {
  tramo& bloque = bloques[b];
  const std::int32_t i0 = bloque.ini;
  const std::int32_t f0 = bloque.fin;
  const auto marcas = static_cast<std::uint32_t>(bloque.marcados);
  const auto resto = static_cast<std::uint32_t>(f0 - i0) - marcas;  // unmarked states
  bloque.marcados = 0;
  const std::uint32_t l = longitud(estados[i0]);
  const std::int32_t* comun = resto > 0 ? k + std::size_t{marcas} * l : nullptr;
  auto clave = [&](std::uint32_t j) { return k + std::size_t{j & ~bandera} * l; };

  // Leaving states first, then the others by key.
  std::uint32_t* orden = auxiliar.data();
  std::uint32_t salen = 0;
  for (std::uint32_t j = 0; j < marcas; ++j)
    if (clave(j)[0] == -1) orden[salen++] = j;
  std::uint32_t q = salen;
  for (std::uint32_t j = 0; j < marcas; ++j)
    if (clave(j)[0] != -1) orden[q++] = j;
  std::sort(orden + salen, orden + marcas, [&](std::uint32_t x, std::uint32_t y) { return menor(clave(x), clave(y), l); });

  // Below and above the shared key. No marked state has it: each points on
  // some symbol into a non-default piece, where the unmarked states of the
  // block point into the default one.
  std::uint32_t debajo = marcas - salen;
  if (comun != nullptr) {
    debajo = 0;
    while (salen + debajo < marcas && menor(clave(orden[salen + debajo]), comun, l)) ++debajo;
    assert((salen + debajo == marcas || !igual(clave(orden[salen + debajo]), comun, l)) &&
           "a marked state differs from the unmarked ones");
  }
  const std::uint32_t encima = marcas - salen - debajo;
  if (salen == 0 && comun == nullptr && igual(clave(orden[0]), clave(orden[marcas - 1]), l)) return;

  // Flag the first of every run of equal keys, then turn key indices into
  // states and lay them out: leaving, below, [unmarked], above.
  for (std::uint32_t j = salen; j < marcas; ++j)
    if (j == salen || !igual(clave(orden[j]), clave(orden[j - 1]), l)) orden[j] |= bandera;
  for (std::uint32_t j = 0; j < marcas; ++j)
    orden[j] = static_cast<std::uint32_t>(estados[i0 + static_cast<std::int32_t>(orden[j] & ~bandera)]) |
               (orden[j] & bandera);
  for (std::uint32_t j = 0; j < marcas; ++j)
    coloca(static_cast<std::int32_t>(orden[j] & ~bandera), i0 + static_cast<std::int32_t>(j));
  if (comun != nullptr && encima > 0) {
    const std::int32_t a0 = i0 + static_cast<std::int32_t>(marcas - encima);
    const auto g = static_cast<std::int32_t>(encima);
    if (resto >= encima) {
      for (std::int32_t i = 0; i < g; ++i) {
        std::int32_t x = estados[a0 + i];
        coloca(estados[f0 - g + i], a0 + i);
        coloca(x, f0 - g + i);
      }
    } else {
      std::rotate(estados.begin() + a0, estados.begin() + i0 + static_cast<std::int32_t>(marcas), estados.begin() + f0);
      for (std::int32_t p = a0; p < f0; ++p) lugares[estados[p]].posicion = p;
    }
  }

  for (std::uint32_t j = 0; j < salen; ++j) lugares[orden[j] & ~bandera].bloque = -1;
  if (salen > 0) trabajo.insert(trabajo.end(), {i0, i0 + static_cast<std::int32_t>(salen)});

  // The pieces in key order; the one with the unmarked states keeps b, or
  // else the first.
  const std::size_t desde_pieza = trabajo.size();
  bool b_usado = comun != nullptr;
  auto pieza = [&](std::int32_t p0, std::int32_t p1) {
    if (!b_usado) {
      bloques[b].ini = p0;
      bloques[b].fin = p1;
      b_usado = true;
    } else {
      bloque_nuevo(p0, p1);
    }
    trabajo.insert(trabajo.end(), {p0, p1});
  };
  // The runs of equal keys among orden[j0 .. j1), laid out from p0.
  auto grupos = [&](std::uint32_t j0, std::uint32_t j1, std::int32_t p0) {
    for (std::uint32_t j = j0; j < j1;) {
      std::uint32_t e = j + 1;
      while (e < j1 && (orden[e] & bandera) == 0) ++e;
      pieza(p0 + static_cast<std::int32_t>(j - j0), p0 + static_cast<std::int32_t>(e - j0));
      j = e;
    }
  };
  if (comun == nullptr) {
    grupos(salen, marcas, i0 + static_cast<std::int32_t>(salen));
    if (!b_usado) bloques[b].ini = f0;  // every state left
  } else {
    grupos(salen, salen + debajo, i0 + static_cast<std::int32_t>(salen));
    bloques[b].ini = i0 + static_cast<std::int32_t>(salen + debajo);
    bloques[b].fin = f0 - static_cast<std::int32_t>(encima);
    trabajo.insert(trabajo.end(), {bloques[b].ini, bloques[b].fin});
    grupos(marcas - encima, marcas, f0 - static_cast<std::int32_t>(encima));
  }
  deja_pequenas(desde_pieza);
}

// Numbers the blocks in partition order and gives the block of every state.
particion_final refinador::numera() {
  // Done with everything but the partition itself.
  desde = {};
  destinos = {};
  pred_desde = {};
  predecesores = {};
  auxiliar = {};
  claves = {};
  particion_final p;
  std::int32_t actual = -1;
  for (std::int32_t s : estados) {
    std::int32_t b = lugares[s].bloque;
    if (b < 0 || b == actual) continue;
    actual = b;
    bloques[b].marcados = static_cast<std::int32_t>(p.num_bloques++);  // its number from now on
  }
  estados = {};
  p.bloque.resize(n);
  for (std::uint32_t s = 0; s < n; ++s) {
    std::int32_t b = lugares[s].bloque;
    p.bloque[s] = b < 0 ? -1 : bloques[b].marcados;
  }
  return p;
}

}  // namespace

particion_final refina(const automata& DFA, std::string_view alfa) {
  if (DFA.num_estados <= 0) return {};
  refinador r(DFA, alfa);
  r.prepara();
  r.primera_pasada();
  while (r.pasada()) {
  }
  return r.numera();
}

}  // namespace minimo
