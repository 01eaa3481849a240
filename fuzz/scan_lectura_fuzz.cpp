// Opening a file against the conversions of its whole bytes: the bytes
// (after the first, which chooses the size of the pieces) are written to a
// file, which is opened by name in pieces; the text, the encoding found and
// the first character outside the code page and its place must be those of
// scan::entrada::de_fichero on the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  if (n == 0 || n > 65536) return 0;
  const std::string bytes(reinterpret_cast<const char*>(datos) + 1, n - 1);
  const std::size_t pieza = datos[0] >= 240 ? scan::entrada::pieza_de_lectura : 1 + datos[0] % 16;
  static const std::string nombre = "/tmp/scan_lectura_fuzz." + std::to_string(::getpid());
  std::FILE* f = std::fopen(nombre.c_str(), "wb");
  if (f == nullptr) return 0;
  const bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !escrito) return 0;
  scan::entrada leida;
  if (!scan::entrada::abre(nombre.c_str(), leida, pieza)) __builtin_trap();
  const scan::entrada exacta = scan::entrada::de_fichero(bytes, nombre);
  std::remove(nombre.c_str());
  if (leida.texto() != exacta.texto() || leida.utf8() != exacta.utf8() || leida.ajeno() != exacta.ajeno() ||
      leida.lugar_ajeno() != exacta.lugar_ajeno() || leida.nombre() != exacta.nombre())
    __builtin_trap();
  return 0;
}
