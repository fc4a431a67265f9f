// When the type computation may use its silent closures: only where the logged
// closure runs could not fail for room. Otherwise a large algebra would get a type
// at low verbosity and "No room for generated elements." (or a full structures
// list) at high verbosity, for the same input.
#include <gtest/gtest.h>

#include "tct/fixtures.h"
#include "tct/tct.h"
#include "tct/tct_internal.h"

using namespace tct_test;

namespace {

// The group Z_n under addition.
Algebra cyclic_product(int32_t n) {
  return make_algebra(n, {binary(n, [n](int32_t x, int32_t y) { return (x + y) % n; })});
}

// The congruence "x mod d" of Z_n in least-element form, for a divisor d of n.
Partition residues(int32_t n, int32_t d) {
  Partition p;
  p.size = n;
  for (int32_t x = 0; x < n; ++x) p.entries.push_back(x % d);
  return p;
}

}  // namespace

TEST(LoggedClosuresFit, SmallPowersAlwaysFit) {
  const Algebra a56 = cyclic_product(56);
  EXPECT_TRUE(logged_closures_fit(a56, one_partition(56), 4));  // 56^4 = 9,834,496
  const Algebra a57 = cyclic_product(57);
  EXPECT_FALSE(logged_closures_fit(a57, one_partition(57), 4));  // 57^4 = 10,556,001
  EXPECT_TRUE(logged_closures_fit(a57, one_partition(57), 2));
}

TEST(LoggedClosuresFit, SmallBlocksOfACongruenceFit) {
  // Z_60 modulo 3: three blocks of 20, 3 * 20^4 = 480,000 tuples at most.
  const Algebra a = cyclic_product(60);
  EXPECT_TRUE(logged_closures_fit(a, residues(60, 3), 4));
  // Two blocks of 30 in Z_60: 2 * 30^4 = 1,620,000.
  EXPECT_TRUE(logged_closures_fit(a, residues(60, 2), 4));
  // The same blocks when they are no congruence give no bound.
  Algebra b = a;
  b.operations[0].table[1] = 2;  // 1 + 0 = 2 breaks x mod 3 and x mod 2
  EXPECT_FALSE(logged_closures_fit(b, residues(60, 3), 4));
}

TEST(LoggedClosuresFit, LargeSetsInTheSquare) {
  const Algebra a = make_algebra(3200, {unary(3200, [](int32_t x) { return (x + 1) % 3200; })});
  EXPECT_FALSE(logged_closures_fit(a, one_partition(3200), 2));  // 3200^2 > 9,999,999
  EXPECT_TRUE(logged_closures_fit(a, residues(3200, 2), 2));       // 2 * 1600^2
}
