// Unit tests of congruence generation: Cg(X) by union-find and through the closure
// engine, against mathematics and brute force, and the lines it writes.
#include "congruence_test_support.h"

namespace {

using namespace cong_test;
using Vec = std::vector<int32_t>;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Depth and verbosity at which the engine's lines reach no channel (union-find),
// and at which they reach the log (the engine runs).
constexpr int32_t kDeep = 5;

Vec generate(const Algebra& a, const Pairs& pairs, bool with_engine, StatusCode* rc_out = nullptr) {
  LogCapture capture(with_engine ? 20 : 0, kDeep);
  VectorList list = pair_list(pairs);
  Vec result;
  StatusCode rc = generate_congruence(a, list, result);
  if (rc_out != nullptr) *rc_out = rc;
  return rc == STATUS_SUCCESS ? result : Vec();
}

Vec residues(int32_t n, int32_t d) {
  Vec p(n);
  for (int32_t i = 0; i < n; ++i) p[i] = i % d;
  return p;
}

int32_t gcd(int32_t a, int32_t b) { return b == 0 ? a : gcd(b, a % b); }

TEST(PrincipalCongruence, CyclicGroupsCollapseModuloTheGcd) {
  LogCapture capture(0, kDeep);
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

TEST(GenerateCongruence, UnionFindMatchesBruteForceOnSmallRandomAlgebras) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    int32_t n = 1 + round % 4;
    Algebra a = random_algebra(rng, n, 1 + round % 3, 2);
    Pairs pairs;
    std::uniform_int_distribution<int32_t> element(0, n - 1);
    std::set<std::pair<int32_t, int32_t>> used;
    for (int k = 0; k < round % 3; ++k) {
      std::pair<int32_t, int32_t> p{element(rng), element(rng)};
      if (used.insert(p).second) pairs.push_back(p);
    }
    SCOPED_TRACE(algebra_text(a));
    EXPECT_EQ(brute_force_cg(a, pairs), generate(a, pairs, false));
  }
}

TEST(GenerateCongruence, UnionFindAndClosureEngineGiveTheSamePartition) {
  std::mt19937 rng(99);
  for (int round = 0; round < 400; ++round) {
    int32_t n = 2 + round % 7;
    Algebra a = random_algebra(rng, n, 1 + round % 3, round % 2 == 0 ? 2 : 3);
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
    Vec fast = generate(a, pairs, false);
    Vec engine = generate(a, pairs, true);
    ASSERT_EQ(static_cast<size_t>(n), fast.size());
    EXPECT_EQ(engine, fast);
  }
  // Lattices and groups of moderate size, every pair.
  std::vector<Algebra> algebras = {chain_product({3, 4}), cyclic_group(10), m3_lattice(),
                                   n5_lattice()};
  for (const Algebra& a : algebras)
    for (int32_t x = 0; x < a.size; ++x)
      for (int32_t y = x; y < a.size; ++y) {
        SCOPED_TRACE(testing::Message() << algebra_text(a) << x << "," << y);
        EXPECT_EQ(generate(a, {{x, y}}, true), generate(a, {{x, y}}, false));
      }
}

TEST(GenerateCongruence, EdgeCases) {
  Algebra z6 = cyclic_group(6);
  for (bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "closure engine" : "union-find");
    EXPECT_EQ(residues(6, 6), generate(z6, {}, engine));        // no pairs: zero
    EXPECT_EQ(residues(6, 6), generate(z6, {{4, 4}}, engine));  // a diagonal pair
    EXPECT_EQ(generate(z6, {{2, 5}}, engine), generate(z6, {{5, 2}}, engine));
    EXPECT_EQ(residues(6, 2), generate(z6, {{0, 2}, {1, 1}}, engine));
    EXPECT_EQ(residues(6, 1), generate(z6, {{0, 2}, {0, 3}}, engine));
  }
  // An algebra without operations: just the equivalence of the pairs.
  Algebra set;
  set.size = 5;
  EXPECT_EQ((Vec{0, 1, 0, 3, 1}), generate(set, {{2, 0}, {4, 1}}, false));
  EXPECT_EQ((Vec{0, 1, 0, 3, 1}), generate(set, {{2, 0}, {4, 1}}, true));
}

TEST(GenerateCongruence, RepeatedPairFailsLikeTheEngineOnBothPaths) {
  Algebra z4 = cyclic_group(4);
  for (int32_t v : {0, 20}) {
    LogCapture capture(v, kDeep);
    VectorList list = pair_list({{0, 1}, {2, 3}, {0, 1}});
    Vec result;
    EXPECT_EQ(STATUS_FAILURE, generate_congruence(z4, list, result));
    std::string log = capture.text();
    EXPECT_NE(std::string::npos, log.find("\n!! Error: same generator used twice. EC 0008")) << log;
    // The engine's section stays open after its failure.
    EXPECT_EQ(kDeep + 2, message_depth);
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
  LogCapture capture(0, kDeep);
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
