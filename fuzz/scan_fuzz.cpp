// Fuzzes the scan with every pattern the readers use: each input is scanned
// repeatedly with one pattern (chosen by the first byte) until the end, with
// the pattern compiled into the code and given as text; both must agree at
// every step, and the scan must always make progress or stop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "scan.h"

namespace {

template <scan::patron P, class... D>
void recorre(const char* texto_patron, std::string_view bytes) {
  scan::entrada a(bytes), b(bytes);
  const scan::patron como_texto(texto_patron);
  std::size_t previo = a.posicion();
  for (int vuelta = 0; vuelta < 100000; ++vuelta) {
    std::tuple<D...> da{}, db{};
    int ra = std::apply([&](auto&... d) { return scan::fscanf<P>(a, d...); }, da);
    int rb = std::apply([&](auto&... d) { return scan::fscanf(b, como_texto, d...); }, db);
    if (ra != rb || da != db || a.posicion() != b.posicion() || a.eof() != b.eof() || a.desbordado() != b.desbordado())
      __builtin_trap();
    if (ra < -1 || ra > static_cast<int>(sizeof...(D))) __builtin_trap();
    if (a.posicion() > a.tamano()) __builtin_trap();
    if (ra == -1 && !a.eof()) __builtin_trap();  // -1 only at the end of the input
    if (a.posicion() == previo) {
      // No progress: skip one byte, as a reader's next scan would.
      if (a.lee() < 0) return;
      b.lee();
    }
    previo = a.posicion();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  if (n == 0 || n > 65536) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(datos) + 1, n - 1);
  switch (datos[0] % 12) {
    case 0: recorre<"%d%d%*[ \t\n]", std::int32_t, std::int32_t>("%d%d%*[ \t\n]", bytes); break;
    case 1: recorre<"%d", std::int32_t>("%d", bytes); break;
    case 2: recorre<"%[\n]", std::string>("%[\n]", bytes); break;
    case 3: recorre<"%*[ \t]%[\n]", std::string>("%*[ \t]%[\n]", bytes); break;
    case 4: recorre<"%*[ \t\n]%c%d", char, std::int32_t>("%*[ \t\n]%c%d", bytes); break;
    case 5: recorre<"%u\n", std::uint32_t>("%u\n", bytes); break;
    case 6: recorre<"%[ \t]", std::string>("%[ \t]", bytes); break;
    case 7: recorre<"%c%[ \t]", char, std::string>("%c%[ \t]", bytes); break;
    case 8: recorre<"%[ \t]%c", std::string, char>("%[ \t]%c", bytes); break;
    case 9: recorre<"%[ \t]->", std::string>("%[ \t]->", bytes); break;
    case 10: recorre<"%[|\n]", std::string>("%[|\n]", bytes); break;
    default: recorre<"%s", std::string>("%s", bytes); break;
  }
  return 0;
}
