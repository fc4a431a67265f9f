// Factor algebras: by the zero, the one and two-block congruences, a nullary and a
// ternary operation, Z_6 modulo {0,3}{1,4}{2,5} = Z_3, and a cross-check against the
// naive evaluation on representatives for random algebras and partitions.
#include <gtest/gtest.h>

#include <random>

#include "construct/construct.h"
#include "construct/fixtures.h"
#include "run/capture.h"

using construct_test::make_algebra;
using construct_test::make_operation;
using test_capture::ChannelCapture;

namespace {

// Z_n with addition and the successor.
Algebra cyclic_group(int32_t n) {
  std::vector<int32_t> sum(static_cast<size_t>(n * n));
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t y = 0; y < n; ++y) sum[static_cast<size_t>(x + n * y)] = (x + y) % n;
  }
  std::vector<int32_t> successor(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) successor[static_cast<size_t>(x)] = (x + 1) % n;
  return make_algebra(n, {make_operation(2, sum), make_operation(1, successor)});
}

// The factor algebra of Z_4 with a constant 3 (its third operation) modulo `theta`.
void factor_of_z4_with_constant_three(const std::vector<int32_t>& theta, Algebra& f) {
  Algebra a = cyclic_group(4);
  a.operations.push_back(make_operation(0, {3}));
  ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(a, theta.data(), f));
}

}  // namespace

TEST(BuildFactorAlgebra, ZeroCongruenceGivesACopy) {
  ChannelCapture capture(1, 2);
  Algebra a = cyclic_group(5);
  a.operations.push_back(make_operation(0, {3}));
  const std::vector<int32_t> zero = {0, 1, 2, 3, 4};
  Algebra f;
  ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(a, zero.data(), f));
  EXPECT_EQ(5, f.size);
  ASSERT_EQ(3u, f.operations.size());
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(a.operations[j].arity, f.operations[j].arity);
    EXPECT_EQ(a.operations[j].table, f.operations[j].table);
  }
  EXPECT_EQ("", capture.log());
}

TEST(BuildFactorAlgebra, OneCongruenceGivesOneElement) {
  ChannelCapture capture(1, 2);
  Algebra f;
  ASSERT_NO_FATAL_FAILURE(factor_of_z4_with_constant_three({0, 0, 0, 0}, f));
  EXPECT_EQ(1, f.size);
  ASSERT_EQ(3u, f.operations.size());
  EXPECT_EQ((std::vector<int32_t>{0}), f.operations[0].table);
  EXPECT_EQ((std::vector<int32_t>{0}), f.operations[1].table);
  EXPECT_EQ((std::vector<int32_t>{0}), f.operations[2].table);
}

TEST(BuildFactorAlgebra, TwoBlocksZeroTwoAndOneThree) {
  ChannelCapture capture(1, 2);
  // Z_4 modulo 2 with a constant 3: block 0 = {0,2} (represented by 0), block 1 =
  // {1,3} (represented by 1); the constant 3 lies in block 1.
  Algebra f;
  ASSERT_NO_FATAL_FAILURE(factor_of_z4_with_constant_three({0, 1, 0, 1}, f));
  EXPECT_EQ(2, f.size);
  ASSERT_EQ(3u, f.operations.size());
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 0}), f.operations[0].table);
  EXPECT_EQ((std::vector<int32_t>{1, 0}), f.operations[1].table);
  EXPECT_EQ(0, f.operations[2].arity);
  EXPECT_EQ((std::vector<int32_t>{1}), f.operations[2].table);
}

TEST(BuildFactorAlgebra, ZSixModuloZeroThreeIsZThree) {
  ChannelCapture capture(1, 2);
  Algebra a = cyclic_group(6);
  // Any labelling is accepted: here the blocks {0,3}, {1,4}, {2,5} carry labels 7, 9, 8.
  const std::vector<int32_t> theta = {7, 9, 8, 7, 9, 8};
  Algebra f;
  ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(a, theta.data(), f));
  EXPECT_EQ(3, f.size);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1, 2, 0, 2, 0, 1}), f.operations[0].table);
  EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), f.operations[1].table);
}

TEST(BuildFactorAlgebra, TernaryArgumentOrder) {
  ChannelCapture capture(1, 2);
  // On 4 elements modulo {0,1}{2,3}: p1(x,y,z) = x and p3(x,y,z) = z. In the factor,
  // index b0 + 2 b1 + 4 b2 must hold b0 and b2 respectively.
  std::vector<int32_t> first(64), third(64);
  for (int32_t t = 0; t < 64; ++t) {
    first[static_cast<size_t>(t)] = t % 4;
    third[static_cast<size_t>(t)] = t / 16;
  }
  Algebra a = make_algebra(4, {make_operation(3, first), make_operation(3, third)});
  const std::vector<int32_t> theta = {0, 0, 2, 2};
  Algebra f;
  ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(a, theta.data(), f));
  EXPECT_EQ(2, f.size);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1, 0, 1, 0, 1}), f.operations[0].table);
  EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1}), f.operations[1].table);
}

TEST(BuildFactorAlgebra, NoOperations) {
  ChannelCapture capture(1, 2);
  Algebra a = make_algebra(3, {});
  const std::vector<int32_t> theta = {0, 0, 2};
  Algebra f;
  ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(a, theta.data(), f));
  EXPECT_EQ(2, f.size);
  EXPECT_TRUE(f.operations.empty());
}

// A partition that is no congruence still gives the table on the representatives.
TEST(BuildFactorAlgebra, AgreesWithNaiveEvaluationOnRandomAlgebras) {
  std::mt19937 random(6);
  for (int round = 0; round < 300; ++round) {
    ChannelCapture capture(3, 0);
    const int32_t n = 1 + round % 5;
    Algebra a = construct_test::random_algebra(random, n, {0, 1, 2, 3});
    std::uniform_int_distribution<int32_t> label(0, n - 1);
    std::vector<int32_t> theta(static_cast<size_t>(n));
    for (int32_t& v : theta) v = label(random);
    Algebra f;
    ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(a, theta.data(), f));
    SCOPED_TRACE(construct_test::algebra_text(a));
    // Naive: blocks numbered in order of least elements, representatives the least.
    std::vector<int32_t> block(static_cast<size_t>(n), -1), representative;
    for (int32_t x = 0; x < n; ++x) {
      if (block[static_cast<size_t>(x)] >= 0) continue;
      int32_t b = static_cast<int32_t>(representative.size());
      representative.push_back(x);
      for (int32_t y = x; y < n; ++y) {
        if (theta[static_cast<size_t>(y)] == theta[static_cast<size_t>(x)]) {
          block[static_cast<size_t>(y)] = b;
        }
      }
    }
    const int32_t m = static_cast<int32_t>(representative.size());
    ASSERT_EQ(m, f.size);
    for (size_t j = 0; j < a.operations.size(); ++j) {
      const int32_t r = a.operations[j].arity;
      ASSERT_EQ(construct_test::table_size(m, r),
                static_cast<int64_t>(f.operations[j].table.size()));
      for (int64_t t = 0; t < construct_test::table_size(m, r); ++t) {
        std::vector<int32_t> arguments;
        for (int32_t b : construct_test::tuple_of(t, m, r)) {
          arguments.push_back(representative[static_cast<size_t>(b)]);
        }
        int32_t value = construct_test::evaluate(a.operations[j], n, arguments);
        ASSERT_EQ(block[static_cast<size_t>(value)], f.operations[j].table[static_cast<size_t>(t)])
            << "operation " << j << " entry " << t;
      }
    }
  }
}
