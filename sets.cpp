#include "sets.h"

#include <algorithm>
#include <new>

namespace sets {

set_ptr cnjini(std::uint32_t num_ele) noexcept try {
  auto cj = std::make_unique<set>();
  cj->longitud = palabras_para(num_ele);
  cj->conj = std::make_unique<palabra[]>(cj->longitud);  // zero-filled
  return cj;
} catch (const std::bad_alloc&) {
  return nullptr;  // nothing stays allocated
}

void cnjcpy(const set& cjorg, set& cjdest) noexcept {
  std::copy_n(cjorg.conj.get(), cjorg.longitud, cjdest.conj.get());
  // No element of the old contents survives beyond the origin's words.
  std::fill(cjdest.conj.get() + cjorg.longitud, cjdest.conj.get() + cjdest.longitud, palabra{0});
}

int cnjigu(const set& cj1, const set& cj2) noexcept {
  if (cj1.longitud != cj2.longitud) return 0;  // different lengths are never equal
  return std::equal(cj1.conj.get(), cj1.conj.get() + cj1.longitud, cj2.conj.get()) ? 1 : 0;
}

}  // namespace sets
