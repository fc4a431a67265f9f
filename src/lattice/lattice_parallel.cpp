// The congruence lattice's independent pieces on several threads.
//
// The pool's lanes only compute: principal congruences of a block of pairs, the
// pool elements of a pass's joins, rows of the join and meet tables. Everything
// with an effect (list members, the index, the known-pair table, message lines,
// progress, stop tests) stays on the calling thread, which walks the results in
// the order of the single-threaded loops, so every byte written is the same at
// any thread count. The lanes read shared state that the caller changes only
// between jobs; each lane has scratch space of its own.
#include <algorithm>
#include <atomic>
#include <new>

#include "lattice/lattice_internal.h"

namespace lattice_internal {

namespace {

// Below these amounts of work the fork-join costs more than it saves.
constexpr double kPrincipalMinWork = 4e6;  // sum over the pairs of n * translation size
constexpr int64_t kPassMinPairs = 1 << 17;
constexpr int64_t kRowsMinCells = 1 << 18;

bool pool_usable() { return thread_count() > 1 && !on_pool_thread(); }

// ---------------------------------------------------------------------------
// Principal congruences.
// ---------------------------------------------------------------------------

// An engine sharing the prepared translations of `source`, with scratch of its own.
void copy_engine(const CgEngine& source, CgEngine& copy) {
  size_t n = static_cast<size_t>(source.n);
  copy.n = source.n;
  copy.translations = source.translations;  // their rows stay owned by `source`
  copy.has_operations = source.has_operations;
  copy.label.resize(n);
  copy.next_member.resize(n);
  copy.block_size.resize(n);
  copy.first_seen.resize(n);
  copy.queue.reserve(2 * n);
  copy.known_pair = source.known_pair;
  copy.known_list = source.known_list;
}

// Rough cost of all principal congruences: pairs x elements x translation entries.
double principal_work(const Algebra& algebra) {
  double n = algebra.size;
  double entries = 0;
  for (const Operation& op : algebra.operations) {
    double row = 1;
    for (int32_t k = 1; k < op.arity; ++k) row *= n;
    entries += op.arity * row;
  }
  return n * (n - 1) / 2.0 * n * std::max(entries, 1.0);
}

constexpr int8_t kPairPending = 0;
constexpr int8_t kPairDone = 1;

struct PrincipalBlock {
  std::vector<CgEngine>* engines = nullptr;
  const int32_t* pairs = nullptr;  // 2 per pair of the block
  int32_t count = 0;
  int32_t n = 0;
  int32_t* results = nullptr;  // n per pair
  int8_t* state = nullptr;
  // The list as it stood before the block, and per pair the member found in it
  // (-1: none then, looked up again by the caller).
  const VectorIndex* index = nullptr;
  const int32_t* members = nullptr;
  int32_t* found = nullptr;
  std::atomic<int32_t> next{0};
};

void principal_lane(void* data, int32_t lane) {
  PrincipalBlock& b = *static_cast<PrincipalBlock*>(data);
  CgEngine& engine = (*b.engines)[static_cast<size_t>(lane)];
  for (int32_t p = b.next.fetch_add(1); p < b.count; p = b.next.fetch_add(1)) {
    if (stop_requested()) return;  // the caller sees the flag before this pair
    int32_t* result = b.results + static_cast<size_t>(p) * static_cast<size_t>(b.n);
    if (cg_generate(engine, b.pairs + 2 * static_cast<size_t>(p), 1, result) != STATUS_SUCCESS)
      return;
    b.found[p] = index_find(*b.index, b.members, result);
    b.state[p] = kPairDone;
  }
}

// The lines of generate_congruence_using on its union-find path, for a result
// computed elsewhere.
void write_principal_lines(int32_t n, const int32_t* result) {
  msg_begin("Generating the congruence.");
  msg_end("End of generating the congruence.");
  if (result_class_flags() != 0) {
    msg_output("RESULT: ");
    print_partition(n, result);
  }
}

}  // namespace

bool principal_parallel_allowed(const Algebra& algebra, const CgEngine* engine) {
  if (engine == nullptr || !pool_usable()) return false;
  if (principal_work(algebra) < kPrincipalMinWork) return false;
  // Each Cg(i,j) must take the union-find path, whose lines the caller writes.
  ++message_depth;
  bool fast = cg_fast_path_allowed(algebra, 1);
  --message_depth;
  return fast;
}

StatusCode principal_loop_parallel(const Algebra& algebra, CgEngine& engine, ConList& list,
                                   VectorIndex& index, std::vector<int32_t>& known_pair,
                                   time_t start, time_t& last, bool& ran) {
  int32_t n = algebra.size;
  int32_t lanes = thread_count();
  // A few blocks' worth of pairs per lane, the results at most 64 MB.
  int32_t block_size = std::max(256, 32 * lanes);
  block_size = std::max(lanes, std::min(block_size, (1 << 24) / std::max(n, 1)));
  ran = false;
  std::vector<CgEngine> engines;
  std::vector<int32_t> pairs, results, found;
  std::vector<int8_t> state;
  try {
    engines.resize(static_cast<size_t>(lanes));
    for (CgEngine& e : engines) copy_engine(engine, e);
    pairs.reserve(2 * static_cast<size_t>(block_size));
    results.resize(static_cast<size_t>(block_size) * static_cast<size_t>(n));
    state.resize(static_cast<size_t>(block_size));
    found.resize(static_cast<size_t>(block_size));
  } catch (const std::bad_alloc&) {
    return STATUS_SUCCESS;  // nothing done: the single-threaded loop needs none of this
  }
  ran = true;
  double total = static_cast<double>(n) * (n - 1) / 2.0 + 1.0;
  double done = 0;
  // (0,0) first, then every pair i < j in lexicographic order, a block at a time.
  int32_t i = 0, j = 0;
  while (i < n) {
    pairs.clear();
    for (; i < n && static_cast<int32_t>(pairs.size()) < 2 * block_size;) {
      pairs.push_back(i);
      pairs.push_back(j);
      while (i < n && ++j >= n) {  // the last i has no pair left
        ++i;
        j = i;
      }
    }
    PrincipalBlock block;
    block.engines = &engines;
    block.pairs = pairs.data();
    block.count = static_cast<int32_t>(pairs.size() / 2);
    block.n = n;
    block.results = results.data();
    block.state = state.data();
    block.index = &index;
    block.members = list.data.data();
    block.found = found.data();
    std::fill(state.begin(), state.begin() + block.count, kPairPending);
    if (!stop_requested()) run_lanes(std::min(lanes, block.count), principal_lane, &block);
    for (int32_t p = 0; p < block.count; ++p) {
      if (stop_requested()) return STATUS_INTERRUPTED;
      done += 1;
      report_progress(start, last, done / total, "All princ. congr.");
      int32_t a = pairs[2 * static_cast<size_t>(p)];
      int32_t b = pairs[2 * static_cast<size_t>(p) + 1];
      const int32_t* cg = results.data() + static_cast<size_t>(p) * static_cast<size_t>(n);
      std::vector<int32_t> own;
      int32_t k = -1;
      if (engine.has_operations && stop_requested()) {
        // Seen where the single-threaded Cg(a,b) would see it: inside its section,
        // one level deeper as the union-find path leaves it.
        msg_begin("Generating the congruence.");
        ++message_depth;
        return STATUS_INTERRUPTED;
      }
      if (state[static_cast<size_t>(p)] == kPairDone) {
        write_principal_lines(n, cg);
        k = found[static_cast<size_t>(p)];
      } else {
        // Not reached by the lanes: computed here as in the single-threaded loop.
        StatusCode rc = principal_congruence_using(algebra, &engine, a, b, own);
        if (rc != STATUS_SUCCESS) return rc;
        cg = own.data();
      }
      StatusCode rc = add_principal(list, index, known_pair, a, b, cg, k);
      if (rc != STATUS_SUCCESS) return rc;
    }
  }
  return STATUS_SUCCESS;
}

// ---------------------------------------------------------------------------
// Rows of a pass over a complete pool.
// ---------------------------------------------------------------------------

namespace {

struct PlannedScan {
  const JoinLattice* lattice = nullptr;
  const RowPlan* plan = nullptr;
  int32_t m = 0, lo = 0, first = 0, count = 0;
  std::vector<std::vector<int32_t>>* scratch = nullptr;  // a pool row per lane
  std::vector<std::vector<JoinCandidate>>* rows = nullptr;
  std::atomic<int32_t> next{0};
  std::atomic<bool> failed{false};
};

void planned_scan_lane(void* data, int32_t lane) {
  PlannedScan& s = *static_cast<PlannedScan*>(data);
  const JoinLattice& L = *s.lattice;
  int32_t* row = (*s.scratch)[static_cast<size_t>(lane)].data();
  const int32_t* pool_of = L.visible_pool.data();
  const int32_t* visible = L.visible.data();
  for (int32_t r = s.next.fetch_add(1); r < s.count; r = s.next.fetch_add(1)) {
    int32_t j = s.first + r;
    std::vector<JoinCandidate>& out = (*s.rows)[static_cast<size_t>(r)];
    out.clear();
    int32_t at = std::max(j + 1, s.lo);
    if (at >= s.m) continue;
    // With a direct index most joins are named by the union of the bitsets; the
    // row is made only when some union names no element.
    bool made = L.direct.empty();
    if (made) plan_join_row(*s.plan, pool_of[j], row);
    try {
      for (int32_t i = at; i < s.m; ++i) {
        int32_t x = made ? row[pool_of[i]] : L.direct[L.visible_gen[i] | L.visible_gen[j]];
        if (x < 0) {
          plan_join_row(*s.plan, pool_of[j], row);
          made = true;
          x = row[pool_of[i]];
        }
        if (visible[x] < 0) out.push_back(JoinCandidate{i, x});
      }
    } catch (const std::bad_alloc&) {
      s.failed.store(true, std::memory_order_relaxed);
      return;
    }
  }
}

}  // namespace

bool scan_planned_rows(const JoinLattice& lattice, const RowPlan& plan, int32_t m, int32_t lo,
                       int32_t first, int32_t count,
                       std::vector<std::vector<JoinCandidate>>& rows,
                       std::vector<std::vector<int32_t>>& scratch) {
  int32_t lanes = pool_usable() ? std::min(thread_count(), count) : 1;
  try {
    if (rows.size() < static_cast<size_t>(count)) rows.resize(static_cast<size_t>(count));
    if (scratch.size() < static_cast<size_t>(lanes)) scratch.resize(static_cast<size_t>(lanes));
    for (int32_t lane = 0; lane < lanes; ++lane)
      scratch[static_cast<size_t>(lane)].resize(static_cast<size_t>(plan.size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  PlannedScan scan;
  scan.lattice = &lattice;
  scan.plan = &plan;
  scan.m = m;
  scan.lo = lo;
  scan.first = first;
  scan.count = count;
  scan.scratch = &scratch;
  scan.rows = &rows;
  run_lanes(lanes, planned_scan_lane, &scan);
  return !scan.failed.load();
}

// ---------------------------------------------------------------------------
// Joins of one pass, by keys.
// ---------------------------------------------------------------------------

namespace {

// True when the pass over members i > j, i >= lo, of m members has enough pairs
// to be worth the lanes.
bool pass_worth_sharing(int32_t m, int32_t lo) {
  int64_t pairs = 0;
  for (int32_t j = 0; j < m; ++j) pairs += m - std::max(j + 1, lo);
  return pairs >= kPassMinPairs;
}

struct KeyedScan {
  const JoinLattice* lattice = nullptr;
  int32_t m = 0;
  int32_t lo = 0;
  KeyedPass* pass = nullptr;
  std::atomic<int32_t> next{0};
  std::atomic<bool> failed{false};
};

// Lowers the first place of a key to `place`; true when the key was new.
bool note_place(std::atomic<uint64_t>& first, uint64_t place) {
  uint64_t seen = first.load(std::memory_order_relaxed);
  if (seen == kNoPlace && first.compare_exchange_strong(seen, place, std::memory_order_relaxed))
    return true;
  while (place < seen && !first.compare_exchange_weak(seen, place, std::memory_order_relaxed)) {
  }
  return false;
}

void keyed_scan_lane(void* data, int32_t lane) {
  KeyedScan& s = *static_cast<KeyedScan*>(data);
  const JoinLattice& L = *s.lattice;
  const uint64_t* gen = L.visible_gen.data();
  const int32_t* direct = L.direct.data();
  const int32_t* visible = L.visible.data();
  std::atomic<uint64_t>* first = s.pass->first.data();
  std::vector<uint64_t>& keys = s.pass->lane_keys[static_cast<size_t>(lane)];
  for (int32_t j = s.next.fetch_add(1); j < s.m; j = s.next.fetch_add(1)) {
    if (stop_requested() || s.failed.load(std::memory_order_relaxed)) return;
    uint64_t gj = gen[j];
    try {
      for (int32_t i = std::max(j + 1, s.lo); i < s.m; ++i) {
        uint64_t key = gen[i] | gj;
        int32_t x = direct[key];
        if (x >= 0 && visible[x] >= 0) continue;
        uint64_t place = (static_cast<uint64_t>(j) << 32) | static_cast<uint32_t>(i);
        if (note_place(first[key], place)) keys.push_back(key);
      }
    } catch (const std::bad_alloc&) {
      s.failed.store(true, std::memory_order_relaxed);
      return;
    }
  }
}

struct KeyedPartitions {
  const JoinLattice* lattice = nullptr;
  KeyedPass* pass = nullptr;
  const std::vector<int32_t>* todo = nullptr;  // indices into pass->joins
  std::atomic<int32_t> next{0};
};

void keyed_partition_lane(void* data, int32_t) {
  KeyedPartitions& job = *static_cast<KeyedPartitions*>(data);
  const JoinLattice& L = *job.lattice;
  size_t n = static_cast<size_t>(L.n);
  int32_t count = static_cast<int32_t>(job.todo->size());
  for (int32_t t = job.next.fetch_add(1); t < count; t = job.next.fetch_add(1)) {
    KeyedJoin& join = job.pass->joins[static_cast<size_t>((*job.todo)[static_cast<size_t>(t)])];
    int32_t i = static_cast<int32_t>(join.place & 0xffffffffu);
    int32_t j = static_cast<int32_t>(join.place >> 32);
    int32_t* out = job.pass->partitions.data() + n * static_cast<size_t>(t);
    join_partitions_into(L.n, L.pool.data() + n * static_cast<size_t>(L.visible_pool[i]),
                         L.pool.data() + n * static_cast<size_t>(L.visible_pool[j]), out);
    join.gen = direct_gen_of(L, out);
    join.partition = t;
  }
}

// Gathers the keys the lanes saw into pass.joins by first pair, clearing `first`
// (may throw bad_alloc).
void gather_keys(KeyedPass& pass) {
  size_t total = 0;
  for (const std::vector<uint64_t>& keys : pass.lane_keys) total += keys.size();
  pass.joins.clear();
  pass.joins.reserve(total);
  for (std::vector<uint64_t>& keys : pass.lane_keys) {
    for (uint64_t key : keys) {
      KeyedJoin join;
      join.key = key;
      join.place = pass.first[key].load(std::memory_order_relaxed);
      pass.first[key].store(kNoPlace, std::memory_order_relaxed);
      pass.joins.push_back(join);
    }
    keys.clear();
  }
  std::sort(pass.joins.begin(), pass.joins.end(),
            [](const KeyedJoin& a, const KeyedJoin& b) { return a.place < b.place; });
}

// The partitions of the joins without a pool element, on the lanes; when there
// is no room for them they are left to be folded by the caller.
void compute_keyed_partitions(KeyedPass& pass, const JoinLattice& L) {
  constexpr size_t kMostEntries = size_t{1} << 25;  // 128 MB of partitions at most
  std::vector<int32_t> todo;
  size_t n = static_cast<size_t>(L.n);
  try {
    for (size_t t = 0; t < pass.joins.size(); ++t)
      if (L.direct[pass.joins[t].key] < 0) todo.push_back(static_cast<int32_t>(t));
    if (todo.empty() || todo.size() * n > kMostEntries) return;
    resize_present(pass.partitions, todo.size() * n);
  } catch (const std::bad_alloc&) {
    return;
  }
  KeyedPartitions job;
  job.lattice = &L;
  job.pass = &pass;
  job.todo = &todo;
  run_lanes(std::min(thread_count(), static_cast<int32_t>(todo.size())), keyed_partition_lane,
            &job);
}

}  // namespace

PassScanResult scan_keyed_pass(const JoinLattice& lattice, int32_t m, int32_t lo,
                               KeyedPass& pass) {
  if (!pool_usable() || lattice.direct.empty() || !pass_worth_sharing(m, lo))
    return PASS_SCAN_SKIPPED;
  try {
    if (pass.first.size() != lattice.direct.size()) {
      pass.first = std::vector<std::atomic<uint64_t>>(lattice.direct.size());
      for (std::atomic<uint64_t>& f : pass.first) f.store(kNoPlace, std::memory_order_relaxed);
    }
    pass.lane_keys.resize(static_cast<size_t>(thread_count()));
  } catch (const std::bad_alloc&) {
    pass.first = std::vector<std::atomic<uint64_t>>();
    return PASS_SCAN_SKIPPED;  // the other ways need none of this
  }
  KeyedScan scan;
  scan.lattice = &lattice;
  scan.m = m;
  scan.lo = lo;
  scan.pass = &pass;
  run_lanes(thread_count(), keyed_scan_lane, &scan);
  bool failed = scan.failed.load();
  if (!failed) {
    try {
      gather_keys(pass);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  }
  if (failed) {
    // Some key may be marked without being listed: start the table afresh.
    for (std::atomic<uint64_t>& f : pass.first) f.store(kNoPlace, std::memory_order_relaxed);
    for (std::vector<uint64_t>& keys : pass.lane_keys) keys.clear();
    return PASS_SCAN_SKIPPED;
  }
  if (stop_requested()) return PASS_SCAN_STOPPED;
  compute_keyed_partitions(pass, lattice);
  return PASS_SCAN_DONE;
}

// ---------------------------------------------------------------------------
// Rows of the join and meet tables.
// ---------------------------------------------------------------------------

namespace {

struct RowJob {
  const LatticeRows* rows = nullptr;
  bool meet = false;
  int32_t first = 0;
  int32_t count = 0;
  int32_t* out = nullptr;  // m entries per row
  int8_t* state = nullptr;  // 1 when the row was read, 0 when it needs the caller
  std::atomic<int32_t> next{0};
};

}  // namespace

bool read_table_row(const LatticeRows& rows, bool meet, int32_t b, int32_t* row) {
  if (!rows.numbers.empty()) {
    const JoinLattice& L = *rows.lattice;
    int32_t m = rows.m;
    const uint64_t* g = L.visible_gen.data();
    uint64_t gb = g[b];
    int32_t missing = 0;
    for (int32_t a = 0; a < m; ++a) {
      int32_t k = rows.numbers[static_cast<size_t>(meet ? (g[a] & gb) : (g[a] | gb))];
      missing |= k;
      row[a] = k;
    }
    if (missing >= 0) return true;
  }
  if (!rows.planned || (meet && !rows.meets_planned)) return false;
  if (meet)
    plan_meet_row(rows.plan, b, row);
  else
    plan_join_row(rows.plan, b, row);
  return true;
}

namespace {

void row_lane(void* data, int32_t) {
  RowJob& job = *static_cast<RowJob*>(data);
  size_t m = static_cast<size_t>(job.rows->m);
  for (int32_t r = job.next.fetch_add(1); r < job.count; r = job.next.fetch_add(1))
    job.state[r] = read_table_row(*job.rows, job.meet, job.first + r, job.out + m * r) ? 1 : 0;
}

}  // namespace

int32_t table_block_rows(int32_t m) {
  if (!pool_usable() || static_cast<int64_t>(m) * m < kRowsMinCells) return 1;
  // About four megabytes of values per block, at least four rows per lane.
  int64_t rows = std::max<int64_t>(4 * int64_t{thread_count()}, (int64_t{1} << 20) / std::max(m, 1));
  return static_cast<int32_t>(std::min<int64_t>(rows, m));
}

bool table_rows(LatticeRows& rows, bool meet, int32_t first, int32_t count, int32_t* out,
                std::vector<int8_t>& state) {
  size_t m = static_cast<size_t>(rows.m);
  if (count > 1) {
    // The meets' first row may prepare their table; it is taken alone.
    if (meet && !rows.meets_prepared) {
      if (!meet_row(rows, first, out)) return false;
      return table_rows(rows, meet, first + 1, count - 1, out + m, state);
    }
    state.assign(static_cast<size_t>(count), 0);
    RowJob job;
    job.rows = &rows;
    job.meet = meet;
    job.first = first;
    job.count = count;
    job.out = out;
    job.state = state.data();
    run_lanes(std::min(thread_count(), count), row_lane, &job);
  } else {
    state.assign(static_cast<size_t>(count), 0);
  }
  for (int32_t r = 0; r < count; ++r) {
    if (state[static_cast<size_t>(r)] != 0) continue;
    if (!meet) {
      join_row(rows, first + r, out + m * r);
    } else if (!meet_row(rows, first + r, out + m * r)) {
      return false;
    }
  }
  return true;
}

}  // namespace lattice_internal
