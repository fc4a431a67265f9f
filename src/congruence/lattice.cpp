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

double half_square(double c) { return c * (c - 1.0) / 2.0; }

// Copies the lower triangle (entries i + m*j with i > j) onto the upper one.
void mirror_lower(std::vector<int32_t>& table, int32_t m) {
  constexpr int32_t kBlock = 64;
  size_t mm = static_cast<size_t>(m);
  for (int32_t jb = 0; jb < m; jb += kBlock)
    for (int32_t ib = jb; ib < m; ib += kBlock)
      for (int32_t j = jb; j < std::min(jb + kBlock, m); ++j)
        for (int32_t i = std::max(ib, j + 1); i < std::min(ib + kBlock, m); ++i)
          table[static_cast<size_t>(j) + mm * static_cast<size_t>(i)] =
              table[static_cast<size_t>(i) + mm * static_cast<size_t>(j)];
  for (int32_t a = 0; a < m; ++a) table[static_cast<size_t>(a) * (mm + 1)] = a;
}

// One pass over the pairs: the list count at its start and its lower bound.
struct Pass {
  int32_t m = 0;
  int32_t lo = 0;
};

struct JoinRun {
  const Algebra* algebra = nullptr;
  ConList* list = nullptr;
  JoinLattice lattice;
  std::vector<int32_t> results;  // join numbers in visiting order
  std::vector<Pass> passes;
};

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

StatusCode join_passes(JoinRun& run) {
  ConList& list = *run.list;
  int32_t n = list.length;
  Progress progress = start_progress();
  double total = half_square(list.count);
  int32_t total_count = list.count;
  double done = 0;
  int32_t counter = 0;
  int32_t depth = message_depth;
  bool show_new = result_class_flags_at(depth) != 0;
  bool show_known = result_class_flags_at(depth + 1) != 0;
  int32_t lo = 0;
  while (true) {
    int32_t m = list.count;
    run.passes.push_back({m, lo});
    for (int32_t j = 0; j < m; ++j) {
      for (int32_t i = std::max(j + 1, lo); i < m; ++i) {
        if (stop_requested()) return STATUS_INTERRUPTED;
        done += 1;
        if (++counter == 500) {
          counter = 0;
          if (list.count != total_count) {
            total_count = list.count;
            total = half_square(total_count);
          }
          report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                          "Conlat joins.");
        }
        int32_t x = join_elements(run.lattice, run.lattice.visible_pool[i],
                                  run.lattice.visible_pool[j]);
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
        run.results.push_back(k);
      }
    }
    if (list.count == m) return STATUS_SUCCESS;
    lo = m;
  }
}

// The join table of the final list from the results in visiting order.
void fill_join_table(const JoinRun& run, std::vector<int32_t>& table) {
  int32_t m = run.list->count;
  size_t mm = static_cast<size_t>(m);
  size_t t = 0;
  for (const Pass& pass : run.passes)
    for (int32_t j = 0; j < pass.m; ++j)
      for (int32_t i = std::max(j + 1, pass.lo); i < pass.m; ++i)
        table[static_cast<size_t>(i) + mm * static_cast<size_t>(j)] = run.results[t++];
  mirror_lower(table, m);
}

// Meets through the join-irreducible bitsets; the same lines as compute_meets.
StatusCode fast_meets(std::vector<int32_t>& table, const ConList& list, JoinLattice& lattice) {
  msg_begin("Computing all meets.");
  int32_t m = list.count;
  size_t mm = static_cast<size_t>(m);
  bool show = result_class_flags_at(message_depth + 1) != 0;
  try {
    prepare_meets(lattice);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store meet congruence.");
    return STATUS_FAILURE;
  }
  Progress progress = start_progress();
  double total = half_square(m);
  double done = 0;
  int32_t counter = 0;
  const int32_t* pool_of = lattice.visible_pool.data();
  for (int32_t a = 0; a < m; ++a) {
    int32_t pa = pool_of[a];
    int32_t* column = table.data() + mm * static_cast<size_t>(a);
    for (int32_t b = a + 1; b < m; ++b) {
      if (stop_requested()) return STATUS_INTERRUPTED;
      done += 1;
      if (++counter == 500) {
        counter = 0;
        report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                        "Conlat meets.");
      }
      int32_t z = meet_elements(lattice, pa, pool_of[b]);
      int32_t k = z < 0 ? -1 : lattice.visible[z];
      if (k < 0) {
        msg_error("This set of partitions is not closed under meet.");
        return STATUS_FAILURE;
      }
      column[b] = k;
      if (show) msg_output_down("C%3d meet C%3d = C%3d.", a, b, k);
    }
  }
  // column[b] above is entry b + m*a with b > a: the lower triangle.
  mirror_lower(table, m);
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
    fill_join_table(run, lattice.operations[0].table);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store lattice join.");
    release_operations(lattice);
    return;
  }
  run.results = std::vector<int32_t>();
  try {
    lattice.operations.push_back(Operation{2, std::vector<int32_t>(cells)});
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store lattice meet.");
    release_operations(lattice);
    return;
  }
  int32_t depth = message_depth;
  StatusCode rc = whole_lattice
                      ? fast_meets(lattice.operations[1].table, *run.list, run.lattice)
                      : compute_meets(lattice.operations[1].table, *run.list);
  if (rc != STATUS_SUCCESS) {
    // The meets' section stays unfinished; later lines keep their own depth.
    message_depth = depth;
    release_operations(lattice);
  }
}

}  // namespace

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
  try {
    index_reset(index, n);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruence.");
    return STATUS_FAILURE;
  }
  double total = static_cast<double>(n) * (n - 1) / 2.0 + 1.0;
  double done = 0;
  Progress progress = start_progress();
  // (0,0) first, then every pair i < j in lexicographic order.
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = (i == 0 ? 0 : i + 1); j < n; ++j) {
      if (stop_requested()) return STATUS_INTERRUPTED;
      done += 1;
      report_progress(progress.start, progress.last, total > 0 ? done / total : 0.0,
                      "All princ. congr.");
      StatusCode rc = principal_congruence_using(algebra, prepared, i, j, cg);
      if (rc != STATUS_SUCCESS) return rc;
      int32_t k = index_find(index, list.data.data(), cg.data());
      if (k >= 0) {
        msg_output("Cg(%2d ,%2d )=C%d.", i, j, k);
        continue;
      }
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
  if (rc != STATUS_SUCCESS) {
    msg_error("Not enough memory to store join_table.");
    release_conlist(list);
    return STATUS_FAILURE;
  }
  try {
    rc = join_passes(run);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to reallocate join_table.");
    rc = STATUS_FAILURE;
  }
  if (rc == STATUS_FAILURE) release_conlist(list);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of generating all joins.");
  msg_output("The congruence lattice has %d element(s).", list.count);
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
