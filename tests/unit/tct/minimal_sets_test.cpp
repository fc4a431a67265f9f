// Minimal sets: vector_image, the two-element cases, a descent in a chain, beta
// inside alpha, and a set reached by several polynomials listed once.
#include <gtest/gtest.h>

#include "run/capture.h"
#include "tct/fixtures.h"
#include "tct/tct.h"

using namespace tct_test;

namespace {

std::vector<std::vector<int32_t>> rows_of(const VectorList& list) {
  std::vector<std::vector<int32_t>> rows;
  for (int32_t r = 0; r < list.count; ++r)
    rows.emplace_back(vector_at(list, r), vector_at(list, r) + list.length);
  return rows;
}

}  // namespace

TEST(VectorImage, DistinctValuesAscending) {
  struct Case {
    std::vector<int32_t> values;
    std::vector<int32_t> image;
  };
  const Case cases[] = {
      {{3, 1, 3, 0}, {0, 1, 3}}, {{5}, {5}}, {{2, 2, 2}, {2}}, {{4, 3, 2, 1}, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    std::vector<int32_t> out(c.values.size(), -1);
    int32_t k = vector_image(static_cast<int32_t>(c.values.size()), c.values.data(), out.data());
    out.resize(static_cast<size_t>(k));
    EXPECT_EQ(c.image, out);
  }
}

TEST(ComputeMinimalSets, TwoElementAlgebrasHaveTheWholeSet) {
  for (Algebra (*build)() : {semilattice2, lattice2, boolean2, z2, unary2}) {
    test_capture::ChannelCapture capture(0, 3);
    Algebra a = build();
    VectorList result;
    ASSERT_EQ(STATUS_SUCCESS, compute_minimal_sets(a, zero_partition(2), one_partition(2), result));
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1}}), rows_of(result));
    std::string log = test_capture::read_all(log_file);
    EXPECT_NE(log.find("\n .   M  0: { 0, 1}"), std::string::npos) << log;
    EXPECT_NE(log.find("This quotient has 1 minimal set(s), they are of size 2."),
              std::string::npos);
    EXPECT_EQ(log.find("Smaller set found: "), std::string::npos);
  }
}

TEST(ComputeMinimalSets, ChainDescendsToAPrimeQuotient) {
  // The chain 0 < 1 < 2 with alpha zero and beta {0,1}{2}: x ^ 1 maps A onto
  // {0,1} and keeps the pair (0,1); x v 1 collapses it.
  test_capture::ChannelCapture capture(0, 3);
  Algebra a = chain_product({3});
  Partition beta;
  beta.size = 3;
  beta.entries = {0, 0, 2};
  VectorList result;
  ASSERT_EQ(STATUS_SUCCESS, compute_minimal_sets(a, zero_partition(3), beta, result));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1}}), rows_of(result));
  std::string log = test_capture::read_all(log_file);
  EXPECT_NE(log.find("Smaller set found: { 0, 1}"), std::string::npos) << log;
}

TEST(ComputeMinimalSets, BetaInsideAlphaListsNothing) {
  test_capture::ChannelCapture capture(0, 3);
  Algebra a = lattice2();
  VectorList result;
  ASSERT_EQ(STATUS_SUCCESS, compute_minimal_sets(a, one_partition(2), one_partition(2), result));
  EXPECT_EQ(0, result.count);
  EXPECT_EQ(2, result.length);
  EXPECT_NE(test_capture::read_all(log_file).find(
                "This quotient has 0 minimal set(s), they are of size 2."),
            std::string::npos);
}

TEST(ComputeMinimalSets, ZThreeSetsAreListedOnce) {
  // Z_3: every non-constant polynomial x -> +-x + c is a bijection, so A itself is
  // the one minimal set, reached by six polynomials.
  test_capture::ChannelCapture capture(0, 3);
  Algebra a = cyclic_group(3);
  VectorList result;
  ASSERT_EQ(STATUS_SUCCESS, compute_minimal_sets(a, zero_partition(3), one_partition(3), result));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1, 2}}), rows_of(result));
}

TEST(ComputeMinimalSets, BooleanLatticeHasTwoMinimalSetsPerAtom) {
  // 2x2 (elements 0, 1, 2, 3 with 0 bottom, 3 top, atoms 1 and 2): for alpha zero
  // and beta the kernel of the projection onto the first coordinate, the minimal
  // sets are {0,1} and {2,3}.
  test_capture::ChannelCapture capture(0, 3);
  Algebra a = chain_product({2, 2});
  Partition beta;
  beta.size = 4;
  beta.entries = {0, 0, 2, 2};  // same second coordinate
  VectorList result;
  ASSERT_EQ(STATUS_SUCCESS, compute_minimal_sets(a, zero_partition(4), beta, result));
  std::vector<std::vector<int32_t>> rows = rows_of(result);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1}, {2, 3}}), rows);
}
