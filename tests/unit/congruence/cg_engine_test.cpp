// The union-find engine of Cg(X) against brute force over all pairs and against
// the closure engine, on random algebras and on every pair of a few larger ones.
#include "congruence/congruence_test_support.h"

namespace {

using namespace cong_test;
using Vec = std::vector<int32_t>;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Small n keeps the brute force affordable, as it walks every partition and picks the congruence
// containing the pairs that has the most blocks.
TEST(GenerateCongruence, UnionFindMatchesBruteForceOnSmallRandomAlgebras) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    int32_t n = 1 + round % 4;
    Algebra a = random_algebra(rng, n, 1 + round % 3, 2);
    Pairs pairs;
    std::uniform_int_distribution<int32_t> element(0, n - 1);
    std::set<std::pair<int32_t, int32_t>> used;
    // The same remainder sets the operation count, so round 3 has one operation and no pairs, and
    // the expected result leaves every element alone in its block.
    for (int k = 0; k < round % 3; ++k) {
      std::pair<int32_t, int32_t> p{element(rng), element(rng)};
      // Drops exact repeats only: (1,2) and (2,1) can both stay, and so can (2,2).
      if (used.insert(p).second) pairs.push_back(p);
    }
    SCOPED_TRACE(algebra_text(a));
    EXPECT_EQ(brute_force_cg(a, pairs), generate_cg(a, pairs, false));
  }
}

TEST(GenerateCongruence, UnionFindAndClosureEngineGiveTheSamePartition) {
  std::mt19937 rng(99);
  for (int round = 0; round < 400; ++round) {
    int32_t n = 2 + round % 7;
    Algebra a = random_algebra(rng, n, 1 + round % 3, round % 2 == 0 ? 2 : 3);
    // The added cycle spreads a merge: for n = 6, joining 0 and 2 forces 1 with 3, then 2 with 4.
    if (round % 5 == 0)
      a.operations.push_back(unary_operation(n, [n](int32_t x) { return (x + 1) % n; }));
    Pairs pairs;
    std::uniform_int_distribution<int32_t> element(0, n - 1);
    std::set<std::pair<int32_t, int32_t>> used;
    for (int k = 0; k < 1 + round % 2; ++k) {
      std::pair<int32_t, int32_t> p{element(rng), element(rng)};
      if (used.insert(p).second) pairs.push_back(p);
    }
    SCOPED_TRACE(algebra_text(a));
    Vec fast = generate_cg(a, pairs, false);
    Vec engine = generate_cg(a, pairs, true);
    // generate_cg returns an empty vector on failure, so without this check two failed runs would
    // compare equal.
    ASSERT_EQ(static_cast<size_t>(n), fast.size());
    EXPECT_EQ(engine, fast);
  }
  // Lattices and groups of moderate size, every pair.
  std::vector<Algebra> algebras = {chain_product({3, 4}), cyclic_group(10), m3_lattice(),
                                   n5_lattice()};
  // Starting y at x covers the trivial pairs and skips mirrored ones, giving 78 pairs for the
  // 12-element chain product.
  for (const Algebra& a : algebras)
    for (int32_t x = 0; x < a.size; ++x)
      for (int32_t y = x; y < a.size; ++y) {
        SCOPED_TRACE(testing::Message() << algebra_text(a) << x << "," << y);
        EXPECT_EQ(generate_cg(a, {{x, y}}, true), generate_cg(a, {{x, y}}, false));
      }
}

}  // namespace
