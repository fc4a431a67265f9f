// Vectors compared as whole rows (coordinates of more than 8 bits, or more words
// than are packed): random cases against the reference closure, and a long run of
// large elements.
#include <gtest/gtest.h>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"
#include "store_cases.h"

namespace {

using namespace closure_test;
using test_capture::ChannelCapture;

const StoreShape kRowShapes[] = {
    {"whole rows: 9-bit elements", 300, {1, 1, 0}, 2, 8, 3},
    {"whole rows: ten words", 3, {2, 0, 1}, 2, 300, 2},
    {"whole rows, ternary", 3, {3, 0, 1}, 2, 330, 2},
    {"whole rows: 10-bit elements", 1000, {1, 0, 1}, 1, 7, 3},
};

TEST(RowStore, AgreesWithTheReferenceClosure) {
  expect_shapes_agree(kRowShapes, 20261222);
}

// More than 256 elements: coordinates of 9 bits, so vectors of length 9 and 20 are
// compared as whole rows. The successor generates 300 vectors at either length.
TEST(RowStore, LargeElementsAsWholeRows) {
  ChannelCapture capture(0, 0);
  for (int32_t k : {9, 20}) {
    SCOPED_TRACE(k);
    Algebra algebra;
    algebra.size = 300;
    std::vector<int32_t> successor(300);
    for (int32_t x = 0; x < 300; ++x) successor[static_cast<size_t>(x)] = (x + 1) % 300;
    algebra.operations.push_back(make_operation(1, successor));
    Rows generators;
    std::vector<int32_t> v(static_cast<size_t>(k));
    for (int32_t m = 0; m < k; ++m) v[static_cast<size_t>(m)] = (37 * m) % 300;
    generators.push_back(v);
    VectorList list = make_list(k, generators);
    ArgumentStructureList structures;
    ASSERT_EQ(STATUS_SUCCESS, generate_subpower(algebra, list, &structures, nullptr, nullptr));
    const Closure slow = reference_closure(algebra, generators, k);
    EXPECT_EQ(300, list.count);
    EXPECT_EQ(list.count, structures.count);
    EXPECT_EQ(static_cast<size_t>(list.count) * static_cast<size_t>(k), list.data.size());
    EXPECT_EQ(slow.rows, rows_of(list));
    EXPECT_EQ(slow.derivations, derivations_of(structures));
  }
}

}  // namespace
