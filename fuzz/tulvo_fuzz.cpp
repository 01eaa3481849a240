// Analyses and reports one word of any bytes, in memory, and checks the
// analysis against the recursive procedures on words short enough for them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "en_proceso.h"
#include "tulvo.h"
#include "tulvo_referencia.h"

namespace {

constexpr std::size_t tope = 1 << 20;  // larger inputs teach nothing new
// A tree's printout grows with the square of its depth, and the reference
// recurses once per level: both only for words up to this size.
constexpr std::size_t tope_impreso = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > tope) return 0;
  static const bool preparado = [] {
    tulvo::crea_first_t();
    return true;
  }();
  (void)preparado;
  const std::string_view frase(reinterpret_cast<const char*>(datos), tamano);
  prueba::en_proceso([&] {
    tulvo::analizar(frase);
    if (tamano > tope_impreso) return;
    tulvo::informa();
    referencia::analizador ref;
    ref.analizar(frase);
    if (ref.flag_error != tulvo::g.flag_error) std::abort();
    if (ref.flag_error != 0) return;
    if (referencia::vuelca(ref.raiz) != referencia::vuelca(tulvo::g.raiz)) std::abort();
    std::string esperado;
    referencia::ver_arbol(ref.raiz, 2, esperado);
    if (prueba::en_proceso([] { tulvo::ver_arbol(tulvo::g.raiz, 2); }).consola != esperado) std::abort();
  });
  return 0;
}
