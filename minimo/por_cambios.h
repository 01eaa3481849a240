// minimo: the passes of the refinement one at a time, each doing work only
// where the pass before changed something, and telling what it did: which
// blocks split into which pieces, by which symbols, and which states left
// and why. It gives, pass for pass, the partitions of the literal passes
// (literal.h); the step-by-step trace of large automata and the drawing of
// any pass (pasos.h) are built on it.
//
// How: pass 1 orders the states of each initial block by their whole key
// (the initial block of the first-match target on each symbol of alfa, "no
// transition" last). From then on every block has, on each symbol, all of
// its targets in one block of the partition two passes back, so what can
// tell its states apart is only which piece of that block a target fell
// into in the last pass. The pieces of every split but a largest one, and
// the states that left, are "touched"; only the predecessors of touched
// states get keys of their own, the rest of their block share one key. A
// state is in a smaller piece at most log2 n times: about m log n work in
// all, and as much text for what changed. Every key of a pass is computed
// before any block of that pass changes.
//
// Blocks are contiguous ranges of one array of states, their order a
// linked list, so pieces take their place without renumbering. Blocks are
// told apart by ids that are never reused: a block that only loses states
// keeps its id, every piece of a split gets a new one.
//
// Glossary: por cambios = by changes, pasada = pass, division = split,
// pieza = piece, salida = a state leaving, tocado = touched, marca = a
// state's mark on one symbol, clave = key, resto = the states of a block
// that are not marked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "literal.h"
#include "minimo.h"

namespace minimo {

class refinado_por_cambios {
 public:
  // What one block did in a pass.
  struct division {
    std::uint32_t bloque = 0;           // its id before the pass
    std::vector<std::uint32_t> piezas;  // ids of its pieces in order: none when every state left, its own id
                                        // alone when it only lost states
    std::string simbolos;               // the symbols whose targets told its pieces apart, in alfa order
    std::uint32_t perdidos = 0;         // how many of its states left
  };
  // A state that left in a pass, and the target that made it leave.
  struct salida {
    std::int32_t estado = 0;   // the state
    char simbolo = 0;          // the first symbol of alfa whose target is out of the partition
    std::int32_t destino = 0;  // that target: not a state of the automaton, or one that left before
  };

  // The initial partition: block 0 (id 0) the accepting states, possibly
  // none; block 1 (id 1) the others, when there are any.
  refinado_por_cambios(const automata& DFA, std::string_view alfa);

  // Runs the next pass; false when it changed nothing (the partition is then
  // the final one, and every later call does nothing again).
  bool pasada();
  std::uint32_t pasadas() const { return pasadas_; }  // passes run, the last included

  // What the last pass did, blocks in no particular order, states that
  // left in increasing order.
  const std::vector<division>& divisiones() const { return divisiones_; }
  const std::vector<salida>& salidas() const { return salidas_; }

  // The states of the block with id `id` now, in no particular order (empty
  // for a block that is gone), valid until the next pass.
  std::span<const std::int32_t> estados(std::uint32_t id) const;
  // The ids of the blocks now, in partition order.
  std::vector<std::uint32_t> ids_en_orden() const;
  // The partition now, in order, each block's states ascending.
  std::vector<estados_de_bloque> bloques() const;
  // Ids given so far: every id is below this.
  std::uint32_t ids() const { return static_cast<std::uint32_t>(fisico_de_.size()); }

 private:
  struct bloque_fisico {
    std::uint32_t ini = 0, fin = 0;  // its states: orden_[ini, fin)
    std::uint32_t id = 0;            // the id it has now
    std::int32_t anterior = -1;      // previous block in partition order, -1 for none
    std::int32_t siguiente = -1;     // next block, -1 for none
  };
  struct marca {
    std::uint32_t bloque;      // physical block of the state
    std::int32_t estado;       // the marked state
    std::uint32_t simbolo;     // index in alfa
    std::uint32_t componente;  // the piece of its target, or FUERA
    std::uint32_t defecto;     // the default piece of that target's split, or NINGUNA
  };
  // One block's pieces in a pass, worked out before anything changes.
  struct plan {
    std::uint32_t bloque = 0;            // physical block
    std::vector<std::int32_t> marcados;  // its marked states, grouped in piece order, then those that leave
    std::vector<std::uint32_t> tamano;   // size of each piece in order
    std::int32_t resto = -1;             // the index of the unmarked states' piece, -1 for none
    std::uint32_t salen = 0;             // how many of marcados leave (the last ones)
    std::string simbolos;                // the symbols that told the pieces apart
  };
  // The keys of one block's marked states in a later pass, over the symbols
  // marked in the block; its room is kept from block to block.
  struct claves_marcadas {
    std::vector<std::uint32_t> simbolos;  // the symbols marked in the block, ascending
    std::vector<std::uint32_t> defecto;   // the shared component on each of them: the unmarked states' key
    std::vector<std::uint32_t> clave;     // the keys of the marked states, one after another, over `simbolos`
    std::vector<std::int32_t> marcados;   // those states
    std::vector<bool> sale;               // of each of them: a target is out of the partition, so it leaves
    const std::uint32_t* de(std::size_t k) const { return clave.data() + k * simbolos.size(); }  // the k-th key
  };
  using rango = std::pair<std::uint32_t, std::uint32_t>;  // a piece's states: orden_[first, second)

  static constexpr std::uint32_t FUERA = 0xFFFFFFFF;    // a target out of the partition
  static constexpr std::uint32_t NINGUNA = 0xFFFFFFFE;  // no default piece: the whole block left
  static constexpr std::uint32_t SIN_TRANSICION = 2;    // pass 1's key for no transition, after blocks 0 and 1

  void primera_pasada();
  bool pasada_siguiente();
  // The steps of a later pass: the marks, then each block's plan from its
  // marks (its keys, then its pieces).
  std::vector<marca> marcas_de_tocados();
  bool planea(std::span<const marca> marcas, claves_marcadas& claves, plan& p);
  void claves_de_bloque(std::span<const marca> marcas, claves_marcadas& claves);
  static void reparte_en_piezas(const claves_marcadas& claves, std::size_t resto, plan& p,
                                std::vector<const std::uint32_t*>& claves_de_piezas);
  // The steps of putting a plan in place.
  void aplica(const plan& p);
  void pon_marcados_al_final(const plan& p);
  std::vector<rango> rangos_de_piezas(const plan& p) const;
  static std::size_t pieza_por_defecto(const plan& p);
  void quita_del_orden(std::uint32_t b);
  std::vector<std::uint32_t> enlaza_piezas(const plan& p, const std::vector<rango>& rangos);
  std::int32_t destino(std::int32_t s, std::size_t i) const { return destinos_[static_cast<std::size_t>(s) * a_ + i]; }
  std::uint32_t nuevo_fisico(std::uint32_t ini, std::uint32_t fin);
  void sale(std::int32_t s, std::uint32_t defecto);

  std::string alfa_;
  std::size_t n_ = 0;                       // states
  std::size_t a_ = 0;                       // symbols
  std::vector<std::int32_t> destinos_;      // first-match target of state s on alfa[i] at s * a_ + i; -1 none
  std::vector<std::uint32_t> inicio_pred_;  // predecessors of t: pred_[inicio_pred_[t], inicio_pred_[t + 1])
  std::vector<std::uint64_t> pred_;         // state * a_ + symbol index of each first-match transition into t
  std::vector<std::int32_t> orden_;         // the states, each block a range
  std::vector<std::uint32_t> lugar_;        // by state: its index in orden_
  std::vector<std::int32_t> bloque_;        // by state: its physical block, -1 once it left
  std::vector<bloque_fisico> fisicos_;      // every physical block made
  std::vector<std::int32_t> fisico_de_;     // by id: its physical block, -1 once gone
  std::int32_t primero_ = -1;               // first block in partition order
  std::vector<std::uint32_t> componente_;   // by touched state: its piece in the last pass, or FUERA
  std::vector<std::uint32_t> defecto_;      // by touched state: the default piece of its split, or NINGUNA
  std::vector<std::int32_t> tocados_;       // the states touched in the last pass
  std::vector<std::int32_t> inicial_;       // by state: 0 accepting, 1 not (pass 1's blocks)
  std::vector<division> divisiones_;
  std::vector<salida> salidas_;
  std::uint32_t pasadas_ = 0;
  bool terminado_ = false;
};

}  // namespace minimo
