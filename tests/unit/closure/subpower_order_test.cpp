// The order in which the closure engine finds vectors: small cases worked out by
// hand tuple by tuple, the whole log of one run, and random small algebras checked
// against a step-by-step walk through the passes (numbering and records) and
// against a plain fixed-point closure (the set).
#include <gtest/gtest.h>

#include <random>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"

namespace {

using namespace closure_test;
using test_capture::ChannelCapture;

struct RunResult {
  StatusCode status;
  Rows rows;
  std::vector<Derivation> derivations;
};

RunResult run_engine(const Algebra& algebra, int32_t k, const Rows& generators) {
  VectorList list = make_list(k, generators);
  ArgumentStructureList structures;
  StatusCode status = generate_subpower(algebra, list, &structures, nullptr, nullptr);
  EXPECT_EQ(list.count, structures.count);
  EXPECT_EQ(static_cast<size_t>(list.count) * static_cast<size_t>(k), list.data.size());
  return {status, closure_test::rows_of(list), closure_test::derivations_of(structures)};
}

// Negation (f0, unary) and meet (f1, binary) on {0, 1}, generator (0,1) in A^2.
// Pass 1 (L=0, H=1): f0(0) = (1,0) is V1; f1(0,0) = V0.
// Pass 2 (L=1, H=2): f0(1) = V0; f1 tries (1,0) = (0,0), new: V2; then (0,1), (1,1).
// Pass 3 (L=2, H=3): f0(2) = (1,1), new: V3; f1 finds nothing new.
// Pass 4 (L=3, H=4): nothing new.
TEST(GenerateSubpower, HandWorkedUnaryAndBinary) {
  ChannelCapture capture(0, 0);
  RunResult result = run_engine(negation_and_meet(), 2, {{0, 1}});
  EXPECT_EQ(STATUS_SUCCESS, result.status);
  EXPECT_EQ((Rows{{0, 1}, {1, 0}, {0, 0}, {1, 1}}), result.rows);
  EXPECT_EQ((std::vector<Derivation>{{-1, {}}, {0, {0}}, {1, {1, 0}}, {0, {2}}}),
            result.derivations);
}

// A constant 1 (f0) ahead of x+y mod 3 (f1), no generators, in A^1.
// Pass 1 (L=0, H=0): f0() = (1) is V0; f1 is applied once, to (0,0): (2) is V1.
// Pass 2 (L=0, H=2): f0() found; f1: (0,0) = 2, (1,0) = 2+1 = 0 new: V2; (0,1), (1,1).
// Pass 3 (L=2, H=3): nothing new.
Algebra constant_then_sum() {
  Algebra algebra;
  algebra.size = 3;
  algebra.operations.push_back(make_operation(0, {1}));
  algebra.operations.push_back(make_operation(2, {0, 1, 2, 1, 2, 0, 2, 0, 1}));
  return algebra;
}

TEST(GenerateSubpower, HandWorkedNullaryWithoutGenerators) {
  ChannelCapture capture(0, 0);
  RunResult result = run_engine(constant_then_sum(), 1, {});
  EXPECT_EQ(STATUS_SUCCESS, result.status);
  EXPECT_EQ((Rows{{1}, {2}, {0}}), result.rows);
  EXPECT_EQ((std::vector<Derivation>{{0, {}}, {1, {0, 0}}, {1, {1, 0}}}), result.derivations);
}

TEST(GenerateSubpower, DegenerateCases) {
  ChannelCapture capture(0, 0);
  Algebra meet;
  meet.size = 2;
  meet.operations.push_back(make_operation(2, {0, 0, 0, 1}));
  // No generators and no nullary operation: nothing at all.
  RunResult empty = run_engine(meet, 3, {});
  EXPECT_EQ(STATUS_SUCCESS, empty.status);
  EXPECT_TRUE(empty.rows.empty());
  // No operations: the generators themselves.
  Algebra bare;
  bare.size = 3;
  RunResult gens = run_engine(bare, 2, {{0, 2}, {1, 1}});
  EXPECT_EQ(STATUS_SUCCESS, gens.status);
  EXPECT_EQ((Rows{{0, 2}, {1, 1}}), gens.rows);
  // One element: capacity 2, the generator alone.
  Algebra one;
  one.size = 1;
  one.operations.push_back(make_operation(2, {0}));
  one.operations.push_back(make_operation(0, {0}));
  RunResult single = run_engine(one, 4, {{0, 0, 0, 0}});
  EXPECT_EQ(STATUS_SUCCESS, single.status);
  EXPECT_EQ((Rows{{0, 0, 0, 0}}), single.rows);
}

// The log of a run from `generators` in A^k started at `depth` with verbosity
// `level`; the run must succeed with `count` vectors and close the section it opens.
std::string log_of_run(const Algebra& algebra, int32_t k, const Rows& generators, int32_t count,
                       int32_t depth, int32_t level) {
  ChannelCapture capture(depth, level);
  VectorList list = make_list(k, generators);
  EXPECT_EQ(STATUS_SUCCESS, generate_subpower(algebra, list, nullptr, nullptr, nullptr));
  EXPECT_EQ(count, list.count);
  EXPECT_EQ(depth, message_depth);
  return capture.log();
}

// The whole log of the hand-worked run at depth 0, every line from the message kinds.
TEST(GenerateSubpower, LogOfARun) {
  EXPECT_EQ(
      "\n [ Brellin's routine invoked."
      "\n . < Power: 2"
      "\n .   The 1 generators:"
      "\n .   G    0: ( 0, 1)"
      "\n . > Newly generated elements: "
      "\n . > V    1: ( 1, 0)"
      "\n .           = f0( 0)"
      "\n . > V    2: ( 0, 0)"
      "\n .           = f1( 1, 0)"
      "\n . > V    3: ( 1, 1)"
      "\n .           = f0( 2)"
      "\n ] Brellin's routine finished."
      "\n > The generated subpower contains 4 vector(s).",
      log_of_run(negation_and_meet(), 2, {{0, 1}}, 4, 0, 9));
}

TEST(GenerateSubpower, LogOfANullaryOperation) {
  EXPECT_EQ(
      "\n [ Brellin's routine invoked."
      "\n . < Power: 1"
      "\n .   The 0 generators:"
      "\n . > Newly generated elements: "
      "\n . > V    0: ( 1)"
      "\n .           = f0()"
      "\n . > V    1: ( 2)"
      "\n .           = f1( 0, 0)"
      "\n . > V    2: ( 0)"
      "\n .           = f1( 1, 0)"
      "\n ] Brellin's routine finished."
      "\n > The generated subpower contains 3 vector(s).",
      log_of_run(constant_then_sum(), 1, {}, 3, 0, 9));
}

// Below the verbosity the vector lines reach no channel; the run is the same.
TEST(GenerateSubpower, QuietRunWritesOnlyTheTopLines) {
  EXPECT_EQ(
      "\n . [ Brellin's routine invoked."
      "\n . ] Brellin's routine finished."
      "\n . > The generated subpower contains 4 vector(s).",
      log_of_run(negation_and_meet(), 2, {{0, 1}}, 4, 1, 1));
}

struct RandomShape {
  int32_t n;
  std::vector<int32_t> arities;
  int32_t k;
  int32_t generators;
};

const RandomShape kShapes[] = {
    {2, {2}, 3, 2},       {3, {2}, 2, 1},    {3, {1, 2}, 3, 2}, {4, {2}, 2, 2},
    {4, {1, 1}, 3, 1},    {2, {0, 2}, 4, 1}, {3, {2, 0}, 2, 0}, {4, {0, 1, 2}, 2, 0},
    {3, {2, 2}, 3, 3},    {2, {1}, 5, 3},    {4, {2}, 1, 1},    {3, {0, 0, 2}, 2, 1},
};

// Random small algebras (fixed seed): the engine's numbering and records equal the
// step-by-step walk, and its set equals the fixed-point closure.
TEST(GenerateSubpower, MatchesSlowClosuresOnRandomAlgebras) {
  ChannelCapture capture(0, 0);
  std::mt19937 rng(20261222);
  for (const RandomShape& shape : kShapes) {
    for (int round = 0; round < 25; ++round) {
      Algebra algebra = closure_test::random_algebra(rng, shape.n, shape.arities);
      Rows generators = closure_test::random_generators(rng, shape.n, shape.k, shape.generators);
      SCOPED_TRACE(closure_test::describe(algebra, generators));
      RunResult result = run_engine(algebra, shape.k, generators);
      ASSERT_EQ(STATUS_SUCCESS, result.status);
      closure_test::Walk walk = closure_test::literal_closure(algebra, generators, shape.k);
      ASSERT_EQ(walk.rows, result.rows);
      ASSERT_EQ(walk.derivations, result.derivations);
      auto set = closure_test::fixed_point(algebra, generators, shape.k);
      ASSERT_EQ(set, std::set<std::vector<int32_t>>(result.rows.begin(), result.rows.end()));
    }
  }
}

// Each coordinate repeated `copies` times gives the same subpower, numbered alike.
// Over 4 elements 3 coordinates take 6 bits: small enough for a bit set from the
// start; widened 3 times they take 18 bits (a 32-bit key looked up in the index),
// 6 times 36 bits (a 64-bit key), 12 and 40 times 2 and 4 words of 64 bits, and
// 300 times (1,800 bits) more words than are packed (whole rows).
TEST(GenerateSubpower, LongVectorsNumberedAlike) {
  ChannelCapture capture(0, 0);
  std::mt19937 rng(4711);
  for (int32_t copies : {3, 6, 12, 40, 300}) {
    for (int round = 0; round < 20; ++round) {
      Algebra algebra = closure_test::random_algebra(rng, 4, {2, 1});
      Rows generators = closure_test::random_generators(rng, 4, 3, 2);
      SCOPED_TRACE(closure_test::describe(algebra, generators));
      RunResult narrow = run_engine(algebra, 3, generators);
      RunResult wide = run_engine(algebra, 3 * copies, widened(generators, copies));
      ASSERT_EQ(STATUS_SUCCESS, wide.status);
      ASSERT_EQ(widened(narrow.rows, copies), wide.rows);
      ASSERT_EQ(narrow.derivations, wide.derivations);
    }
  }
}

// The index grows several times on the way to all of A^5; the engine still agrees
// with the walk.
TEST(GenerateSubpower, GrowsToAllOfThePower) {
  ChannelCapture capture(0, 0);
  // x*y + 1 mod 3: generates all of A^5 from these three vectors.
  const Algebra algebra = closure_test::make_algebra(
      3, {closure_test::binary(3, [](int32_t x, int32_t y) { return (x * y + 1) % 3; })});
  Rows generators = {{0, 1, 2, 0, 1}, {1, 1, 0, 2, 2}, {2, 0, 0, 1, 2}};
  RunResult result = run_engine(algebra, 5, generators);
  closure_test::Walk walk = closure_test::literal_closure(algebra, generators, 5);
  EXPECT_EQ(walk.rows, result.rows);
  EXPECT_EQ(walk.derivations, result.derivations);
  EXPECT_EQ(243u, result.rows.size());
}

}  // namespace

namespace {

// 2xy + x + 1 on 3 elements generates 1,089 vectors of A^8 from these three. Their
// 16-bit keys start in the index and move to a bit set once it costs no more (at
// 1,024 vectors); the same run widened five times (80 bits, two words) stays with
// the index all along. Both number alike.
TEST(GenerateSubpower, MovingToTheBitSetKeepsTheNumbering) {
  ChannelCapture capture(0, 0);
  const Algebra algebra = closure_test::groupoid_2xy_x_1();
  Rows generators = {{0, 1, 2, 0, 1, 2, 0, 1}, {1, 1, 0, 2, 2, 0, 1, 2}, {2, 0, 0, 1, 2, 2, 1, 0}};
  RunResult narrow = run_engine(algebra, 8, generators);
  RunResult wide = run_engine(algebra, 40, widened(generators, 5));
  ASSERT_EQ(STATUS_SUCCESS, narrow.status);
  EXPECT_EQ(1089u, narrow.rows.size());
  EXPECT_EQ(widened(narrow.rows, 5), wide.rows);
  EXPECT_EQ(narrow.derivations, wide.derivations);
}

}  // namespace

namespace {

// More than 256 elements: coordinates of 9 bits, so vectors of length 9 and 20 are
// compared as whole rows. The successor generates 300 vectors at either length.
TEST(GenerateSubpower, LargeElementsAsWholeRows) {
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
    RunResult result = run_engine(algebra, k, generators);
    closure_test::Walk walk = closure_test::literal_closure(algebra, generators, k);
    ASSERT_EQ(STATUS_SUCCESS, result.status);
    EXPECT_EQ(300u, result.rows.size());
    EXPECT_EQ(walk.rows, result.rows);
    EXPECT_EQ(walk.derivations, result.derivations);
  }
}

}  // namespace
