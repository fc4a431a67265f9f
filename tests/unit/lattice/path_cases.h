// The whole congruence lattices the tests of the lattice's index and writer
// share: algebras whose lattices take each way of reading joins and meets.
#pragma once

#include <cstdint>
#include <vector>

#include "congruence/congruence_test_support.h"
#include "lattice/lattice_internal.h"

namespace lattice_test {

using namespace cong_test;
using namespace lattice_internal;

// One unary operation that rotates disjoint cycles of the given lengths, numbered one after
// another: {2, 3} gives size 5 and the table 1, 0, 3, 4, 2.
inline Algebra permutation_algebra(const std::vector<int32_t>& cycles) {
  Algebra a;
  for (int32_t c : cycles) a.size += c;
  Operation op;
  op.arity = 1;
  int32_t base = 0;
  for (int32_t c : cycles) {
    for (int32_t i = 0; i < c; ++i) op.table.push_back(base + (i + 1) % c);
    base += c;
  }
  a.operations.push_back(op);
  return a;
}

struct Whole {
  ConList all;
  Algebra lattice;
  JoinLattice representation;
};

// No compact flag is passed to close_under_joins_with, so the lattice comes back tabulated beside
// its representation and tests can compare the two.
inline Whole whole_lattice(const Algebra& a) {
  LogCapture capture(0, 1);
  Whole w;
  EXPECT_EQ(STATUS_SUCCESS, all_principal_congruences(a, w.all));
  EXPECT_EQ(STATUS_SUCCESS, close_under_joins_with(a, &w.lattice, w.all, true, &w.representation));
  return w;
}

struct PathCase {
  const char* name;
  Algebra algebra;
  // Expected number of congruences; the writer tests skip cases above 2000, so the set of 8 is
  // left out there.
  int32_t congruences;
  bool direct;  // at most kDirectBits join-irreducibles
};

inline std::vector<PathCase> path_cases() {
  Algebra set8;
  set8.size = 8;
  return {
      {"chains 3x3x4 (distributive, direct)", chain_product({3, 3, 4}), 128, true},
      {"N5 x 2 (not distributive, direct)",
       [] {
         // N5 with a two-element chain: 10 elements, 10 congruences.
         Algebra n5 = n5_lattice();
         std::vector<std::vector<bool>> leq(10, std::vector<bool>(10, false));
         const std::vector<int32_t>& join = n5.operations[0].table;
         // Element x is the pair (x % 5, x / 5), ordered componentwise; in N5, p <= q exactly when
         // p join q = q. So 3 <= 8 (N5 part 3 in both, chain parts 0 and 1), but not 8 <= 3.
         for (int32_t x = 0; x < 10; ++x)
           for (int32_t y = 0; y < 10; ++y)
             leq[x][y] = join[x % 5 + 5 * (y % 5)] == y % 5 && x / 5 <= y / 5;
         return lattice_from_order(leq);
       }(),
       10, true},
      {"set of 8 (28 atoms, row plan)", set8, 4140, false},
      {"permutation 12+36+72 (row plan)", permutation_algebra({12, 36, 72}), 1992, false},
  };
}

}  // namespace lattice_test
