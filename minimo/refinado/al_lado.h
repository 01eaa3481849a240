// minimo::refinado: the two halves of a sweep, the second on another
// processor, for the sweeps of the later passes over every state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <system_error>

#include "plataforma.h"

namespace minimo::refinado {

// Below this many states a sweep takes about as long as starting a thread.
inline constexpr std::uint32_t minimo_en_dos = 1U << 16;

// Where the part of `total` items taken beside the others starts: half
// of them, on a second processor and from minimo_en_dos items; `total`
// (no such part) otherwise.
inline std::size_t mitad_al_lado(std::size_t total) {
  return total >= minimo_en_dos && plataforma::varios_procesadores() ? total / 2 : total;
}

// Runs `primero` here and, when `al_lado`, `segundo` beside it on another
// thread (after it where no thread can be had); returns once both have
// run. An exception of either (a sort out of memory) is thrown from here
// once both are done, the first's first.
template <class F, class G>
void a_la_vez(bool al_lado, F&& primero, G&& segundo) {
  if (!al_lado) {
    primero();
    return;
  }
  std::future<void> otro;
  try {
    otro = std::async(std::launch::async, [&segundo] { segundo(); });
  } catch (const std::system_error&) {
  }
  try {
    primero();
  } catch (...) {
    if (otro.valid()) otro.wait();
    throw;
  }
  if (otro.valid())
    otro.get();
  else
    segundo();
}

}  // namespace minimo::refinado
