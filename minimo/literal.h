// minimo: the partition refinement in its readable form, pass by pass over
// bit sets, with the partition operations and the splitting operations of
// the textbook statement: ini_part, insrt_part, libera_part, cmp_part,
// part (the pieces of a block by one symbol), descomp (by every symbol of
// alfa in order) and crear_nueva_particion (one pass).
//
// part orders its pieces by the block of the previous partition that holds
// their targets, the states without a transition last; a state whose
// target is out of range or in no block is in no piece: it leaves. Every
// split of a pass is made against the previous partition. The passes run
// until the new partition holds the same blocks as the previous one.
//
// Slow and obviously faithful: the statement that the engine (refinado/)
// is tested against, and the source of the step-by-step trace of small
// automata (pasos.h). It costs about passes x blocks^2 x states x symbols.
//
// Glossary: particion = partition, bloque = block, pieza = piece,
// descomp = the pieces of a block by every symbol, observador = observer,
// pasada = pass, salen = the states that leave.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "minimo.h"

namespace minimo {

// A block as the observer sees it: its states in increasing order.
using estados_de_bloque = std::vector<std::int32_t>;

// One piece of a block by one symbol: its states, and the index in the
// previous partition of the block holding their targets (-1: the states
// with no transition on that symbol).
struct pieza_literal {
  estados_de_bloque estados;         // in increasing order
  std::int32_t bloque_destino = -1;  // block of the previous partition, or -1 for no transition
};

// What the literal passes tell, as they go. Every call is made after the
// step it tells of; the default of each does nothing.
struct observador_literal {
  virtual ~observador_literal() = default;
  // The initial partition: block 0, the accepting states (possibly none),
  // then block 1, the others, when there are any.
  virtual void inicial(const std::vector<estados_de_bloque>& bloques) { (void)bloques; }
  // One call of part: the piece x by symbol a, its pieces in order and the
  // states of x that are in no piece, ascending.
  virtual void parte(const estados_de_bloque& x, char a, const std::vector<pieza_literal>& piezas,
                     const estados_de_bloque& salen) {
    (void)x, (void)a, (void)piezas, (void)salen;
  }
  // Block b of the previous partition has been split by every symbol into
  // these pieces (none when all its states left, or when it was empty).
  virtual void descompuesto(std::size_t b, const std::vector<estados_de_bloque>& piezas) { (void)b, (void)piezas; }
  // A pass is over: the new partition, and whether cmp_part found it equal
  // to the previous one (the last pass).
  virtual void pasada(const std::vector<estados_de_bloque>& bloques, bool igual) { (void)bloques, (void)igual; }
};

// The final partition of the literal passes over DFA, in the representation
// of `refina`: empty blocks dropped, the others numbered in order, -1 for a
// state that left. Throws std::bad_alloc when a set cannot be created. The
// second form tells `observador` every step.
particion_final refina_literal(const automata& DFA, std::string_view alfa);
particion_final refina_literal(const automata& DFA, std::string_view alfa, observador_literal& observador);

}  // namespace minimo
