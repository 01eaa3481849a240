/*
 * Checks the bit sets of sets.h through small sets built afresh in each test. Element e lives in
 * word e / 32 at bit e % 32, so the elements chosen sit at word edges or in different words.
 * Operations on two sets are also tried with unequal lengths, where the words beyond the shorter
 * set matter.
 */
#include "sets.h"

#include <gtest/gtest.h>

namespace {

using sets::set_ptr;

// Uses EXPECT because gtest's ASSERT macros return void and cannot appear in a function that
// returns a value.
set_ptr nuevo(std::uint32_t n) {
  set_ptr cj = sets::cnjini(n);
  EXPECT_NE(cj, nullptr);
  return cj;
}

TEST(Cnjini, WordCountFollowsElementCount) {
  struct caso {
    std::uint32_t num_ele, longitud;
  };
  // The length is the count divided by 32, rounded up: 33 needs 2 words and 1000000 needs 31250. A
  // count of 0 gives 2048 words, the same as 65535.
  constexpr caso casos[] = {{1, 1}, {6, 1}, {32, 1}, {33, 2}, {64, 2}, {65535, 2048}, {0, 2048}, {1000000, 31250}};
  for (const caso& c : casos) {
    SCOPED_TRACE(c.num_ele);
    set_ptr cj = nuevo(c.num_ele);
    ASSERT_NE(cj, nullptr);
    EXPECT_EQ(cj->longitud, c.longitud);
    EXPECT_EQ(sets::cnjcmpvac(*cj), 1);  // a new set is empty
    // Runs over the whole capacity, not just num_ele: for 33 it checks 64 elements.
    for (std::uint32_t e = 0; e < 32 * cj->longitud; ++e) ASSERT_EQ(sets::cnjper(*cj, e), 0) << e;
  }
}

TEST(Cnjins, ElementsLandOnTheirBits) {
  set_ptr cj = nuevo(64);
  for (std::uint32_t e : {15U, 16U, 31U, 32U, 63U}) sets::cnjins(*cj, e);
  for (std::uint32_t e = 0; e < 64; ++e) {
    SCOPED_TRACE(e);
    bool dentro = e == 15 || e == 16 || e == 31 || e == 32 || e == 63;
    EXPECT_EQ(sets::cnjper(*cj, e), dentro ? 1 : 0);  // exactly 0 or 1, never the raw bit
  }
  // 32 and 63 become bits 0 and 31 of the second word.
  EXPECT_EQ(cj->conj[0], (1U << 15) | (1U << 16) | (1U << 31));
  EXPECT_EQ(cj->conj[1], 1U | (1U << 31));
  sets::cnjins(*cj, 31);  // twice changes nothing
  EXPECT_EQ(cj->conj[0], (1U << 15) | (1U << 16) | (1U << 31));
}

TEST(Cnjins, CapacityIsRoundedUpToWholeWords) {
  set_ptr a = nuevo(6), b = nuevo(6);
  sets::cnjins(*a, 31);
  EXPECT_EQ(sets::cnjper(*a, 31), 1);
  EXPECT_EQ(sets::cnjcmpvac(*a), 0);
  EXPECT_EQ(sets::cnjigu(*a, *b), 0);
  sets::cnjins(*b, 31);
  EXPECT_EQ(sets::cnjigu(*a, *b), 1);
}

TEST(Cnjigu, LengthsAreComparedFirstAndEveryWordCounts) {
  set_ptr diez = nuevo(10), cuarenta = nuevo(40);
  sets::cnjins(*diez, 3);
  sets::cnjins(*cuarenta, 3);
  // Both hold just element 3, but one word against two is already unequal.
  EXPECT_EQ(sets::cnjigu(*diez, *cuarenta), 0);

  set_ptr x = nuevo(96), y = nuevo(96);
  sets::cnjins(*x, 1);
  sets::cnjins(*y, 1);
  EXPECT_EQ(sets::cnjigu(*x, *y), 1);
  sets::cnjins(*y, 95);  // only the last word differs
  EXPECT_EQ(sets::cnjigu(*x, *y), 0);
}

TEST(Cnjcpy, OriginFirstAndTheTailIsZeroed) {
  set_ptr corto = nuevo(32), largo = nuevo(96);
  sets::cnjins(*corto, 7);
  for (std::uint32_t e : {0U, 40U, 90U}) sets::cnjins(*largo, e);
  sets::cnjcpy(*corto, *largo);
  EXPECT_EQ(largo->longitud, 3U);
  // Element 0 goes when the first word is overwritten; 40 and 90 lie in words 1 and 2, which the
  // one-word origin does not have.
  for (std::uint32_t e = 0; e < 96; ++e) EXPECT_EQ(sets::cnjper(*largo, e), e == 7 ? 1 : 0) << e;
  EXPECT_EQ(sets::cnjigu(*corto, *largo), 0);  // the lengths still differ
}

TEST(Cnjuni, DestinationFirstAndExtraWordsKept) {
  set_ptr destino = nuevo(96), origen = nuevo(32);
  sets::cnjins(*destino, 70);
  sets::cnjins(*origen, 2);
  sets::cnjuni(*destino, *origen);
  EXPECT_EQ(sets::cnjper(*destino, 2), 1);
  EXPECT_EQ(sets::cnjper(*destino, 70), 1);
  // origen has a single word, so 70 itself is out of its range; bit 6 is where it would show had
  // the union written back.
  EXPECT_EQ(sets::cnjper(*origen, 70 % 32), 0);
}

TEST(Cnjvac, EmptiesEveryWord) {
  set_ptr cj = nuevo(96);
  sets::cnjins(*cj, 95);
  EXPECT_EQ(sets::cnjcmpvac(*cj), 0);
  sets::cnjvac(*cj);
  EXPECT_EQ(sets::cnjcmpvac(*cj), 1);
  sets::cnjlib(cj);
  EXPECT_EQ(cj, nullptr);
}

}  // namespace
