// Unit tests of the order of a congruence list and of the meet-irreducibles:
// hand-made lists, the bitset method against the pairwise comparison with one
// transitive pass, and the lines of meet_irreducibles.
#include "congruence/congruence_test_support.h"

namespace {

using namespace cong_test;
using Vec = std::vector<int32_t>;

// Builds a list by hand from partitions written in least-element form, where entry i names the
// smallest member of i's block. The length is set before the first append because append_vector
// gets only a pointer and the list, so each vector must hold n entries.
ConList list_of(int32_t n, const std::vector<Vec>& partitions) {
  ConList list;
  list.length = n;
  for (const Vec& v : partitions) EXPECT_EQ(STATUS_SUCCESS, append_vector(v.data(), list));
  return list;
}

// The order by the plain definition: every pair compared, then one transitive pass.
Vec literal_order(const ConList& list) {
  // Cell a + m * b says how a stands to b, so each relation is written twice, once from either
  // side. The matrix under test must use this layout too, since the two are compared as plain
  // vectors.
  int32_t m = list.count;
  int32_t n = list.length;
  Vec R(static_cast<size_t>(m) * m, ORDER_INCOMPARABLE);
  for (int32_t a = 0; a < m; ++a) R[a + m * a] = ORDER_EQUAL;
  // Repeated partitions are below each other, so both visits write the same two cells and the
  // later visit wins. With equal partitions at 1 and 2, visit (2,1) overwrites (1,2), and 2 ends
  // as covered by 1: a later copy counts as below an earlier one. This keeps the relation free of
  // cycles.
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b)
      if (a != b && partition_leq(n, vector_at(list, a), vector_at(list, b)) == YES) {
        R[a + m * b] = ORDER_COVERED;
        R[b + m * a] = ORDER_COVERS;
      }
  auto below = [](int32_t c) { return c == ORDER_COVERED || c == ORDER_BELOW; };
  // One pass is enough because the first loop has already marked all strict pairs; this one only
  // turns a cover into a plain "below" when some b lies between. For a chain 0 < 1 < 2, a=0, b=1,
  // c=2 changes the cell of (0,2) from ORDER_COVERED to ORDER_BELOW. The test accepts both codes,
  // so a pair downgraded earlier still serves as a link.
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b)
      if (below(R[a + m * b]))
        for (int32_t c = 0; c < m; ++c)
          if (below(R[b + m * c])) {
            R[a + m * c] = ORDER_BELOW;
            R[c + m * a] = ORDER_ABOVE;
          }
  return R;
}

TEST(OrderPartitions, ChainOfThree) {
  ConList chain = list_of(3, {{0, 1, 2}, {0, 0, 2}, {0, 0, 0}});
  Vec R;
  ASSERT_EQ(STATUS_SUCCESS, order_partitions(chain, R));
  auto at = [&](int32_t a, int32_t b) { return R[a + 3 * b]; };
  EXPECT_EQ(ORDER_COVERED, at(0, 1));
  EXPECT_EQ(ORDER_COVERED, at(1, 2));
  EXPECT_EQ(ORDER_BELOW, at(0, 2));
  EXPECT_EQ(ORDER_ABOVE, at(2, 0));
  EXPECT_EQ(ORDER_COVERS, at(2, 1));
  EXPECT_EQ(ORDER_EQUAL, at(1, 1));
  // The bottom has the single upper cover 1, while the top has none; both must answer YES, which
  // is why the top of a lattice is listed among the meet-irreducibles.
  EXPECT_EQ(YES, at_most_one_upper_cover(3, R.data(), 0));
  EXPECT_EQ(YES, at_most_one_upper_cover(3, R.data(), 2));
}

TEST(OrderPartitions, BooleanSquareAndIncomparables) {
  // zero, {01}{23}, {02}{13}, one: the two atoms are incomparable.
  ConList square = list_of(4, {{0, 1, 2, 3}, {0, 0, 2, 2}, {0, 1, 0, 1}, {0, 0, 0, 0}});
  Vec R;
  ASSERT_EQ(STATUS_SUCCESS, order_partitions(square, R));
  EXPECT_EQ(ORDER_INCOMPARABLE, R[1 + 4 * 2]);
  EXPECT_EQ(ORDER_COVERED, R[0 + 4 * 1]);
  EXPECT_EQ(ORDER_COVERED, R[2 + 4 * 3]);
  EXPECT_EQ(ORDER_BELOW, R[0 + 4 * 3]);
  // Zero has two upper covers, the partitions 1 and 2, so it is the one member here that is the
  // meet of others.
  EXPECT_EQ(NO, at_most_one_upper_cover(4, R.data(), 0));
  EXPECT_EQ(YES, at_most_one_upper_cover(4, R.data(), 1));
}

TEST(OrderPartitions, MatchesThePairwiseDefinitionOnRandomLists) {
  std::mt19937 rng(5);
  std::vector<Vec> parts = all_partitions(5);
  for (int round = 0; round < 300; ++round) {
    std::vector<Vec> chosen;
    std::uniform_int_distribution<size_t> pick(0, parts.size() - 1);
    // Lengths run from 1 to 25. As 25 is odd, each length meets both parities of the round, so it
    // is tried with and without the removal of repetitions.
    int32_t m = 1 + round % 25;
    for (int32_t k = 0; k < m; ++k) chosen.push_back(parts[pick(rng)]);
    if (round % 2 == 0) {  // half of the lists without repetitions
      // Sorting brings equal partitions together, as std::unique drops only neighbours. The
      // shuffle then undoes the sorted order, so the method cannot profit from a list that arrives
      // ordered. The list may end up shorter than m.
      std::sort(chosen.begin(), chosen.end());
      chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
      std::shuffle(chosen.begin(), chosen.end(), rng);
    }
    ConList list = list_of(5, chosen);
    Vec R;
    ASSERT_EQ(STATUS_SUCCESS, order_partitions(list, R));
    SCOPED_TRACE(round);
    // Whole matrices are compared, so on the lists that keep repetitions order_partitions must
    // also rank equal partitions as the literal loops do.
    EXPECT_EQ(literal_order(list), R);
  }
}

// Ordering a long list takes seconds (with repeats the transitive pass alone is
// m^3 steps), so a stop request ends it with -21 and an empty matrix, for lists
// with and without repeats; meet_irreducibles passes the -21 up. A list shorter
// than a stretch between two tests of the flag is ordered in full.
TEST(OrderPartitions, StopRequestEndsALongOrdering) {
  ConList repeated = list_of(1, std::vector<Vec>(1500, Vec{0}));
  // 2048 distinct partitions of 12 elements: 0 joined with the members of a subset
  // of {1, ..., 11}.
  ConList distinct;
  distinct.length = 12;
  for (int32_t subset = 0; subset < 4096; subset += 2) {
    Vec v(12);
    for (int32_t i = 0; i < 12; ++i) v[i] = (subset >> i) & 1 ? 0 : i;
    ASSERT_EQ(STATUS_SUCCESS, append_vector(v.data(), distinct));
  }
  ConList small = list_of(3, {{0, 1, 2}, {0, 0, 2}, {0, 0, 2}});
  Vec R_repeated{1}, R_distinct{1}, R_small;
  ConList result;
  stop_flag.store(STOP_REQUESTED);
  const StatusCode repeated_rc = order_partitions(repeated, R_repeated);
  const StatusCode distinct_rc = order_partitions(distinct, R_distinct);
  const StatusCode small_rc = order_partitions(small, R_small);
  StatusCode meet_rc = STATUS_SUCCESS;
  {
    LogCapture capture(2, 0);
    stop_flag.store(STOP_REQUESTED);
    meet_rc = meet_irreducibles(repeated, result);
  }
  stop_flag.store(STOP_RUN);
  EXPECT_EQ(STATUS_INTERRUPTED, repeated_rc);
  EXPECT_TRUE(R_repeated.empty());
  EXPECT_EQ(STATUS_INTERRUPTED, distinct_rc);
  EXPECT_TRUE(R_distinct.empty());
  EXPECT_EQ(STATUS_SUCCESS, small_rc);
  EXPECT_EQ(literal_order(small), R_small);
  EXPECT_EQ(STATUS_INTERRUPTED, meet_rc);
}

// Returns the lines logged by one call and leaves the list found in `result`. The capture must
// exist before the call to receive them.
std::string meet_irreducible_log(const ConList& all, ConList& result) {
  LogCapture capture(2, 0);
  EXPECT_EQ(STATUS_SUCCESS, meet_irreducibles(all, result));
  return capture.text();
}

TEST(MeetIrreducibles, ChainListsEveryMember) {
  ConList chain = list_of(3, {{0, 1, 2}, {0, 0, 2}, {0, 0, 0}});
  ConList result;
  std::string log = meet_irreducible_log(chain, result);
  // The last line names the listed member with the most classes: C0 with 3, against 2 and 1.
  EXPECT_EQ(
      "\n [ Computing all meet_irreducibles."
      "\n . > C0 is meet-irreducible, 3 classes"
      "\n . > C1 is meet-irreducible, 2 classes"
      "\n . > C2 is meet-irreducible, 1 classes"
      "\n ] End of computing meet-irreducibles."
      "\n > The biggest Si factor is mod C0, and has 3 element(s).",
      log);
  EXPECT_EQ(as_set(chain), as_set(result));
}

TEST(MeetIrreducibles, BooleanSquareLeavesOutTheZero) {
  ConList square = list_of(4, {{0, 1, 2, 3}, {0, 0, 2, 2}, {0, 1, 0, 1}, {0, 0, 0, 0}});
  ConList result;
  std::string log = meet_irreducible_log(square, result);
  // C1 and C2 tie at 2 classes and the first of them is named. The numbers in the lines are
  // positions in the input list, not in the result, where C1 becomes entry 0.
  EXPECT_EQ(
      "\n [ Computing all meet_irreducibles."
      "\n . > C1 is meet-irreducible, 2 classes"
      "\n . > C2 is meet-irreducible, 2 classes"
      "\n . > C3 is meet-irreducible, 1 classes"
      "\n ] End of computing meet-irreducibles."
      "\n > The biggest Si factor is mod C1, and has 2 element(s).",
      log);
  ASSERT_EQ(3, result.count);
  EXPECT_EQ((Vec{0, 0, 2, 2}), Vec(vector_at(result, 0), vector_at(result, 0) + 4));
}

TEST(MeetIrreducibles, OneElementAndRepeatedPartitions) {
  // On one element the only partition is both bottom and top; having no upper cover, it is still
  // reported.
  ConList one = list_of(1, {{0}});
  ConList result;
  std::string log = meet_irreducible_log(one, result);
  EXPECT_NE(std::string::npos, log.find("C0 is meet-irreducible, 1 classes"));
  EXPECT_NE(std::string::npos, log.find("The biggest Si factor is mod C0, and has 1 element(s)."));
  // The same top twice: each copy is above the other, and the second is reported.
  ConList twice = list_of(2, {{0, 1}, {0, 0}, {0, 0}});
  ConList result2;
  log = meet_irreducible_log(twice, result2);
  EXPECT_NE(std::string::npos,
            log.find("\n ! WARNING: The same partition occurs twice in the conlist file."))
      << log;
  EXPECT_EQ(2, result2.count);  // C0 and C1; C2 repeats C1
}

}  // namespace
