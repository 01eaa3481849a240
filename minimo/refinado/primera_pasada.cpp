// The fast refinement's preparation and its first pass (see refina.cpp):
// the transition tables in alphabet order, the words of pass 1, the
// initial partition, and pass 1 itself, 32 symbols at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "paginas.h"
#include "refinador.h"

namespace minimo::refinado {

// The first-match transitions of every state in alphabet order, the words
// of pass 1 and the initial partition, with the states that have a target
// out of range set apart.
void refinador::prepara() {
  std::size_t m = 0;
  const std::array<std::int32_t, 256> indice = indexa_alfabeto(m);
  const std::size_t num_palabras = (m + simbolos_por_palabra - 1) / simbolos_por_palabra;
  media_palabra = m <= simbolos_por_palabra / 2;

  for (std::uint32_t s = 0; s < n && !hay_final; ++s) hay_final = DFA.estados[s].final != 0;
  inicial.resize(n);
  for (std::uint32_t s = 0; s < n; ++s) inicial[s] = hay_final && DFA.estados[s].final == 0 ? 1 : 0;

  cuenta_transiciones(indice, num_palabras, m);
  // Beyond 22 symbols no key of a pass fits the counts (at least 2^m values).
  con_hermanos = uniforme && paso >= 1 && paso <= 22;
  // Every state with a transition on every symbol, of one word, or on
  // none (as the last state of a chain): pass 1 makes each state's word
  // from its targets as it goes, and the words are not stored; a state
  // with no transition keeps the greatest word.
  palabras_al_vuelo = num_palabras == 1 && (uniforme ? paso == m : llenas_o_vacias);
  pasada_contando = palabras_al_vuelo && media_palabra;
  if (leidas == nullptr || !palabras_al_vuelo) copia_transiciones(indice);
  if (!pasada_contando) coloca_particion_inicial();
  if (!palabras_al_vuelo) libera(inicial);
}

// The index of each byte among the m distinct symbols of alfa, -1 if
// absent. A symbol given twice in alfa orders nothing the first did not.
std::array<std::int32_t, 256> refinador::indexa_alfabeto(std::size_t& m) const {
  std::array<std::int32_t, 256> indice;
  indice.fill(-1);
  m = 0;
  for (char a : alfa)
    if (indice[static_cast<unsigned char>(a)] < 0)
      indice[static_cast<unsigned char>(a)] = static_cast<std::int32_t>(m++);
  return indice;
}

namespace {

// What a row of state s counts in pass 1's preparation.
struct fila_contada {
  std::uint64_t grupos = 0;   // bit g: a transition among the symbols of word g
  std::uint32_t propias = 0;  // its first-match transitions on symbols of alfa, target -1 aside
  std::uint32_t dentro = 0;   // of them, with a target in range
  bool en_orden = true;       // its symbols in alphabet order, none with target -1
};

// A row that is not of the usual shape: a repeated symbol or one outside
// alfa counts not, nor a transition written with target -1. visto[c] is
// s + 1 once state s has shown the byte c.
fila_contada cuenta_otra_fila(const transicion* fila, std::uint32_t k, std::uint32_t s, std::uint32_t estados_n,
                              const std::array<std::int32_t, 256>& indice, std::array<std::uint32_t, 256>& visto) {
  fila_contada c;
  std::int32_t anterior = -1;
  for (std::uint32_t j = 0; j < k; ++j) {
    const auto byte = static_cast<unsigned char>(fila[j].simb);
    const std::int32_t t = fila[j].destino;
    c.en_orden = c.en_orden && indice[byte] > anterior && t != -1;
    anterior = indice[byte];
    if (visto[byte] == s + 1 || indice[byte] < 0) continue;
    visto[byte] = s + 1;
    if (t == -1) continue;
    ++c.propias;
    c.grupos |= std::uint64_t{1} << (static_cast<std::size_t>(indice[byte]) / simbolos_por_palabra);
    c.dentro += static_cast<std::uint32_t>(t) < estados_n ? 1 : 0;
  }
  return c;
}

}  // namespace

// Counts the first-match transitions of each state, and the states with
// some among each group of symbols into `por_palabra`; a state with a
// target out of range leaves in pass 1 (bit 1 of its `inicial`). While every state so far has as
// many as the first, `desde` is not written: most automata are complete,
// and their rows start at s * paso.
void refinador::cuenta_transiciones(const std::array<std::int32_t, 256>& indice, std::size_t num_palabras,
                                    std::size_t m) {
  por_palabra.assign(num_palabras + 1, 0);
  std::array<std::uint32_t, 256> visto{};  // s + 1 once state s has shown the byte
  std::uint64_t total = 0;
  uniforme = true;
  llenas_o_vacias = m > 0;
  num_simbolos = static_cast<std::uint32_t>(m);
  bool como_leidas = true;  // every row so far is the state's transitions as read, back to back
  // The sweep keeps what it counts in locals: the stores into `inicial`
  // and `visto` could otherwise be the members, which would be read again
  // after each of them.
  const std::uint32_t estados_n = n;
  const estado* const registros = DFA.estados.data();
  const transicion* const todas = DFA.trans.data();
  std::uint8_t* const inicial_de = inicial.data();
  std::array<std::uint32_t, 256 / simbolos_por_palabra + 1> por_grupo{};  // states with some transition in each group
  std::uint32_t en_rango_cuenta = 0;
  std::uint32_t paso_de_todas = 0;
  bool filas_iguales = true;
  bool llenas = llenas_o_vacias;
  // Most rows are their symbols in alphabet order, each with a target in
  // range: then every transition counts, none repeats a symbol (the order
  // is strict), so no byte needs to be remembered as seen, and with one
  // group of symbols the groups need no bits.
  auto fila_llana = [&](const transicion* fila, std::uint32_t k, auto varios_grupos, std::uint64_t& grupos) {
    std::uint32_t fuera = 0;     // of order, or with a target out of range (-1 among them)
    std::int32_t anterior = -1;  // the index of the symbol before
    for (std::uint32_t j = 0; j < k; ++j) {
      const std::int32_t i = indice[static_cast<unsigned char>(fila[j].simb)];
      fuera |= static_cast<std::uint32_t>(i <= anterior);
      fuera |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(fila[j].destino) >= estados_n);
      anterior = i;
      // A symbol outside alfa (i = -1) ends the order; the shift stays in range.
      if constexpr (varios_grupos)
        grupos |= std::uint64_t{1} << (static_cast<std::uint32_t>(i) / simbolos_por_palabra % 64);
    }
    if constexpr (!varios_grupos) grupos = k > 0 ? 1 : 0;
    return fuera == 0;
  };
  const bool varios = num_palabras > 1;
  for (std::uint32_t s = 0; s < estados_n; ++s) {
    const estado& e = registros[s];
    const transicion* const fila = todas + e.primera;
    std::uint64_t grupos = 0;  // bit g: a transition among the symbols of word g
    std::uint32_t propias = e.num_trans;
    std::uint32_t dentro = propias;  // of them, with a target in range
    const bool llana = varios ? fila_llana(fila, propias, std::true_type{}, grupos)
                              : fila_llana(fila, propias, std::false_type{}, grupos);
    como_leidas = como_leidas && e.primera == total;
    if (!llana) {
      const fila_contada c = cuenta_otra_fila(fila, e.num_trans, s, estados_n, indice, visto);
      grupos = c.grupos;
      propias = c.propias;
      dentro = c.dentro;
      como_leidas = como_leidas && c.en_orden;
    }
    if (dentro < propias) inicial_de[s] |= 2;  // leaves in pass 1
    en_rango_cuenta += dentro;
    for (std::size_t w = 0; w < num_palabras; ++w) por_grupo[w] += static_cast<std::uint32_t>((grupos >> w) & 1);
    if (s == 0) paso_de_todas = propias;
    llenas &= (propias == 0) | (propias == m);
    if (filas_iguales && propias != paso_de_todas) {  // the first row of another length: from now on rows are counted
      filas_iguales = false;
      desde.resize(std::size_t{estados_n} + 1);
      for (std::uint32_t r = 0; r <= s; ++r) desde[r] = r * paso_de_todas;
    }
    total += propias;
    if (total >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    if (!filas_iguales) desde[s + 1] = static_cast<std::uint32_t>(total);
  }
  for (std::size_t w = 0; w < num_palabras; ++w) por_palabra[w + 1] = por_palabra[w] + por_grupo[w];
  uniforme = filas_iguales;
  paso = paso_de_todas;
  llenas_o_vacias = llenas;
  en_rango_total = en_rango_cuenta;
  num_destinos = static_cast<std::uint32_t>(total);
  // Rows that are the transitions as read, in alphabet order, are read
  // where they are: no copy, and no fresh memory for one.
  if (como_leidas)
    leidas = DFA.trans.data();
  else
    destinos.assign(total, 0);
}

// Copies each state's first-match targets into `destinos` in alphabet
// order, and makes its words of pass 1: two bits per symbol, the first
// symbol highest, the initial block of the target; 3 where there is no
// transition, so that it sorts after both blocks.
void refinador::copia_transiciones(const std::array<std::int32_t, 256>& indice) {
  const std::size_t num_palabras = por_palabra.size() - 1;
  const std::size_t con_palabras = palabras_al_vuelo ? 0 : por_palabra[num_palabras];
  con_palabra.assign(con_palabras, 0);
  palabras.assign(con_palabras, 0);
  std::vector<std::uint32_t> siguiente(por_palabra.begin(), por_palabra.end() - 1);
  std::array<std::pair<std::int32_t, std::int32_t>, 256> propias;  // (symbol, target) of one state
  std::array<std::uint32_t, 256> visto{};                          // s + 1 once state s has shown the byte
  for (std::uint32_t s = 0; s < n; ++s) {
    std::size_t k = 0;
    for (const transicion& t : DFA.de(static_cast<std::int32_t>(s))) {
      auto byte = static_cast<unsigned char>(t.simb);
      if (visto[byte] == s + 1 || indice[byte] < 0) continue;
      visto[byte] = s + 1;
      const std::int32_t d = t.destino;  // a copy: the field may be unaligned
      if (d == -1) continue;
      // Insertion into alphabet order: transitions are usually listed in it.
      std::size_t i = k++;
      for (; i > 0 && propias[i - 1].first > indice[byte]; --i) propias[i] = propias[i - 1];
      propias[i] = {indice[byte], d};
    }
    if (leidas == nullptr) {
      const std::uint32_t fila = inicio(static_cast<std::int32_t>(s));
      for (std::size_t i = 0; i < k; ++i) destinos[fila + i] = propias[i].second;
    }
    if (palabras_al_vuelo) continue;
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
      palabra &= ~codigo_de(propias[i].first, propias[i].second);
    }
  }
}

// The bits a transition on symbol a to t clears in a word of pass 1 that
// starts as all ones: two bits per symbol, the first symbol highest, 3
// less the initial block of the target.
std::uint64_t refinador::codigo_de(std::int32_t a, std::int32_t t) const {
  const std::size_t desplazamiento =
      2 * (simbolos_por_palabra - 1 - static_cast<std::size_t>(a) % simbolos_por_palabra);
  const std::uint64_t codigo = en_rango(t) ? inicial[t] & 1 : 0;  // out of range: the state leaves anyway
  return std::uint64_t{3 - codigo} << desplazamiento;
}

// The word of pass 1 of state s when every state has a transition on each
// of the (at most 32) symbols or on none, from its targets.
std::uint64_t refinador::palabra_de(std::int32_t s) const {
  std::uint64_t palabra = ~std::uint64_t{0};
  const std::uint32_t fila = inicio(s);
  for (std::uint32_t a = 0, l = longitud(s); a < l; ++a)
    palabra &= ~codigo_de(static_cast<std::int32_t>(a), destino(fila + a));
  return palabra;
}

// Initial partition: accepting states, then the others; within each
// block's range, the states that leave in pass 1 come first, as a gap.
// Every state's place is written once, in state order.
void refinador::coloca_particion_inicial() {
  std::array<std::int32_t, 2> cuenta{}, salen{};
  for (std::uint32_t s = 0; s < n; ++s) {
    ++cuenta[inicial[s] & 1];
    salen[inicial[s] & 1] += inicial[s] >> 1;
  }
  estados.assign(n, 0);
  reserva_bloques(n);
  // The pieces of one pass are disjoint: room for n of them at once, so
  // that the list never grows by copying (only the pages a pass writes
  // cost memory).
  trabajo.reserve(n);
  std::array<std::int32_t, 2> numero{-1, -1};  // of each initial block that keeps a state
  std::int32_t comienzo = 0;
  for (std::size_t c = 0; c < 2; ++c) {
    if (cuenta[c] > salen[c]) numero[c] = bloque_nuevo(comienzo + salen[c], comienzo + cuenta[c]);
    comienzo += cuenta[c];
  }
  std::array<std::int32_t, 2> siguiente_sale = {0, cuenta[0]};
  std::array<std::int32_t, 2> siguiente_queda = {salen[0], cuenta[0] + salen[1]};
  lugares.reserve(n);
  for (std::uint32_t s = 0; s < n; ++s) {
    const std::uint8_t c = inicial[s] & 1;
    const bool sale_ya = (inicial[s] & 2) != 0;
    const std::int32_t p = sale_ya ? siguiente_sale[c]++ : siguiente_queda[c]++;
    estados[p] = static_cast<std::int32_t>(s);
    lugares.push_back({sale_ya ? -1 : numero[c], p});
  }
}

// Pass 1, 32 symbols at a time against the initial partition.
void refinador::primera_pasada() {
  pasada_actual = 1;
  hermanos_validos = true;
  if (pasada_contando) {
    primera_pasada_contando();
    return;
  }
  // Pieces split again by a later word have their places in that split
  // only, not among all pieces of their initial block.
  hermanos_validos = por_palabra.size() <= 2;
  const std::size_t num_palabras = por_palabra.size() - 1;
  const bool media = media_palabra;
  const std::uint32_t l = media ? 1 : 2;
  // The keys of the marked states are kept by position: a marked state
  // does not move again within a group.
  // Their room is that of the later passes' keys too, which take at most
  // one component per transition, so those reuse its pages.
  claves.reserve(std::max<std::size_t>(std::size_t{n} * l, num_destinos));
  claves.assign(std::size_t{n} * l, 0);
  indices.assign(n, 0);  // the order of a block's keys
  ++hecho.pasadas;
  for (std::size_t w = 0; w < num_palabras; ++w) {
    hecho.con_clave += por_palabra[w + 1] - por_palabra[w];
    hecho.componentes += std::uint64_t{por_palabra[w + 1] - por_palabra[w]} * l;
    // Words made on the fly: every state in order, but those with no
    // transition.
    const std::uint32_t desde_e = palabras_al_vuelo ? 0 : por_palabra[w];
    const std::uint32_t hasta_e = palabras_al_vuelo ? n : por_palabra[w + 1];
    for (std::uint32_t e = desde_e; e < hasta_e; ++e) {
      const std::int32_t s = palabras_al_vuelo ? static_cast<std::int32_t>(e) : con_palabra[e];
      if (palabras_al_vuelo && longitud(s) == 0) continue;
      std::int32_t b = lugares[s].bloque;
      if (b < 0) continue;
      std::int32_t q = marca(s, bloques[b], b);
      const std::uint64_t palabra = palabras_al_vuelo ? palabra_de(s) : palabras[e];
      claves[std::size_t{static_cast<std::uint32_t>(q)} * l] = static_cast<clave_t>(palabra >> 32);
      if (!media) claves[std::size_t{static_cast<std::uint32_t>(q)} * l + 1] = static_cast<clave_t>(palabra);
    }
    // The others have no transition among these symbols: the greatest key.
    for (std::int32_t b : tocados) {
      const tramo& t = bloques[b];
      if (t.marcados < tamano(t))
        std::fill_n(claves.begin() +
                        static_cast<std::ptrdiff_t>(std::size_t{static_cast<std::uint32_t>(t.ini + t.marcados)} * l),
                    l, sale);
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
  termina_primera_pasada();
}

// What pass 1 leaves for pass 2, and the memory it gives back.
void refinador::termina_primera_pasada() {
  libera(por_palabra);
  libera(inicial);
  ordenador.libera_numeros();  // sized for the initial blocks; later sorts are smaller
  anota_primera_pasada();
  // The keys' pages are kept for pass 2 only when it is likely to key many
  // states: most of them in blocks that can split, and a quarter in pieces
  // whose predecessors get keys. Otherwise (a chain, or an automaton that
  // pass 1 left nearly minimal) they would stay resident to no use.
  if (2 * en_grandes < n || 4 * en_trabajo < n) libera(claves);
}

// The initial partition and pass 1 at once, when every state has each of
// at most 16 symbols, or none of them: a state's key is then one bit per
// symbol (the initial block of its target, the first symbol highest), or
// a value above all those for a state with no transition, so the pieces
// of each initial block are its 2^m + 1 key values in order, and the states
// are counted into them in state order. That is the order pass 1 gives
// them (its sort keeps equal keys in the order of their states), and
// each state's place is written once, in state order.
void refinador::primera_pasada_contando() {
  // Key values in each initial block, the last for the states with no
  // transition, which sort after every other.
  const std::size_t valores = (std::size_t{1} << num_simbolos) + 1;
  std::vector<std::uint32_t> cuenta(2 * valores + 2, 0);  // by initial block and key; then those that leave
  // With at most 5 symbols a key (at most 2^5) fits in the bits of
  // `inicial` above its two, which no table then needs; else in indices.
  const bool en_inicial = num_simbolos <= 5;
  if (!en_inicial) indices.assign(n, 0);
  // The tables of states and places, fresh, have their pages faulted in on
  // a second processor while the keys are counted, before they are filled:
  // from 2^22 states, where the count takes long enough to cover them (at
  // 10^6 states the two threads only took turns with it). Whole job without
  // it, with it (random2 at 10^7 states, 2 cores, same run): 1.064 s, 1.013 s.
  constexpr std::uint32_t minimo_adelanto = std::uint32_t{1} << 22;
  estados.reserve(n);
  lugares.reserve(n);
  const std::uint32_t adelantados = n >= minimo_adelanto ? n : 0;
  const plataforma::adelanta_paginas paginas_estados(estados, adelantados);
  const plataforma::adelanta_paginas paginas_lugares(lugares, adelantados);
  if (leidas != nullptr)
    cuenta_claves(leidas, cuenta, valores, en_inicial);
  else
    cuenta_claves(destinos.data(), cuenta, valores, en_inicial);
  ++hecho.pasadas;
  hecho.con_clave += n;
  hecho.componentes += n;
  // The ranges: of each initial block, those that leave first, then its
  // pieces in key order, each a block.
  estados.assign(n, 0);
  reserva_bloques(n);
  trabajo.reserve(n);
  std::vector<std::int32_t> numero(2 * valores, -1);
  std::vector<std::uint8_t> lugar(2 * valores + 2, 0);  // of each key value's piece among its block's
  std::uint32_t comienzo = 0;
  for (std::size_t c = 0; c < 2; ++c) {
    const std::uint32_t salen = std::exchange(cuenta[2 * valores + c], comienzo);
    comienzo += salen;
    std::uint32_t piezas = 0;
    for (std::size_t x = c * valores; x < (c + 1) * valores; ++x) {
      const std::uint32_t p0 = comienzo, p1 = comienzo + cuenta[x];
      cuenta[x] = p0;
      comienzo = p1;
      if (p1 == p0) continue;
      numero[x] = bloque_nuevo(static_cast<std::int32_t>(p0), static_cast<std::int32_t>(p1));
      lugar[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(piezas, 255));
      es_pieza(numero[x], piezas++);
    }
  }
  lugares.reserve(n);
  if (con_hermanos) lugar_de_estado.resize(n);
  {
    // In locals, as in cuenta_claves.
    const std::uint32_t estados_n = n;
    const std::uint8_t* const ini = inicial.data();
    const std::uint32_t* const claves_de = indices.data();
    std::uint32_t* const siguiente = cuenta.data();
    const std::int32_t* const numeros = numero.data();
    std::int32_t* const est = estados.data();
    std::uint8_t* const por_estado = con_hermanos ? lugar_de_estado.data() : nullptr;
    for (std::uint32_t s = 0; s < estados_n; ++s) {
      const std::size_t c = ini[s] & 1U;
      const bool sale_ya = (ini[s] & 2U) != 0;
      const std::size_t clave = en_inicial ? ini[s] >> 2U : claves_de[s];
      const std::size_t x = sale_ya ? 2 * valores + c : c * valores + clave;
      const auto p = static_cast<std::int32_t>(siguiente[x]++);
      est[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(s);
      lugares.push_back({sale_ya ? -1 : numeros[x], p});
      if (por_estado != nullptr) por_estado[s] = lugar[x];
    }
  }
  por_estado_escrito = con_hermanos;
  termina_primera_pasada();
}

// Counts the states by initial block and key (those that leave apart, by
// initial block), and keeps each state's key in the bits of its `inicial`
// above the two it has (en_inicial) or in indices. A state's key is one
// bit per transition, the initial block of its target (0 out of range),
// the first symbol highest, or valores - 1 when it has none.
template <class Fila>
void refinador::cuenta_claves(const Fila* filas, std::vector<std::uint32_t>& cuenta, std::size_t valores,
                              bool en_inicial) {
  // In locals: the stores into `inicial` (bytes) and the counts could
  // otherwise be any member, which would be read again after each.
  const std::uint32_t estados_n = n, por_fila = paso;
  const std::uint32_t* const inicios = uniforme ? nullptr : desde.data();
  std::uint8_t* const ini = inicial.data();
  std::uint32_t* const claves_de = indices.data();
  std::uint32_t* const cuentas = cuenta.data();
  const auto sin_transiciones = static_cast<std::uint32_t>(valores - 1);
  // The targets' bytes are fetched for later states: they lie all over
  // the table, which outgrows the caches from a few million states. With
  // the fetch of anota_primera_pasada, the refinement of random26 (10^6
  // states, 2 cores, same run) took 0.120 s, without both 0.132 s.
  constexpr std::uint32_t adelanto = 32;
  for (std::uint32_t s = 0; s < estados_n; ++s) {
    if (s + adelanto < estados_n) {
      const std::uint32_t u = s + adelanto;
      const std::uint32_t e = inicios == nullptr ? u * por_fila : inicios[u];
      const std::uint32_t l = inicios == nullptr ? por_fila : inicios[u + 1] - e;
      for (std::uint32_t a = 0; a < l; ++a) {
        const std::int32_t t = destino_de(filas[e + a]);
        if (static_cast<std::uint32_t>(t) < estados_n) __builtin_prefetch(ini + t);
      }
    }
    const std::uint32_t c = ini[s] & 1U;
    if ((ini[s] & 2U) != 0) {
      ++cuentas[2 * valores + c];
      continue;
    }
    const std::uint32_t e = inicios == nullptr ? s * por_fila : inicios[s];
    const std::uint32_t l = inicios == nullptr ? por_fila : inicios[s + 1] - e;
    std::uint32_t x = l == 0 ? sin_transiciones : 0;
    for (std::uint32_t a = 0; a < l; ++a) {
      const std::int32_t t = destino_de(filas[e + a]);
      x = x << 1 | (static_cast<std::uint32_t>(t) < estados_n ? ini[t] & 1U : 0U);
    }
    if (en_inicial)
      ini[s] = static_cast<std::uint8_t>(ini[s] | x << 2);
    else
      claves_de[s] = x;
    ++cuentas[c * valores + x];
  }
}

// Records for pass 2 the states that left in pass 1, and the pieces of each
// initial block but a largest one.
void refinador::anota_primera_pasada() {
  std::int32_t p = 0;
  for (int c = 0; c < 2 && static_cast<std::uint32_t>(p) < n; ++c) {
    const bool acepta = hay_final && DFA.estados[estados[p]].final != 0;
    std::int32_t desde_salen = p;
    while (static_cast<std::uint32_t>(p) < n && lugares[estados[p]].bloque < 0 &&
           (hay_final && DFA.estados[estados[p]].final != 0) == acepta)
      ++p;
    if (p > desde_salen) anota_salidos(desde_salen, p);
    std::size_t desde_pieza = trabajo.size();
    // Each piece's first state tells its block, from two tables indexed by
    // state in no useful order: those of the states some places on are
    // fetched ahead, which pieces of a state or two (as most are on 26
    // symbols) soon reach (its gain with cuenta_claves' fetch is there).
    constexpr std::uint32_t adelanto = 16;
    while (static_cast<std::uint32_t>(p) < n && lugares[estados[p]].bloque >= 0 &&
           (hay_final && DFA.estados[estados[p]].final != 0) == acepta) {
      if (static_cast<std::uint32_t>(p) + adelanto < n) {
        const auto lejos = static_cast<std::size_t>(estados[p + static_cast<std::int32_t>(adelanto)]);
        __builtin_prefetch(&lugares[lejos]);
        __builtin_prefetch(&DFA.estados[lejos]);
      }
      const std::int32_t b = lugares[estados[p]].bloque;
      const std::int32_t f = bloques[b].fin;
      anota_pieza(b, p, f);
      p = f;
    }
    deja_pequenas(desde_pieza, bloques);
  }
}

}  // namespace minimo::refinado
