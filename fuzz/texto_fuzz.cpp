// Fuzzes the conversions between code page 437 and UTF-8: a file taken as
// UTF-8 must give back exactly its bytes (its mark dropped) when its code
// page 437 form is written as UTF-8, so no character is decoded wrongly and
// no overlong or partial sequence is accepted; any bytes written as UTF-8
// must be read back as themselves; and the in-place conversion must agree
// with the copying one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "texto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  std::string_view bytes(reinterpret_cast<const char*>(datos), tamano);

  std::optional<std::string> cp437 = texto::desde_utf8(bytes);
  std::string en_sitio(bytes);
  if (texto::convierte_desde_utf8(en_sitio) != cp437.has_value()) __builtin_trap();
  if (cp437) {
    if (en_sitio != *cp437) __builtin_trap();
    std::string_view sin_marca =
        bytes.substr(0, texto::marca.size()) == texto::marca ? bytes.substr(texto::marca.size()) : bytes;
    if (texto::a_utf8(*cp437) != sin_marca) __builtin_trap();
  } else if (en_sitio != bytes) {
    __builtin_trap();  // a refused file is left as it was
  }

  // Any bytes, taken as code page 437, survive the way there and back.
  std::string utf8 = texto::a_utf8(bytes);
  bool ascii = utf8.size() == bytes.size();
  std::optional<std::string> vuelta = texto::desde_utf8(utf8);
  if (ascii ? vuelta.has_value() : vuelta != std::string(bytes)) __builtin_trap();
  return 0;
}
