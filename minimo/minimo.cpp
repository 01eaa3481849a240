// minimo: the construction of the merged automaton from the final
// partition, and the driver of `minimizar`.
//
// The driver builds DFAmin completely before it opens the output file, so
// every failure (reading or construction) leaves an existing output file as
// it was, even when the input and output names are the same.
#include "minimo.h"

#include "paginas.h"
#include "pasos.h"
#include "plataforma.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace minimo {

std::int32_t move(std::int32_t s, char a) {
  if (s < 0 || s >= g.DFA.num_estados) return -1;
  for (const transicion& t : g.DFA.de(s))
    if (t.simb == a) return t.destino;
  return -1;
}

std::uint32_t estado_equiv(const particion_final& p, std::int32_t s) {
  if (s < 0 || static_cast<std::size_t>(s) >= p.bloque.size() || p.bloque[static_cast<std::size_t>(s)] < 0) {
    // clang-format off
    basic::consola().escribe("Error en la b\xA3" "squeda de estados equivalentes.\n");
    // clang-format on
    basic::termina(255);
  }
  return static_cast<std::uint32_t>(p.bloque[static_cast<std::size_t>(s)]);
}

void pon_representantes(particion_final& p) {
  p.representante.assign(p.num_bloques, -1);
  for (std::size_t s = 0; s < p.bloque.size(); ++s) {
    std::int32_t b = p.bloque[s];
    if (b >= 0 && p.representante[static_cast<std::size_t>(b)] < 0)
      p.representante[static_cast<std::size_t>(b)] = static_cast<std::int32_t>(s);
  }
}

namespace {

// From this many blocks a construction in two halves pays for its thread.
constexpr std::size_t minimo_en_dos = std::size_t{1} << 18;

// How many blocks ahead a construction fetches: about 32 targets in
// flight, fewer blocks ahead when states have many. Up to 16 blocks ahead
// rather than 8 made the construction of random2 an eighth faster at 10^7
// states and a quarter at 10^6.
std::size_t bloques_por_delante(std::size_t estados, std::size_t transiciones) {
  return std::clamp<std::size_t>(32 * std::max<std::size_t>(estados, 1) / std::max<std::size_t>(transiciones, 1), 1,
                                 16);
}

// Before the k-th of `cuantos` blocks is built (modelo(j) the record of
// the j-th one's representative): the record 3 * adelanto blocks on, the
// transitions of the one 2 * adelanto on, and the blocks of the targets
// of the one adelanto on, whose transitions have arrived by then. The
// reads of the representatives land all over the automaton: so the
// fetches overlap instead of waiting in turn. Worth a construction 4.2
// times as fast on random2 and 1.8 times on random26 (10^6 states).
// Always compiled into the loop: a call of its own, whose only effect is
// its fetches, the compiler takes for a call with no effect and drops.
template <class Modelo>
[[gnu::always_inline]] inline void adelanta_bloques(const Modelo& modelo, std::size_t k, std::size_t cuantos,
                                                    std::size_t adelanto, const transicion* trans,
                                                    const std::vector<std::int32_t>& bloque) {
  // Each fetch, whole job without it, with it (10^6 states, 2 cores, same
  // run): the record, random2 0.122 s, 0.106 s; the transitions, random2
  // 0.117 s, 0.105 s; the targets' blocks, random2 0.118 s, 0.109 s.
  if (k + 3 * adelanto < cuantos) {
    adelanta_registros(&modelo(k + 3 * adelanto), 1);
  }
  if (k + 2 * adelanto < cuantos) {
    const estado& medio = modelo(k + 2 * adelanto);
    adelanta_registros(trans + medio.primera, medio.num_trans);
  }
  if (k + adelanto < cuantos) {
    const estado& pronto = modelo(k + adelanto);
    for (std::size_t i = pronto.primera, fin = pronto.primera + pronto.num_trans; i < fin; ++i) {
      const auto destino = static_cast<std::size_t>(trans[i].destino);
      if (destino < bloque.size()) __builtin_prefetch(bloque.data() + destino);
    }
  }
}

// Builds DFAmin's tables (its counts already set) when no state merged: a
// block per state, so that the blocks' transitions are all those of the
// automaton and the table's size is known. The blocks of the first half
// are built from the table's front, those of the second half from its
// back, beside them on a second processor; every block's transitions land
// where the construction in one sweep puts them (after those of the blocks
// before it, which from the back are all but those of the blocks after
// it). The reads of the representatives land all over the automaton,
// which two processors wait on side by side. A target estado_equiv would
// refuse is kept and given to it once both halves are done, so that the
// run ends from this thread only. False where the records count other
// than the table's transitions or no thread can be had: DFAmin is then to
// be built again. Whole job without it, with it (10^6 states, 2 cores, same
// run): random26 0.527 s, 0.481 s.
bool construye_en_dos(const particion_final& p) {
  const automata& DFA = g.DFA;
  automata& DFAmin = g.DFAmin;
  const std::size_t num_bloques = p.num_bloques;
  const std::size_t total = DFA.trans.size();
  const std::size_t mitad = num_bloques / 2;
  DFAmin.estados.reserve(num_bloques);
  DFAmin.trans.reserve(total);
  {
    // The second halves' pages are faulted in beside while this thread
    // zeroes the tables, which faults in the first halves.
    const plataforma::adelanta_paginas estados_tras(DFAmin.estados.data() + mitad,
                                                    (num_bloques - mitad) * sizeof(estado));
    const plataforma::adelanta_paginas trans_tras(DFAmin.trans.data() + total / 2,
                                                  (total - total / 2) * sizeof(transicion));
    DFAmin.estados.resize(num_bloques);
    DFAmin.trans.resize(total);
  }
  const std::size_t n = p.bloque.size();
  const std::int32_t* const bloque = p.bloque.data();
  const std::int32_t* const representante = p.representante.data();
  const estado* const registros = DFA.estados.data();
  const transicion* const leidas = DFA.trans.data();
  estado* const nuevos = DFAmin.estados.data();
  transicion* const escritas = DFAmin.trans.data();
  const std::size_t adelanto = bloques_por_delante(n, total);

  // The blocks orden(0), orden(1) ... orden(cuantos - 1), from transition
  // `pos` on (hacia_atras: ending there, each block before the one after
  // it); where the last ends or the first begins, or `total + 1` when the
  // counts run out of the table. `malo` keeps a refused target.
  struct mitad_hecha {
    std::size_t borde = 0;
    bool hay_malo = false;
    std::int32_t malo = 0;
  };
  auto construye = [&](auto orden, std::size_t cuantos, std::size_t pos, bool hacia_atras, mitad_hecha& hecho) {
    auto modelo = [&](std::size_t k) -> const estado& { return registros[representante[orden(k)]]; };
    for (std::size_t k = 0; k < cuantos; ++k) {
      adelanta_bloques(modelo, k, cuantos, adelanto, leidas, p.bloque);
      const estado& e = modelo(k);
      if (hacia_atras ? e.num_trans > pos : e.num_trans > total - pos) {
        hecho.borde = total + 1;
        return;
      }
      if (hacia_atras) pos -= e.num_trans;
      nuevos[orden(k)] = {static_cast<std::uint32_t>(pos), e.num_trans, e.final};
      for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i, ++pos) {
        const std::int32_t t = leidas[i].destino;
        std::int32_t b = 0;
        if (t >= 0 && static_cast<std::size_t>(t) < n && bloque[t] >= 0) {
          b = bloque[t];
        } else if (!hecho.hay_malo) {
          hecho.hay_malo = true;
          hecho.malo = t;
        }
        escritas[pos] = {leidas[i].simb, b};
      }
      if (hacia_atras) pos -= e.num_trans;
    }
    hecho.borde = pos;
  };
  mitad_hecha delante, detras;
  auto segunda = [&] {
    construye([&](std::size_t k) { return num_bloques - 1 - k; }, num_bloques - mitad, total, true, detras);
  };
  std::thread hilo;
  try {
    hilo = std::thread(segunda);
  } catch (const std::system_error&) {
    return false;
  }
  construye([](std::size_t k) { return k; }, mitad, 0, false, delante);
  hilo.join();
  if (delante.borde > total || detras.borde > total || delante.borde != detras.borde) return false;
  if (delante.hay_malo) estado_equiv(p, delante.malo);
  if (detras.hay_malo) estado_equiv(p, detras.malo);
  return true;
}

}  // namespace

void construir_DFA(const particion_final& p) {
  const automata& DFA = g.DFA;
  automata& DFAmin = g.DFAmin;
  DFAmin = {};
  DFAmin.num_estados = static_cast<std::int32_t>(p.num_bloques);
  DFAmin.inicial = static_cast<std::int32_t>(estado_equiv(p, DFA.inicial));

  const std::size_t n = p.bloque.size();
  if (p.num_bloques == n && n >= minimo_en_dos && plataforma::varios_procesadores()) {
    if (construye_en_dos(p)) return;
    DFAmin.estados = {};
    DFAmin.trans = {};
  }
  const std::vector<std::int32_t>& representante = p.representante;
  assert(representante.size() == p.num_bloques && "a representative for every block");

  // The new tables are written in block order, front to back, what each
  // block reads fetched some blocks ahead (adelanta_bloques). Their pages
  // faulted in beside (here and in construye_en_dos), whole job without,
  // with (10^6 states, 2 cores, same run): chain26 0.452 s, 0.433 s.
  DFAmin.estados.reserve(p.num_bloques);
  const plataforma::adelanta_paginas paginas_estados(DFAmin.estados, p.num_bloques);
  DFAmin.estados.resize(p.num_bloques);
  DFAmin.trans.reserve(DFA.trans.size());  // pages never written cost no memory
  // As many transitions as the blocks' share of the states have, which is
  // all of them when no state merged: the pages beyond are left alone.
  const plataforma::adelanta_paginas paginas_trans(DFAmin.trans,
                                                   DFA.trans.size() / std::max<std::size_t>(n, 1) * p.num_bloques);
  const std::size_t num_bloques = p.num_bloques;
  const std::size_t adelanto = bloques_por_delante(n, DFA.trans.size());
  auto modelo = [&](std::size_t b) -> const estado& {
    assert(representante[b] >= 0 && "every numbered block holds a state");
    return DFA.estados[static_cast<std::size_t>(representante[b])];
  };
  for (std::size_t b = 0; b < num_bloques; ++b) {
    adelanta_bloques(modelo, b, num_bloques, adelanto, DFA.trans.data(), p.bloque);
    const estado& e = modelo(b);
    DFAmin.estados[b] = {static_cast<std::uint32_t>(DFAmin.trans.size()), e.num_trans, e.final};
    // Every transition is copied, also a repeated symbol the refinement ignored.
    for (std::size_t i = e.primera, fin = e.primera + e.num_trans; i < fin; ++i)
      DFAmin.trans.push_back({DFA.trans[i].simb, static_cast<std::int32_t>(estado_equiv(p, DFA.trans[i].destino))});
  }
}

void minimiza() { construir_DFA(refina(g.DFA, g.alfa)); }

namespace {

// The text of --help.
// clang-format off
constexpr std::string_view ayuda =
    "Modo de uso: minimizar <automata.DFA> <minimo.DFA>\n"
    "             minimizar --pasos <automata.DFA> <minimo.DFA>\n"
    "Une los estados equivalentes del aut\xA2" "mata finito determinista del primer\n"
    "fichero y escribe el aut\xA2" "mata resultante en el segundo.\n"
    "\n"
    "Con --pasos cuenta adem\xA0" "s en la consola el refinado, pasada a pasada: la\n"
    "partici\xA2" "n inicial, cada pasada y la partici\xA2" "n final con los estados del\n"
    "aut\xA2" "mata m\xA1" "nimo. Hasta 50 estados lo muestra todo: la partici\xA2" "n entera tras\n"
    "cada pasada y cada divisi\xA2" "n de un bloque por un s\xA1" "mbolo, con el bloque de\n"
    "los destinos; desde 51 estados, solo lo que cambia: los bloques que se\n"
    "dividen, con los estados de cada pieza menos la mayor, y los estados que\n"
    "salen. El fichero resultante es el mismo que sin --pasos.\n"
    "\n"
    "Opciones (como \xA3" "nico argumento):\n"
    "  --help     muestra esta ayuda\n"
    "  --version  muestra la versi\xA2" "n\n"
    "\n"
    "Fichero .DFA: n\xA3" "mero de estados y estado inicial; luego una l\xA1" "nea por estado:\n"
    "n\xA3" "mero, final (0 = no), n\xA3" "mero de transiciones y pares s\xA1" "mbolo destino.\n"
    "\n"
    "Texto: un fichero UTF-8 se lee como tal y el resultado se escribe en UTF-8;\n"
    "la consola usa UTF-8 en un terminal UTF-8 (ANALISIS_CONSOLA=utf8|cp437).\n"
    "\n"
    "Estado de salida: 0 si termina, 1 si faltan par\xA0" "metros, 253 si el formato\n"
    "es err\xA2" "neo, 254 si un fichero no se puede abrir o escribir, 255 otro error.\n"
    "Manual: man minimizar\n";
// clang-format on

}  // namespace

int main(int argc, char** argv) {
  if (basic::ayuda_o_version(argc, argv, "minimizar", ayuda)) return 0;
  plataforma::conserva_memoria();
  basic::salida& consola = basic::consola();
  // --pasos before the file names: the refinement told on the console.
  const bool pasos = argc >= 2 && std::string_view(argv[1]) == "--pasos";
  if (pasos) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    // clang-format off
    consola.escribe("Error. Faltan par\xA0" "metros.\n");
    // clang-format on
    consola.escribe("Modo de uso :\n");
    consola.escribe("\tMINIMIZAR <automata.DFA> <minimo.DFA>\n\n");
    // clang-format off
    consola.escribe("aut\xA2" "mata.DFA = fichero descriptor del aut\xA2" "mata.\n");
    consola.escribe("minimo.DFA   = fichero de salida con el aut\xA2" "mata minimizado.\n");
    // clang-format on
    return 1;
  }
  const char* nombre_entrada = argv[1];
  const char* nombre_salida = argv[2];

  // Read the input; any text of it held is released before the
  // refinement. The output is written in the encoding the input was read in.
  bool utf8 = false;
  if (!leerDFA_fichero(nombre_entrada, utf8)) basic::error_fichero(nombre_entrada);

  // The steps, told before the construction, which may fail.
  if (pasos) consola.escribe(traza_refinado(g.DFA, g.alfa).texto());

  // Refine and build the merged automaton before touching the output.
  minimiza();

  std::unique_ptr<basic::salida> fichero = basic::salida::abre(nombre_salida);
  if (fichero == nullptr) basic::error_fichero(nombre_salida);
  if (utf8) fichero->cambia_forma(texto::forma::UTF8_CRLF);
  salvar_DFA(g.DFAmin, *fichero);
  if (!fichero->cierra()) {
    consola.escribe("Error: Imposible escribir el fichero ");
    basic::escribe_nombre(consola, nombre_salida);
    basic::termina(254);
  }
  return 0;
}

}  // namespace minimo
