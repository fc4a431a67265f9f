// Product congruences: the cases worked out by hand, repeated vectors, the printed
// result, and a cross-check of the hashed computation against the pairwise block
// merging on random lists and partitions.
#include <gtest/gtest.h>

#include <random>

#include "congruence/congruence.h"
#include "construct/construct.h"
#include "construct/fixtures.h"
#include "run/capture.h"

using construct_test::make_list;
using construct_test::make_partition;
using test_capture::ChannelCapture;

namespace {

// The pairwise definition: merge the blocks of every related pair.
std::vector<int32_t> pairwise_product(const VectorList& universe,
                                      const std::vector<Partition>& thetas) {
  const int32_t n = universe.count;
  std::vector<int32_t> p(static_cast<size_t>(n));
  // Every index starts as a block of its own, labelled by itself, so a vector related to no other
  // keeps its own index in the result.
  for (int32_t e = 0; e < n; ++e) p[static_cast<size_t>(e)] = e;
  for (int32_t e = 0; e < n; ++e) {
    for (int32_t f = 0; f < n; ++f) {
      bool related = true;
      // Each component of a vector is an element number in its own coordinate, so it serves as the
      // index into that coordinate's partition and must be below its size. One coordinate with
      // differing labels is enough to keep the pair apart; the labels are only compared, so any
      // labelling would do here.
      for (int32_t i = 0; i < universe.length; ++i) {
        const std::vector<int32_t>& t = thetas[static_cast<size_t>(i)].entries;
        if (t[static_cast<size_t>(vector_at(universe, e)[i])] !=
            t[static_cast<size_t>(vector_at(universe, f)[i])]) {
          related = false;
        }
      }
      if (related) join_blocks(e, f, n, p.data());
    }
  }
  return p;
}

// The second coordinate runs fastest: the vector (a, b) stands at index 3a + b, so (1, 0) is index
// 3 and (1, 2) is index 5. The expected vectors and the printed blocks below depend on this order.
VectorList product_2x3() {
  return make_list(2, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}});
}

}  // namespace

// Each expected entry is the least index of the block that its vector lies in. In "one x zero",
// index 4 is (1, 1) and index 1 is (0, 1): both first labels are 0 and both second labels are 1,
// so entry 4 is 1.
TEST(ProductCongruence, HandWorkedCases) {
  struct Case {
    const char* name;
    std::vector<int32_t> theta0, theta1, expected;
  };
  const Case kCases[] = {
      {"zero x zero", {0, 1}, {0, 1, 2}, {0, 1, 2, 3, 4, 5}},
      {"one x one", {0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      // Related exactly when the second entries are equal.
      {"one x zero", {0, 0}, {0, 1, 2}, {0, 1, 2, 0, 1, 2}},
      // Related exactly when the first entries are equal.
      {"zero x one", {0, 1}, {0, 0, 0}, {0, 0, 0, 3, 3, 3}},
      // {0,2}{1} on the second coordinate.
      {"one x {0,2}{1}", {0, 0}, {0, 1, 0}, {0, 1, 0, 0, 1, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(1, 2);
    VectorList universe = product_2x3();
    // Partition i belongs to coordinate i. The call passes a bare pointer without a count, so the
    // vector must hold at least universe.length partitions.
    std::vector<Partition> thetas = {make_partition(c.theta0), make_partition(c.theta1)};
    std::vector<int32_t> result;
    ASSERT_EQ(STATUS_SUCCESS, product_congruence(universe, thetas.data(), result));
    EXPECT_EQ(c.expected, result);
  }
}

TEST(ProductCongruence, WritesSectionAndResult) {
  ChannelCapture capture(1, 2);
  VectorList universe = product_2x3();
  std::vector<Partition> thetas = {make_partition({0, 0}), make_partition({0, 1, 2})};
  std::vector<int32_t> result;
  ASSERT_EQ(STATUS_SUCCESS, product_congruence(universe, thetas.data(), result));
  EXPECT_EQ(
      "\n . [ Computing a product congruence."
      "\n . ] End of computing a product congruence."
      "\n . > Product=|0-3|1-4|2-5| ( 3 block(s))",
      capture.log());
  // The results channel gets the result line alone, while the log also carries the two section
  // lines, with the result after the closing one.
  EXPECT_EQ("\n . > Product=|0-3|1-4|2-5| ( 3 block(s))", capture.results());
  EXPECT_EQ(1, message_depth);
}

TEST(ProductCongruence, RepeatedAndSubsetVectors) {
  ChannelCapture capture(1, 2);
  // A subset of {0..3} x {0..2} with (2,1) twice; theta0 = {0,1}{2,3}, theta1 zero.
  VectorList universe = make_list(2, {{2, 1}, {0, 0}, {1, 0}, {3, 1}, {2, 1}, {3, 2}});
  // The label pairs of the six vectors are (2,1), (0,0), (0,0), (2,1), (2,1), (2,2). Indices 0, 3
  // and 4 therefore share a block, 1 and 2 share another, and 5 stays alone; the second copy of
  // (2,1) gets the index of the first.
  std::vector<Partition> thetas = {make_partition({0, 0, 2, 2}), make_partition({0, 1, 2})};
  std::vector<int32_t> result;
  ASSERT_EQ(STATUS_SUCCESS, product_congruence(universe, thetas.data(), result));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 0, 0, 5}), result);
}

TEST(ProductCongruence, AgreesWithPairwiseMergingOnRandomLists) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    ChannelCapture capture(3, 0);
    const int32_t k = 1 + round % 4;
    std::uniform_int_distribution<int32_t> size_pick(1, 4);
    std::vector<int32_t> sizes;
    std::vector<Partition> thetas;
    for (int32_t i = 0; i < k; ++i) {
      int32_t s = size_pick(random);
      sizes.push_back(s);
      std::uniform_int_distribution<int32_t> label(0, s - 1);
      std::vector<int32_t> entries(static_cast<size_t>(s));
      for (int32_t& v : entries) v = label(random);
      // Raw draws are arbitrary labels, such as {1, 1, 0} for the blocks {0,1} and {2}. They are
      // brought to one form before product_congruence sees them.
      to_least_elements(s, entries.data());
      thetas.push_back(make_partition(entries));
    }
    VectorList universe;
    universe.length = k;
    universe.count = 1 + round % 30;
    for (int32_t e = 0; e < universe.count; ++e) {
      for (int32_t i = 0; i < k; ++i) {
        // The bound keeps each component inside its partition. Repeated vectors are certain in
        // some rounds: with one coordinate there are at most four distinct vectors, but up to 29
        // are drawn.
        std::uniform_int_distribution<int32_t> entry(0, sizes[static_cast<size_t>(i)] - 1);
        universe.data.push_back(entry(random));
      }
    }
    std::vector<int32_t> result;
    ASSERT_EQ(STATUS_SUCCESS, product_congruence(universe, thetas.data(), result));
    // The vectors are compared entry by entry, so the block labels must agree as well as the
    // partition.
    ASSERT_EQ(pairwise_product(universe, thetas), result) << "round " << round;
  }
}
