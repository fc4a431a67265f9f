// Closure runs worked out by hand, tuple by tuple, on algebras with a nullary, a
// unary and a ternary operation: the numbering, the derivation records, the whole
// log, the terms, and a callback stopping the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/closure.h"
#include "closure_review/review_support.h"
#include "run/capture.h"

namespace {

using namespace closure_review;
using test_capture::ChannelCapture;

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

TEST(ClosureReviewHandWorked, NumberingAndRecords) {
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
    EXPECT_EQ(c.rows, closure_review::rows_of(list));
    EXPECT_EQ(c.made, closure_review::derivations_of(structures));
    for (int32_t i = 0; i < structures.count; ++i) {
      EXPECT_EQ(i, structures.records[static_cast<size_t>(i)].element);
    }
    // The slow closure agrees with the hand-worked numbering.
    closure_review::Closure slow = closure_review::reference_closure(algebra, c.generators, 1);
    EXPECT_EQ(c.rows, slow.rows);
    EXPECT_EQ(c.made, slow.made);
  }
}

TEST(ClosureReviewHandWorked, LogOfTheGeneratorRun) {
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

TEST(ClosureReviewHandWorked, LogWithoutGenerators) {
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

TEST(ClosureReviewHandWorked, Terms) {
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
TEST(ClosureReviewHandWorked, CallbackStopsOnTheLastVector) {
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
TEST(ClosureReviewHandWorked, CallbackStopsOnTheConstant) {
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
