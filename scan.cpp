#include "scan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

#include "texto.h"

namespace scan {

namespace {

// The text conventions of every input, in order: the first Ctrl-Z ends
// it (it never occurs inside a UTF-8 sequence, so what follows it cannot
// decide the encoding), and, once any conversion is done, every CR byte is
// dropped.
void corta_en_ctrl_z(std::string& bytes) {
  std::size_t fin = bytes.find('\x1A');
  if (fin != std::string::npos) bytes.resize(fin);
}

void quita_cr(std::string& bytes) {
  // Runs between CRs move down whole: most texts have none, or one per line.
  std::size_t destino = bytes.find('\r');
  if (destino == std::string::npos) return;
  for (std::size_t i = destino + 1; i < bytes.size();) {
    std::size_t cr = std::min(bytes.find('\r', i), bytes.size());
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.begin() + static_cast<std::ptrdiff_t>(cr),
              bytes.begin() + static_cast<std::ptrdiff_t>(destino));
    destino += cr - i;
    i = cr + 1;
  }
  bytes.resize(destino);
}

}  // namespace

entrada::entrada(std::string_view bytes) : texto_(bytes.substr(0, bytes.find('\x1A'))) { quita_cr(texto_); }

bool entrada::abre(const char* nombre, entrada& f) {
  f = entrada();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> fichero(std::fopen(nombre, "rb"), &std::fclose);
  if (!fichero) return false;
  // A regular file is read into a buffer of its size, so the text costs its
  // size once; a pipe or a device grows the buffer as it delivers.
  std::string bytes;
  std::error_code fallo;
  std::uintmax_t tamano = 0;
  if (std::filesystem::is_regular_file(nombre, fallo)) tamano = std::filesystem::file_size(nombre, fallo);
  if (fallo || tamano == static_cast<std::uintmax_t>(-1)) tamano = 0;
  std::size_t usados = 0;
  bytes.resize(tamano > 0 ? static_cast<std::size_t>(tamano) + 1 : std::size_t{1} << 16);
  while (true) {
    std::size_t leidos = std::fread(bytes.data() + usados, 1, bytes.size() - usados, fichero.get());
    usados += leidos;
    if (usados < bytes.size()) break;
    bytes.resize(bytes.size() * 2);
  }
  if (std::ferror(fichero.get())) return false;
  bytes.resize(usados);
  f = de_fichero(std::move(bytes));
  return true;
}

entrada entrada::de_fichero(std::string bytes) {
  corta_en_ctrl_z(bytes);
  entrada f;
  f.utf8_ = texto::convierte_desde_utf8(bytes);
  quita_cr(bytes);
  f.texto_ = std::move(bytes);
  return f;
}

void detalle::destino_erroneo() { throw std::logic_error("scan destinations do not fit the pattern's conversions"); }

int explora(entrada& flujo, const patron& p, std::span<const destino> destinos) {
  detalle::llamada ll{flujo.toma_cursor(), destinos};
  int r = detalle::sigue;
  for (const directiva& d : p.directivas()) {
    r = detalle::paso(d, ll);
    if (r != detalle::sigue) break;
  }
  flujo.deja_cursor(ll.f);
  if (ll.desbordado) flujo.marca_desbordado();
  return r == detalle::sigue ? ll.cuenta : r;
}

}  // namespace scan
