// Rows of the join and meet tables of a lattice in its compact form: the numbers
// of Ca v Cb and Ca ^ Cb for a fixed b and every a, made by the row plan of a
// complete pool, read from the direct index of the join-irreducible bitsets, or
// folded.
#include "lattice/lattice_internal.h"

namespace lattice_internal {

namespace {

// The plan numbers the pool elements by the list: possible when every element
// is a member and every member a distinct element.
bool numbered_by_list(const JoinLattice& L, int32_t m, std::vector<int32_t>& number) {
  if (!L.complete || static_cast<int32_t>(L.visible.size()) != m) return false;
  number.assign(L.visible.begin(), L.visible.end());
  for (int32_t a = 0; a < m; ++a)
    if (number[static_cast<size_t>(a)] < 0 || L.visible_pool[static_cast<size_t>(a)] < 0)
      return false;
  return true;
}

}  // namespace

void prepare_rows(LatticeRows& rows, JoinLattice& L, int32_t m) {
  rows.lattice = &L;
  rows.m = m;
  rows.numbers.clear();
  rows.planned = false;
  rows.meets_planned = false;
  rows.meets_prepared = false;
  std::vector<int32_t> number;
  // Without the plan after a stop request, whose next test ends the work.
  if (numbered_by_list(L, m, number)) rows.planned = plan_joins(L, number, rows.plan);
  // A small direct index is read faster than the plan: its numbers stay in
  // the cache and the entries do not depend on each other.
  constexpr size_t kSmallDirect = size_t{1} << 16;
  if (!L.direct.empty() && (!rows.planned || L.direct.size() <= kSmallDirect))
    rows.numbers = direct_numbers(L);
}

namespace {

// The meets' plan of a planned lattice, built at the first meet row: it reads
// the meets from the bitsets, which only a whole congruence lattice allows.
void prepare_meets(LatticeRows& rows) {
  rows.meets_prepared = true;
  std::vector<int32_t> number;
  if (!rows.planned || !numbered_by_list(*rows.lattice, rows.m, number)) return;
  rows.meets_planned = plan_meets(*rows.lattice, number, rows.plan);
  if (!rows.meets_planned && !rows.lattice->direct.empty() && rows.numbers.empty())
    rows.numbers = direct_numbers(*rows.lattice);
}

}  // namespace

void join_row(LatticeRows& rows, int32_t b, int32_t* row) {
  if (read_table_row(rows, false, b, row)) return;
  JoinLattice& L = *rows.lattice;
  int32_t m = rows.m;
  if (!rows.numbers.empty()) {
    const uint64_t* g = L.visible_gen.data();
    uint64_t gb = g[b];
    for (int32_t a = 0; a < m; ++a) {
      // No member has the union of the two bitsets: fold the join.
      int32_t k = rows.numbers[static_cast<size_t>(g[a] | gb)];
      row[a] = k >= 0 ? k : L.visible[join_elements(L, L.visible_pool[a], L.visible_pool[b])];
    }
    return;
  }
  for (int32_t a = 0; a < m; ++a)
    row[a] = L.visible[join_elements(L, L.visible_pool[a], L.visible_pool[b])];
}

bool meet_row(LatticeRows& rows, int32_t b, int32_t* row) {
  if (!rows.meets_prepared) prepare_meets(rows);
  if (read_table_row(rows, true, b, row)) return true;
  JoinLattice& L = *rows.lattice;
  int32_t m = rows.m;
  int32_t missing = 0;
  if (!rows.numbers.empty()) {
    const uint64_t* g = L.visible_gen.data();
    uint64_t gb = g[b];
    for (int32_t a = 0; a < m; ++a) {
      int32_t k = rows.numbers[static_cast<size_t>(g[a] & gb)];
      missing |= k;
      row[a] = k;
    }
    return missing >= 0;
  }
  const int32_t* pool_of = L.visible_pool.data();
  for (int32_t a = 0; a < m; ++a) {
    int32_t z = meet_elements(L, pool_of[a], pool_of[b]);
    int32_t k = z < 0 ? -1 : L.visible[z];
    missing |= k;
    row[a] = k;
  }
  return missing >= 0;
}

}  // namespace lattice_internal
