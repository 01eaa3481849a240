// refinador: the state of the fast partition refinement of refina.cpp
// and primera_pasada.cpp, in named parts: the transition tables, the
// blocks as ranges of one array of states, and the work lists of a pass.
// Only those two files include it.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

#include "minimo.h"
#include "ordena_claves.h"

namespace minimo::refinado {

// Gives the memory of v back (assigning {} to a vector keeps its capacity).
template <class T>
void libera(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// A key component of a state that leaves: it has a target that left.
constexpr clave_t sale = std::numeric_limits<clave_t>::max();

// Kept in the top bit of a state number or key index, which every state
// number leaves clear.
constexpr std::uint32_t bandera = std::uint32_t{1} << 31;

// Symbols whose pass-1 codes share one 64-bit word.
constexpr std::size_t simbolos_por_palabra = 32;

struct lugar {
  std::int32_t bloque = 0;    // the state's block, -1 once it has left
  std::int32_t posicion = 0;  // its place in particion_en_rangos::estados
};

struct tramo {
  std::int32_t ini = 0;       // first position of the block in particion_en_rangos::estados
  std::int32_t fin = 0;       // one past its last position
  std::int32_t marcados = 0;  // states moved to its front in this pass
};

// The first-match transitions other than "no transition", by state in
// alphabet order, and the same transitions (those in range) backwards.
struct tablas {
  std::uint32_t n = 0;                 // states
  std::vector<std::uint32_t> desde;    // n + 1 unless uniforme: the targets of s are destinos[desde[s] .. desde[s + 1])
  std::vector<std::int32_t> destinos;  // as read, so possibly out of range; empty when leidas is set
  const transicion* leidas = nullptr;  // when the rows are the transitions as read: their targets are these
  std::uint32_t num_destinos = 0;      // the targets in the rows
  bool uniforme = false;               // every state has `paso` of them: they start at s * paso
  std::uint32_t paso = 0;              // that number of targets
  std::uint32_t en_rango_total = 0;    // transitions with a target in range
  // Built when first needed: the sources of the transitions into each
  // state (not twice in a row), state t's from predecesores[pred_desde[t]]
  // to predecesores[pred_desde[t + 1]]; or, where no state has more than
  // one (un_predecesor), predecesores[t] is t's, or -1, and pred_desde is
  // not made.
  std::vector<std::uint32_t> pred_desde;
  std::vector<std::int32_t> predecesores;
  bool con_predecesores = false;  // the lists are built
  bool un_predecesor = false;

  bool en_rango(std::int32_t t) const { return t >= 0 && static_cast<std::uint32_t>(t) < n; }
  std::int32_t destino(std::uint32_t e) const { return leidas != nullptr ? leidas[e].destino : destinos[e]; }
  static std::int32_t destino_de(std::int32_t t) { return t; }
  static std::int32_t destino_de(const transicion& t) { return t.destino; }
  // Fetches ahead a row of l targets or transitions.
  static void adelanta(const std::int32_t* fila, std::size_t) { __builtin_prefetch(fila); }
  static void adelanta(const transicion* fila, std::size_t l) { adelanta_registros(fila, l); }
  std::uint32_t inicio(std::int32_t s) const { return uniforme ? static_cast<std::uint32_t>(s) * paso : desde[s]; }
  std::uint32_t longitud(std::int32_t s) const { return uniforme ? paso : desde[s + 1] - desde[s]; }
  void prepara_predecesores();
  // The same where the lists take at most `tope` entries; false, with
  // nothing built, where they would take more.
  bool prepara_predecesores_hasta(std::uint32_t tope);
  // Whether rows taken evenly over the table add one entry each at most,
  // as a chain's do: then the lists are tried in their one-entry form.
  bool pocos_predecesores() const;
  bool prepara_un_predecesor();
  // The sources of the transitions into state t, one by one.
  template <class F>
  void cada_fuente(std::int32_t t, F&& cada) const {
    if (un_predecesor) {
      if (predecesores[static_cast<std::size_t>(t)] >= 0) cada(predecesores[static_cast<std::size_t>(t)]);
      return;
    }
    for (std::uint32_t e = pred_desde[t]; e < pred_desde[t + 1]; ++e) cada(predecesores[e]);
  }
  // The entries that the transitions of state s add to those lists.
  std::uint32_t predecesores_de_fila(std::int32_t s) const;
  // Calls cada(t) for each target t that state s adds an entry for: those
  // in range, but a target the same as the one before it in the row, which
  // adds nothing to mark (a chain over m symbols has m transitions into
  // each state, of which one is kept).
  template <class F>
  void cada_predecesor_de_fila(std::int32_t s, F&& cada) const {
    std::int32_t anterior = -1;
    for (std::uint32_t e = inicio(s), f = e + longitud(s); e < f; ++e) {
      const std::int32_t t = destino(e);
      if (en_rango(t) && t != anterior) cada(t);
      anterior = t;
    }
  }
  // Calls cada(s, t) for each entry of every row, states in order, as
  // cada_predecesor_de_fila gives them; the form of the rows is told once.
  template <class F>
  void cada_predecesor(F&& cada) const {
    // In locals: a store of cada's could otherwise be one of these.
    const std::uint32_t estados_n = n, por_fila = paso;
    const std::uint32_t* const inicios = uniforme ? nullptr : desde.data();
    auto en_filas = [&](const auto* filas) {
      std::uint32_t e = 0;
      for (std::uint32_t s = 0; s < estados_n; ++s) {
        const std::uint32_t f = inicios == nullptr ? e + por_fila : inicios[s + 1];
        std::int32_t anterior = -1;
        for (; e < f; ++e) {
          const std::int32_t t = destino_de(filas[e]);
          if (static_cast<std::uint32_t>(t) < estados_n && t != anterior) cada(s, t);
          anterior = t;
        }
      }
    };
    if (leidas != nullptr)
      en_filas(leidas);
    else
      en_filas(destinos.data());
  }
};

// The blocks, as contiguous ranges of one array of states in partition
// order, and this pass's marks in them.
struct particion_en_rangos {
  std::vector<std::int32_t> estados;  // every state; each block a range of it, in partition order
  std::vector<lugar> lugares;         // of each state
  std::vector<tramo> bloques;         // of each block number given out, in room for n
  std::int32_t num_ids = 0;           // block numbers given out so far
  std::vector<std::int32_t> grandes;  // every block of two or more states, and some smaller ones
  std::uint64_t en_grandes = 0;       // states in blocks of two or more
  std::vector<std::int32_t> tocados;  // blocks with marked states, in marking order
  // Of each block number: the pass that last laid it out as a piece, and
  // its place among the pieces of that split (at most 255).
  std::vector<std::uint32_t> sello;
  std::vector<std::uint8_t> hermano;
  // The same place by state, of each state's block, where a pass placed
  // every state that can split (pass 1 when it counts, the passes that
  // count, and those that sort every block by places): the next pass's
  // keys then read one byte a target, from a table that stays in the
  // caches longer, instead of its place and then its block's records.
  // por_estado_escrito: the pass just run wrote it; lugares_por_estado: it
  // holds for the pass running. Whole job through the records, through
  // this table (random2, 1 core, alternated runs): about 4 % less at 10^6
  // states, 10 % at 10^7.
  std::vector<std::uint8_t> lugar_de_estado;
  bool por_estado_escrito = false;
  bool lugares_por_estado = false;
  std::uint32_t pasada_actual = 0;  // the pass running, 1 for the first
  std::uint32_t barridos = 0;       // passes that found predecessors by a sweep of the rows
  std::uint32_t piezas_max = 0;     // the most pieces of one split in this pass
  bool hermanos_validos = false;    // the pieces of the pass before have their places
  bool con_hermanos = false;        // places are kept: rows of one length, few enough to count keys by

  // Room for a block per state, the most there can be, so that the lists
  // never move; only the pages of the blocks made cost memory.
  void reserva_bloques(std::size_t n) {
    bloques.reserve(n);
    if (!con_hermanos) return;
    sello.reserve(n);
    hermano.reserve(n);
  }

  // Block b is the r-th piece, in partition order, of a split of this pass.
  void es_pieza(std::int32_t b, std::uint32_t r) {
    if (!con_hermanos) return;
    sello[b] = pasada_actual;
    hermano[b] = static_cast<std::uint8_t>(r < 255 ? r : 255);
    if (r + 1 > piezas_max) piezas_max = r + 1;
  }
  // The place of block b among the pieces of its split in the pass before;
  // 0 when that pass did not split it.
  std::uint32_t lugar_de_pieza(std::int32_t b) const { return sello[b] + 1 == pasada_actual ? hermano[b] : 0; }
  // That place for target t, through its block or, where it holds, from
  // lugar_de_estado (`por_estado`, null where it does not).
  std::uint32_t lugar_de_destino(const std::uint8_t* por_estado, std::int32_t t) const {
    return por_estado != nullptr ? por_estado[static_cast<std::size_t>(t)]
                                 : lugar_de_pieza(lugares[static_cast<std::size_t>(t)].bloque);
  }
  // lugar_de_estado's data where it holds for this pass, or null.
  const std::uint8_t* lugares_de_estados() const { return lugares_por_estado ? lugar_de_estado.data() : nullptr; }

  std::int32_t tamano(const tramo& b) const { return b.fin - b.ini; }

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

  // Gives block number b the positions [p0, p1).
  void pon_tramo(std::int32_t b, std::int32_t p0, std::int32_t p1) {
    bloques[b] = {p0, p1, 0};
    if (p1 - p0 >= 2) en_grandes += static_cast<std::uint64_t>(p1 - p0);
  }

  // The number of a new block for positions [p0, p1); its states are
  // told by the caller.
  std::int32_t bloque_nuevo(std::int32_t p0, std::int32_t p1) {
    std::int32_t b = num_ids++;
    assert(bloques.size() < bloques.capacity() && "every block number stands for a state");
    bloques.emplace_back();  // within the room reserved: references to blocks stay valid
    if (con_hermanos) {
      sello.push_back(0);
      hermano.push_back(0);
    }
    pon_tramo(b, p0, p1);
    if (p1 - p0 >= 2) grandes.push_back(b);
    return b;
  }
};

// What the next pass looks at: the pieces whose predecessors need keys
// and the states that just left, as ranges [from, to) of positions.
struct listas_de_trabajo {
  std::vector<std::int32_t> trabajo;  // the pieces (block numbers) of the blocks that split, but a largest one of each
  std::vector<std::int32_t> salidos;  // the states that just left
  std::uint64_t en_trabajo = 0;       // states in those pieces
  std::uint64_t en_salidos = 0;       // states that just left

  // Piece b, of the positions [p0, p1): a block of the partition until
  // the next pass reads it, so its number tells its range.
  void anota_pieza(std::int32_t b, std::int32_t p0, std::int32_t p1) {
    trabajo.push_back(b);
    en_trabajo += static_cast<std::uint64_t>(p1 - p0);
  }
  void anota_salidos(std::int32_t p0, std::int32_t p1) {
    salidos.insert(salidos.end(), {p0, p1});
    en_salidos += static_cast<std::uint64_t>(p1 - p0);
  }
  void deja_pequenas(std::size_t desde_pieza, const std::vector<tramo>& bloques);
};

struct refinador : tablas, particion_en_rangos, listas_de_trabajo {
  const automata& DFA;
  std::string_view alfa;
  bool hay_final = false;      // some state accepts: the initial partition has two blocks
  bool media_palabra = false;  // at most 16 symbols: the codes of pass 1 fit in 32 bits

  // Pass 1: for each group of 32 symbols, the states with a transition
  // among them, in state order, with their words.
  std::vector<std::uint32_t> por_palabra;  // the group's entries start at por_palabra[group]
  std::vector<std::int32_t> con_palabra;   // their states
  std::vector<std::uint64_t> palabras;     // their words
  bool pasada_contando = false;            // and at most 16 symbols: pass 1 counts the states into their pieces
  bool palabras_al_vuelo = false;     // one group, each state with all symbols or none: no table, words made in pass 1
  bool llenas_o_vacias = false;       // every state has a transition on every symbol or on none
  std::uint32_t num_simbolos = 0;     // the distinct symbols of alfa
  std::vector<std::uint8_t> inicial;  // block of each state in the initial partition

  // Scratch of a pass, reused in turn (each routine names its role): the
  // predecessors to mark, the states that get keys, the order of a block's keys.
  std::vector<std::uint32_t> indices;
  std::vector<clave_t> claves;  // the keys of a pass
  // When most states get keys: the first position of each state's block,
  // or -1; or the keys made of places (claves_de_lugares).
  std::vector<std::int32_t> pos_bloque;
  ordenador_claves ordenador;  // the key sorts and their buffers
  trabajo_refinamiento hecho;  // counted for the tests

  refinador(const automata& a, std::string_view alfabeto)
      : DFA(a), alfa(alfabeto), ordenador(static_cast<std::uint32_t>(a.num_estados)) {
    n = static_cast<std::uint32_t>(a.num_estados);
  }

  void prepara();
  std::array<std::int32_t, 256> indexa_alfabeto(std::size_t& m) const;
  void cuenta_transiciones(const std::array<std::int32_t, 256>& indice, std::size_t num_palabras, std::size_t m);
  void copia_transiciones(const std::array<std::int32_t, 256>& indice);
  void coloca_particion_inicial();
  std::uint64_t codigo_de(std::int32_t a, std::int32_t t) const;
  std::uint64_t palabra_de(std::int32_t s) const;
  void primera_pasada();
  void primera_pasada_contando();
  template <class Fila>
  void cuenta_claves(const Fila* filas, std::vector<std::uint32_t>& cuenta, std::size_t valores, bool en_inicial);
  void termina_primera_pasada();
  void anota_primera_pasada();
  bool pasada();
  bool pasadas_de_uno();
  template <class Fila>
  bool pasadas_de_uno_con(const Fila* filas);
  // Whether the next pass sorts every block of two or more states whole:
  // what marking would cost against that, both in transitions looked at;
  // following a predecessor to mark it costs about four times as much as
  // reading a key.
  bool ordena_enteros() const {
    constexpr std::uint64_t peso_marca = 4;
    return peso_marca * en_trabajo * en_rango_total >= en_grandes * num_destinos;
  }
  void marca_bloques_enteros();
  bool aparta_uno(std::int32_t b);
  bool clave_debajo(std::int32_t s, std::int32_t comun);
  static constexpr std::uint32_t sin_cubeta = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t cubetas_por_bloque(std::uint32_t piezas) const;
  void pasada_por_cuenta(std::uint32_t piezas);
  void cuenta_por_cubetas(std::uint32_t piezas, std::uint32_t cubetas, std::vector<std::uint32_t>& cuenta,
                          std::uint32_t desde, std::uint32_t hasta);
  void coloca_por_cubetas(std::vector<std::uint32_t>& siguiente, const std::vector<std::int32_t>& numero,
                          const std::vector<std::uint8_t>& lugar, std::uint32_t desde, std::uint32_t hasta);
  void reparte_cubetas(std::uint32_t cubetas, std::vector<std::uint32_t>& cuenta, std::vector<std::int32_t>& numero);
  void marca_predecesores(bool solo_salidos);
  bool sin_listas_que_seguir(bool solo_salidos) const;
  void fuentes_por_barrido(bool solo_salidos, std::vector<std::uint32_t>& por_marcar);
  const clave_t* calcula_claves(std::uint32_t piezas);
  bool claves_por_lugares(std::uint32_t piezas) const;
  template <class Fila>
  const clave_t* claves_de_lugares(std::size_t con_clave, std::uint32_t piezas, const Fila* filas);
  template <class Fila>
  void reune_destinos(std::size_t con_clave, const Fila* filas);
  void claves_de_posiciones();
  bool divide(std::int32_t b, const clave_t* k, std::uint32_t l, bool en_pasada);
  bool divide_en_dos(const clave_t* k, std::uint32_t piezas);
  std::vector<std::int32_t> numera_piezas(const std::vector<std::size_t>& desde_clave,
                                          const std::vector<std::uint32_t>& parte);
  std::uint32_t ordena_marcados(std::uint32_t* orden, std::uint32_t marcas, const clave_t* k, std::uint32_t l,
                                bool en_pasada);
  // How divide has laid out a block: orden[0 .. marcas) holds its marked
  // states, those that leave first, then those below the shared key, then
  // those above it; each first of a run of equal keys flagged.
  struct piezas {
    const std::uint32_t* orden;
    std::uint32_t salen, debajo, encima, marcas;
    bool hay_comun;  // the block keeps unmarked states, which share one key
    bool en_pasada;  // a pass after the first
  };
  void coloca_piezas(std::int32_t b, const piezas& pz);
  particion_final numera();
};

// Pass 1 does not use the predecessors, which the first later pass that
// marks the predecessors of a few states needs at once, as those of a
// chain do. On a second processor they are built beside pass 1, from
// construction to destruction, where they are few: one a state at most,
// as in a chain, whose states each send all their transitions to one
// state. Where they would be more (a random automaton, which may be split
// in passes that never mark), they are left to be built when first
// needed, so that no memory goes to lists never read. Where the thread
// cannot be had, or runs out of memory, nothing is built. Whole job
// without it, with it (10^6 states, 2 cores, same run): chain26 0.442 s,
// 0.427 s.
class predecesores_al_lado {
 public:
  explicit predecesores_al_lado(refinador& r);
  predecesores_al_lado(const predecesores_al_lado&) = delete;
  predecesores_al_lado& operator=(const predecesores_al_lado&) = delete;
  ~predecesores_al_lado();

 private:
  std::thread hilo_;
};

}  // namespace minimo::refinado
