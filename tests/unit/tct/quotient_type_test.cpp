// The type of a quotient: the five two-element algebras, their pattern lines, the
// RESULT lines, and the quotients without a subtrace.
//
// The type of every cover against a third opinion computed from the definitions
// (brute_type.h): algebras whose types theory gives, small random algebras of mixed
// signatures (fixed seed), the research algebras of at most four elements, and (a
// slow run) those of five to eight. compute_quotient_type answers both with the
// logged search and at the quiet setting, where covers are typed in the quotient
// algebra.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "run/capture.h"
#include "tct/brute_type.h"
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

namespace {

// Rows of the closures of unary polynomials and of binary ones on the classes'
// first elements; past them a cover is skipped.
struct Caps {
  size_t unary = 100000;
  size_t reduced = 100000;
};

// Rows of the closure of binary polynomials on all of a trace: about 2^24 tuples
// to apply.
size_t literal_cap(const Algebra& a) {
  int32_t arity = 1;
  for (const Operation& op : a.operations) arity = std::max(arity, op.arity);
  return static_cast<size_t>(std::pow(double(1 << 24), 1.0 / arity));
}

bool below_or_equal(const Partition& alpha, const Partition& beta) {
  for (int32_t x = 0; x < alpha.size; ++x)
    if (!brute_type::related(beta, x, alpha.entries[static_cast<size_t>(x)])) return false;
  return true;
}

// The covers alpha -< beta of a list that holds every congruence, as index pairs.
std::vector<std::pair<int32_t, int32_t>> covers_of(const ConList& list) {
  const int32_t m = list.count;
  std::vector<Partition> p;
  for (int32_t i = 0; i < m; ++i) p.push_back(partition_of(list, i));
  auto less = [&](int32_t i, int32_t j) {
    return i != j && below_or_equal(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
  };
  std::vector<std::pair<int32_t, int32_t>> covers;
  for (int32_t i = 0; i < m; ++i)
    for (int32_t j = 0; j < m; ++j) {
      if (!less(i, j)) continue;
      bool between = false;
      for (int32_t k = 0; k < m && !between; ++k) between = less(i, k) && less(k, j);
      if (!between) covers.emplace_back(i, j);
    }
  return covers;
}

int32_t type_of(const Algebra& a, const Partition& alpha, const Partition& beta, bool logged) {
  Silence silence(logged);
  return compute_quotient_type(a, alpha, beta);
}

// Counts of one comparison run.
struct Tally {
  int32_t covers = 0;   // compared with the program at both settings
  int32_t skipped = 0;  // a closure passed its cap
  int32_t traces = 0;
  int32_t literal = 0;  // traces whose binary tables were also found in A^(N x N)
};

// Compares every cover of `a`; `expected` (1..5), when given, is every cover's type.
void compare_covers(const Algebra& a, const ConList& congruences, Tally& tally,
                    int32_t expected = 0, Caps caps = {}) {
  for (const auto& [i, j] : covers_of(congruences)) {
    const Partition alpha = partition_of(congruences, i);
    const Partition beta = partition_of(congruences, j);
    SCOPED_TRACE(algebra_text(a) + "cover " + std::to_string(i) + " -< " + std::to_string(j));
    const brute_type::Answer brute =
        brute_type::brute_force_type(a, alpha, beta, caps.unary, caps.reduced, literal_cap(a));
    EXPECT_EQ("", brute.problem);
    if (brute.type == 0) {
      ++tally.skipped;
      continue;
    }
    if (expected != 0) {
      EXPECT_EQ(expected, brute.type);
    }
    EXPECT_EQ(brute.type, type_of(a, alpha, beta, true));
    EXPECT_EQ(brute.type, type_of(a, alpha, beta, false));
    ++tally.covers;
    tally.traces += brute.traces;
    tally.literal += brute.literal;
  }
}

Algebra addition(int32_t n) {
  return make_algebra(n, {binary(n, [n](int32_t x, int32_t y) { return (x + y) % n; })});
}

}  // namespace

// The two-element algebras of the five types, and larger ones whose covers all
// have one type: cyclic groups and S3 (abelian covers: 2), a 3-cycle and a bare
// set (1), chains and M3 as lattices (4), a chain as a meet semilattice (5).
TEST(BruteType, AlgebrasOfKnownTypes) {
  struct Case {
    const char* name;
    Algebra algebra;
    int32_t type;
  };
  const std::vector<Case> cases = {
      {"semilattice", semilattice2(), 5},
      {"lattice", lattice2(), 4},
      {"Boolean algebra", boolean2(), 3},
      {"Z2", z2(), 2},
      {"set with a permutation", unary2(), 1},
      {"Z3 group", cyclic_group(3), 2},
      {"Z4 by addition", addition(4), 2},
      {"Z5 by addition", addition(5), 2},
      {"Z2 x Z2", make_algebra(4, {binary(4, [](int32_t x, int32_t y) { return x ^ y; })}), 2},
      {"S3", symmetric_group(3, false), 2},
      {"3-cycle", make_algebra(3, {unary(3, [](int32_t x) { return (x + 1) % 3; })}), 1},
      {"bare 3-element set", make_algebra(3, {}), 1},
      {"3-element chain lattice", chain_product({3}), 4},
      {"2 x 2 lattice", chain_product({2, 2}), 4},
      {"M3", m3(), 4},
      {"4-element chain semilattice", make_algebra(4, {binary(4, meet)}), 5},
  };
  Tally total;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tally tally;
    compare_covers(c.algebra, brute_congruences(c.algebra), tally, c.type);
    EXPECT_EQ(0, tally.skipped);
    EXPECT_GT(tally.covers, 0);
    total.covers += tally.covers;
    total.traces += tally.traces;
    total.literal += tally.literal;
  }
  std::printf("known: %d covers, %d traces (%d by the definition)\n", total.covers, total.traces,
              total.literal);
}

TEST(BruteType, RandomCoversMatchTheDefinitions) {
  std::mt19937 rng(2027);
  const std::vector<std::vector<int32_t>> signatures = {{2},    {1, 2}, {2, 2}, {1, 1},
                                                        {3},    {0, 2}, {2, 1, 1},
                                                        {1, 1, 1}, {3, 1}};
  Tally tally;
  for (int32_t trial = 0; trial < 1200; ++trial) {
    const int32_t n = 2 + static_cast<int32_t>(rng() % 3);
    const Algebra a =
        random_algebra(rng, n, signatures[static_cast<size_t>(trial) % signatures.size()]);
    compare_covers(a, brute_congruences(a), tally);
  }
  std::printf("random: %d covers, %d traces (%d by the definition), %d skipped\n", tally.covers,
              tally.traces, tally.literal, tally.skipped);
  EXPECT_GT(tally.covers, 100);
}

// Every cover of the research algebras of `smallest` to `largest` elements.
void compare_research(const std::string& folder, int32_t smallest, int32_t largest, Caps caps,
                      Tally& tally, int32_t& algebras) {
  std::ifstream facts(folder + "facts.tsv");
  std::string line;
  std::getline(facts, line);
  while (std::getline(facts, line)) {
    std::istringstream fields(line);
    std::string name, n;
    std::getline(fields, name, '\t');
    std::getline(fields, n, '\t');
    if (std::stoi(n) < smallest || std::stoi(n) > largest) continue;
    SCOPED_TRACE(name);
    Algebra a;
    ConList congruences;
    {
      Silence silence(false);
      ASSERT_EQ(STATUS_SUCCESS, read_algebra((folder + name + ".alg").c_str(), a));
    }
    ASSERT_TRUE(read_cons(folder + name + ".cons", a.size, congruences));
    compare_covers(a, congruences, tally, 0, caps);
    ++algebras;
  }
  std::printf("research, %d to %d elements: %d algebras, %d covers, %d traces (%d by the "
              "definition), %d skipped\n",
              smallest, largest, algebras, tally.covers, tally.traces, tally.literal,
              tally.skipped);
}

TEST(BruteType, SmallResearchCoversMatchTheDefinitions) {
  const char* research = std::getenv("TESQ_RESEARCH_DIR");
  if (research == nullptr) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  Tally tally;
  int32_t algebras = 0;
  compare_research(std::string(research) + "/", 2, 4, Caps{}, tally, algebras);
  EXPECT_GT(algebras, 80);
  EXPECT_EQ(0, tally.skipped);
}

// Beyond four elements the unary polynomials can run to hundreds of thousands;
// covers whose closures pass the smaller caps are skipped.
TEST(BruteType, ResearchAlgebrasOfFiveToEightElementsMatchTheDefinitions) {
  const char* research = std::getenv("TESQ_RESEARCH_DIR");
  if (research == nullptr) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  Tally tally;
  int32_t algebras = 0;
  compare_research(std::string(research) + "/", 5, 8, Caps{5000, 20000}, tally, algebras);
  EXPECT_GT(algebras, 250);
  EXPECT_GT(tally.covers, 900);
}
