// Unit tests of the partition operations: join_blocks, join_partitions,
// meet_partitions and partition_leq, against pair-set brute force.
#include "congruence/congruence_test_support.h"

namespace {

using cong_test::all_partitions;
using Vec = std::vector<int32_t>;

// Both vectors are in least-element form: each entry is the least member of that element's block,
// so {0, 1, 2, 1} stands for the blocks {0}, {1, 3} and {2}.
struct JoinBlocksCase {
  const char* name;
  Vec before;
  int32_t a, b;
  Vec after;
};

// The pair may name any members of the two blocks, not just their leaders. In the fifth case
// elements 4 and 3 have leaders 2 and 1, so every entry 2 becomes 1 and {0, 1, 2, 1, 2} turns into
// {0, 1, 1, 1, 1}.
const JoinBlocksCase kJoinBlocksCases[] = {
    {"two singletons", {0, 1, 2, 3}, 1, 3, {0, 1, 2, 1}},
    {"order of the pair does not matter", {0, 1, 2, 3}, 3, 1, {0, 1, 2, 1}},
    {"already one block", {0, 0, 2, 0}, 3, 1, {0, 0, 2, 0}},
    {"same element", {0, 1, 2}, 2, 2, {0, 1, 2}},
    {"blocks led by 1 and 2 merge under 1", {0, 1, 2, 1, 2}, 4, 3, {0, 1, 1, 1, 1}},
    {"everything into 0", {0, 1, 1, 3, 3}, 4, 2, {0, 1, 1, 1, 1}},
    {"lower block keeps its leader", {0, 1, 0, 1}, 3, 2, {0, 0, 0, 0}},
};

TEST(JoinBlocks, MergesAndKeepsLeastElementForm) {
  for (const JoinBlocksCase& c : kJoinBlocksCases) {
    SCOPED_TRACE(c.name);
    Vec p = c.before;
    join_blocks(c.a, c.b, static_cast<int32_t>(p.size()), p.data());
    EXPECT_EQ(c.after, p);
  }
}

// Only equality of the entries counts, so this holds for any labelling of the blocks.
bool related(const Vec& p, int32_t i, int32_t j) { return p[i] == p[j]; }

// The join by brute force: transitive closure of the union of the two relations.
Vec brute_join(const Vec& p, const Vec& q) {
  int32_t n = static_cast<int32_t>(p.size());
  Vec r(n);
  // Start from the zero partition, every element alone. Each merge below lowers the number of
  // blocks by one, so at most n - 1 merges happen and the loop ends after a pass without any. With
  // p = {0, 0, 2} and q = {0, 1, 1}, p links 0 and 1, q links 1 and 2, and r ends as {0, 0, 0}.
  for (int32_t i = 0; i < n; ++i) r[i] = i;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j)
        if ((related(p, i, j) || related(q, i, j)) && r[i] != r[j]) {
          join_blocks(i, j, n, r.data());
          changed = true;
        }
  }
  return r;
}

TEST(PartitionOperations, AgreeWithPairSetsOnAllPartitionsOfFive) {
  std::vector<Vec> parts = all_partitions(5);
  ASSERT_EQ(52u, parts.size());  // the Bell number B(5)
  for (const Vec& p : parts)
    for (const Vec& q : parts) {
      SCOPED_TRACE(testing::Message()
                   << "p=" << testing::PrintToString(p) << " q=" << testing::PrintToString(q));
      Vec join, meet;
      ASSERT_EQ(STATUS_SUCCESS, join_partitions(5, p.data(), q.data(), join));
      ASSERT_EQ(STATUS_SUCCESS, meet_partitions(5, p.data(), q.data(), meet));
      EXPECT_EQ(brute_join(p, q), join);
      // p lies below q when every pair related by p is also related by q; one counterexample in
      // the loop settles it.
      bool leq = true;
      for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 5; ++j) {
          EXPECT_EQ(related(p, i, j) && related(q, i, j), related(meet, i, j));
          if (related(p, i, j) && !related(q, i, j)) leq = false;
        }
      Vec least = meet;
      to_least_elements(5, least.data());
      EXPECT_EQ(least, meet);  // already in least-element form
      EXPECT_EQ(leq ? YES : NO, partition_leq(5, p.data(), q.data()));
    }
}

TEST(PartitionOperations, LargeRandomPartitionsKeepLeastElementForm) {
  std::mt19937 rng(7);
  const int32_t n = 300;
  for (int round = 0; round < 50; ++round) {
    Vec p(n), q(n);
    // The label range cycles with the round: round 0 draws from 0 to 1, giving at most two blocks,
    // and round 39 from 0 to 40.
    std::uniform_int_distribution<int32_t> label(0, 1 + round % 40);
    for (int32_t i = 0; i < n; ++i) {
      p[i] = label(rng);
      // The factor leaves gaps between the labels, up to 40 * 7 = 280, without changing which
      // elements share a block; to_least_elements then has to rename them.
      q[i] = label(rng) * 7;
    }
    to_least_elements(n, p.data());
    to_least_elements(n, q.data());
    Vec join, meet;
    ASSERT_EQ(STATUS_SUCCESS, join_partitions(n, p.data(), q.data(), join));
    ASSERT_EQ(STATUS_SUCCESS, meet_partitions(n, p.data(), q.data(), meet));
    EXPECT_EQ(brute_join(p, q), join);
    EXPECT_EQ(YES, partition_leq(n, meet.data(), p.data()));
    EXPECT_EQ(YES, partition_leq(n, meet.data(), q.data()));
    EXPECT_EQ(YES, partition_leq(n, p.data(), join.data()));
    EXPECT_EQ(YES, partition_leq(n, q.data(), join.data()));
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        ASSERT_EQ(related(p, i, j) && related(q, i, j), related(meet, i, j));
  }
}

}  // namespace
