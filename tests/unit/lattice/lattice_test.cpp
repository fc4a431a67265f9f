// Unit tests of the congruence lattice: sizes known from mathematics, the
// numbering worked out by hand, the join and meet tables against partition
// operations, brute force over all partitions, the limits, and the
// meet-irreducibles read from the lattice's own representation.
#include "lattice/lattice_internal.h"
#include "congruence/congruence_test_support.h"

namespace {

using namespace cong_test;
using namespace lattice_internal;
using Vec = std::vector<int32_t>;

struct Computed {
  StatusCode rc = STATUS_FAILURE;
  int32_t principal = 0;
  ConList all;
  Algebra lattice;
};

// all_principal_congruences then close_under_joins, as the command runs them.
Computed compute(const Algebra& a, int32_t verbosity_level = 0) {
  LogCapture capture(verbosity_level, 1);
  Computed c;
  c.rc = all_principal_congruences(a, c.all);
  if (c.rc != STATUS_SUCCESS) return c;
  c.principal = c.all.count;
  c.rc = close_under_joins(a, &c.lattice, c.all);
  return c;
}

int32_t divisors(int32_t n) {
  int32_t d = 0;
  for (int32_t k = 1; k <= n; ++k) d += n % k == 0;
  return d;
}

TEST(CongruenceLattice, SizesKnownFromMathematics) {
  for (int32_t n = 1; n <= 30; ++n) {
    SCOPED_TRACE(testing::Message() << "Z_" << n);
    Computed c = compute(cyclic_group(n));
    ASSERT_EQ(STATUS_SUCCESS, c.rc);
    EXPECT_EQ(divisors(n), c.all.count);
    // Every congruence of a cyclic group is principal.
    EXPECT_EQ(divisors(n), c.principal);
  }
  for (int32_t k = 1; k <= 9; ++k) {
    SCOPED_TRACE(testing::Message() << "chain of " << k);
    Computed c = compute(chain_lattice(k));
    EXPECT_EQ(1 << (k - 1), c.all.count);
  }
  const int32_t bell[] = {1, 1, 2, 5, 15, 52, 203, 877, 4140};
  for (int32_t n = 1; n <= 8; ++n) {
    SCOPED_TRACE(testing::Message() << "set of " << n);
    Algebra set;
    set.size = n;
    Computed c = compute(set);
    EXPECT_EQ(bell[n], c.all.count);
  }
  EXPECT_EQ(4, compute(chain_product({2, 2})).all.count);
  EXPECT_EQ(2, compute(m3_lattice()).all.count);  // M3 is simple
  EXPECT_EQ(5, compute(n5_lattice()).all.count);
  EXPECT_EQ(1 << 7, compute(chain_product({3, 3, 4})).all.count);  // 2^2 * 2^2 * 2^3
}

TEST(CongruenceLattice, NumberingOfTheFourChainByHand) {
  Computed c = compute(chain_lattice(4));
  ASSERT_EQ(STATUS_SUCCESS, c.rc);
  EXPECT_EQ(7, c.principal);
  // Cg(0,0), Cg(0,1), Cg(0,2), Cg(0,3), Cg(1,2), Cg(1,3), Cg(2,3), then the
  // only new join C1 v C6 in pass 1.
  const Vec expected[] = {{0, 1, 2, 3}, {0, 0, 2, 3}, {0, 0, 0, 3}, {0, 0, 0, 0},
                          {0, 1, 1, 3}, {0, 1, 1, 1}, {0, 1, 2, 2}, {0, 0, 2, 2}};
  ASSERT_EQ(8, c.all.count);
  for (int32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(expected[k], Vec(vector_at(c.all, k), vector_at(c.all, k) + 4));
  }
  ASSERT_EQ(8, c.lattice.size);
  ASSERT_EQ(2u, c.lattice.operations.size());
  const Vec& join = c.lattice.operations[0].table;
  const Vec& meet = c.lattice.operations[1].table;
  auto at = [](const Vec& t, int32_t a, int32_t b) { return t[a + 8 * b]; };
  EXPECT_EQ(7, at(join, 1, 6));
  EXPECT_EQ(2, at(join, 4, 1));
  EXPECT_EQ(3, at(join, 7, 4));
  EXPECT_EQ(5, at(join, 6, 4));
  EXPECT_EQ(1, at(meet, 7, 2));
  EXPECT_EQ(0, at(meet, 1, 6));
  EXPECT_EQ(6, at(meet, 5, 7));
  EXPECT_EQ(4, at(meet, 2, 5));
}

// Every entry of both tables against the partition operations.
void expect_tables_match(const ConList& all, const Algebra& lattice) {
  int32_t m = all.count;
  int32_t n = all.length;
  ASSERT_EQ(m, lattice.size);
  ASSERT_EQ(2u, lattice.operations.size());
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b) {
      Vec join, meet;
      ASSERT_EQ(STATUS_SUCCESS, join_partitions(n, vector_at(all, a), vector_at(all, b), join));
      ASSERT_EQ(STATUS_SUCCESS, meet_partitions(n, vector_at(all, a), vector_at(all, b), meet));
      ASSERT_EQ(find_in_conlist(join.data(), all), lattice.operations[0].table[a + m * b]);
      ASSERT_EQ(find_in_conlist(meet.data(), all), lattice.operations[1].table[a + m * b]);
    }
}

TEST(CongruenceLattice, AgreesWithBruteForceOnSmallRandomAlgebras) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 200; ++round) {
    int32_t n = 1 + round % 5;
    Algebra a = random_algebra(rng, n, 1 + round % 2, round % 3 == 0 ? 1 : 2);
    SCOPED_TRACE(algebra_text(a));
    Computed c = compute(a);
    ASSERT_EQ(STATUS_SUCCESS, c.rc);
    EXPECT_EQ(brute_force_congruences(a), as_set(c.all));
    expect_tables_match(c.all, c.lattice);
  }
  std::vector<Algebra> lattices = {chain_product({2, 3, 2}), n5_lattice(), chain_lattice(6)};
  for (const Algebra& a : lattices) {
    Computed c = compute(a);
    expect_tables_match(c.all, c.lattice);
  }
}

TEST(CongruenceLattice, ZeroIsFirstAndPrincipalsComeFirst) {
  Computed c = compute(chain_product({3, 2}));
  ASSERT_EQ(STATUS_SUCCESS, c.rc);
  Vec zero(6);
  for (int32_t i = 0; i < 6; ++i) zero[i] = i;
  EXPECT_EQ(zero, Vec(vector_at(c.all, 0), vector_at(c.all, 0) + 6));
}

TEST(CongruenceLattice, OneElementAlgebra) {
  Algebra one;
  one.size = 1;
  Computed c = compute(one);
  ASSERT_EQ(STATUS_SUCCESS, c.rc);
  EXPECT_EQ(1, c.all.count);
  ASSERT_EQ(1, c.lattice.size);
  EXPECT_EQ(Vec{0}, c.lattice.operations[0].table);
  EXPECT_EQ(Vec{0}, c.lattice.operations[1].table);
}

TEST(CongruenceLattice, PrincipalLinesAtVerbosityTwo) {
  LogCapture capture(2, 1);
  Algebra set;
  set.size = 2;
  ConList list;
  ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(set, list));
  std::string log = capture.text();
  const char* expected =
      "\n . [ Generating all principal congruences."
      "\n . . [ Generating the congruence."
      "\n . . ] End of generating the congruence."
      "\n . . > RESULT: |0|1| ( 2 block(s))"
      "\n . . > Cg( 0 , 0 )=C0: |0|1| ( 2 block(s))"
      "\n . . [ Generating the congruence."
      "\n . . ] End of generating the congruence."
      "\n . . > RESULT: |0-1| ( 1 block(s))"
      "\n . . > Cg( 0 , 1 )=C1: |0-1| ( 1 block(s))"
      "\n . ] End of generating principal congruences."
      "\n . > The algebra has 2 principal congruence(s).";
  EXPECT_EQ(expected, log);
}

// The principal congruences of `a` into `list`, with no log line.
void quiet_principals(const Algebra& a, ConList& list) {
  int32_t saved = verbosity;
  verbosity = -1;
  ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(a, list));
  verbosity = saved;
}

// close_under_joins of `list` (the principal congruences of `a`) into `log`: the
// lines it adds to the log of `capture`.
void joins_log(LogCapture& capture, const Algebra& a, ConList& list, std::string& log) {
  std::string before = capture.text();
  ASSERT_EQ(STATUS_SUCCESS, close_under_joins(a, nullptr, list));
  log = capture.text().substr(before.size());
}

TEST(CongruenceLattice, JoinLinesAtVerbosityThree) {
  // Depth 0: the joins' lines stand at depth 1 (new) and 2 (known).
  LogCapture capture(3, 0);
  Algebra four = chain_lattice(3);
  ConList list;
  // The principal congruences of the 3-chain: zero, {01}, one, {12}.
  ASSERT_NO_FATAL_FAILURE(quiet_principals(four, list));
  ASSERT_EQ(4, list.count);
  std::string log;
  ASSERT_NO_FATAL_FAILURE(joins_log(capture, four, list, log));
  EXPECT_EQ(
      "\n [ Generating all joins of principal congruences."
      "\n . . > C  1 join C  0 = C  1."
      "\n . . > C  2 join C  0 = C  2."
      "\n . . > C  3 join C  0 = C  3."
      "\n . . > C  2 join C  1 = C  2."
      "\n . . > C  3 join C  1 = C  2."
      "\n . . > C  3 join C  2 = C  2."
      "\n ] End of generating all joins."
      "\n > The congruence lattice has 4 element(s).",
      log);
}

TEST(CongruenceLattice, NewJoinLineShowsThePartition) {
  LogCapture capture(1, 0);
  Algebra chain = chain_lattice(4);
  ConList list;
  ASSERT_NO_FATAL_FAILURE(quiet_principals(chain, list));
  // At verbosity 1: new joins (depth 1) only, not the known ones (depth 2).
  std::string log;
  ASSERT_NO_FATAL_FAILURE(joins_log(capture, chain, list, log));
  EXPECT_EQ(
      "\n [ Generating all joins of principal congruences."
      "\n . > C  6 join C  1 = C  7: |0-1|2-3| ( 2 block(s))"
      "\n ] End of generating all joins."
      "\n > The congruence lattice has 8 element(s).",
      log);
}

TEST(CongruenceLattice, TenThousandCongruencesAreRefused) {
  // A set of nine elements has 21147 partitions, all congruences.
  LogCapture capture(0, 1);
  Algebra set;
  set.size = 9;
  ConList list;
  Algebra lattice;
  EXPECT_EQ(STATUS_FAILURE, close_under_joins(set, &lattice, list));
  EXPECT_NE(std::string::npos,
            capture.text().find("\n!! Illegal conlat size 10000 (should be at most 9999)."));
  EXPECT_EQ(0, static_cast<int32_t>(list.data.size()));
  EXPECT_TRUE(lattice.operations.empty());
}

TEST(CongruenceLattice, GivenListIsClosedUnderJoins) {
  // Two atoms of the partitions of {0,1,2}: their join is the one partition.
  LogCapture capture(0, 1);
  Algebra set;
  set.size = 3;
  ConList list;
  list.length = 3;
  for (Vec v : {Vec{0, 0, 2}, Vec{0, 1, 1}})
    ASSERT_EQ(STATUS_SUCCESS, append_vector(v.data(), list));
  Algebra lattice;
  ASSERT_EQ(STATUS_SUCCESS, close_under_joins(set, &lattice, list));
  ASSERT_EQ(3, list.count);
  EXPECT_EQ((Vec{0, 0, 0}), Vec(vector_at(list, 2), vector_at(list, 2) + 3));
  // The meet of the two atoms (the zero) is not on the list: the lattice is dropped.
  EXPECT_TRUE(lattice.operations.empty());
  EXPECT_NE(std::string::npos,
            capture.text().find("\n!! This set of partitions is not closed under meet."));
}

TEST(CongruenceLattice, StopRequestBeforeThePrincipalPairs) {
  LogCapture capture(0, 1);
  stop_flag = STOP_REQUESTED;
  ConList list;
  EXPECT_EQ(STATUS_INTERRUPTED, all_principal_congruences(cyclic_group(4), list));
  stop_flag = STOP_RUN;
}

}  // namespace

namespace {

// A clock that raises the stop request once the meets' section has been opened.
FILE* watched_log = nullptr;
time_t stop_at_meets_clock() {
  fflush(watched_log);
  long size = ftell(watched_log);
  std::string text(static_cast<size_t>(size), '\0');
  rewind(watched_log);
  size_t got = fread(text.data(), 1, text.size(), watched_log);
  fseek(watched_log, 0, SEEK_END);
  if (text.substr(0, got).find("[ Computing all meets.") != std::string::npos)
    stop_flag = STOP_REQUESTED;
  return 0;
}

// Runs `run` (returning a StatusCode) with stop_at_meets_clock watching the log
// file, then puts the progress clock back.
template <class Run>
StatusCode stopping_at_meets(Run run) {
  watched_log = log_file;
  time_t (*saved_clock)() = progress_clock;
  progress_clock = stop_at_meets_clock;
  StatusCode rc = run();
  progress_clock = saved_clock;
  return rc;
}

// What principal_then_close leaves: the list, the lattice's representation, the
// tabulated lattice, the compact flag as close_under_joins_with set it, and the
// code of the run.
struct Closed {
  ConList list;
  JoinLattice representation;
  Algebra lattice;
  bool compact = false;
  StatusCode rc = STATUS_FAILURE;
};

// Under stopping_at_meets: the principal congruences of `a` into c.list (expected
// to succeed), then close_under_joins_with for the whole lattice, keeping its
// representation and asking for the compact form.
void principal_then_close(const Algebra& a, Closed& c) {
  c.rc = stopping_at_meets([&] {
    StatusCode rc = all_principal_congruences(a, c.list);
    EXPECT_EQ(STATUS_SUCCESS, rc);
    if (rc != STATUS_SUCCESS) return rc;
    return close_under_joins_with(a, &c.lattice, c.list, true, &c.representation, &c.compact);
  });
}

TEST(CongruenceLattice, StopDuringTheMeetsOnlyDropsTheLattice) {
  cong_test::LogCapture capture(1, 0);
  ConList list;
  Algebra lattice;
  StatusCode rc = stopping_at_meets(
      [&] { return close_under_joins(cong_test::chain_lattice(4), &lattice, list); });
  EXPECT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ(STOP_REQUESTED, stop_flag.load());  // the next computation will see it
  stop_flag = STOP_RUN;
  EXPECT_EQ(8, list.count);
  EXPECT_TRUE(lattice.operations.empty());
  EXPECT_EQ(0, message_depth);  // the unfinished section does not shift later lines
  std::string log = capture.text();
  EXPECT_NE(std::string::npos, log.find("\n [ Computing all meets."));
  EXPECT_EQ(std::string::npos, log.find("End of computing all meets."));
}

TEST(CongruenceLattice, StopDuringTheMeetsOfTheCompactFormKeepsTheCovers) {
  cong_test::LogCapture capture(1, 0);
  Closed c;
  c.compact = true;
  principal_then_close(cong_test::chain_lattice(4), c);
  EXPECT_EQ(STATUS_SUCCESS, c.rc);
  stop_flag = STOP_RUN;
  EXPECT_FALSE(c.compact);
  EXPECT_TRUE(c.lattice.operations.empty());
  EXPECT_EQ(0, message_depth);
  ConList meet_irreducible;
  ASSERT_EQ(STATUS_SUCCESS, meet_irreducibles_with(c.list, c.representation, meet_irreducible));
  EXPECT_EQ(4, meet_irreducible.count);  // the three coatoms of 2^3 and the top
}

// A one-element lattice has no meet to take, so a stop request raised when the
// meets' section opens is not seen there, on either path: the lattice is kept.
TEST(CongruenceLattice, StopWithNoMeetToTakeKeepsTheOneElementLattice) {
  for (int32_t level : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "verbosity " << level);
    cong_test::LogCapture capture(level, 1);
    Closed c;
    principal_then_close(cong_test::chain_lattice(1), c);
    EXPECT_EQ(STOP_REQUESTED, stop_flag.load());
    stop_flag = STOP_RUN;
    EXPECT_EQ(STATUS_SUCCESS, c.rc);
    EXPECT_EQ(level == 1, c.compact);
    if (level != 1) {
      ASSERT_EQ(2u, c.lattice.operations.size());
      EXPECT_EQ((Vec{0}), c.lattice.operations[1].table);
    }
    EXPECT_NE(std::string::npos, capture.text().find("] End of computing all meets."));
  }
}

TEST(CongruenceLattice, StopDuringTheJoinsInterrupts) {
  cong_test::LogCapture capture(0, 1);
  ConList list;
  ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(cong_test::chain_lattice(4), list));
  stop_flag = STOP_REQUESTED;
  Algebra lattice;
  EXPECT_EQ(STATUS_INTERRUPTED, close_under_joins(cong_test::chain_lattice(4), &lattice, list));
  stop_flag = STOP_RUN;
  EXPECT_TRUE(lattice.operations.empty());
}

}  // namespace

namespace {

// The principal congruences found for the whole list (which reuses the ones
// already known) against each Cg(a,b) on its own, in the order of first discovery.
TEST(CongruenceLattice, PrincipalListMatchesSeparateGeneration) {
  std::mt19937 rng(4242);
  std::vector<Algebra> algebras = {cong_test::chain_product({2, 2, 2, 2}),
                                   cong_test::chain_product({3, 4}), cong_test::cyclic_group(12)};
  for (int k = 0; k < 80; ++k)
    algebras.push_back(cong_test::random_algebra(rng, 3 + k % 6, 1 + k % 3, 1 + k % 2));
  for (const Algebra& a : algebras) {
    SCOPED_TRACE(cong_test::algebra_text(a));
    cong_test::LogCapture capture(0, 3);
    ConList list;
    ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(a, list));
    std::vector<std::vector<int32_t>> expected;
    for (int32_t i = 0; i < a.size; ++i)
      for (int32_t j = (i == 0 ? 0 : i + 1); j < a.size; ++j) {
        std::vector<int32_t> cg;
        ASSERT_EQ(STATUS_SUCCESS, principal_congruence(a, i, j, cg));
        if (std::find(expected.begin(), expected.end(), cg) == expected.end())
          expected.push_back(cg);
      }
    ASSERT_EQ(static_cast<int32_t>(expected.size()), list.count);
    for (int32_t k = 0; k < list.count; ++k)
      EXPECT_EQ(expected[k], std::vector<int32_t>(vector_at(list, k), vector_at(list, k) + a.size));
  }
}

// The covers read from the join-irreducible representation give the same list
// and lines as the order matrix, on whole congruence lattices.
TEST(MeetIrreducibles, LatticeRepresentationAgreesWithTheOrder) {
  std::mt19937 rng(77);
  std::vector<Algebra> algebras = {chain_product({2, 3, 2}), n5_lattice(), m3_lattice(),
                                   cyclic_group(12), chain_lattice(5)};
  for (int k = 0; k < 60; ++k) algebras.push_back(random_algebra(rng, 2 + k % 5, 1 + k % 2, 2));
  for (const Algebra& a : algebras) {
    SCOPED_TRACE(algebra_text(a));
    LogCapture capture(0, 1);
    ConList all;
    ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(a, all));
    JoinLattice representation;
    Algebra lattice;
    ASSERT_EQ(STATUS_SUCCESS, close_under_joins_with(a, &lattice, all, true, &representation));
    verbosity = 5;
    std::string before = capture.text();
    ConList fast;
    ASSERT_EQ(STATUS_SUCCESS, meet_irreducibles_with(all, representation, fast));
    std::string fast_log = capture.text().substr(before.size());
    before = capture.text();
    ConList plain;
    ASSERT_EQ(STATUS_SUCCESS, meet_irreducibles(all, plain));
    EXPECT_EQ(capture.text().substr(before.size()), fast_log);
    EXPECT_EQ(plain.data, fast.data);
  }
}

}  // namespace
