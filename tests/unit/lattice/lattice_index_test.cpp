// The three ways the lattice's joins and meets are read (direct bitset index,
// the completed pool's row plan, folding) against partition operations on
// larger lattices.
#include <map>
#include <set>

#include "lattice/path_cases.h"

namespace {

using namespace lattice_test;
using Vec = std::vector<int32_t>;

TEST(LatticePaths, JoinsAndMeetsMatchPartitionOperations) {
  std::mt19937 rng(11);
  for (const PathCase& c : path_cases()) {
    SCOPED_TRACE(c.name);
    Whole w = whole_lattice(c.algebra);
    ASSERT_EQ(c.congruences, w.all.count);
    EXPECT_EQ(c.direct, !w.representation.direct.empty());
    int32_t m = w.all.count;
    int32_t n = w.all.length;
    std::map<Vec, int32_t> number;
    for (int32_t k = m - 1; k >= 0; --k)
      number[Vec(vector_at(w.all, k), vector_at(w.all, k) + n)] = k;
    ASSERT_EQ(static_cast<size_t>(m), number.size());
    ASSERT_EQ(2u, w.lattice.operations.size());
    std::uniform_int_distribution<int32_t> pick(0, m - 1);
    int32_t samples = std::min<int32_t>(m * m, 20000);
    for (int32_t s = 0; s < samples; ++s) {
      int32_t a = samples == m * m ? s % m : pick(rng);
      int32_t b = samples == m * m ? s / m : pick(rng);
      Vec join, meet;
      ASSERT_EQ(STATUS_SUCCESS, join_partitions(n, vector_at(w.all, a), vector_at(w.all, b), join));
      ASSERT_EQ(STATUS_SUCCESS, meet_partitions(n, vector_at(w.all, a), vector_at(w.all, b), meet));
      ASSERT_EQ(number.at(join), w.lattice.operations[0].table[a + static_cast<size_t>(m) * b]);
      ASSERT_EQ(number.at(meet), w.lattice.operations[1].table[a + static_cast<size_t>(m) * b]);
    }
  }
}

// More than 256 elements: the join-irreducibles are found with the elements'
// bits folded. The lattice must be the closure of the principal congruences
// under joins, worked out here pair by pair.
TEST(LatticePaths, LargeUniverseLatticeIsTheJoinClosure) {
  Algebra a = permutation_algebra({130, 130});
  Whole w = whole_lattice(a);
  int32_t n = a.size;
  std::set<Vec> closure;
  ConList principal;
  {
    LogCapture capture(0, 1);
    ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(a, principal));
  }
  for (int32_t k = 0; k < principal.count; ++k)
    closure.insert(Vec(vector_at(principal, k), vector_at(principal, k) + n));
  for (bool grew = true; grew;) {
    grew = false;
    std::vector<Vec> members(closure.begin(), closure.end());
    for (size_t x = 0; x < members.size(); ++x)
      for (size_t y = x + 1; y < members.size(); ++y) {
        Vec join;
        ASSERT_EQ(STATUS_SUCCESS, join_partitions(n, members[x].data(), members[y].data(), join));
        grew |= closure.insert(join).second;
      }
  }
  std::set<Vec> computed;
  for (int32_t k = 0; k < w.all.count; ++k)
    computed.insert(Vec(vector_at(w.all, k), vector_at(w.all, k) + n));
  EXPECT_EQ(closure.size(), static_cast<size_t>(w.all.count));
  EXPECT_TRUE(closure == computed);
}

}  // namespace
