// The order in which the closure engine finds vectors: small cases worked out by
// hand tuple by tuple (with unary, binary, ternary and nullary operations: the
// numbering, the records, the whole log, the terms, a callback stopping the run),
// and random small algebras checked against the reference closure (numbering and
// records) and against a plain fixed-point closure (the set).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"

namespace {

using namespace closure_test;
using test_capture::ChannelCapture;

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
// reference closure's, and its set equals the fixed-point closure.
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
      const Closure slow = reference_closure(algebra, generators, shape.k);
      ASSERT_EQ(slow.rows, result.rows);
      ASSERT_EQ(slow.derivations, result.derivations);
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
// with the reference closure.
TEST(GenerateSubpower, GrowsToAllOfThePower) {
  ChannelCapture capture(0, 0);
  // x*y + 1 mod 3: generates all of A^5 from these three vectors.
  const Algebra algebra = closure_test::make_algebra(
      3, {closure_test::binary(3, [](int32_t x, int32_t y) { return (x * y + 1) % 3; })});
  Rows generators = {{0, 1, 2, 0, 1}, {1, 1, 0, 2, 2}, {2, 0, 0, 1, 2}};
  RunResult result = run_engine(algebra, 5, generators);
  const Closure slow = reference_closure(algebra, generators, 5);
  EXPECT_EQ(slow.rows, result.rows);
  EXPECT_EQ(slow.derivations, result.derivations);
  EXPECT_EQ(243u, result.rows.size());
}

// A = {0,1,2,3}: f0 = 1 (nullary), f1(x) = 2x mod 4, f2(x,y,z) = x+y+z mod 4. No
// generators, in A^1.
// Pass 1 (L=0, H=0): f0() = 1 is V0; f1 is applied once, to (0): 2 is V1; f2 once,
//   to (0,0,0): 1+1+1 = 3 is V2.
// Pass 2 (L=0, H=3): f0() found; f1(0) = 2, f1(1) = 4 mod 4 = 0 is V3, f1(2) = 6 mod 4
//   = 2; f2 finds nothing new (all of A is there).
// Pass 3 (L=3, H=4): nothing new.
Algebra constant_double_sum() {
  Algebra algebra;
  algebra.size = 4;
  algebra.operations.push_back(make_operation(0, {1}));
  algebra.operations.push_back(make_operation(1, {0, 2, 0, 2}));
  std::vector<int32_t> sum(64);
  for (int32_t i = 0; i < 64; ++i) sum[static_cast<size_t>(i)] = (i % 4 + i / 4 % 4 + i / 16) % 4;
  algebra.operations.push_back(make_operation(3, sum));
  return algebra;
}

// A = {0,...,5}: f0 = 0 (nullary), f1(x) = x+3 mod 6, f2(x,y,z) = x+2y+4z mod 6.
// Generator (1) in A^1.
// Pass 1 (L=0, H=1): f0() = 0 is V1; f1(0) = 4 is V2; f2(0,0,0) = 1+2+4 = 7 = 1 found.
// Pass 2 (L=1, H=3): f0() found; f1(1) = 3 is V3, f1(2) = 7 = 1 found. f2 starts at
//   (1,0,0) = 0+2+4 = 0 found; (2,0,0) = 4+2+4 = 4 found; (0,1,0): position 1 holds a
//   vector of the last pass, so position 0 starts at 0: 1+0+4 = 5 is V4; (1,1,0) =
//   0+0+4 = 4 found; (2,1,0) = 4+0+4 = 2 is V5. All of A is there now.
// Pass 3 (L=3, H=6): nothing new.
Algebra constant_shift_mix() {
  Algebra algebra;
  algebra.size = 6;
  algebra.operations.push_back(make_operation(0, {0}));
  algebra.operations.push_back(make_operation(1, {3, 4, 5, 0, 1, 2}));
  std::vector<int32_t> mix(216);
  for (int32_t i = 0; i < 216; ++i) {
    mix[static_cast<size_t>(i)] = (i % 6 + 2 * (i / 6 % 6) + 4 * (i / 36)) % 6;
  }
  algebra.operations.push_back(make_operation(3, mix));
  return algebra;
}

struct HandCase {
  const char* name;
  Algebra (*algebra)();
  Rows generators;
  Rows rows;
  std::vector<Derivation> made;
};

TEST(GenerateSubpowerHandWorked, NumberingAndRecords) {
  const HandCase cases[] = {
      {"no generators, ternary on vector 0 in pass 1", constant_double_sum, {},
       {{1}, {2}, {3}, {0}},
       {{0, {}}, {1, {0}}, {2, {0, 0, 0}}, {1, {1}}}},
      {"one generator, ternary odometer in pass 2", constant_shift_mix, {{1}},
       {{1}, {0}, {4}, {3}, {5}, {2}},
       {{-1, {}}, {0, {}}, {1, {0}}, {1, {1}}, {2, {0, 1, 0}}, {2, {2, 1, 0}}}},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(5, 0);
    Algebra algebra = c.algebra();
    VectorList list = make_list(1, c.generators);
    ArgumentStructureList structures;
    ASSERT_EQ(STATUS_SUCCESS, generate_subpower(algebra, list, &structures, nullptr, nullptr));
    EXPECT_EQ(c.rows, rows_of(list));
    EXPECT_EQ(c.made, derivations_of(structures));
    for (int32_t i = 0; i < structures.count; ++i) {
      EXPECT_EQ(i, structures.records[static_cast<size_t>(i)].element);
    }
    // The reference closure agrees with the hand-worked numbering.
    const Closure slow = reference_closure(algebra, c.generators, 1);
    EXPECT_EQ(c.rows, slow.rows);
    EXPECT_EQ(c.made, slow.derivations);
  }
}

TEST(GenerateSubpowerHandWorked, LogOfTheGeneratorRun) {
  ChannelCapture capture(0, 9);
  VectorList list = make_list(1, {{1}});
  ASSERT_EQ(STATUS_SUCCESS,
            generate_subpower(constant_shift_mix(), list, nullptr, nullptr, nullptr));
  EXPECT_EQ(
      "\n [ Brellin's routine invoked."
      "\n . < Power: 1"
      "\n .   The 1 generators:"
      "\n .   G    0: ( 1)"
      "\n . > Newly generated elements: "
      "\n . > V    1: ( 0)"
      "\n .           = f0()"
      "\n . > V    2: ( 4)"
      "\n .           = f1( 0)"
      "\n . > V    3: ( 3)"
      "\n .           = f1( 1)"
      "\n . > V    4: ( 5)"
      "\n .           = f2( 0, 1, 0)"
      "\n . > V    5: ( 2)"
      "\n .           = f2( 2, 1, 0)"
      "\n ] Brellin's routine finished."
      "\n > The generated subpower contains 6 vector(s).",
      capture.log());
  EXPECT_EQ(0, message_depth);
}

TEST(GenerateSubpowerHandWorked, LogWithoutGenerators) {
  ChannelCapture capture(1, 9);
  VectorList list = make_list(1, {});
  ASSERT_EQ(STATUS_SUCCESS,
            generate_subpower(constant_double_sum(), list, nullptr, nullptr, nullptr));
  EXPECT_EQ(
      "\n . [ Brellin's routine invoked."
      "\n . . < Power: 1"
      "\n . .   The 0 generators:"
      "\n . . > Newly generated elements: "
      "\n . . > V    0: ( 1)"
      "\n . .           = f0()"
      "\n . . > V    1: ( 2)"
      "\n . .           = f1( 0)"
      "\n . . > V    2: ( 3)"
      "\n . .           = f2( 0, 0, 0)"
      "\n . . > V    3: ( 0)"
      "\n . .           = f1( 1)"
      "\n . ] Brellin's routine finished."
      "\n . > The generated subpower contains 4 vector(s).",
      capture.log());
  // Only the lines at depth 1 are result lines for the results file.
  EXPECT_EQ("\n . > The generated subpower contains 4 vector(s).", capture.results());
}

TEST(GenerateSubpowerHandWorked, Terms) {
  struct TermCase {
    Algebra (*algebra)();
    Rows generators;
    int32_t index;
    const char* text;
  };
  const TermCase cases[] = {
      {constant_double_sum, {}, 0, "V0=(1)=f0()"},
      {constant_double_sum, {}, 2, "V2=(3)=f2(f0(),f0(),f0())"},
      {constant_double_sum, {}, 3, "V3=(0)=f1(f1(f0()))"},
      {constant_shift_mix, {{1}}, 0, "V0=(1)=G(1)"},
      {constant_shift_mix, {{1}}, 4, "V4=(5)=f2(G(1),f0(),G(1))"},
      {constant_shift_mix, {{1}}, 5, "V5=(2)=f2(f1(G(1)),f0(),G(1))"},
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.text);
    ChannelCapture capture(5, 0);
    VectorList list = make_list(1, c.generators);
    ArgumentStructureList structures;
    ASSERT_EQ(STATUS_SUCCESS,
              generate_subpower(c.algebra(), list, &structures, nullptr, nullptr));
    std::string text = "left over";
    ASSERT_EQ(STATUS_SUCCESS, write_term(list, structures, c.index, text));
    EXPECT_EQ(c.text, text);
  }
}

struct StopProbe {
  int32_t stop_at;
  std::vector<int32_t> seen;
  std::vector<int32_t> records_seen;
};

int32_t stop_at_element(const ClosureContext& context, void* user_data) {
  StopProbe& probe = *static_cast<StopProbe*>(user_data);
  probe.seen.push_back(context.element);
  probe.records_seen.push_back(context.structures->count);
  EXPECT_EQ(context.element + 1, context.vectors->count);
  return context.element == probe.stop_at ? STATUS_STOPPED_EARLY : STATUS_SUCCESS;
}

// The callback sees every vector once, in order, with exactly the records up to it;
// stopping on V5 closes the section as aborted and writes V5's term.
TEST(GenerateSubpowerHandWorked, CallbackStopsOnTheLastVector) {
  ChannelCapture capture(0, 0);
  VectorList list = make_list(1, {{1}});
  StopProbe probe{5, {}, {}};
  EXPECT_EQ(STATUS_STOPPED_EARLY,
            generate_subpower(constant_shift_mix(), list, nullptr, stop_at_element, &probe));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), probe.seen);
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6}), probe.records_seen);
  EXPECT_EQ(
      "\n [ Brellin's routine invoked."
      "\n ] Brellin's routine aborted."
      "\n   V5=(2)=f2(f1(G(1)),f0(),G(1))",
      capture.log());
  EXPECT_EQ(6, list.count);
}

// Stopping on the nullary operation's vector when there are no generators.
TEST(GenerateSubpowerHandWorked, CallbackStopsOnTheConstant) {
  ChannelCapture capture(0, 0);
  VectorList list = make_list(1, {});
  ArgumentStructureList structures;
  StopProbe probe{0, {}, {}};
  EXPECT_EQ(STATUS_STOPPED_EARLY, generate_subpower(constant_double_sum(), list, &structures,
                                                    stop_at_element, &probe));
  EXPECT_EQ((std::vector<int32_t>{0}), probe.seen);
  EXPECT_EQ(1, list.count);
  EXPECT_EQ(1, structures.count);
  EXPECT_EQ(
      "\n [ Brellin's routine invoked."
      "\n ] Brellin's routine aborted."
      "\n   V0=(1)=f0()",
      capture.log());
}

}  // namespace
