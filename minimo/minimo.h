// minimo: the DFA minimizer behind `minimizar`.
//
// Reads a deterministic finite automaton (possibly partial) from a .DFA
// text file, merges equivalent states by partition refinement starting from
// accepting against non-accepting states, and writes the merged automaton.
// Missing transitions are never completed with a dead state and unreachable
// states are not removed.
//
// Glossary: automata = automaton, estado = state, transicion = transition,
// simb = symbol, destino = target, final = accepting flag, inicial = initial
// state, alfa = alphabet, leer = read, salvar = save, bloque = block,
// particion = partition, refina = refine, construir = build,
// estado_equiv = the block of a state, fichero = file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basic.h"
#include "scan.h"

namespace minimo {

// Five bytes, with no padding after the symbol: the transitions are most
// of an automaton's memory, and the reader faults in every page of their
// table as it fills it. Padded to eight, they took 208 MB for the 244 MB
// of text of an automaton of 10^6 states over 26 symbols. A target may
// then lie across two cache lines (see adelanta_registros) and across two
// words: no reference may be bound to it, a copy is taken instead.
struct [[gnu::packed]] transicion {
  char simb = 0;             // input symbol, any byte
  std::int32_t destino = 0;  // target state number as read (may be out of range)
};
static_assert(sizeof(transicion) == 5);

// Fetches ahead the l records from p: the cache lines of their first and
// last bytes, which differ one time in eight both for a row of two
// transitions and for a state's 12-byte record.
template <class T>
inline void adelanta_registros(const T* p, std::size_t l) {
  __builtin_prefetch(p);
  if (l > 0) __builtin_prefetch(reinterpret_cast<const char*>(p + l) - 1);
}

struct estado {
  std::uint32_t primera = 0;    // index of its first transition in automata::trans (the reader keeps them below 2^32)
  std::uint32_t num_trans = 0;  // its transitions, in file order
  std::int32_t final = 0;       // kept as read: any non-zero value accepts
};

struct automata {
  std::vector<estado> estados;    // indexed by state number, num_estados entries
  std::vector<transicion> trans;  // every state's transitions, back to back
  std::int32_t num_estados = 0;   // number of states
  std::int32_t inicial = 0;       // initial state as read (may be out of range)

  std::span<const transicion> de(std::int32_t s) const {  // the transitions of state s
    const estado& e = estados[static_cast<std::size_t>(s)];
    return {trans.data() + e.primera, e.num_trans};
  }
};

// The final partition: for each state of DFA its block, numbered 0, 1, ...
// in partition order, or -1 for a state that left the partition. Blocks
// that end empty are not numbered.
struct particion_final {
  std::uint32_t num_bloques = 0;            // blocks in the final partition
  std::vector<std::int32_t> bloque;         // block of each state, -1 if it left
  std::vector<std::int32_t> representante;  // lowest-numbered state of each block
};

// Fills p.representante from p.bloque.
void pon_representantes(particion_final& p);

struct globales {
  automata DFA;      // as read; read-only afterwards
  automata DFAmin;   // built from the final partition
  std::string alfa;  // each symbol once, in order of first appearance
};

inline globales g;  // a test starts from g = {};

// Reads a whole automaton into g.DFA and g.alfa, or ends the program with
// "Error de formato.\n" (253) or the memory message (255). The text of
// `fichero` is released once read: the stream is left empty.
void leerDFA(scan::entrada& fichero);

// How leerDFA takes the state lines: RAPIDO parses the lines of the plain
// shape directly and gives every other line to the exact scans; EXACTO
// scans every line. Both give the same result on every input.
enum class camino : std::uint8_t { RAPIDO, EXACTO };
void leerDFA(scan::entrada& fichero, camino via);

// A source of a file's bytes: stores up to n of them at p and returns how
// many, 0 at the end of the file, or -1 when they cannot be read.
using fuente = std::function<std::ptrdiff_t(char* p, std::size_t n)>;

// Reads g.DFA and g.alfa from a file's own bytes, piece by piece, when the
// whole file is of the plain shape: every line "s f k" and k times " c t",
// one blank between fields (one or none before a target), numbers of at
// most nine digits, line ends LF or CR LF, no byte 0x80 or above and no
// Ctrl-Z. That is exactly the automaton, alphabet and outcome of leerDFA on
// the text of those bytes. Returns false as soon as the file turns out not
// to be of that shape or cannot be read, leaving g partly filled: the file
// must then be read whole. `previsto`, the file's size when known (0
// otherwise), gives the room for the tables; `pieza` is the buffer's size.
bool leerDFA_por_piezas(const fuente& bytes, std::size_t previsto, std::size_t pieza);
inline constexpr std::size_t pieza_de_lectura = std::size_t{1} << 18;

// Reads the named file into g.DFA and g.alfa as leerDFA reads the text
// scan::entrada::abre makes of it: by pieces when it is of the plain shape,
// whole (up to its first Ctrl-Z) otherwise. A pipe or a device is read only
// once, its bytes kept in memory as they come. False when the file cannot
// be opened or read; `utf8` tells whether it was read as UTF-8. `pieza` is
// the size of the pieces.
bool leerDFA_fichero(const char* nombre, bool& utf8, std::size_t pieza = pieza_de_lectura);

// Writes an automaton in the .DFA format.
void salvar_DFA(const automata& a, basic::salida& fichero);

// The target of the first transition of state s of g.DFA on symbol a, or -1.
std::int32_t move(std::int32_t s, char a);

// What a refinement did, counted so that tests can bound its work (not
// its time): the key components it computed, the states it gave keys and
// the transitions it followed backwards, over all passes.
struct trabajo_refinamiento {
  std::uint64_t componentes = 0;  // key components computed
  std::uint64_t con_clave = 0;    // states given a key, marked or in a block sorted whole
  std::uint64_t seguidos = 0;     // transitions followed backwards to mark their sources
  std::uint64_t pasadas = 0;      // passes run, the first included
};

// Refines accepting against non-accepting states to the fixpoint of the
// passes, by every symbol of alfa in order; the second form also adds what
// it did to `trabajo`. This is the tuned engine (refinado/); the passes in
// their readable form, over bit sets, are in literal.h (refina_literal),
// the reference the engine is tested against, and the trace of the passes
// for the user is in pasos.h.
particion_final refina(const automata& DFA, std::string_view alfa);
particion_final refina(const automata& DFA, std::string_view alfa, trabajo_refinamiento& trabajo);

// The output state of state s: its block in p. A state outside the
// automaton or one that left the partition ends the program with
// "Error en la b\xA3squeda de estados equivalentes.\n" (255).
std::uint32_t estado_equiv(const particion_final& p, std::int32_t s);

// Fills g.DFAmin from the final partition of g.DFA: block i becomes state
// i, modelled on its representative (its lowest-numbered state), every
// transition of which is copied with its target mapped by estado_equiv
// (which may end the program).
void construir_DFA(const particion_final& p);

// Refines g.DFA and builds g.DFAmin from the final partition. Nothing is
// written: the output file is opened only once DFAmin is complete, so a
// failed construction leaves an existing output file untouched.
void minimiza();

// The program: minimizar <automata.DFA> <minimo.DFA>.
int main(int argc, char** argv);

}  // namespace minimo
