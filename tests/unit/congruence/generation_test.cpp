// Unit tests of congruence generation: Cg(X) on both paths against mathematics,
// its edge cases, the lines it writes and its stop tests.
#include "congruence/congruence_test_support.h"

namespace {

using namespace cong_test;
using Vec = std::vector<int32_t>;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Vec residues(int32_t n, int32_t d) {
  Vec p(n);
  for (int32_t i = 0; i < n; ++i) p[i] = i % d;
  return p;
}

int32_t gcd(int32_t a, int32_t b) { return b == 0 ? a : gcd(b, a % b); }

TEST(PrincipalCongruence, CyclicGroupsCollapseModuloTheGcd) {
  LogCapture capture(0, kCgDeep);
  for (int32_t n = 1; n <= 12; ++n) {
    Algebra z = cyclic_group(n);
    for (int32_t a = 0; a < n; ++a)
      for (int32_t b = 0; b < n; ++b) {
        SCOPED_TRACE(testing::Message() << "Z_" << n << " Cg(" << a << "," << b << ")");
        Vec cg;
        ASSERT_EQ(STATUS_SUCCESS, principal_congruence(z, a, b, cg));
        EXPECT_EQ(residues(n, gcd(std::abs(a - b), n)), cg);
      }
  }
}

TEST(GenerateCongruence, EdgeCases) {
  Algebra z6 = cyclic_group(6);
  for (bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "closure engine" : "union-find");
    EXPECT_EQ(residues(6, 6), generate_cg(z6, {}, engine));        // no pairs: zero
    EXPECT_EQ(residues(6, 6), generate_cg(z6, {{4, 4}}, engine));  // a diagonal pair
    EXPECT_EQ(generate_cg(z6, {{2, 5}}, engine), generate_cg(z6, {{5, 2}}, engine));
    EXPECT_EQ(residues(6, 2), generate_cg(z6, {{0, 2}, {1, 1}}, engine));
    EXPECT_EQ(residues(6, 1), generate_cg(z6, {{0, 2}, {0, 3}}, engine));
  }
  // An algebra without operations: just the equivalence of the pairs.
  Algebra set;
  set.size = 5;
  EXPECT_EQ((Vec{0, 1, 0, 3, 1}), generate_cg(set, {{2, 0}, {4, 1}}, false));
  EXPECT_EQ((Vec{0, 1, 0, 3, 1}), generate_cg(set, {{2, 0}, {4, 1}}, true));
}

TEST(GenerateCongruence, RepeatedPairFailsLikeTheEngineOnBothPaths) {
  Algebra z4 = cyclic_group(4);
  for (int32_t v : {0, 20}) {
    LogCapture capture(v, kCgDeep);
    VectorList list = pair_list({{0, 1}, {2, 3}, {0, 1}});
    Vec result;
    EXPECT_EQ(STATUS_FAILURE, generate_congruence(z4, list, result));
    std::string log = capture.text();
    EXPECT_NE(std::string::npos, log.find("\n!! Error: same generator used twice. EC 0008")) << log;
    // The engine's section stays open after its failure.
    EXPECT_EQ(kCgDeep + 2, message_depth);
  }
}

TEST(GenerateCongruence, WritesItsSectionAndResult) {
  // At depth 2 with verbosity 2 the engine's lines (depth 3) reach no channel.
  LogCapture capture(2, 2);
  Algebra set;
  set.size = 3;
  VectorList list = pair_list({{1, 0}});
  Vec result;
  ASSERT_EQ(STATUS_SUCCESS, generate_congruence(set, list, result));
  EXPECT_EQ(
      "\n . . [ Generating the congruence."
      "\n . . ] End of generating the congruence."
      "\n . . > RESULT: |0-1|2| ( 2 block(s))",
      capture.text());
  EXPECT_EQ(2, message_depth);
}

TEST(GenerateCongruence, VerboseLogShowsTheEngine) {
  LogCapture capture(4, 2);
  Algebra z3 = cyclic_group(3);
  VectorList list = pair_list({{0, 1}});
  Vec result;
  ASSERT_EQ(STATUS_SUCCESS, generate_congruence(z3, list, result));
  std::string log = capture.text();
  EXPECT_NE(std::string::npos, log.find(" . . . [ Brellin's routine invoked.")) << log;
  EXPECT_EQ(residues(3, 1), result);
}

TEST(GenerateCongruence, StopRequestInterrupts) {
  LogCapture capture(0, kCgDeep);
  Algebra z6 = cyclic_group(6);
  VectorList list = pair_list({{0, 3}});
  Vec result;
  stop_flag = STOP_REQUESTED;
  EXPECT_EQ(STATUS_INTERRUPTED, generate_congruence(z6, list, result));
  stop_flag = STOP_RUN;
}

// A closure run tests the stop flag before its first tuple, which it always tries
// when the algebra has an operation, even when the pairs merge nothing; without
// operations it tries none. Both paths (the engine when its lines are logged, the
// union-find otherwise) answer alike.
TEST(GenerateCongruence, StopRequestWhenNothingMerges) {
  struct Case {
    bool with_operation;
    int32_t verbosity;
    StatusCode expected;
  };
  constexpr Case kCases[] = {{true, 0, STATUS_INTERRUPTED},
                             {true, 5, STATUS_INTERRUPTED},
                             {false, 0, STATUS_SUCCESS},
                             {false, 5, STATUS_SUCCESS}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.with_operation << " verbosity " << c.verbosity);
    LogCapture capture(c.verbosity, 1);
    Algebra a = cyclic_group(4);
    if (!c.with_operation) a.operations.clear();
    VectorList list = pair_list({{2, 2}});
    Vec result;
    stop_flag = STOP_REQUESTED;
    EXPECT_EQ(c.expected, generate_congruence(a, list, result));
    stop_flag = STOP_RUN;
  }
}

}  // namespace
