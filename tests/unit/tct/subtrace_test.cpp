// The subtrace search and the type of a subtrace: the quiet closures against the
// logged engine runs, on many small random algebras with a fixed seed: the same subtrace, the same
// negation flag and the same type, for every ordered pair of congruences and for
// partitions that are not congruences at all.
//
// When the search may use its silent closures: only where the logged
// closure runs could not fail for room. Otherwise a large algebra would get a type
// at low verbosity and "No room for generated elements." (or a full structures
// list) at high verbosity, for the same input.
#include <gtest/gtest.h>

#include <random>

#include "tct/fixtures.h"
#include "tct/tct.h"
#include "tct/tct_internal.h"

using namespace tct_test;

namespace {

struct SubtraceAnswer {
  StatusCode rc;
  int32_t first, second, negation, type;
  bool operator==(const SubtraceAnswer& o) const {
    return rc == o.rc && first == o.first && second == o.second && negation == o.negation &&
           type == o.type;
  }
};

SubtraceAnswer answer(const Algebra& a, const Partition& alpha, const Partition& beta,
                      bool logged) {
  Silence silence(logged);
  SubtraceAnswer r{0, -1, -1, 0, 0};
  r.rc = find_subtrace(a, alpha, beta, r.first, r.second, r.negation);
  if (r.rc == STATUS_SUCCESS) r.type = subtrace_type(a, alpha, beta, r.first, r.second, r.negation);
  if (r.negation != YES) r.negation = NO;
  return r;
}

Partition random_partition(std::mt19937& rng, int32_t n) {
  Partition p;
  p.size = n;
  for (int32_t x = 0; x < n; ++x)
    p.entries.push_back(static_cast<int32_t>(rng() % static_cast<uint32_t>(x + 1)));
  to_least_elements(n, p.entries.data());
  return p;
}

}  // namespace

TEST(QuietClosures, AgreeWithLoggedRunsOnRandomAlgebras) {
  std::mt19937 rng(8);
  const std::vector<std::vector<int32_t>> signatures = {{2}, {1, 2}, {2, 2},    {1, 1},
                                                        {3}, {0, 2}, {2, 1, 1}, {1, 1, 1}};
  int32_t quotients = 0;
  int32_t types_seen[6] = {0, 0, 0, 0, 0, 0};
  for (int32_t trial = 0; trial < 460; ++trial) {
    // Mostly n <= 4; a few larger ones, where the memories of the quiet search
    // see many candidates.
    const int32_t n =
        trial < 400 ? 2 + static_cast<int32_t>(rng() % 3) : 5 + static_cast<int32_t>(rng() % 2);
    const std::vector<int32_t>& signature =
        signatures[static_cast<size_t>(trial) % signatures.size()];
    Algebra a = random_algebra(rng, n, signature);
    ConList congruences = brute_congruences(a);
    std::vector<Partition> partitions;
    for (int32_t k = 0; k < congruences.count; ++k)
      partitions.push_back(partition_of(congruences, k));
    partitions.push_back(random_partition(rng, n));
    for (const Partition& alpha : partitions) {
      for (const Partition& beta : partitions) {
        SubtraceAnswer quiet = answer(a, alpha, beta, false);
        SubtraceAnswer logged = answer(a, alpha, beta, true);
        ASSERT_TRUE(quiet == logged)
            << algebra_text(a) << "types " << quiet.type << " " << logged.type;
        ++quotients;
        if (logged.type >= 1 && logged.type <= 5) ++types_seen[logged.type];
      }
    }
  }
  EXPECT_GT(quotients, 2000);
  // The random cases reach every type, so every branch of the quiet verdict is used.
  for (int32_t t = 1; t <= 5; ++t) EXPECT_GT(types_seen[t], 0) << "type " << t;
}

TEST(QuietClosures, AgreeOnGroupsAndLattices) {
  std::vector<Algebra> algebras = {symmetric_group(3, false), cyclic_group(6),
                                   chain_product({2, 3}), m3(), symmetric_group(4, true)};
  for (const Algebra& a : algebras) {
    ConList congruences = a.size <= 8 ? brute_congruences(a) : ConList{};
    if (a.size > 8) continue;
    for (int32_t i = 0; i < congruences.count; ++i)
      for (int32_t j = 0; j < congruences.count; ++j) {
        Partition alpha = partition_of(congruences, i), beta = partition_of(congruences, j);
        EXPECT_TRUE(answer(a, alpha, beta, false) == answer(a, alpha, beta, true))
            << algebra_text(a);
      }
  }
}

namespace {

// The group Z_n under addition.
Algebra cyclic_product(int32_t n) {
  return make_algebra(n, {binary(n, [n](int32_t x, int32_t y) { return (x + y) % n; })});
}

// The congruence "x mod d" of Z_n in least-element form, for a divisor d of n.
Partition residues(int32_t n, int32_t d) {
  Partition p;
  p.size = n;
  for (int32_t x = 0; x < n; ++x) p.entries.push_back(x % d);
  return p;
}

}  // namespace

TEST(LoggedClosuresFit, SmallPowersAlwaysFit) {
  const Algebra a56 = cyclic_product(56);
  EXPECT_TRUE(logged_closures_fit(a56, one_partition(56), 4));  // 56^4 = 9,834,496
  const Algebra a57 = cyclic_product(57);
  EXPECT_FALSE(logged_closures_fit(a57, one_partition(57), 4));  // 57^4 = 10,556,001
  EXPECT_TRUE(logged_closures_fit(a57, one_partition(57), 2));
}

TEST(LoggedClosuresFit, SmallBlocksOfACongruenceFit) {
  // Z_60 modulo 3: three blocks of 20, 3 * 20^4 = 480,000 tuples at most.
  const Algebra a = cyclic_product(60);
  EXPECT_TRUE(logged_closures_fit(a, residues(60, 3), 4));
  // Two blocks of 30 in Z_60: 2 * 30^4 = 1,620,000.
  EXPECT_TRUE(logged_closures_fit(a, residues(60, 2), 4));
  // The same blocks when they are no congruence give no bound.
  Algebra b = a;
  b.operations[0].table[1] = 2;  // 1 + 0 = 2 breaks x mod 3 and x mod 2
  EXPECT_FALSE(logged_closures_fit(b, residues(60, 3), 4));
}

TEST(LoggedClosuresFit, LargeSetsInTheSquare) {
  const Algebra a = make_algebra(3200, {unary(3200, [](int32_t x) { return (x + 1) % 3200; })});
  EXPECT_FALSE(logged_closures_fit(a, one_partition(3200), 2));  // 3200^2 > 9,999,999
  EXPECT_TRUE(logged_closures_fit(a, residues(3200, 2), 2));       // 2 * 1600^2
}
