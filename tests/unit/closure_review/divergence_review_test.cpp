// Behaviours of the closure engine that differ from what its users are told to
// expect. They are kept disabled so the suite stays green; each one fails today and
// says what the run does instead. Run them with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/closure.h"
#include "closure_review/review_support.h"
#include "run/capture.h"

namespace {

using closure_review::list_of;
using closure_review::operation_of;
using test_capture::ChannelCapture;

// The powers of n are taken in 32-bit signed arithmetic, and a power that is not
// positive is an overflow. 2000^3 = 8,000,000,000 wraps to -589,934,592 and 1300^3 =
// 2,197,000,000 to -2,097,967,296, so a run in A^3 (or an operation of arity 3) on
// such an algebra fails with "Overflow in multiplication. EC 0002". The engine takes
// the powers in 64 bits instead: the runs in A^3 succeed (capacity 10,000,000) and
// the ternary operation is refused with EC 0003.
TEST(ClosureReviewDivergence, DISABLED_PowerWrappingBelowZeroIsOverflow) {
  struct OverflowCase {
    int32_t n;
    int32_t arity;
    int32_t k;
  };
  const OverflowCase cases[] = {{2000, 1, 3}, {1300, 1, 3}, {1300, 3, 1}};
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " arity " << c.arity << " k=" << c.k);
    ChannelCapture capture(0, 0);
    Algebra algebra;
    algebra.size = c.n;
    // A ternary table is never read: the run must stop before it.
    std::vector<int32_t> table(static_cast<size_t>(c.arity == 1 ? c.n : 0));
    for (size_t x = 0; x < table.size(); ++x) table[x] = static_cast<int32_t>((x + 1) % table.size());
    algebra.operations.push_back(operation_of(c.arity, table));
    VectorList list = list_of(c.k, {std::vector<int32_t>(static_cast<size_t>(c.k), 0)});
    EXPECT_EQ(STATUS_FAILURE, generate_subpower(algebra, list, nullptr, nullptr, nullptr));
    EXPECT_EQ("\n [ Brellin's routine invoked.\n!! Overflow in multiplication. EC 0002",
              capture.log());
  }
}

int32_t answer_interrupted(const ClosureContext&, void*) { return STATUS_INTERRUPTED; }

// A callback's answer other than -1 (go on) and -3 (stop) is its own failure: the run
// ends with -2 and no message. The engine passes -21 up unchanged instead.
TEST(ClosureReviewDivergence, DISABLED_CallbackAnsweringInterruptedIsAFailure) {
  ChannelCapture capture(0, 9);
  Algebra algebra;
  algebra.size = 2;
  algebra.operations.push_back(operation_of(1, {1, 0}));
  const closure_review::Rows generators = {closure_review::Row{0}};
  VectorList list = list_of(1, generators);
  EXPECT_EQ(STATUS_FAILURE, generate_subpower(algebra, list, nullptr, answer_interrupted, nullptr));
  EXPECT_EQ(std::string::npos, capture.log().find("!!"));
}

}  // namespace
