// The fast refinement against the literal passes on fuzzer-made automata of
// up to 12 states over up to 5 symbols: partial, with repeated symbols,
// targets -1 and out of range, any accepting flags. Any difference in the
// final partition traps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "minimo.h"
#include "minimo_literal.h"

namespace {

// Reads the fuzzer's bytes one at a time, 0 once they run out.
struct bytes {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t toma() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  using namespace minimo;
  bytes b{datos, tamano};
  static constexpr char simbolos[] = {'a', 'b', '0', '\xA2', '-'};
  automata DFA;
  DFA.num_estados = b.toma() % 13;
  const int num_simbolos = b.toma() % 6;
  for (std::int32_t s = 0; s < DFA.num_estados; ++s) {
    std::uint8_t x = b.toma();
    estado e;
    e.primera = static_cast<std::uint32_t>(DFA.trans.size());
    e.final = (x & 3) == 0 ? 0 : (x & 3) == 3 ? -1 : x & 3;
    e.num_trans = num_simbolos == 0 ? 0 : (x >> 2) % 7;
    for (std::uint32_t k = 0; k < e.num_trans; ++k) {
      transicion t;
      t.simb = simbolos[b.toma() % num_simbolos];
      std::uint8_t y = b.toma();
      // Mostly states of the automaton; sometimes -1, n, or further out.
      if (y < 200)
        t.destino = y % DFA.num_estados;
      else if (y < 220)
        t.destino = -1;
      else if (y < 240)
        t.destino = DFA.num_estados + (y & 3);
      else
        t.destino = -2 - (y & 3);
      DFA.trans.push_back(t);
    }
    DFA.estados.push_back(e);
  }
  // The alphabet in order of first appearance, as the reader collects it.
  std::string alfa;
  for (const transicion& t : DFA.trans)
    if (alfa.find(t.simb) == std::string::npos) alfa += t.simb;

  particion_final rapida = refina(DFA, alfa);
  particion_final literal = prueba::refina_literal(DFA, alfa);
  if (rapida.num_bloques != literal.num_bloques || rapida.bloque != literal.bloque ||
      rapida.representante != literal.representante)
    __builtin_trap();
  return 0;
}
