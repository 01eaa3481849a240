// The writer's own formatting against formatted printing, on automata
// made from arbitrary bytes and in each form a writer can have, to memory
// and to a file as the program writes one: the same text, or a trap.
// Numbers come short and long, so that 0, -1, every length of digits and
// both ends of the 32-bit range are met. The file is written in a folder
// of its own under TMPDIR (or /tmp), removed at the end; a folder in
// memory (a tmpfs) keeps each run short.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "minimo_escrito.h"

namespace {

std::string carpeta;  // the folder of the file written
std::string fichero;  // the file written

void limpia() {
  std::remove(fichero.c_str());
  rmdir(carpeta.c_str());
}

struct bytes {
  const std::uint8_t* p;
  const std::uint8_t* fin;

  bool quedan() const { return p != fin; }
  std::uint32_t toma(std::size_t n) {  // the next n bytes (fewer at the end), lowest first
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n && p != fin; ++i) v |= std::uint32_t{*p++} << (8 * i);
    return v;
  }
  std::int32_t numero() {  // one byte of kind, then one, two or four bytes of value
    switch (toma(1) % 4) {
      case 0: return static_cast<std::int8_t>(toma(1));
      case 1: return static_cast<std::int16_t>(toma(2));
      default: return static_cast<std::int32_t>(toma(4));
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  carpeta = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/minimo_escritura_XXXXXX";
  if (mkdtemp(carpeta.data()) == nullptr) {
    std::perror(carpeta.c_str());
    std::exit(2);
  }
  fichero = carpeta + "/salida.DFA";
  std::atexit(limpia);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano > 64 * 1024) return -1;  // keeps each run short
  bytes b{datos, datos + tamano};
  minimo::automata a;
  a.num_estados = b.numero();
  a.inicial = b.numero();
  while (b.quedan()) {
    minimo::estado e;
    e.final = b.numero();
    e.primera = static_cast<std::uint32_t>(a.trans.size());
    e.num_trans = b.toma(1);
    for (std::uint32_t j = 0; j < e.num_trans; ++j) {
      const auto simb = static_cast<char>(b.toma(1));
      a.trans.push_back({simb, b.numero()});
    }
    a.estados.push_back(e);
  }
  // Half of the inputs are repeated until the text passes the writer's
  // 256 KiB pieces (a line takes at least 7 bytes, a transition 4), so
  // that lines are cut between pieces at every offset.
  if (tamano > 0 && (datos[0] & 1) != 0 && !a.estados.empty()) {
    const std::size_t estados = a.estados.size(), transiciones = a.trans.size();
    for (std::size_t k = 1; 7 * a.estados.size() + 4 * a.trans.size() < (std::size_t{1} << 18); ++k) {
      for (std::size_t i = 0; i < estados; ++i) {
        minimo::estado e = a.estados[i];
        e.primera += static_cast<std::uint32_t>(k * transiciones);
        a.estados.push_back(e);
      }
      for (std::size_t j = 0; j < transiciones; ++j) {
        const minimo::transicion t = a.trans[j];
        a.trans.push_back(t);
      }
    }
  }
  using texto::forma;
  for (forma f : {forma::CP437_CRLF, forma::UTF8_CRLF, forma::UTF8_LF}) {
    const std::string esperado = minimo::prueba::con_printf(a, f);
    if (minimo::prueba::con_salvar(a, f) != esperado) __builtin_trap();
    if (f != forma::UTF8_LF && minimo::prueba::con_salvar_en(a, f, fichero) != esperado) __builtin_trap();
  }
  return 0;
}
