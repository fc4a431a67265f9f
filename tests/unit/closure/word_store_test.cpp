// Vectors of small coordinates kept in several 64-bit words: random cases against
// the reference closure, from two words up to eight words of 8-bit coordinates.
#include <gtest/gtest.h>

#include "store_cases.h"

namespace {

using closure_test::StoreShape;

const StoreShape kWordShapes[] = {
    {"two words", 3, {1, 3, 0}, 3, 40, 3},
    {"five words", 5, {2, 1}, 2, 100, 2},
    {"eight words of 8 bits", 200, {1, 0, 1}, 2, 64, 2},
};

TEST(WordStore, AgreesWithTheReferenceClosure) {
  closure_test::expect_shapes_agree(kWordShapes, 20261222);
}

}  // namespace
