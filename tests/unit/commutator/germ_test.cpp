// The germ callback, check_germ and scan_germs.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "commutator/fixtures.h"

namespace {

int32_t count_lines(const std::vector<std::string>& lines, const std::string& needle) {
  int32_t n = 0;
  for (const std::string& l : lines) n += l == needle;
  return n;
}

// The generators a germ check of `candidate` starts from, built by hand: the n
// constant vectors, then (t0, t1, t0, t1) for each pair of `tolerance`, then the
// candidate, each repeat dropped.
void germ_generators(int32_t n, const VectorList& tolerance, const std::vector<int32_t>& candidate,
                     VectorList& gens) {
  gens.length = 4;
  for (int32_t p = 0; p < n; ++p) {
    const int32_t v[4] = {p, p, p, p};
    ASSERT_NE(STATUS_FAILURE, add_unique_vector(v, gens));
  }
  for (int32_t i = 0; i < tolerance.count; ++i) {
    const int32_t* t = vector_at(tolerance, i);
    const int32_t v[4] = {t[0], t[1], t[0], t[1]};
    ASSERT_NE(STATUS_FAILURE, add_unique_vector(v, gens));
  }
  ASSERT_NE(STATUS_FAILURE, add_unique_vector(candidate.data(), gens));
}

TEST(GermCallback, StopsWhenExactlyOneHalfIsOnThePoint) {
  const struct {
    std::vector<int32_t> e;
    int32_t expected;
  } cases[] = {{{1, 1, 0, 1}, STATUS_STOPPED_EARLY}, {{0, 1, 1, 1}, STATUS_STOPPED_EARLY},
               {{1, 1, 1, 1}, STATUS_SUCCESS},       {{0, 1, 0, 1}, STATUS_SUCCESS},
               {{1, 0, 0, 1}, STATUS_SUCCESS},       {{0, 0, 0, 0}, STATUS_SUCCESS}};
  for (const auto& c : cases) {
    const VectorList list = fixtures::vectors(4, {c.e});
    ArgumentStructureList structures;
    structures.count = 1;
    structures.records.resize(1);
    ClosureContext context;
    context.vectors = &list;
    context.structures = &structures;
    context.element = 0;
    int32_t v1 = 1;
    EXPECT_EQ(c.expected, germ_callback(context, &v1));
  }
}

// Without operations the subuniverse is the generators: a candidate is a germ
// exactly when u1 != v1.
TEST(CheckGerm, WithoutOperationsOnlyTheCandidateCounts) {
  Algebra bare;
  bare.size = 3;
  const VectorList tolerance = fixtures::vectors(2, {{0, 1}, {1, 0}, {2, 2}});
  fixtures::LogCapture log;
  EXPECT_EQ(NO, check_germ(bare, tolerance, 0, 0, 2, 1));
  EXPECT_EQ(YES, check_germ(bare, tolerance, 2, 1, 0, 0));
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(1, count_lines(lines, "u1-v1, u2-v2 = 0-0, 2-1 is NOT a wexl-germ."));
  EXPECT_EQ(1, count_lines(lines, "u1-v1, u2-v2 = 2-1, 0-0 is a wexl-germ."));
  // The first closure stops at the candidate itself, generator number 3 + 2.
  EXPECT_EQ(1, count_lines(lines, "V5=(0,0,2,1)=G(0,0,2,1)"));
  EXPECT_EQ(2, count_lines(lines, "End of checking this germ."));
}

// The meet semilattice on {0,1} with T = {(0,1)}: the generators are (0,0,0,0),
// (1,1,1,1), (0,1,0,1) and the candidate. For u1-v1, u2-v2 = 1-0, 0-1 the meet
// (1,0,0,1) ^ (0,1,0,1) = (0,0,0,1) has its first half on (0,0) only. For 0-1, 1-0
// the subuniverse adds only (0,1,0,0), and nothing has a half on (1,1) alone.
TEST(CheckGerm, BothOrdersOfTwoPairsDiffer) {
  const Algebra meet = fixtures::binary_algebra(2, {0, 0, 0, 1});
  const VectorList tolerance = fixtures::vectors(2, {{0, 1}});
  const VectorList relation = fixtures::vectors(2, {{0, 1}, {1, 0}});
  fixtures::LogCapture log;
  EXPECT_EQ(NO, check_germ(meet, tolerance, 1, 0, 0, 1));
  EXPECT_EQ(YES, check_germ(meet, tolerance, 0, 1, 1, 0));
  ASSERT_EQ(STATUS_SUCCESS, scan_germs(meet, tolerance, relation));
  const std::vector<std::string> lines = log.lines();
  // Once from the direct check, once from the scan.
  EXPECT_EQ(2, count_lines(lines, "V4=(0,0,0,1)=f0(G(1,0,0,1),G(0,1,0,1))"));
  EXPECT_EQ(2, count_lines(lines, "u1-v1, u2-v2 = 1-0, 0-1 is NOT a wexl-germ."));
  EXPECT_EQ(2, count_lines(lines, "u1-v1, u2-v2 = 0-1, 1-0 is a wexl-germ."));
  EXPECT_EQ("End of scanning germs.", lines[lines.size() - 2]);
  EXPECT_EQ("The number of wexl-germs found is 1.", lines.back());
}

TEST(ScanGerms, EqualFirstComponentsGiveNoCandidate) {
  const Algebra meet = fixtures::binary_algebra(2, {0, 0, 0, 1});
  const VectorList tolerance = fixtures::vectors(2, {{0, 1}});
  const VectorList empty = fixtures::vectors(2, {});
  const VectorList same_first = fixtures::vectors(2, {{1, 0}, {1, 1}, {1, 0}});
  for (const VectorList* relation : {&empty, &same_first}) {
    fixtures::LogCapture log;
    ASSERT_EQ(STATUS_SUCCESS, scan_germs(meet, tolerance, *relation));
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(0, count_lines(lines, "Checking a germ."));
    EXPECT_EQ((std::vector<std::string>{"Scanning all wexl-germ candidates.",
                                         "End of scanning germs.",
                                         "The number of wexl-germs found is 0."}),
              lines);
  }
}

// Brute force: a candidate is a germ exactly when no element of the subuniverse
// has exactly one half on (v1, v1).
// The generators the engine logs are numbered exactly as adding the constants, the
// vectors of T and the candidate one by one while dropping repeats would number
// them: a diagonal pair of T and a repeated pair leave no gap.
TEST(CheckGerm, GeneratorsNumberedAsWithRepeatsDropped) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList tolerance =
      fixtures::vectors(2, {{2, 2}, {0, 1}, {4, 4}, {0, 1}, {1, 0}, {3, 5}, {1, 0}});
  VectorList gens;
  ASSERT_NO_FATAL_FAILURE(germ_generators(6, tolerance, {5, 0, 3, 1}, gens));
  std::vector<std::string> expected;
  for (int32_t g = 0; g < gens.count; ++g) {
    const int32_t* v = vector_at(gens, g);
    char line[64];
    std::snprintf(line, sizeof line, "G%5d: (%2d,%2d,%2d,%2d)", g, v[0], v[1], v[2], v[3]);
    expected.push_back(line);
  }
  fixtures::LogCapture log;
  ASSERT_NE(STATUS_FAILURE, check_germ(s3, tolerance, 5, 0, 3, 1));
  std::vector<std::string> logged;
  for (const std::string& l : log.lines())
    if (l.rfind("G", 0) == 0) logged.push_back(l);
  EXPECT_EQ(expected, logged);
  EXPECT_TRUE(fixtures::has_line(log.lines(), "The 10 generators:"));
}

TEST(CheckGerm, AgreesWithBruteForceOnRandomGroupoids) {
  std::mt19937 random(5);
  for (int32_t round = 0; round < 60; ++round) {
    const Algebra a = fixtures::random_groupoid(random);
    const int32_t n = a.size;
    const VectorList tolerance = fixtures::random_relation(random, n, true, 3);
    const int32_t v1 = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    const int32_t v2 = (v1 + 1) % n;
    const int32_t u1 = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    const int32_t u2 = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    VectorList gens;
    ASSERT_NO_FATAL_FAILURE(germ_generators(n, tolerance, {u1, v1, u2, v2}, gens));
    bool witness = false;
    for (const auto& e : fixtures::naive_closure(a, gens)) {
      witness |= (e[0] == v1 && e[1] == v1) != (e[2] == v1 && e[3] == v1);
    }
    fixtures::LogCapture log;
    SCOPED_TRACE(round);
    EXPECT_EQ(witness ? NO : YES, check_germ(a, tolerance, u1, v1, u2, v2));
  }
}

}  // namespace
