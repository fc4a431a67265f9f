// Rows of the join and meet tables of a lattice in its compact form: the numbers
// of Ca v Cb and Ca ^ Cb for a fixed b and every a, read from the pool's join
// table, from the direct index of the join-irreducible bitsets, or folded.
#include "congruence/lattice_internal.h"

namespace congruence_internal {

void prepare_rows(LatticeRows& rows, JoinLattice& L, int32_t m) {
  rows.lattice = &L;
  rows.m = m;
  rows.numbers.clear();
  rows.meets_prepared = false;
  if (!L.direct.empty()) rows.numbers = direct_numbers(L);
}

namespace {

// A complete pool of moderate size gets its meets tabulated along the
// meet-irreducibles, cheaper than a bitset lookup per meet; the join table is
// no longer needed then, and its memory is taken over.
void prepare_meets(LatticeRows& rows) {
  constexpr int32_t kMeetTableLimit = 6000;
  JoinLattice& L = *rows.lattice;
  rows.meets_prepared = true;
  if (!L.direct.empty() || !L.complete || !L.pool_meets.empty() ||
      static_cast<int32_t>(L.visible.size()) > kMeetTableLimit)
    return;
  std::vector<int32_t> storage = std::move(L.pool_joins);
  L.pool_joins = std::vector<int32_t>();
  L.pool_meets = pool_meet_table(L, std::move(storage));
}

}  // namespace

void join_row(LatticeRows& rows, int32_t b, int32_t* row) {
  JoinLattice& L = *rows.lattice;
  int32_t m = rows.m;
  const int32_t* pool_of = L.visible_pool.data();
  if (!L.pool_joins.empty()) {
    const int32_t* source =
        L.pool_joins.data() + static_cast<size_t>(L.pool_joins_size) * pool_of[b];
    for (int32_t a = 0; a < m; ++a) row[a] = L.visible[source[pool_of[a]]];
    return;
  }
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
  if (!L.pool_meets.empty()) {
    const int32_t* source = L.pool_meets.data() + L.visible.size() * pool_of[b];
    for (int32_t a = 0; a < m; ++a) {
      int32_t k = L.visible[source[pool_of[a]]];
      missing |= k;
      row[a] = k;
    }
    return missing >= 0;
  }
  for (int32_t a = 0; a < m; ++a) {
    int32_t z = meet_elements(L, pool_of[a], pool_of[b]);
    int32_t k = z < 0 ? -1 : L.visible[z];
    missing |= k;
    row[a] = k;
  }
  return missing >= 0;
}

}  // namespace congruence_internal
