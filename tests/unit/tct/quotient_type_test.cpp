// The type of a quotient: the five two-element algebras, their pattern lines, the
// RESULT lines, and the quotients without a subtrace.
#include <gtest/gtest.h>

#include "run/capture.h"
#include "tct/fixtures.h"
#include "tct/tct.h"

using namespace tct_test;

namespace {

// One row per algebra. The algebra is held as a builder function, so each test builds its own copy
// inside the loop, and `type` is the value compute_quotient_type must return for zero under one.
struct TwoElementCase {
  const char* name;
  Algebra (*build)();
  int32_t type;
};

// The order matters: the ResultLines test pairs row i with its own line i, so the types must run
// 5, 4, 3, 2, 1. A row added or moved here needs the same change there.
const TwoElementCase kTwoElement[] = {
    {"semilattice", semilattice2, 5},
    {"lattice", lattice2, 4},
    {"Boolean algebra", boolean2, 3},
    {"Z_2", z2, 2},
    {"unary", unary2, 1},
};

}  // namespace

// On two elements the only proper quotient is zero under one, so each algebra has a single type to
// check. Running it with and without logging holds both forms to the same answer.
TEST(ComputeQuotientType, TwoElementAlgebrasBothWays) {
  for (const TwoElementCase& c : kTwoElement) {
    for (bool logged : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (logged ? " logged" : " quiet"));
      Silence silence(logged);
      Algebra a = c.build();
      EXPECT_EQ(c.type, compute_quotient_type(a, zero_partition(2), one_partition(2)));
    }
  }
}

TEST(ComputeQuotientType, PatternLinesOfTheLoggedRun) {
  struct Case {
    Algebra (*build)();
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // A pattern in neither list is left unchecked; the Boolean row, for instance, says nothing about
  // meet or join. The unary row shows that a negation alone does not make the type Boolean:
  // without meet or join the result is 1.
  const Case cases[] = {
      {semilattice2,
       {"Meet found.", "(0, 1) is an <alpha,beta>-subtrace."},
       {"Join found.", "Negation found."}},
      {lattice2, {"Meet found.", "Join found."}, {"Negation found.", "One-snag found."}},
      {boolean2, {"Negation found."}, {"One-snag found."}},
      {z2, {"One-snag found."}, {"Meet found.", "Join found."}},
      {unary2, {"Negation found."}, {"Meet found.", "Join found.", "One-snag found."}},
  };
  for (const Case& c : cases) {
    // A capture for each case keeps the lines of one algebra out of the `absent` check of the
    // next.
    test_capture::ChannelCapture capture(1, 100);
    Algebra a = c.build();
    int32_t type = compute_quotient_type(a, zero_partition(2), one_partition(2));
    std::string log = test_capture::read_all(log_file);
    SCOPED_TRACE(log);
    // Only success matters here, since the exact types are compared in the test above.
    EXPECT_GT(type, 0);
    for (const std::string& line : c.present) EXPECT_NE(log.find(line), std::string::npos) << line;
    for (const std::string& line : c.absent) EXPECT_EQ(log.find(line), std::string::npos) << line;
  }
}

TEST(ComputeQuotientType, LatticeFindsMeetBeforeJoin) {
  test_capture::ChannelCapture capture(1, 100);
  Algebra a = lattice2();
  EXPECT_EQ(4, compute_quotient_type(a, zero_partition(2), one_partition(2)));
  std::string log = test_capture::read_all(log_file);
  ASSERT_NE(log.find("Meet found."), std::string::npos);
  EXPECT_LT(log.find("Meet found."), log.find("Join found."));
}

TEST(ReportQuotientType, ResultLines) {
  const char* lines[] = {"RESULT: <alpha,beta> is of semilattice type (5).",
                         "RESULT: <alpha,beta> is of lattice type (4).",
                         "RESULT: <alpha,beta> is of Boolean type (3).",
                         "RESULT: <alpha,beta> is of affine type (2).",
                         "RESULT: <alpha,beta> is of unary type (1)."};
  for (size_t i = 0; i < 5; ++i) {
    test_capture::ChannelCapture capture(1, 2);
    Algebra a = kTwoElement[i].build();
    EXPECT_EQ(STATUS_SUCCESS, report_quotient_type(a, zero_partition(2), one_partition(2)));
    // The text from the last "\n .>> " to the end is compared whole, so the RESULT line must also
    // be the last thing written to the host results.
    EXPECT_EQ("\n .>> " + std::string(lines[i]),
              test_capture::joined(test_capture::host_results)
                  .substr(test_capture::joined(test_capture::host_results).rfind("\n .>> ")));
  }
}

TEST(FindSubtrace, BetaBelowAlphaHasNone) {
  for (bool logged : {false, true}) {
    test_capture::ChannelCapture capture(3, logged ? 100 : 0);
    Algebra a = lattice2();
    int32_t first = -1, second = -1, negation = NO;
    EXPECT_EQ(STATUS_FAILURE,
              find_subtrace(a, one_partition(2), zero_partition(2), first, second, negation));
    // With alpha equal to beta, every pair inside beta is also inside alpha, so no pair is left to
    // try.
    EXPECT_EQ(STATUS_FAILURE,
              find_subtrace(a, one_partition(2), one_partition(2), first, second, negation));
    std::string log = test_capture::read_all(log_file);
    // The line is expected at verbosity 0 too, although the section depth is 3, and it starts
    // without indentation.
    EXPECT_NE(log.find("\n!! No subtrace found, is <alpha,beta> tame?"), std::string::npos);
    EXPECT_EQ(STATUS_FAILURE, report_quotient_type(a, one_partition(2), zero_partition(2)));
  }
}

// The three calls take the conditions in turn: (0,2) crosses two blocks of beta, (0,1) lies in
// beta but is already joined by alpha, and (0,1) over the zero partition meets both.
TEST(CheckSubtrace, RejectsPairsOutsideBetaOrInsideAlpha) {
  Silence silence(true);
  Algebra a = chain_product({3});
  Partition beta;
  beta.size = 3;
  beta.entries = {0, 0, 2};  // {0,1}{2}
  int32_t negation = NO;
  EXPECT_EQ(NO, check_subtrace(a, zero_partition(3), beta, 0, 2, negation));
  EXPECT_EQ(NO, check_subtrace(a, beta, beta, 0, 1, negation));
  EXPECT_EQ(YES, check_subtrace(a, zero_partition(3), beta, 0, 1, negation));
  EXPECT_EQ(NO, negation);
}

TEST(CheckSubtrace, SwappedImageWithoutWayBackIsRejected) {
  // f swaps 0 and 1 and fixes 2, 3; g sends 0, 2 to 2 and 1, 3 to 3. The pair
  // (0,1) has the negation (1,0) = f(0,1) but also the image (2,3) = g(0,1), which
  // no polynomial maps back onto (0,1); (2,3) has no images but itself.
  Algebra a = make_algebra(4, {unary(4, [](int32_t x) { return x < 2 ? 1 - x : x; }),
                               unary(4, [](int32_t x) { return 2 + x % 2; })});
  for (bool logged : {false, true}) {
    SCOPED_TRACE(logged ? "logged" : "quiet");
    Silence silence(logged);
    int32_t negation = NO;
    EXPECT_EQ(NO, check_subtrace(a, zero_partition(4), one_partition(4), 0, 1, negation));
    EXPECT_EQ(YES, check_subtrace(a, zero_partition(4), one_partition(4), 2, 3, negation));
    // The swap f(0,1) = (1,0) belongs to the rejected pair and must not show up as a negation of
    // (2,3).
    EXPECT_EQ(NO, negation);
    int32_t first = -1, second = -1;
    ASSERT_EQ(STATUS_SUCCESS,
              find_subtrace(a, zero_partition(4), one_partition(4), first, second, negation));
    // The search has to pass over (0,1), despite its negation, and go on to (2,3).
    EXPECT_EQ(2, first);
    EXPECT_EQ(3, second);
    // Both operations are unary, so no polynomial depends on two variables and neither a meet nor
    // a join can exist.
    EXPECT_EQ(1, compute_quotient_type(a, zero_partition(4), one_partition(4)));
  }
}

// (1,1) is the image under a constant and (0,1) under the identity, so both are answered at once.
// The empty log at verbosity 100 shows that no closure was run.
TEST(IsPolynomialImage, TrivialCasesNeedNoClosure) {
  test_capture::ChannelCapture capture(2, 100);
  Algebra a = lattice2();
  EXPECT_EQ(YES, is_polynomial_image(a, 1, 1, 0, 1));
  EXPECT_EQ(YES, is_polynomial_image(a, 0, 1, 0, 1));
  EXPECT_EQ("", test_capture::read_all(log_file));
  // Meet, join and constants all preserve the order 0 < 1, so no polynomial can swap the pair.
  // This answer does need the closure, which then logs its outcome.
  EXPECT_EQ(NO, is_polynomial_image(a, 1, 0, 0, 1));
  EXPECT_NE(test_capture::read_all(log_file).find("(1, 0) is not an image of (0, 1)."),
            std::string::npos);
}
