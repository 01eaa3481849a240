// sets: sets of small non-negative integers, one bit per possible element.
//
// A set's capacity is fixed when it is made: the requested element count
// raised to a multiple of 32. Element e is bit e % 32 of word e / 32. Only
// creation can fail, and it says so by returning null; no operation prints,
// ends the program or checks its arguments (an element must be below the
// capacity, and the destination of a copy or union at least as long as its
// origin).
//
// Element counts and elements are 32-bit, so automata with millions of
// states have sets of their own; for counts up to 65535 the word counts are
// the classic ones (1 to 2048 words, with 0 elements taken as 65536).
//
// Glossary: cnj = conjunto (set); ini = create, per = belongs, ins = insert,
// vac = empty, cpy = copy, igu = equal, lib = release, uni = union,
// cmpvac = is empty; palabra = word, longitud = length in words.
#pragma once

#include <cstdint>
#include <memory>

namespace sets {

using palabra = std::uint32_t;

struct set {
  std::uint32_t longitud = 0;       // words in conj
  std::unique_ptr<palabra[]> conj;  // longitud words, owned by the set
};

using set_ptr = std::unique_ptr<set>;  // whoever holds it owns the set

// Words needed for num_ele elements; 0 elements count as 65536.
constexpr std::uint32_t palabras_para(std::uint32_t num_ele) { return num_ele == 0 ? 2048 : (num_ele - 1) / 32 + 1; }

set_ptr cnjini(std::uint32_t num_ele) noexcept;  // a new empty set, or null when memory runs out

inline int cnjper(const set& cj, std::uint32_t e) noexcept {  // 1 if e is in cj
  return (cj.conj[e >> 5] & (palabra{1} << (e & 31))) != 0 ? 1 : 0;
}
inline void cnjins(set& cj, std::uint32_t e) noexcept { cj.conj[e >> 5] |= palabra{1} << (e & 31); }
inline void cnjvac(set& cj) noexcept {  // removes every element
  for (std::uint32_t i = 0; i < cj.longitud; ++i) cj.conj[i] = 0;
}
void cnjcpy(const set& cjorg, set& cjdest) noexcept;          // cjdest = cjorg (origin first)
int cnjigu(const set& cj1, const set& cj2) noexcept;          // 1 if same length and same words
inline void cnjlib(set_ptr& cj) noexcept { cj.reset(); }      // releases the set
inline void cnjuni(set& cjdest, const set& cjorg) noexcept {  // cjdest |= cjorg (destination first)
  for (std::uint32_t i = 0; i < cjorg.longitud; ++i) cjdest.conj[i] |= cjorg.conj[i];
}
inline int cnjcmpvac(const set& cj) noexcept {  // 1 if no element
  for (std::uint32_t i = 0; i < cj.longitud; ++i)
    if (cj.conj[i] != 0) return 0;
  return 1;
}

}  // namespace sets
