// Congruence lattice of a finite algebra.
//
// Every congruence is a join of principal ones: compute all Cg(a,b), close the list
// under joins pass by pass, then tabulate meets. The numbering of the congruences
// is the order of discovery, so the joins are visited in the fixed pass order
// whatever method computes them: each join is folded from memoised joins with
// join-irreducibles (lattice_index.h), and a hash index stands beside the list.
#include <algorithm>
#include <new>

#include "congruence/cg_engine.h"
#include "congruence/lattice_internal.h"

namespace {

// Largest number of congruences a list may hold: 9999 members pass the checks below, 10000 do not.
constexpr int32_t kMaxLattice = 9999;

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

// Number of unordered pairs among c members, the work estimate behind the progress lines: 4
// members give 6 pairs.
double half_square(double c) { return c * (c - 1.0) / 2.0; }

// Copies the entries a + m*b with a < b onto their mirror images b + m*a.
void mirror_lower(std::vector<int32_t>& table, int32_t m) {
  // Reading along a row while writing down a column touches a new cache line at nearly every
  // write, so the table is walked in 64 x 64 tiles. Tiles with ab <= bb cover the triangle, and
  // the bound a < b cuts the diagonal tiles, so each pair is copied once.
  constexpr int32_t kBlock = 64;
  size_t mm = static_cast<size_t>(m);
  for (int32_t bb = 0; bb < m; bb += kBlock)
    for (int32_t ab = 0; ab <= bb; ab += kBlock)
      for (int32_t b = bb; b < std::min(bb + kBlock, m); ++b)
        for (int32_t a = ab; a < std::min({ab + kBlock, m, b}); ++a)
          table[static_cast<size_t>(b) + mm * static_cast<size_t>(a)] =
              table[static_cast<size_t>(a) + mm * static_cast<size_t>(b)];
}

// State shared by the join passes and the table filling. Two numberings meet here: pool numbers,
// for the elements the join lattice knows, and list numbers, for the members found so far.
// `lattice.visible` leads from pool to list (negative when not listed) and `lattice.visible_pool`
// leads back. An empty `pool_joins` means that joins are not tabulated.
struct JoinRun {
  const Algebra* algebra = nullptr;
  ConList* list = nullptr;
  JoinLattice lattice;
  std::vector<int32_t> pool_joins;  // pool_join_table when the pool was completed
  int32_t pool_size = 0;
};

// Pool number of the join of list members i and j.
int32_t member_join(JoinRun& run, int32_t i, int32_t j) {
  // Tries the cheapest source first: the finished table, then the direct index under the union of
  // the two bitsets, and last the fold. A negative index entry only says that no element is
  // recorded under exactly that union, so the join still has to be computed.
  JoinLattice& L = run.lattice;
  int32_t x = L.visible_pool[i];
  int32_t y = L.visible_pool[j];
  if (!run.pool_joins.empty())
    return run.pool_joins[static_cast<size_t>(x) + static_cast<size_t>(run.pool_size) * y];
  if (!L.direct.empty()) {
    int32_t z = L.direct[static_cast<size_t>(L.visible_gen[i] | L.visible_gen[j])];
    if (z >= 0) return z;
  }
  return join_elements(L, x, y);
}

// Appends the new congruence pool element x as the next list member.
StatusCode add_new_join(JoinRun& run, int32_t x) {
  ConList& list = *run.list;
  // With 9998 members one more is accepted and becomes number 9998; with 9999 the test reads 10000
  // >= 10000 and the run fails.
  if (list.count + 1 >= kMaxLattice + 1) {
    msg_error("Illegal conlat size %d (should be at most %d).", list.count + 1, kMaxLattice);
    return STATUS_FAILURE;
  }
  const int32_t* p = run.lattice.pool.data() + static_cast<size_t>(x) * list.length;
  if (append_vector(p, list) != STATUS_SUCCESS) return STATUS_FAILURE;
  // Must follow the append, because the list number recorded for x is the position the append has
  // just filled.
  make_visible(run.lattice, x, list.count - 1);
  return STATUS_SUCCESS;
}

// Visits pairs j < i in passes until one adds nothing. From the second pass on, i starts at the
// first member added by the previous pass, since pairs of older members are done. With 3 members
// the first pass takes 3 pairs; if it adds two, the second takes i = 3 and 4 against every smaller
// j, 7 pairs, which makes the 10 pairs of 5 members.
StatusCode join_passes(JoinRun& run) {
  ConList& list = *run.list;
  int32_t n = list.length;
  Progress progress = start_progress();
  double total = half_square(list.count);
  int32_t total_count = list.count;
  double done = 0;
  int32_t counter = 0;
  int32_t depth = message_depth;
  // Lines for new members belong to the current depth, those for joins already listed to one
  // deeper. Both answers are fetched once, outside the loop over pairs.
  bool show_new = result_class_flags_at(depth) != 0;
  bool show_known = result_class_flags_at(depth + 1) != 0;
  int32_t lo = 0;
  while (true) {
    // The bound is frozen for the pass: members appended meanwhile wait for the next one, which
    // keeps the order of discovery, and so the numbering, fixed.
    int32_t m = list.count;
    for (int32_t j = 0; j < m; ++j) {
      for (int32_t i = std::max(j + 1, lo); i < m; ++i) {
        if (stop_requested()) return STATUS_INTERRUPTED;
        done += 1;
        if (++counter == 500) {
          counter = 0;
          // The list grows while it is being joined, so the estimate is renewed at every 500th
          // join and the reported share may drop.
          if (list.count != total_count) {
            total_count = list.count;
            total = half_square(total_count);
          }
          report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                          "Conlat joins.");
        }
        int32_t x = member_join(run, i, j);
        int32_t k = run.lattice.visible[x];
        if (k < 0) {
          if (add_new_join(run, x) != STATUS_SUCCESS) return STATUS_FAILURE;
          k = list.count - 1;
          if (show_new) {
            msg_output("C%3d join C%3d = C%3d: ", i, j, k);
            print_partition(n, vector_at(list, k));
          }
        } else if (show_known) {
          msg_output_down("C%3d join C%3d = C%3d.", i, j, k);
        }
      }
    }
    // No pair gave a new member, so the list is closed under joins.
    if (list.count == m) return STATUS_SUCCESS;
    lo = m;
  }
}

// The join table of the final list, row by row. Every member b other than the
// zero is c v J_k for a member c strictly below it, so row b is row c with each
// entry joined with J_k; rows are filled in an order that puts c before b.
void fill_join_table(JoinRun& run, std::vector<int32_t>& table) {
  // Three ways to fill the table, matching the sources used by member_join. All of them need the
  // list to be closed already, since every result is turned into a list number.
  int32_t m = run.list->count;
  size_t mm = static_cast<size_t>(m);
  JoinLattice& L = run.lattice;
  if (!run.pool_joins.empty()) {
    for (int32_t b = 0; b < m; ++b) {
      int32_t* row = table.data() + mm * static_cast<size_t>(b);
      const int32_t* source =
          run.pool_joins.data() + static_cast<size_t>(run.pool_size) * L.visible_pool[b];
      // Source rows are in pool numbers: a is translated on the way in and the join on the way
      // out.
      for (int32_t a = 0; a < m; ++a) row[a] = L.visible[source[L.visible_pool[a]]];
    }
    // Assigning an empty vector, unlike clear(), gives the memory back before the meet table is
    // allocated.
    run.pool_joins = std::vector<int32_t>();
    return;
  }
  if (!L.direct.empty()) {
    // Maps a bitset straight to a list number, which saves the step through the pool for each
    // cell.
    std::vector<int32_t> numbers = direct_numbers(L);
    const uint64_t* g = L.visible_gen.data();
    for (int32_t b = 0; b < m; ++b) {
      int32_t* row = table.data() + mm * static_cast<size_t>(b);
      uint64_t gb = g[b];
      for (int32_t a = 0; a < m; ++a) {
        // No member has the union of the two bitsets: fold the join.
        int32_t k = numbers[static_cast<size_t>(g[a] | gb)];
        row[a] = k >= 0 ? k : L.visible[join_elements(L, L.visible_pool[a], L.visible_pool[b])];
      }
    }
    return;
  }
  // The row of c must be complete before the row of b is built from it. Ordering by the number of
  // bits set ensures this: c lies strictly below b, so its bitset is smaller. Bitsets 001, 011 and
  // 111 have ranks 1, 2 and 3.
  std::vector<int32_t> order(mm);
  std::vector<int32_t> rank(mm);
  for (int32_t b = 0; b < m; ++b) {
    order[b] = b;
    int32_t x = L.visible_pool[b];
    int32_t bits = 0;
    for (int32_t w = 0; w < L.words; ++w)
      bits += __builtin_popcountll(L.gen[static_cast<size_t>(x) * L.words + w]);
    rank[b] = bits;
  }
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return rank[a] < rank[b]; });
  for (int32_t b : order) {
    int32_t x = L.visible_pool[b];
    int32_t* row = table.data() + mm * static_cast<size_t>(b);
    // Joining with the zero changes nothing, so its row is the identity and needs no creator.
    if (x == L.zero) {
      for (int32_t a = 0; a < m; ++a) row[a] = a;
      continue;
    }
    int32_t c = L.creator[x];
    int32_t k = L.creator_ji[x];
    // The zero need not be on the list, and then it has no row to start from. A null source stands
    // for this case: a joined with the zero is a itself.
    const int32_t* source = c == L.zero && L.visible[c] < 0
                                ? nullptr
                                : table.data() + mm * static_cast<size_t>(L.visible[c]);
    // Uses a v b = (a v c) v J_k: the cell of row c supplies a v c, and one join with a
    // join-irreducible finishes the entry.
    for (int32_t a = 0; a < m; ++a) {
      int32_t left = source == nullptr ? L.visible_pool[a] : L.visible_pool[source[a]];
      row[a] = L.visible[join_with_ji(L, left, k)];
    }
  }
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
  // Gives -1 both when the pool has no such meet and when it has one that is not on the list.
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
        done += 1;
        if (++counter == 500) {
          counter = 0;
          report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                          "Conlat meets.");
        }
        int32_t k = meet_number(a, b);
        if (k < 0) return not_closed();
        table[static_cast<size_t>(a) + mm * static_cast<size_t>(b)] = k;
        table[static_cast<size_t>(b) + mm * static_cast<size_t>(a)] = k;
        msg_output_down("C%3d meet C%3d = C%3d.", a, b, k);
      }
    // Cell a * (m + 1) is a + m * a, the diagonal: for m = 4 the cells 0, 5, 10 and 15.
    for (int32_t a = 0; a < m; ++a) table[static_cast<size_t>(a) * (mm + 1)] = a;
  } else {
    // Row by row; each row counts as the meets of its pairs below the diagonal.
    std::vector<int32_t> numbers;
    // Stays empty without a direct index, and that emptiness selects the route for each row below.
    if (!lattice.direct.empty()) numbers = direct_numbers(lattice);
    const uint64_t* g = lattice.visible_gen.data();
    for (int32_t b = 0; b < m; ++b) {
      if (stop_requested()) return STATUS_INTERRUPTED;
      int32_t* row = table.data() + mm * static_cast<size_t>(b);
      if (!numbers.empty()) {
        uint64_t gb = g[b];
        // Collects the sign of a whole row, so the inner loop needs no branch: 5 | 2 = 7 stays
        // non-negative, while 3 | -1 = -1 shows that some meet was not found.
        int32_t missing = 0;
        for (int32_t a = 0; a < m; ++a) {
          // The join-irreducibles below a meet are those below both members, hence the
          // intersection of the bitsets.
          int32_t k = numbers[static_cast<size_t>(g[a] & gb)];
          missing |= k;
          row[a] = k;
        }
        if (missing < 0) return not_closed();
      } else {
        // Entries a < b only; the rest are their mirror images.
        for (int32_t a = 0; a < b; ++a) {
          int32_t k = meet_number(a, b);
          if (k < 0) return not_closed();
          row[a] = k;
        }
        row[b] = b;
      }
      // Row b stands for its b pairs below the diagonal; for m = 4 that is 0 + 1 + 2 + 3 = 6, the
      // total.
      done += b;
      report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                      "Conlat meets.");
    }
    // The direct route writes full rows; only the other one leaves half of the table to be
    // mirrored.
    if (numbers.empty()) mirror_lower(table, m);
  }
  msg_end("End of computing all meets.");
  return STATUS_SUCCESS;
}

// Steps 7 and 8 of the closure: the lattice as an algebra, or none.
void build_lattice(JoinRun& run, Algebra& lattice, bool whole_lattice) {
  // Stores the join as operation 0 and the meet as operation 1. Trouble here does not undo the
  // closure: the operations are released, the list stays, and the caller still reports success.
  int32_t m = run.list->count;
  size_t cells = static_cast<size_t>(m) * static_cast<size_t>(m);
  lattice.size = m;
  lattice.operations.clear();
  try {
    // Room for both operations keeps the second push_back from moving the finished join table.
    lattice.operations.reserve(2);
    lattice.operations.push_back(Operation{2, std::vector<int32_t>(cells)});
    fill_join_table(run, lattice.operations[0].table);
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
  // Bitset meets serve lists known to come from all principal congruences. For other lists
  // compute_meets intersects the partitions themselves and looks each result up.
  StatusCode rc = whole_lattice
                      ? fast_meets(lattice.operations[1].table, *run.list, run.lattice)
                      : compute_meets(lattice.operations[1].table, *run.list);
  // An interruption is treated like a failure: the join table goes too, so the lattice never has
  // just one of its two operations.
  if (rc != STATUS_SUCCESS) {
    // The meets' section stays unfinished; later lines keep their own depth.
    message_depth = depth;
    release_operations(lattice);
  }
}

}  // namespace

StatusCode all_principal_congruences(const Algebra& algebra, ConList& list) {
  int32_t n = algebra.size;
  // Whatever the caller's list held is dropped; numbering starts again at C0.
  release_conlist(list);
  list.count = 0;
  list.length = n;
  msg_begin("Generating all principal congruences.");
  CgEngine engine;
  // Failing to prepare the engine is not fatal. With a null engine each principal congruence
  // prepares its own tables if it takes the union-find path.
  CgEngine* prepared = prepare_cg_engine(algebra, engine) ? &engine : nullptr;
  VectorIndex index;
  std::vector<int32_t> cg;
  try {
    index_reset(index, n);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruence.");
    return STATUS_FAILURE;
  }
  // All pairs i < j and the extra pair (0,0): for n = 4 that is 6 + 1 = 7 steps.
  double total = static_cast<double>(n) * (n - 1) / 2.0 + 1.0;
  double done = 0;
  Progress progress = start_progress();
  // (0,0) first, then every pair i < j in lexicographic order.
  for (int32_t i = 0; i < n; ++i) {
    // Row 0 starts on the diagonal. Cg(0,0) merges nothing, so the partition into single elements
    // becomes C0. For n = 3 the order is (0,0), (0,1), (0,2), (1,2).
    for (int32_t j = (i == 0 ? 0 : i + 1); j < n; ++j) {
      if (stop_requested()) return STATUS_INTERRUPTED;
      done += 1;
      report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                      "All princ. congr.");
      StatusCode rc = principal_congruence_using(algebra, prepared, i, j, cg);
      if (rc != STATUS_SUCCESS) return rc;
      // Different pairs often generate the same congruence; a repeat is reported under its first
      // number and not stored again.
      int32_t k = index_find(index, list.data.data(), cg.data());
      if (k >= 0) {
        msg_output("Cg(%2d ,%2d )=C%d.", i, j, k);
        continue;
      }
      // The index refers to partitions by their position in the list, so the entry must be
      // appended before it can be indexed. If either step fails, the whole list is released.
      bool added = append_vector(cg.data(), list) == STATUS_SUCCESS;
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
        print_partition(n, cg.data());
      }
    }
  }
  msg_end("End of generating principal congruences.");
  msg_output("The algebra has %d principal congruence(s).", list.count);
  return STATUS_SUCCESS;
}

StatusCode close_under_joins_with(const Algebra& algebra, Algebra* lattice, ConList& list,
                                  bool whole_lattice, JoinLattice* keep) {
  // An empty list asks for the complete congruence lattice: it is filled with the principal
  // congruences here, which also settles `whole_lattice` whatever the caller passed.
  if (list.count == 0) {
    StatusCode rc = all_principal_congruences(algebra, list);
    if (rc != STATUS_SUCCESS) return rc;
    whole_lattice = true;
  }
  msg_begin("Generating all joins of principal congruences.");
  // Checked before the join structure is built; a list of exactly 9999 still enters, but any new
  // join then fails.
  if (list.count >= kMaxLattice + 1) {
    msg_error("Illegal conlat size %d (should be at most %d).", list.count, kMaxLattice);
    release_conlist(list);
    return STATUS_FAILURE;
  }
  JoinRun run;
  run.algebra = &algebra;
  run.list = &list;
  StatusCode rc = build_join_lattice(list, run.lattice);
  if (rc != STATUS_SUCCESS) {
    msg_error("Not enough memory to store join_table.");
    release_conlist(list);
    return STATUS_FAILURE;
  }
  try {
    // Without a direct index of the bitsets, tabulate all joins of the whole
    // closure first when it is small enough to be a lattice of this system.
    if (run.lattice.direct.empty() && complete_pool(run.lattice, kMaxLattice + 1)) {
      // Filled only after the pool was completed, so that every join has a number. When completion
      // is refused the table stays empty and member_join folds instead. The pool size is the row
      // stride of this table.
      run.pool_joins = pool_join_table(run.lattice);
      run.pool_size = static_cast<int32_t>(run.lattice.visible.size());
    }
    rc = join_passes(run);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to reallocate join_table.");
    rc = STATUS_FAILURE;
  }
  // Only a failure empties the list; after an interruption it keeps the members found so far.
  if (rc == STATUS_FAILURE) release_conlist(list);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of generating all joins.");
  msg_output("The congruence lattice has %d element(s).", list.count);
  // Must come before the hand-over to `keep`, which moves away the join structure that the tables
  // are built from.
  if (lattice != nullptr) build_lattice(run, *lattice, whole_lattice);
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
  std::vector<int32_t> meet;
  try {
    // A partition listed twice is indexed under its first number, and meets equal to it get that
    // number.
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
      done += 1;
      if (++counter == 500) {
        counter = 0;
        report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                        "Conlat meets.");
      }
      StatusCode rc = meet_partitions(n, vector_at(list, a), vector_at(list, b), meet);
      if (rc != STATUS_SUCCESS) return rc;
      int32_t k = index_find(index, list.data.data(), meet.data());
      // The intersection of two listed partitions may be missing from an arbitrary list; the table
      // cannot be completed then.
      if (k < 0) {
        msg_error("This set of partitions is not closed under meet.");
        return STATUS_FAILURE;
      }
      meet_table[static_cast<size_t>(a) + mm * static_cast<size_t>(b)] = k;
      meet_table[static_cast<size_t>(b) + mm * static_cast<size_t>(a)] = k;
      if (show) msg_output_down("C%3d meet C%3d = C%3d.", a, b, k);
    }
  }
  // The loop skips pairs a = b. Setting them directly gives a repeated partition its own number on
  // the diagonal, not that of its first copy.
  for (int32_t a = 0; a < m; ++a) meet_table[static_cast<size_t>(a) * (mm + 1)] = a;
  msg_end("End of computing all meets.");
  return STATUS_SUCCESS;
}
