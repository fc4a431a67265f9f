// The types of covers found in the quotient algebra against the logged search, in
// A, from its first subtrace: the labels of whole lattices in every order of the
// operations (the research algebras of at most 12 elements, random small algebras
// of mixed signatures), \compute_type's answer on every ordered pair of
// congruences (covers or not, failures included), and the research algebras' type
// sets against facts.tsv in both orders of their operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "congruence/congruence.h"
#include "lattice/lattice.h"
#include "tct/fixtures.h"
#include "tct/tct.h"
#include "tct/tct_internal.h"

using namespace tct_test;

namespace {

// The labels, or the failure status as the only entry.
std::vector<int32_t> labels_of(const Algebra& a, const ConList& congruences, bool logged) {
  Silence silence(logged);
  TypeLabelList labels;
  StatusCode rc = label_congruence_lattice(a, congruences, labels);
  if (rc != STATUS_SUCCESS) return {rc};
  return labels.data;
}

int32_t type_of(const Algebra& a, const Partition& alpha, const Partition& beta, bool logged) {
  Silence silence(logged);
  return compute_quotient_type(a, alpha, beta);
}

// Orders of the operations to try: all of them for up to four operations, else
// the given one, the reverse, every rotation and a few shuffles (fixed seed).
std::vector<std::vector<size_t>> orders_of(size_t count) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::vector<std::vector<size_t>> orders;
  if (count <= 4) {
    do orders.push_back(order);
    while (std::next_permutation(order.begin(), order.end()));
    return orders;
  }
  for (size_t r = 0; r < count && r < 12; ++r) {
    std::vector<size_t> rotated(count);
    for (size_t i = 0; i < count; ++i) rotated[i] = (i + r) % count;
    orders.push_back(rotated);
  }
  orders.emplace_back(order.rbegin(), order.rend());
  std::mt19937 rng(static_cast<uint32_t>(count));
  for (int32_t k = 0; k < 6; ++k) {
    std::shuffle(order.begin(), order.end(), rng);
    orders.push_back(order);
  }
  return orders;
}

Algebra reordered(const Algebra& a, const std::vector<size_t>& order) {
  Algebra r;
  r.size = a.size;
  for (size_t i : order) r.operations.push_back(a.operations[i]);
  return r;
}

// The congruence lattice of a small algebra, or an empty list when it fails.
ConList lattice_of(const Algebra& a) {
  Silence silence(false);
  ConList list;
  if (close_under_joins(a, nullptr, list) != STATUS_SUCCESS) list.count = 0;
  return list;
}

struct Fact {
  std::string name;
  int32_t n;
  std::string typeset;
};

std::vector<Fact> research_facts(std::string& folder) {
  std::vector<Fact> facts;
  const char* research = std::getenv("TESQ_RESEARCH_DIR");
  if (research == nullptr) return facts;
  folder = std::string(research) + "/";
  std::ifstream in(folder + "facts.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, n_text, skip, typeset;
    std::getline(fields, name, '\t');
    std::getline(fields, n_text, '\t');
    for (int32_t k = 0; k < 4; ++k) std::getline(fields, skip, '\t');
    std::getline(fields, typeset, '\t');
    facts.push_back({name, std::stoi(n_text), typeset});
  }
  return facts;
}

// A research algebra and its congruence list, read without a line shown.
bool load_research(const std::string& folder, const std::string& name, Algebra& a,
                   ConList& congruences) {
  Silence silence(false);
  return read_algebra((folder + name + ".alg").c_str(), a) == STATUS_SUCCESS &&
         read_cons(folder + name + ".cons", a.size, congruences);
}

// True when every block of congruence i lies in a block of congruence j.
bool below(const ConList& list, int32_t i, int32_t j) {
  const int32_t* p = vector_at(list, i);
  const int32_t* q = vector_at(list, j);
  for (int32_t x = 0; x < list.length; ++x)
    if (q[p[x]] != q[x]) return false;
  return true;
}

// True when congruence j covers congruence i in the whole list.
bool covers(const ConList& list, int32_t i, int32_t j) {
  if (i == j || !below(list, i, j) || below(list, j, i)) return false;
  for (int32_t k = 0; k < list.count; ++k) {
    if (k != i && k != j && below(list, i, k) && below(list, k, j) && !below(list, k, i) &&
        !below(list, j, k))
      return false;
  }
  return true;
}

std::string type_set_of(const std::vector<int32_t>& labels) {
  int32_t counters[5] = {0, 0, 0, 0, 0};
  for (size_t r = 2; r < labels.size(); r += 3) ++counters[labels[r] - 1];
  return type_set_text(counters);
}

}  // namespace

TEST(PrimeQuotients, RandomLatticesLabelAsTheLoggedSearchInEveryOrder) {
  std::mt19937 rng(20);
  const std::vector<std::vector<int32_t>> signatures = {
      {2}, {1, 2}, {2, 2}, {1, 1}, {3}, {0, 2}, {2, 1, 1}, {1, 1, 1}, {2, 2, 1}, {3, 1}};
  int32_t compared = 0;
  int32_t quotient_smaller = 0;
  for (int32_t trial = 0; trial < 400; ++trial) {
    const int32_t n = 2 + static_cast<int32_t>(rng() % 5);
    const std::vector<int32_t>& signature =
        signatures[static_cast<size_t>(trial) % signatures.size()];
    Algebra a = random_algebra(rng, n, signature);
    ConList congruences = lattice_of(a);
    if (congruences.count < 2) continue;
    for (const std::vector<size_t>& order : orders_of(a.operations.size())) {
      Algebra b = reordered(a, order);
      SCOPED_TRACE(algebra_text(b));
      EXPECT_EQ(labels_of(b, congruences, true), labels_of(b, congruences, false));
      ++compared;
    }
    quotient_smaller += congruences.count > 2;
  }
  EXPECT_GT(compared, 400);
  EXPECT_GT(quotient_smaller, 30);
}

// Lattices, groups and cyclic groups by addition alone, also with a constant unary
// operation in every place (it adds no polynomial): larger quotients and longer
// chains of congruences. The type sets are known: every cover of a distributive
// lattice and of M3 has type 4, of an abelian group or of S3 (whose covers 0 < A3
// and A3 < S3 are abelian) type 2.
TEST(PrimeQuotients, StructuredAlgebrasLabelAsTheLoggedSearchInEveryOrder) {
  std::mt19937 rng(22);
  auto addition = [](int32_t n) {
    return make_algebra(n, {binary(n, [n](int32_t x, int32_t y) { return (x + y) % n; })});
  };
  struct Case {
    Algebra algebra;
    const char* type_set;
  };
  const std::vector<Case> cases = {
      {chain_product({2, 3}), "{4}"},  {chain_product({3, 3}), "{4}"},
      {chain_product({2, 2, 2}), "{4}"}, {m3(), "{4}"},
      {cyclic_group(6), "{2}"},         {cyclic_group(8), "{2}"},
      {symmetric_group(3, false), "{2}"}, {addition(12), "{2}"},
      {addition(16), "{2}"},            {addition(9), "{2}"},
      {addition(30), "{2}"},            {chain_product({3, 4, 2}), "{4}"}};
  int32_t compared = 0;
  for (const Case& c : cases) {
    ConList congruences = lattice_of(c.algebra);
    ASSERT_GT(congruences.count, 1);
    for (int32_t extra = 0; extra < 3; ++extra) {
      Algebra a = c.algebra;
      if (extra > 0) {
        const int32_t value = static_cast<int32_t>(rng() % static_cast<uint32_t>(a.size));
        a.operations.push_back(unary(a.size, [value](int32_t) { return value; }));
      }
      for (const std::vector<size_t>& order : orders_of(a.operations.size())) {
        Algebra b = reordered(a, order);
        SCOPED_TRACE(algebra_text(b));
        const std::vector<int32_t> quiet = labels_of(b, congruences, false);
        EXPECT_EQ(labels_of(b, congruences, true), quiet);
        EXPECT_EQ(c.type_set, type_set_of(quiet));
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 60);
}

// Algebras of more than 56 elements, where A^4 outgrows the engine and the
// top covers' blocks do too: the covers of types 3, 4 and 5 are typed in the
// quotient all the same (the logged closure stops in its first pass, or its
// tables lie in the blocks of a small congruence), with the logged labels.
TEST(PrimeQuotients, LargeCoversOfTypesThreeToFiveAreTypedInTheQuotient) {
  const int32_t n = 64;
  auto bits = [](int32_t (*f)(int32_t, int32_t)) { return binary(64, f); };
  const Algebra boolean = make_algebra(
      n, {bits([](int32_t x, int32_t y) { return x & y; }),
          bits([](int32_t x, int32_t y) { return x | y; }),
          unary(n, [](int32_t x) { return 63 - x; })});
  struct Case {
    Algebra algebra;
    const char* type_set;
  };
  const std::vector<Case> cases = {{chain_product({4, 4, 4}), "{4}"}, {boolean, "{3}"}};
  for (const Case& c : cases) {
    const ConList congruences = lattice_of(c.algebra);
    ASSERT_GT(congruences.count, 1);
    for (const std::vector<size_t>& order : orders_of(c.algebra.operations.size())) {
      const Algebra b = reordered(c.algebra, order);
      SCOPED_TRACE(algebra_text(b).substr(0, 80));
      const std::vector<int32_t> quiet = labels_of(b, congruences, false);
      EXPECT_EQ(labels_of(b, congruences, true), quiet);
      EXPECT_EQ(c.type_set, type_set_of(quiet));
      for (size_t r = 0; r + 2 < quiet.size(); r += 3) {
        const Partition alpha = partition_of(congruences, quiet[r]);
        const Partition beta = partition_of(congruences, quiet[r + 1]);
        EXPECT_EQ(quiet[r + 2], prime_quotient_type(b, alpha, beta));
      }
    }
  }
  // A chain of 80 elements under min, alpha the one block [0, 69], beta joining
  // 78 and 79 as well: alpha's block alone has 70^4 > 9,999,999 tables.
  const Algebra chain = make_algebra(80, {binary(80, meet)});
  Partition alpha = zero_partition(80);
  for (int32_t x = 0; x < 70; ++x) alpha.entries[static_cast<size_t>(x)] = 0;
  Partition beta = alpha;
  beta.entries[79] = 78;
  EXPECT_EQ(5, prime_quotient_type(chain, alpha, beta));
  EXPECT_EQ(5, type_of(chain, alpha, beta, true));
  EXPECT_EQ(5, type_of(chain, alpha, beta, false));
}

// The number of tables of binary polynomials on (a, b): the closure in A^4 of the
// constants, (a,a,b,b) and (a,b,a,b), by the engine.
int32_t table_count(const Algebra& a, int32_t x, int32_t y) {
  Silence silence(false);
  VectorList list;
  list.length = 4;
  EXPECT_EQ(STATUS_SUCCESS, add_constant_vectors(list, a.size));
  const int32_t rows[2][4] = {{x, x, y, y}, {x, y, x, y}};
  for (const int32_t* row : rows) EXPECT_NE(STATUS_FAILURE, add_unique_vector(row, list));
  EXPECT_EQ(STATUS_SUCCESS, generate_subpower(a, list, nullptr, nullptr, nullptr));
  return list.count;
}

// The bound on the tables of a pair holds for every pair of small random algebras
// (2 to 4 elements) and every congruence it is split by, and splitting never
// loosens it.
TEST(PrimeQuotients, TableBoundsHoldOnEveryPairAndCongruence) {
  std::mt19937 rng(23);
  const std::vector<std::vector<int32_t>> signatures = {{2}, {1, 2}, {2, 2}, {3}, {0, 2}};
  int32_t tighter = 0;
  for (int32_t trial = 0; trial < 60; ++trial) {
    const int32_t n = 2 + static_cast<int32_t>(rng() % 3);
    const Algebra a = random_algebra(rng, n, signatures[static_cast<size_t>(trial) % signatures.size()]);
    const ConList congruences = brute_congruences(a);
    for (int32_t x = 0; x < n; ++x) {
      for (int32_t y = x + 1; y < n; ++y) {
        SCOPED_TRACE(algebra_text(a) + " pair " + std::to_string(x) + " " + std::to_string(y));
        const int64_t tables = table_count(a, x, y);
        const int64_t plain = binary_table_bound(a, x, y, nullptr);
        EXPECT_GE(plain, tables);
        for (int32_t k = 0; k < congruences.count; ++k) {
          const Partition gamma = partition_of(congruences, k);
          const int64_t split = binary_table_bound(a, x, y, &gamma);
          EXPECT_GE(split, tables);
          EXPECT_LE(split, plain);
          tighter += split < plain;
        }
      }
    }
  }
  EXPECT_GT(tighter, 10);
}

// Cyclic groups of prime-power order by addition. For the top cover <pZ, 1> the
// images of (0, 1) are all n^2 pairs, so the bound from them alone is n^4, above
// 9,999,999 for n = 64 and 81, and the closure in A^4 would have to run (it holds
// n^3 tables). Split by the tables modulo mZ (there x + y = w + z) only m of the
// m^2 pairs of middle blocks count, n/m elements each: n^4 / m. For Z_64 the cover's
// own 2Z gives 8.4 million; for Z_81, 3Z gives 14.3 million and the labelling takes
// 9Z from the list, 4.8 million. Every cover of the chain of subgroups is affine.
TEST(PrimeQuotients, CyclicPrimePowerGroupsAreBoundedModuloACongruence) {
  auto cosets = [](int32_t n, int32_t m) {
    Partition p;
    p.size = n;
    for (int32_t x = 0; x < n; ++x) p.entries.push_back(x % m);
    return p;
  };
  struct Case {
    int32_t n;
    int32_t m;  // the split that fits
    int32_t covers;
  };
  for (const Case& c : {Case{64, 2, 6}, Case{81, 9, 4}}) {
    const int32_t n = c.n;
    SCOPED_TRACE("Z_" + std::to_string(n));
    const Algebra z =
        make_algebra(n, {binary(n, [n](int32_t x, int32_t y) { return (x + y) % n; })});
    const int64_t n4 = int64_t{n} * n * n * n;
    EXPECT_EQ(n4, binary_table_bound(z, 0, 1, nullptr));
    const Partition fitting = cosets(n, c.m);
    EXPECT_EQ(n4 / c.m, binary_table_bound(z, 0, 1, &fitting));
    EXPECT_LE(n4 / c.m, MAX_VECTORS);
    const ConList congruences = lattice_of(z);
    ASSERT_EQ(c.covers + 1, congruences.count);
    const std::vector<int32_t> labels = labels_of(z, congruences, false);
    ASSERT_EQ(static_cast<size_t>(3 * c.covers), labels.size());
    for (size_t r = 2; r < labels.size(); r += 3) EXPECT_EQ(2, labels[r]);
  }
  const Partition thirds = cosets(81, 3);
  const Algebra z81 =
      make_algebra(81, {binary(81, [](int32_t x, int32_t y) { return (x + y) % 81; })});
  EXPECT_GT(binary_table_bound(z81, 0, 1, &thirds), MAX_VECTORS);
}

TEST(PrimeQuotients, ComputeTypeAnswersAsTheLoggedSearchOnEveryPair) {
  std::mt19937 rng(21);
  const std::vector<std::vector<int32_t>> signatures = {{2}, {1, 2}, {2, 2}, {1, 1},
                                                        {3}, {0, 2}, {2, 1, 1}};
  int32_t typed_covers = 0;
  int32_t failures = 0;
  for (int32_t trial = 0; trial < 250; ++trial) {
    const int32_t n = 2 + static_cast<int32_t>(rng() % 4);
    Algebra a = random_algebra(rng, n, signatures[static_cast<size_t>(trial) % signatures.size()]);
    ConList congruences = brute_congruences(a);
    for (int32_t i = 0; i < congruences.count; ++i) {
      for (int32_t j = 0; j < congruences.count; ++j) {
        const Partition alpha = partition_of(congruences, i);
        const Partition beta = partition_of(congruences, j);
        SCOPED_TRACE(algebra_text(a) + " pair " + std::to_string(i) + " " + std::to_string(j));
        const int32_t logged = type_of(a, alpha, beta, true);
        EXPECT_EQ(logged, type_of(a, alpha, beta, false));
        failures += logged < 0;
        // The quotient answers exactly for the covers of Con(A).
        const bool typed = prime_quotient_type(a, alpha, beta) > 0;
        EXPECT_EQ(covers(congruences, i, j), typed);
        typed_covers += typed;
      }
    }
  }
  // Both kinds occur: covers typed in the quotient, and pairs that fail.
  EXPECT_GT(typed_covers, 200);
  EXPECT_GT(failures, 100);
}

TEST(PrimeQuotients, ResearchAlgebrasLabelAsTheLoggedSearchInEveryOrder) {
  std::string folder;
  const std::vector<Fact> facts = research_facts(folder);
  if (facts.empty()) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  int32_t compared = 0;
  for (const Fact& fact : facts) {
    if (fact.n > 12) continue;
    SCOPED_TRACE(fact.name);
    Algebra a;
    ConList congruences;
    ASSERT_TRUE(load_research(folder, fact.name, a, congruences));
    for (const std::vector<size_t>& order : orders_of(a.operations.size())) {
      Algebra b = reordered(a, order);
      EXPECT_EQ(labels_of(b, congruences, true), labels_of(b, congruences, false));
      ++compared;
    }
  }
  EXPECT_GT(compared, 450);
}

TEST(PrimeQuotients, ResearchTypeSetsMatchTheFactsInBothOrders) {
  std::string folder;
  const std::vector<Fact> facts = research_facts(folder);
  if (facts.empty()) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  int32_t checked = 0;
  for (const Fact& fact : facts) {
    // S5 ends on the engine's capacity in either order (its cover <A5,S5>).
    if (fact.typeset == "timeout" || fact.name == "S5") continue;
    SCOPED_TRACE(fact.name);
    Algebra a;
    ConList congruences;
    ASSERT_TRUE(load_research(folder, fact.name, a, congruences));
    Algebra reversed = a;
    std::reverse(reversed.operations.begin(), reversed.operations.end());
    EXPECT_EQ(fact.typeset, type_set_of(labels_of(a, congruences, false)));
    EXPECT_EQ(fact.typeset, type_set_of(labels_of(reversed, congruences, false)));
    ++checked;
  }
  EXPECT_GT(checked, 400);
}
