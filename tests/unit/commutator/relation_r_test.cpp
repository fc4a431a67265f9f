// compute_relation_r: the pairs, their order, the report lines, and a brute-force
// comparison on random groupoids.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "commutator/fixtures.h"

namespace {

std::vector<std::vector<int32_t>> rows_of(const VectorList& list) {
  std::vector<std::vector<int32_t>> out;
  for (int32_t i = 0; i < list.count; ++i) out.push_back(fixtures::row(list, i));
  return out;
}

// In the S3 run with left = {(0,1)} and right = {(0,2)} every rectangle has
// top-left 0 and top-right 0 or 2; with cong = 1 every rectangle counts, and the
// two generators bring both top rows.
TEST(ComputeRelationR, OneCongruenceTakesEveryTopRow) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList left = fixtures::vectors(2, {{0, 1}});
  const VectorList right = fixtures::vectors(2, {{0, 2}});
  const std::vector<int32_t> one = fixtures::one_partition(6);
  VectorList pairs = fixtures::vectors(3, {{1, 1, 1}});  // dropped
  fixtures::LogCapture log;
  ASSERT_EQ(STATUS_SUCCESS, compute_relation_r(s3, left, right, one.data(), pairs));
  EXPECT_EQ(2, pairs.length);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {0, 2}}), rows_of(pairs));
  const std::vector<std::string> lines = log.lines();
  auto at = [&](const std::string& l) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == l) return static_cast<int>(i);
    return -1;
  };
  const int first = at("(0,0) in R(left, right) mod cong.");
  const int second = at("(0,2) in R(left, right) mod cong.");
  ASSERT_GE(first, 0);
  ASSERT_GT(second, first);
  EXPECT_EQ("Details: V0=(0,0,1,1)=G(0,0,1,1)", lines[static_cast<size_t>(first + 1)]);
  EXPECT_EQ("Details: V1=(0,2,0,2)=G(0,2,0,2)", lines[static_cast<size_t>(second + 1)]);
  EXPECT_EQ("Finished computing R(left, right).", lines[lines.size() - 2]);
  EXPECT_EQ("R(left, right) mod cong contains 2 pair(s).", lines.back());
}

// With cong = 0 the generators (0,0,1,1) and (0,2,0,2) do not count; the first
// rectangle with equal diagonal entries is V2 = G0 G0 = (0,0,0,0). (0,2) follows
// from (gh)^3 = (0,2,1,0), g = (0,0,1,1), h = (0,2,0,2).
TEST(ComputeRelationR, ZeroCongruenceNeedsEqualDiagonal) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList left = fixtures::vectors(2, {{0, 1}});
  const VectorList right = fixtures::vectors(2, {{0, 2}});
  const std::vector<int32_t> zero = fixtures::zero_partition(6);
  VectorList pairs;
  fixtures::LogCapture log;
  ASSERT_EQ(STATUS_SUCCESS, compute_relation_r(s3, left, right, zero.data(), pairs));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {0, 2}}), rows_of(pairs));
  const std::vector<std::string> lines = log.lines();
  bool found = false;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == "(0,0) in R(left, right) mod cong.") {
      EXPECT_EQ("Details: V2=(0,0,0,0)=f0(G(0,0,1,1),G(0,0,1,1))", lines[i + 1]);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ("R(left, right) mod cong contains 2 pair(s).", lines.back());
}

// The lattice with left = right = all pairs and cong = 1: the generators (0,0,0,0),
// (0,0,1,1), (1,1,0,0), (1,1,1,1), (0,1,0,1), (1,0,1,0) bring the four top rows.
TEST(ComputeRelationR, PairsComeInDiscoveryOrderOnce) {
  const Algebra lattice = fixtures::two_element_lattice();
  const VectorList one_rel = fixtures::all_pairs(2);
  const std::vector<int32_t> one = fixtures::one_partition(2);
  VectorList pairs;
  fixtures::LogCapture log;
  ASSERT_EQ(STATUS_SUCCESS, compute_relation_r(lattice, one_rel, one_rel, one.data(), pairs));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {1, 1}, {0, 1}, {1, 0}}), rows_of(pairs));
  int reports = 0;
  for (const std::string& l : log.lines()) reports += l.find(" in R(left, right) mod cong.") != std::string::npos;
  EXPECT_EQ(4, reports);
}

TEST(ComputeRelationR, EmptyRelationsGiveAnEmptyResult) {
  const Algebra lattice = fixtures::two_element_lattice();
  VectorList empty;
  empty.length = 2;
  const std::vector<int32_t> zero = fixtures::zero_partition(2);
  VectorList pairs;
  fixtures::LogCapture log;
  ASSERT_EQ(STATUS_SUCCESS, compute_relation_r(lattice, empty, empty, zero.data(), pairs));
  EXPECT_EQ(0, pairs.count);
  EXPECT_EQ(2, pairs.length);
  EXPECT_EQ("R(left, right) mod cong contains 0 pair(s).", log.lines().back());
}

// R(left, right) mod 0 of the squaring chain for left = {(0,0)} and no right pair:
// each V_k = (k,k,k,k) brings the pair (k, k).
StatusCode squaring_chain_relation_r(int32_t n, VectorList& pairs) {
  const Algebra chain = fixtures::squaring_chain(n);
  const VectorList left = fixtures::vectors(2, {{0, 0}});
  VectorList right;
  right.length = 2;
  const std::vector<int32_t> zero = fixtures::zero_partition(n);
  return compute_relation_r(chain, left, right, zero.data(), pairs);
}

TEST(ComputeRelationR, ReportsEachPairWithItsFullTerm) {
  VectorList pairs;
  fixtures::LogCapture log;
  ASSERT_EQ(STATUS_SUCCESS, squaring_chain_relation_r(4, pairs));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}), rows_of(pairs));
  const std::vector<std::string> lines = log.lines();
  EXPECT_TRUE(fixtures::has_line(lines, "(2,2) in R(left, right) mod cong."));
  EXPECT_TRUE(fixtures::has_line(
      lines, "Details: V2=(2,2,2,2)=f0(f0(G(0,0,0,0),G(0,0,0,0)),f0(G(0,0,0,0),G(0,0,0,0)))"));
}

// Forty steps of the chain give terms of 2^39 generators; when the report lines
// reach no channel no term may be built, and the run stays small and quick.
TEST(ComputeRelationR, HiddenReportLinesBuildNoTerm) {
  VectorList pairs;
  fixtures::LogCapture log;
  verbosity = message_depth;  // the section lines reach the log, the lines inside do not
  ASSERT_EQ(STATUS_SUCCESS, squaring_chain_relation_r(40, pairs));
  EXPECT_EQ(40, pairs.count);
  EXPECT_EQ(39, vector_at(pairs, 39)[0]);
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ((std::vector<std::string>{"Begin computing R(left, right).",
                                      "Finished computing R(left, right).",
                                      "R(left, right) mod cong contains 40 pair(s)."}),
            lines);
}

TEST(ComputeRelationR, AgreesWithBruteForceOnRandomGroupoids) {
  std::mt19937 random(99);
  for (int32_t round = 0; round < 80; ++round) {
    const Algebra a = fixtures::random_groupoid(random);
    const int32_t n = a.size;
    VectorList rel[2];
    for (VectorList& r : rel) r = fixtures::random_relation(random, n, false, 2);
    std::vector<int32_t> cong = fixtures::zero_partition(n);
    if (random() % 2 == 0) cong[1] = 0;
    VectorList gens;
    ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(gens, rel[0], rel[1]));
    std::set<std::vector<int32_t>> expected;
    for (const auto& e : fixtures::naive_closure(a, gens))
      if (cong[static_cast<size_t>(e[0])] == cong[static_cast<size_t>(e[3])])
        expected.insert({e[0], e[1]});
    VectorList pairs;
    fixtures::LogCapture log;
    ASSERT_EQ(STATUS_SUCCESS, compute_relation_r(a, rel[0], rel[1], cong.data(), pairs));
    const auto got = rows_of(pairs);
    SCOPED_TRACE(round);
    EXPECT_EQ(expected.size(), got.size());
    EXPECT_EQ(expected, std::set<std::vector<int32_t>>(got.begin(), got.end()));
  }
}

}  // namespace
