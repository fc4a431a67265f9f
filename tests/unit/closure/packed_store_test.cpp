// Vectors packed into one 32- or 64-bit key: random cases against the reference
// closure, and the move from the hash index to the bit set during a run.
#include <gtest/gtest.h>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"
#include "store_cases.h"

namespace {

using namespace closure_test;
using test_capture::ChannelCapture;

const StoreShape kPackedShapes[] = {
    {"one 32-bit word, ternary", 3, {3, 1, 0}, 3, 10, 2},
    {"one 32-bit word, nullary first", 4, {0, 1, 3}, 2, 16, 2},
    {"one 32-bit word, arity 4", 3, {4, 0}, 2, 7, 2},
    {"one 32-bit word, arity 9", 2, {9, 1}, 2, 5, 2},
    {"one 64-bit word", 4, {2, 0, 3}, 2, 17, 2},
    {"one 64-bit word, two constants", 5, {0, 2, 0, 1}, 2, 25, 2},
};

TEST(PackedStore, AgreesWithTheReferenceClosure) {
  expect_shapes_agree(kPackedShapes, 20261222);
}

// 2xy + x + 1 on 3 elements generates 1,089 vectors of A^8 from these three. Their
// 16-bit keys start in the index and move to a bit set once it costs no more (at
// 1,024 vectors); the same run widened five times (80 bits, two words) stays with
// the index all along. Both number alike.
TEST(PackedStore, MovingToTheBitSetKeepsTheNumbering) {
  ChannelCapture capture(0, 0);
  const Algebra algebra = groupoid_2xy_x_1();
  Rows generators = {{0, 1, 2, 0, 1, 2, 0, 1}, {1, 1, 0, 2, 2, 0, 1, 2}, {2, 0, 0, 1, 2, 2, 1, 0}};
  RunResult narrow = run_engine(algebra, 8, generators);
  RunResult wide = run_engine(algebra, 40, widened(generators, 5));
  ASSERT_EQ(STATUS_SUCCESS, narrow.status);
  EXPECT_EQ(1089u, narrow.rows.size());
  EXPECT_EQ(widened(narrow.rows, 5), wide.rows);
  EXPECT_EQ(narrow.derivations, wide.derivations);
}

}  // namespace
