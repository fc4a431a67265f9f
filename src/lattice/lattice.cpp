// Congruence lattice of a finite algebra.
//
// Every congruence is a join of principal ones: compute all Cg(a,b), close the list
// under joins pass by pass, then tabulate meets. The numbering of the congruences
// is the order of discovery, so the joins are visited in the fixed pass order
// whatever method computes them. When the whole closure fits the size limit it is
// completed first (lattice_index.h); the rows of its joins then come from a row
// plan at one lookup per entry, made on the lanes a block of rows at a time, and
// once every element is a member the pairs left are only counted. Otherwise each
// join is folded from memoised joins with join-irreducibles, and with a direct
// index a large pass is scanned by bitset keys on the lanes, only each key's
// first pair visited here. No table of m^2 entries is held on the way to the
// lattice file, whose rows are made as they are written.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "lattice/lattice_internal.h"

using namespace lattice_internal;

namespace {

constexpr int32_t kMaxLattice = 9999;
constexpr int64_t kKnownPairLimit = int64_t{1} << 24;  // entries of the known-pair table
// Pairs of the join and meet loops between two looks at the clock for the
// progress line (which is written at most every ten seconds): often enough for
// a timely line, rarely enough that the look costs nothing next to the pairs.
// A line is written only at such a look, so the fraction done that it shows is
// that of a whole number of steps.
constexpr int32_t kProgressStep = 500;

struct Progress {
  time_t start = 0;
  time_t last = 0;
};

Progress start_progress() {
  Progress p;
  p.start = progress_clock();
  p.last = p.start;
  return p;
}

double half_square(double c) { return c * (c - 1.0) / 2.0; }

// One more of the `total` pairs of a meets' loop: the progress line is updated at
// every kProgressStep-th pair (`counter` counts up to it, `done` all pairs so far).
inline void count_meet_pair(Progress& progress, int32_t& counter, double& done, double total) {
  done += 1;
  if (++counter == kProgressStep) {
    counter = 0;
    report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                    "Conlat meets.");
  }
}

struct JoinRun {
  const Algebra* algebra = nullptr;
  ConList* list = nullptr;
  JoinLattice lattice;
  RowPlan plan;  // of a complete pool, in pool numbers
};

// Pool number of the join of list members i and j.
int32_t member_join(JoinRun& run, int32_t i, int32_t j) {
  JoinLattice& L = run.lattice;
  int32_t z = read_member_join(L, i, j);
  if (z >= 0) return z;
  return join_elements(L, L.visible_pool[i], L.visible_pool[j]);
}

// The join of members i and j into `x`. A join that is new to the pool is stored
// as a partition; -2 after reporting when there is no room for it.
StatusCode join_members(JoinRun& run, int32_t i, int32_t j, int32_t& x) {
  try {
    x = member_join(run, i, j);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store join congruence.");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Appends the new congruence pool element x as the next list member.
StatusCode add_new_join(JoinRun& run, int32_t x) {
  ConList& list = *run.list;
  if (list.count + 1 >= kMaxLattice + 1) {
    msg_error("Illegal conlat size %d (should be at most %d).", list.count + 1, kMaxLattice);
    return STATUS_FAILURE;
  }
  const int32_t* p = run.lattice.pool.data() + static_cast<size_t>(x) * list.length;
  if (append_vector(p, list) != STATUS_SUCCESS) return STATUS_FAILURE;
  make_visible(run.lattice, x, list.count - 1);
  return STATUS_SUCCESS;
}

// Pairs counted for the progress line of the join passes.
struct PassCount {
  Progress progress = start_progress();
  double total = 0;
  int32_t total_count = 0;
  double done = 0;
  int32_t counter = 0;
};

// Counts `pairs` pairs, reporting progress every kProgressStep as the pass goes.
void count_pairs(PassCount& c, const ConList& list, int32_t pairs) {
  c.done += pairs;
  c.counter += pairs;
  if (c.counter < kProgressStep) return;
  c.counter %= kProgressStep;
  if (list.count != c.total_count) {
    c.total_count = list.count;
    c.total = half_square(c.total_count);
  }
  report_progress(c.progress.start, c.progress.last, c.total > 0 ? c.done / c.total : 0.0,
                  "Conlat joins.");
}

// Counts a run of `pairs` pairs none of which adds a member, as counting them one
// by one would: the stop test of the first pair, a progress report at every
// kProgressStep-th pair, and after each report with pairs still to come the stop
// test the next pair would make (false when it asks for a stop). An empty run
// tests nothing.
bool count_span(PassCount& c, const ConList& list, int64_t pairs) {
  if (pairs == 0) return true;
  if (stop_requested()) return false;
  while (pairs > 0) {
    int32_t step = static_cast<int32_t>(std::min<int64_t>(pairs, kProgressStep - c.counter));
    count_pairs(c, list, step);
    pairs -= step;
    if (c.counter == 0 && pairs > 0 && stop_requested()) return false;
  }
  return true;
}

// The join of members i and j in a pass: a new member with its line, or none.
StatusCode visit_join(JoinRun& run, int32_t i, int32_t j, int32_t x, bool show_new,
                      bool show_known) {
  ConList& list = *run.list;
  int32_t k = run.lattice.visible[x];
  if (k < 0) {
    if (add_new_join(run, x) != STATUS_SUCCESS) return STATUS_FAILURE;
    k = list.count - 1;
    if (show_new) {
      msg_output("C%3d join C%3d = C%3d: ", i, j, k);
      print_partition(list.length, vector_at(list, k));
    }
  } else if (show_known) {
    msg_output_down("C%3d join C%3d = C%3d.", i, j, k);
  }
  return STATUS_SUCCESS;
}

// The pool element of a keyed pass's join: found by its key or by the bitset of
// its partition, added from its partition, or folded. -2 after reporting when
// there is no room for it.
StatusCode keyed_join_element(JoinRun& run, const KeyedPass& pass, const KeyedJoin& join,
                              int32_t i, int32_t j, int32_t& x) {
  JoinLattice& L = run.lattice;
  x = L.direct[static_cast<size_t>(join.key)];
  if (x >= 0) return STATUS_SUCCESS;
  if (join.partition < 0) return join_members(run, i, j, x);
  x = L.direct[static_cast<size_t>(join.gen)];
  if (x >= 0) return STATUS_SUCCESS;
  try {
    x = add_direct_element(
        L, pass.partitions.data() + static_cast<size_t>(L.n) * static_cast<size_t>(join.partition),
        join.gen);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store join congruence.");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// A pass scanned by keys: each key's first pair is visited in pass order, and the
// pairs between them, whose joins are members or named by an earlier pair, are
// counted.
StatusCode walk_keyed_pass(JoinRun& run, PassCount& c, int32_t m, int32_t lo,
                           const KeyedPass& pass, bool show_new) {
  ConList& list = *run.list;
  // Pairs of the pass before row j.
  std::vector<int64_t> row_start(static_cast<size_t>(m) + 1, 0);
  for (int32_t j = 0; j < m; ++j)
    row_start[static_cast<size_t>(j) + 1] = row_start[static_cast<size_t>(j)] + (m - std::max(j + 1, lo));
  {
    // Room for the pass's new members at once, made present on the lanes: at
    // most one move of the list and of the pool instead of several as they
    // double, with as much again to spare for the passes after it. Without it
    // they grow as usual.
    size_t n = static_cast<size_t>(list.length);
    size_t members = std::min<size_t>(pass.joins.size(), static_cast<size_t>(kMaxLattice - list.count + 1));
    size_t elements = n == 0 ? 0 : pass.partitions.size() / n;
    size_t list_size = list.data.size() + members * n;
    size_t pool_size = run.lattice.pool.size() + std::min(members, elements) * n;
    size_t most = static_cast<size_t>(kMaxLattice + 1) * n;
    try {
      reserve_present(list.data, list_size, std::min(2 * list_size, most));
      reserve_present(run.lattice.pool, pool_size, 2 * pool_size);
    } catch (const std::bad_alloc&) {
    }
  }
  int64_t counted = 0;
  auto count_up_to = [&](int64_t pairs) {
    int64_t span = pairs - counted;
    counted = pairs;
    return count_span(c, list, span);
  };
  for (const KeyedJoin& join : pass.joins) {
    int32_t i = static_cast<int32_t>(join.place & 0xffffffffu);
    int32_t j = static_cast<int32_t>(join.place >> 32);
    int64_t at = row_start[static_cast<size_t>(j)] + (i - std::max(j + 1, lo));
    if (!count_up_to(at) || stop_requested()) return STATUS_INTERRUPTED;
    count_pairs(c, list, 1);
    counted = at + 1;
    int32_t x = -1;
    if (keyed_join_element(run, pass, join, i, j, x) != STATUS_SUCCESS) return STATUS_FAILURE;
    if (visit_join(run, i, j, x, show_new, false) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  if (!count_up_to(row_start[static_cast<size_t>(m)])) return STATUS_INTERRUPTED;
  return STATUS_SUCCESS;
}

// Pairs of the pass over m members from lo on, from member i of row j to the end.
int64_t pairs_from(int32_t m, int32_t lo, int32_t j, int32_t i) {
  int64_t pairs = std::max(0, m - std::max(i, std::max(j + 1, lo)));
  for (int32_t r = j + 1; r < m; ++r) pairs += m - std::max(r + 1, lo);
  return pairs;
}

// The passes over a complete pool. Once every element that can become a member
// is one, no pair can add a member: the pairs left in the pass, and those of
// the pass after it when this one added members, are only counted.
struct PlannedPasses {
  int32_t members = 0;    // pool elements that are members
  int32_t reachable = 0;  // pool elements that can be members
  std::vector<int32_t> row;
  std::vector<std::vector<JoinCandidate>> rows;
  std::vector<std::vector<int32_t>> scratch;
};

// Counts the rest of the pass over m members from lo on, from row j, when no
// pair can add a member any more.
bool count_rest(PassCount& c, const ConList& list, int32_t m, int32_t lo, int32_t j) {
  int64_t rest = pairs_from(m, lo, j, 0);
  if (list.count > m) rest += pairs_from(list.count, m, 0, 0);
  return count_span(c, list, rest);
}

// Row j of a pass with every pair visited, the row made here.
StatusCode visit_planned_row(JoinRun& run, PassCount& c, PlannedPasses& pp, int32_t m,
                             int32_t lo, int32_t j, bool show_new, bool show_known) {
  JoinLattice& L = run.lattice;
  plan_join_row(run.plan, L.visible_pool[static_cast<size_t>(j)], pp.row.data());
  for (int32_t i = std::max(j + 1, lo); i < m; ++i) {
    if (stop_requested()) return STATUS_INTERRUPTED;
    count_pairs(c, *run.list, 1);
    int32_t x = pp.row[static_cast<size_t>(L.visible_pool[static_cast<size_t>(i)])];
    pp.members += L.visible[static_cast<size_t>(x)] < 0;
    if (visit_join(run, i, j, x, show_new, show_known) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Row first+r of a pass scanned on the lanes: its candidates visited in order,
// the pairs between them counted.
StatusCode walk_planned_row(JoinRun& run, PassCount& c, PlannedPasses& pp, int32_t m,
                            int32_t lo, int32_t j, const std::vector<JoinCandidate>& row,
                            bool show_new) {
  ConList& list = *run.list;
  int32_t at = std::max(j + 1, lo);
  if (at >= m) return STATUS_SUCCESS;
  for (const JoinCandidate& candidate : row) {
    // A member now when an earlier pair of the walk added it.
    if (run.lattice.visible[static_cast<size_t>(candidate.x)] >= 0) continue;
    if (!count_span(c, list, candidate.i - at) || stop_requested()) return STATUS_INTERRUPTED;
    count_pairs(c, list, 1);
    if (visit_join(run, candidate.i, j, candidate.x, show_new, false) != STATUS_SUCCESS)
      return STATUS_FAILURE;
    ++pp.members;
    at = candidate.i + 1;
  }
  return count_span(c, list, m - at) ? STATUS_SUCCESS : STATUS_INTERRUPTED;
}

StatusCode planned_passes(JoinRun& run, PassCount& c, bool show_new, bool show_known) {
  ConList& list = *run.list;
  JoinLattice& L = run.lattice;
  int32_t p = static_cast<int32_t>(L.visible.size());
  PlannedPasses pp;
  pp.row.resize(static_cast<size_t>(p));
  for (int32_t k : L.visible) pp.members += k >= 0;
  // The zero partition is the join of two members only when it is one.
  pp.reachable = p - (L.visible[static_cast<size_t>(L.zero)] < 0 ? 1 : 0);
  // Rows by blocks on the lanes, each lane a few rows.
  int32_t block = show_known ? 1 : 8 * std::max(1, thread_count());
  int32_t lo = 0;
  while (true) {
    int32_t m = list.count;
    for (int32_t first = 0; first < m; first += block) {
      if (!show_known && pp.members == pp.reachable)
        return count_rest(c, list, m, lo, first) ? STATUS_SUCCESS : STATUS_INTERRUPTED;
      int32_t count = std::min(block, m - first);
      bool scanned =
          !show_known && scan_planned_rows(L, run.plan, m, lo, first, count, pp.rows, pp.scratch);
      for (int32_t r = 0; r < count; ++r) {
        StatusCode rc =
            scanned ? walk_planned_row(run, c, pp, m, lo, first + r, pp.rows[static_cast<size_t>(r)],
                                       show_new)
                    : visit_planned_row(run, c, pp, m, lo, first + r, show_new, show_known);
        if (rc != STATUS_SUCCESS) return rc;
      }
    }
    if (list.count == m) return STATUS_SUCCESS;
    lo = m;
  }
}

StatusCode join_passes(JoinRun& run) {
  ConList& list = *run.list;
  PassCount c;
  c.total = half_square(list.count);
  c.total_count = list.count;
  int32_t depth = message_depth;
  bool show_new = result_class_flags_at(depth) != 0;
  bool show_known = result_class_flags_at(depth + 1) != 0;
  if (run.lattice.complete) return planned_passes(run, c, show_new, show_known);
  int32_t lo = 0;
  KeyedPass keyed;
  while (true) {
    int32_t m = list.count;
    PassScanResult scan = PASS_SCAN_SKIPPED;
    if (!show_known) {
      scan = scan_keyed_pass(run.lattice, m, lo, keyed);
      if (scan == PASS_SCAN_DONE) {
        StatusCode rc = walk_keyed_pass(run, c, m, lo, keyed, show_new);
        if (rc != STATUS_SUCCESS) return rc;
      }
    }
    if (scan == PASS_SCAN_STOPPED) return STATUS_INTERRUPTED;
    for (int32_t j = 0; j < m && scan != PASS_SCAN_DONE; ++j) {
      for (int32_t i = std::max(j + 1, lo); i < m; ++i) {
        if (stop_requested()) return STATUS_INTERRUPTED;
        count_pairs(c, list, 1);
        // Most joins are read without storing anything; the others are folded.
        int32_t x = read_member_join(run.lattice, i, j);
        if (x < 0 && join_members(run, i, j, x) != STATUS_SUCCESS) return STATUS_FAILURE;
        if (visit_join(run, i, j, x, show_new, show_known) != STATUS_SUCCESS)
          return STATUS_FAILURE;
      }
    }
    if (list.count == m) return STATUS_SUCCESS;
    lo = m;
  }
}

// The join table of the lattice. A stop request leaves it unfinished: the meets
// that follow see the request at their first test and drop the lattice.
void fill_join_table(JoinLattice& L, int32_t m, std::vector<int32_t>& table) {
  LatticeRows rows;
  prepare_rows(rows, L, m);
  std::vector<int8_t> state;
  int32_t block = table_block_rows(m);
  for (int32_t b = 0; b < m && !stop_requested(); b += block)
    table_rows(rows, false, b, std::min(block, m - b), table.data() + static_cast<size_t>(m) * b,
               state);
}

// Meets through the join-irreducible bitsets; the same lines as compute_meets.
StatusCode fast_meets(std::vector<int32_t>& table, const ConList& list, JoinLattice& lattice) {
  msg_begin("Computing all meets.");
  int32_t m = list.count;
  size_t mm = static_cast<size_t>(m);
  bool show = result_class_flags_at(message_depth + 1) != 0;
  Progress progress = start_progress();
  double total = half_square(m);
  double done = 0;
  int32_t counter = 0;
  const int32_t* pool_of = lattice.visible_pool.data();
  auto meet_number = [&](int32_t a, int32_t b) {
    int32_t z = meet_elements(lattice, pool_of[a], pool_of[b]);
    return z < 0 ? -1 : lattice.visible[z];
  };
  auto not_closed = [] {
    msg_error("This set of partitions is not closed under meet.");
    return STATUS_FAILURE;
  };
  if (show) {
    // The lines name the pairs in their order, a < b.
    for (int32_t a = 0; a < m; ++a)
      for (int32_t b = a + 1; b < m; ++b) {
        if (stop_requested()) return STATUS_INTERRUPTED;
        count_meet_pair(progress, counter, done, total);
        int32_t k = meet_number(a, b);
        if (k < 0) return not_closed();
        table[static_cast<size_t>(a) + mm * static_cast<size_t>(b)] = k;
        table[static_cast<size_t>(b) + mm * static_cast<size_t>(a)] = k;
        msg_output_down("C%3d meet C%3d = C%3d.", a, b, k);
      }
    for (int32_t a = 0; a < m; ++a) table[static_cast<size_t>(a) * (mm + 1)] = a;
  } else {
    // Row by row; each row counts as the meets of its pairs below the diagonal.
    LatticeRows rows;
    try {
      prepare_rows(rows, lattice, m);
    } catch (const std::bad_alloc&) {
      msg_error("Not enough memory to store meet congruence.");
      return STATUS_FAILURE;
    }
    // A block of rows at a time, read on the pool's lanes where that pays; the
    // stop test and the progress stay with each row.
    int32_t block = table_block_rows(m);
    std::vector<int8_t> state;
    for (int32_t first = 0; first < m; first += block) {
      if (first > 0 && stop_requested()) return STATUS_INTERRUPTED;
      int32_t count = std::min(block, m - first);
      bool closed = false;
      try {
        closed = table_rows(rows, true, first, count, table.data() + mm * static_cast<size_t>(first),
                            state);
      } catch (const std::bad_alloc&) {
        msg_error("Not enough memory to store meet congruence.");
        return STATUS_FAILURE;
      }
      if (!closed) return not_closed();
      for (int32_t b = first; b < first + count; ++b) {
        if (b > first && stop_requested()) return STATUS_INTERRUPTED;
        done += b;
        report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                        "Conlat meets.");
      }
    }
  }
  msg_end("End of computing all meets.");
  return STATUS_SUCCESS;
}

// Steps 7 and 8 of the closure: the lattice as an algebra, or none.
void build_lattice(JoinRun& run, Algebra& lattice, bool whole_lattice) {
  int32_t m = run.list->count;
  size_t cells = static_cast<size_t>(m) * static_cast<size_t>(m);
  lattice.size = m;
  lattice.operations.clear();
  try {
    lattice.operations.reserve(2);
    lattice.operations.push_back(Operation{2, std::vector<int32_t>(cells)});
    fill_join_table(run.lattice, m, lattice.operations[0].table);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store lattice join.");
    release_operations(lattice);
    return;
  }
  try {
    lattice.operations.push_back(Operation{2, std::vector<int32_t>(cells)});
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store lattice meet.");
    release_operations(lattice);
    return;
  }
  int32_t depth = message_depth;
  StatusCode rc = whole_lattice ? fast_meets(lattice.operations[1].table, *run.list, run.lattice)
                                : compute_meets(lattice.operations[1].table, *run.list);
  if (rc != STATUS_SUCCESS) {
    // The meets' section stays unfinished; later lines keep their own depth.
    message_depth = depth;
    release_operations(lattice);
  }
}

}  // namespace

namespace lattice_internal {

// The body of the pair loop of all_principal_congruences for Cg(i,j) = `cg`.
// `k` is its member number when known already, else -1.
StatusCode add_principal(ConList& list, VectorIndex& index, std::vector<int32_t>& known_pair,
                         int32_t i, int32_t j, const int32_t* cg, int32_t k) {
  int32_t n = list.length;
  if (k < 0) k = index_find(index, list.data.data(), cg);
  if (!known_pair.empty())
    known_pair[static_cast<size_t>(i) * static_cast<size_t>(n) + j] = k >= 0 ? k : list.count;
  if (k >= 0) {
    msg_output("Cg(%2d ,%2d )=C%d.", i, j, k);
    return STATUS_SUCCESS;
  }
  bool added = append_vector(cg, list) == STATUS_SUCCESS;
  if (added) {
    try {
      index_insert(index, list.data.data(), list.count - 1);
    } catch (const std::bad_alloc&) {
      msg_error("Not enough continuous memory to add vector.");
      added = false;
    }
  }
  if (!added) {
    release_conlist(list);
    return STATUS_FAILURE;
  }
  if (result_class_flags() != 0) {
    msg_output("Cg(%2d ,%2d )=C%d: ", i, j, list.count - 1);
    print_partition(n, cg);
  }
  return STATUS_SUCCESS;
}

}  // namespace lattice_internal

StatusCode all_principal_congruences(const Algebra& algebra, ConList& list) {
  int32_t n = algebra.size;
  release_conlist(list);
  list.count = 0;
  list.length = n;
  msg_begin("Generating all principal congruences.");
  CgEngine engine;
  CgEngine* prepared = prepare_cg_engine(algebra, engine) ? &engine : nullptr;
  VectorIndex index;
  std::vector<int32_t> cg;
  std::vector<int32_t> known_pair;  // the number of Cg(u,v) once computed, else -1
  try {
    index_reset(index, n);
    if (prepared != nullptr && static_cast<int64_t>(n) * n <= kKnownPairLimit) {
      known_pair.assign(static_cast<size_t>(n) * static_cast<size_t>(n), -1);
      engine.known_pair = &known_pair;
      engine.known_list = &list;
    }
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruence.");
    return STATUS_FAILURE;
  }
  double total = static_cast<double>(n) * (n - 1) / 2.0 + 1.0;
  double done = 0;
  Progress progress = start_progress();
  // (0,0) first, then every pair i < j in lexicographic order; by blocks on the
  // pool's lanes when that pays.
  bool parallel = false;
  if (principal_parallel_allowed(algebra, prepared)) {
    StatusCode rc = principal_loop_parallel(algebra, engine, list, index, known_pair,
                                            progress.start, progress.last, parallel);
    if (rc != STATUS_SUCCESS) return rc;
  }
  for (int32_t i = parallel ? n : 0; i < n; ++i) {
    for (int32_t j = (i == 0 ? 0 : i + 1); j < n; ++j) {
      if (stop_requested()) return STATUS_INTERRUPTED;
      done += 1;
      report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                      "All princ. congr.");
      StatusCode rc = principal_congruence_using(algebra, prepared, i, j, cg);
      if (rc != STATUS_SUCCESS) return rc;
      rc = add_principal(list, index, known_pair, i, j, cg.data(), -1);
      if (rc != STATUS_SUCCESS) return rc;
    }
  }
  msg_end("End of generating principal congruences.");
  msg_output("The algebra has %d principal congruence(s).", list.count);
  return STATUS_SUCCESS;
}

StatusCode lattice_internal::close_under_joins_with(const Algebra& algebra, Algebra* lattice, ConList& list,
                                  bool whole_lattice, JoinLattice* keep, bool* compact) {
  if (list.count == 0) {
    StatusCode rc = all_principal_congruences(algebra, list);
    if (rc != STATUS_SUCCESS) return rc;
    whole_lattice = true;
  }
  msg_begin("Generating all joins of principal congruences.");
  if (list.count >= kMaxLattice + 1) {
    msg_error("Illegal conlat size %d (should be at most %d).", list.count, kMaxLattice);
    release_conlist(list);
    return STATUS_FAILURE;
  }
  JoinRun run;
  run.algebra = &algebra;
  run.list = &list;
  StatusCode rc = build_join_lattice(list, run.lattice);
  if (rc == STATUS_INTERRUPTED) return rc;
  if (rc != STATUS_SUCCESS) {
    msg_error("Not enough memory to store join_table.");
    release_conlist(list);
    return STATUS_FAILURE;
  }
  // The whole closure first, when it is small enough to be a lattice of this
  // system: then every join is one lookup of the row plan.
  PoolResult pool = POOL_TOO_BIG;
  try {
    pool = complete_pool(run.lattice, kMaxLattice + 1);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store join congruence.");
    rc = STATUS_FAILURE;
  }
  if (pool == POOL_STOPPED) return STATUS_INTERRUPTED;
  try {
    if (pool == POOL_COMPLETE) {
      std::vector<int32_t> number(run.lattice.visible.size());
      for (size_t x = 0; x < number.size(); ++x) number[x] = static_cast<int32_t>(x);
      if (!plan_joins(run.lattice, number, run.plan)) return STATUS_INTERRUPTED;
    }
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store join_table.");
    rc = STATUS_FAILURE;
  }
  try {
    // Each join reports its own shortage; what is left is the per-member
    // bookkeeping growing with the list.
    if (rc == STATUS_SUCCESS) rc = join_passes(run);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to reallocate join_table.");
    rc = STATUS_FAILURE;
  }
  if (rc == STATUS_FAILURE) release_conlist(list);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of generating all joins.");
  msg_output("The congruence lattice has %d element(s).", list.count);
  if (compact != nullptr) *compact = false;
  if (lattice != nullptr && compact != nullptr && keep != nullptr && whole_lattice &&
      result_class_flags_at(message_depth + 1) == 0) {
    // Every meet is on the list; the tables are produced row by row when written.
    // A stop request here drops the lattice, and its section stays unfinished.
    // As in compute_meets: the clock is read when the section opens, and the flag
    // is tested only where there is a meet to take.
    msg_begin("Computing all meets.");
    start_progress();
    if (list.count > 1 && stop_requested()) {
      --message_depth;
    } else {
      msg_end("End of computing all meets.");
      *compact = true;
    }
  } else if (lattice != nullptr) {
    build_lattice(run, *lattice, whole_lattice);
  }
  if (keep != nullptr) *keep = std::move(run.lattice);
  return STATUS_SUCCESS;
}

StatusCode close_under_joins(const Algebra& algebra, Algebra* lattice, ConList& list) {
  return close_under_joins_with(algebra, lattice, list, false, nullptr);
}

StatusCode compute_meets(std::vector<int32_t>& meet_table, const ConList& list) {
  msg_begin("Computing all meets.");
  int32_t m = list.count;
  int32_t n = list.length;
  size_t mm = static_cast<size_t>(m);
  bool show = result_class_flags_at(message_depth + 1) != 0;
  VectorIndex index;
  std::vector<int32_t> meet, scratch;
  try {
    meet.resize(static_cast<size_t>(n));
    scratch.resize(3 * static_cast<size_t>(n));
    index_reset(index, n);
    for (int32_t k = 0; k < m; ++k)
      if (index_find(index, list.data.data(), vector_at(list, k)) < 0)
        index_insert(index, list.data.data(), k);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store meet congruence.");
    return STATUS_FAILURE;
  }
  Progress progress = start_progress();
  double total = half_square(m);
  double done = 0;
  int32_t counter = 0;
  for (int32_t a = 0; a < m; ++a) {
    for (int32_t b = a + 1; b < m; ++b) {
      if (stop_requested()) return STATUS_INTERRUPTED;
      count_meet_pair(progress, counter, done, total);
      meet_into(n, vector_at(list, a), vector_at(list, b), meet.data(), scratch.data());
      int32_t k = index_find(index, list.data.data(), meet.data());
      if (k < 0) {
        msg_error("This set of partitions is not closed under meet.");
        return STATUS_FAILURE;
      }
      meet_table[static_cast<size_t>(a) + mm * static_cast<size_t>(b)] = k;
      meet_table[static_cast<size_t>(b) + mm * static_cast<size_t>(a)] = k;
      if (show) msg_output_down("C%3d meet C%3d = C%3d.", a, b, k);
    }
  }
  for (int32_t a = 0; a < m; ++a) meet_table[static_cast<size_t>(a) * (mm + 1)] = a;
  msg_end("End of computing all meets.");
  return STATUS_SUCCESS;
}

StatusCode lattice_internal::meet_irreducibles_with(const ConList& all, JoinLattice& lattice,
                                                ConList& result, LatticeRecord* record) {
  msg_begin("Computing all meet_irreducibles.");
  release_conlist(result);
  result.count = 0;
  result.length = all.length;
  try {
    if (record == nullptr)
      return collect_meet_irreducibles(all, result, [&](int32_t i) {
        return upper_cover_count(lattice, lattice.visible_pool[i]) <= 1;
      });
    record->cover_start.assign(1, 0);
    record->cover_start.reserve(static_cast<size_t>(all.count) + 1);
    record->upper_covers.clear();
    record->meet_irreducible.clear();
    std::vector<int32_t> covers;
    // Members are asked in order, once each, so the covers' offsets follow them.
    return collect_meet_irreducibles(all, result, [&](int32_t i) {
      upper_covers_of(lattice, lattice.visible_pool[i], covers);
      for (int32_t& c : covers) c = lattice.visible[c];
      std::sort(covers.begin(), covers.end());
      record->upper_covers.insert(record->upper_covers.end(), covers.begin(), covers.end());
      record->cover_start.push_back(static_cast<int32_t>(record->upper_covers.size()));
      if (covers.size() <= 1) record->meet_irreducible.push_back(i);
      return covers.size() <= 1;
    });
  } catch (const std::bad_alloc&) {
    release_conlist(result);
    msg_error("Not enough memory to order partitions.");
    return STATUS_FAILURE;
  }
}
