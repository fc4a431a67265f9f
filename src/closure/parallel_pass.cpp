// One operation's part of a closure pass on several threads.
//
// Every candidate of a pass depends only on the vectors below H, which stay as they
// are for the whole pass. So the pass's tuples, in their odometer order, are cut into
// contiguous chunks; lanes of the thread pool evaluate chunks and test each result
// against the vectors as they stood when this operation's part began (the store is
// only read meanwhile, so the hot path takes no lock). Each chunk keeps its misses
// in tuple order. The calling thread merges the chunks strictly in order: it finds
// which misses are really new (one may repeat a vector found earlier in the part, so
// those are kept in a set of their own), appends them, writes their lines and
// records, calls the callback, and writes the progress lines at the very tuples
// where a single thread writes them. The output is therefore the same at any thread
// count. A callback's -3, a failure or the stop request ends the merge; lanes then
// drop their work. At most a window of chunks is evaluated ahead of the merge, which
// bounds the memory that misses may take.
//
// When the part completes, the vectors it found are linked into the store, so the
// next operation of the pass sees them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <type_traits>
#include <vector>

#include "closure/engine_run.h"
#include "closure/packed_store.h"
#include "closure/parallel_pass.h"
#include "closure/row_store.h"
#include "closure/word_store.h"

namespace closure_engine {

namespace {


constexpr int64_t kChunksAheadPerLane = 4;
// A part's bit set has at most 2^28 bits (32 MiB).
constexpr int32_t kLargestPartBitsetBits = 28;

// ---------------------------------------------------------------------------
// What a parallel part needs of a store, for the one-word and several-word keys.
// ---------------------------------------------------------------------------
template <typename Key>
bool key_present(const Run& run, const PackedStore<Key>& store, Key key) {
  uint64_t position = 0;
  return contains_key(run, store, key, store.bitset_on ? 0u : hash_key(key), position);
}
template <int W>
bool key_present(const Run& run, const WordStore<W>& store,
                        const typename WordStore<W>::Key& key) {
  uint64_t position = 0;
  return contains_key(run, store, key, hash_words<W>(key), position);
}

// Links `key` into the store as vector `number`. Throws std::bad_alloc.
template <typename Key>
void link_found(Run& run, PackedStore<Key>& store, Key key, int32_t number) {
  const uint32_t hash = hash_key(key);
  uint64_t position = 0;
  if (!store.bitset_on) (void)contains_key(run, store, key, hash, position);
  link_key(run, store, key, hash, number, position);
}
template <int W>
void link_found(Run& run, WordStore<W>& store, const typename WordStore<W>::Key& key,
                       int32_t number) {
  const uint32_t hash = hash_words<W>(key);
  uint64_t position = 0;
  (void)contains_key(run, store, key, hash, position);
  link_key(run, store, key, hash, number, position);
}

// Room for a lane's own row tables; throws std::bad_alloc.
template <typename Key>
void prepare_tables(const Run& run, const PackedStore<Key>& store, PackedStore<Key>& tables) {
  tables.bits = store.bits;
  tables.coordinate_mask = store.coordinate_mask;
  tables.chunks.reserve(static_cast<size_t>(run.k));
  tables.chunk_values.reserve(largest_chunk_tables(run.k, store.bits));
}
template <int W>
void prepare_tables(const Run& run, const WordStore<W>& store, WordStore<W>& tables) {
  tables.bits = store.bits;
  tables.per_word = store.per_word;
  tables.coordinate_mask = store.coordinate_mask;
  tables.chunks.reserve(static_cast<size_t>(run.k));
  tables.chunk_values.reserve(static_cast<size_t>(W) * largest_chunk_tables(store.per_word, store.bits));
}

template <typename Store>
struct ParallelStore : std::false_type {};
template <typename Key>
struct ParallelStore<PackedStore<Key>> : std::true_type {};
template <int W>
struct ParallelStore<WordStore<W>> : std::true_type {};

// ---------------------------------------------------------------------------
// The job of one part.
// ---------------------------------------------------------------------------
template <typename Key>
struct Miss {
  int64_t tuple;    // t0 + H * (row number of tuple[1..r-1])
  uint32_t offset;  // tuples of the chunk tried before this one
  Key key;
};

// A chunk being evaluated or waiting for the merge, in slot chunk % window.
template <typename Key>
struct Slot {
  int64_t chunk = -1;
  bool done = false;
  bool stopped = false;    // the stop request was seen after `tried` tuples
  bool no_memory = false;  // the misses did not fit: the merge evaluates it again
  uint32_t tried = 0;
  std::vector<Miss<Key>> misses;
};

template <typename Store>
struct Lane {
  std::vector<const int32_t*> bases;
  Store tables;  // only its row tables are used
};

// The vectors found during the part, numbered from `first`, in a set of their own
// that the merge (its only writer) fills while the lanes read it, so a lane drops
// a result that an earlier chunk has already added. Keys live in segments that never
// move; a slot is published after its key is written (release), and read with
// acquire. A full table is replaced by one twice its size, and the old ones are kept
// until the part ends, since a lane may still be probing one of them.
constexpr int32_t kSegmentBits = 12;
constexpr int32_t kSegmentSize = 1 << kSegmentBits;

struct FoundTable {
  uint64_t mask = 0;
  std::unique_ptr<std::atomic<uint32_t>[]> slots;
};

template <typename Key>
struct Found {
  int32_t first = 0;
  int32_t count = 0;
  std::vector<std::unique_ptr<Key[]>> segments;  // sized once; filled by the merge
  std::atomic<FoundTable*> table{nullptr};
  std::vector<std::unique_ptr<FoundTable>> tables;  // the current one last
};

template <typename Key>
const Key& found_key(const Found<Key>& found, int32_t j) {
  return found.segments[static_cast<size_t>(j >> kSegmentBits)][j & (kSegmentSize - 1)];
}

// Throws std::bad_alloc.
std::unique_ptr<FoundTable> new_found_table(uint64_t size) {
  auto table = std::make_unique<FoundTable>();
  table->mask = size - 1;
  table->slots = std::make_unique<std::atomic<uint32_t>[]>(size);
  for (uint64_t i = 0; i < size; ++i) table->slots[i].store(closure_index::kEmptySlot, std::memory_order_relaxed);
  return table;
}

// Room for `most` vectors in all; throws std::bad_alloc.
template <typename Key>
void init_found(Found<Key>& found, int32_t first, int64_t most) {
  found.first = first;
  found.segments.resize(static_cast<size_t>(most / kSegmentSize + 1));
  found.tables.push_back(new_found_table(kFoundTableSlots));
  found.table.store(found.tables.back().get(), std::memory_order_release);
}

template <typename Key>
bool same_key(const Key& a, const Key& b) {
  if constexpr (std::is_integral_v<Key>) {
    return a == b;
  } else {
    return same_words<static_cast<int>(std::tuple_size_v<Key>)>(a, b);
  }
}

// Whether `key` (with `hash`) is among the published vectors; any thread.
template <typename Key>
bool found_contains(const Found<Key>& found, const Key& key, uint32_t hash) {
  const FoundTable* table = found.table.load(std::memory_order_acquire);
  const uint32_t tag = closure_index::fingerprint(hash);
  for (uint64_t at = hash & table->mask;; at = (at + 1) & table->mask) {
    const uint32_t slot = table->slots[at].load(std::memory_order_acquire);
    if (slot == closure_index::kEmptySlot) return false;
    if ((slot & ~closure_index::kNumberMask) == tag &&
        same_key(found_key(found, static_cast<int32_t>(slot & closure_index::kNumberMask)), key)) {
      return true;
    }
  }
}

void publish_slot(FoundTable& table, uint32_t hash, int32_t j) {
  uint64_t at = hash & table.mask;
  while (table.slots[at].load(std::memory_order_relaxed) != closure_index::kEmptySlot) {
    at = (at + 1) & table.mask;
  }
  table.slots[at].store(closure_index::fingerprint(hash) | static_cast<uint32_t>(j),
                        std::memory_order_release);
}

// Adds `key` as the next found vector; only the merge calls it. Throws
// std::bad_alloc and leaves the set as it was.
template <typename Key, typename HashOf>
void found_add(Found<Key>& found, const Key& key, uint32_t hash, HashOf hash_of) {
  const int32_t j = found.count;
  auto& segment = found.segments[static_cast<size_t>(j >> kSegmentBits)];
  if (!segment) segment = std::make_unique<Key[]>(kSegmentSize);
  segment[j & (kSegmentSize - 1)] = key;
  FoundTable* table = found.tables.back().get();
  if (static_cast<uint64_t>(j + 1) * 2 > table->mask + 1) {
    auto larger = new_found_table((table->mask + 1) * 2);
    for (int32_t i = 0; i < j; ++i) publish_slot(*larger, hash_of(found_key(found, i)), i);
    found.tables.reserve(found.tables.size() + 1);
    found.tables.push_back(std::move(larger));
    table = found.tables.back().get();
    found.table.store(table, std::memory_order_release);
  }
  publish_slot(*table, hash, j);
  found.count = j + 1;
}

template <typename Store>
struct PartJob {
  using Key = typename Store::Key;
  Run* run = nullptr;
  Store* store = nullptr;
  const Operation* op = nullptr;
  int32_t operation = 0;
  int32_t low = 0;
  int32_t high = 0;
  int64_t rows = 0;            // high^(arity-1) rows of tuple[1..r-1]
  int64_t rows_per_chunk = 1;  // when rows are short
  int64_t pieces = 1;          // chunks per row when rows are long
  int64_t chunks = 0;
  int64_t window = 0;
  std::vector<Lane<Store>> lanes;
  std::vector<Slot<Key>> slots;
  Found<Key> found;
  // One-word keys of few bits: a bit per possible key marks the vectors of the store
  // and those found so far, so a lane's lookup is one bit test.
  std::unique_ptr<std::atomic<uint64_t>[]> bits;
  std::mutex mutex;
  std::condition_variable changed;
  int64_t next_claim = 0;  // guarded by mutex, as are merged, abort and the slots' flags
  int64_t merged = 0;
  bool abort = false;
  StatusCode result = STATUS_SUCCESS;
};

// Positions 1..r-1 of row `row` (odometer order: position 1 turns fastest).
bool row_tuple(int64_t row, int32_t arity, int32_t high, int32_t low, int32_t* tuple) {
  bool meets = false;
  for (int32_t w = 1; w < arity; ++w) {
    tuple[w] = static_cast<int32_t>(row % high);
    row /= high;
    meets = meets || tuple[w] >= low;
  }
  return meets;
}

template <typename Store, typename Key>
bool bit_of(const PartJob<Store>& job, const Key& key) {
  if constexpr (std::is_integral_v<Key>) {
    return (job.bits[static_cast<size_t>(key >> 6)].load(std::memory_order_relaxed) >> (key & 63)) & 1;
  } else {
    return false;
  }
}

// Whether `key` is in the store or among the vectors found so far in the part.
template <typename Store, typename Key>
bool known_key(const PartJob<Store>& job, const Key& key) {
  if (job.bits) return bit_of(job, key);
  return key_present(*job.run, *job.store, key) ||
         found_contains(job.found, key, key_hash(*job.store, key));
}

// Tries the tuples of chunk `c` in order, calling miss(tuple, offset, key) for each
// result that is not in the store; false from it ends the chunk. Returns the tuples
// tried, with `stopped` set when the stop request ended the chunk early.
template <typename Store, typename Sink>
uint32_t scan_chunk(PartJob<Store>& job, int64_t c, Lane<Store>& lane, bool& stopped, Sink miss) {
  const Run& run = *job.run;
  const Store& store = *job.store;
  const int32_t arity = job.op->arity;
  const int32_t high = job.high;
  const int32_t* table = job.op->table.data();
  const auto* keys = store.keys.data();
  const int64_t first_row = (c / job.pieces) * job.rows_per_chunk;
  const int64_t last_row = std::min(job.rows, first_row + job.rows_per_chunk);
  const int64_t piece = c % job.pieces;
  uint32_t tried = 0;
  stopped = false;
  int32_t tuple[kMaxArity] = {0};
  for (int64_t row = first_row; row < last_row; ++row) {
    const bool meets = row_tuple(row, arity, high, job.low, tuple);
    const int64_t start = meets ? 0 : job.low;
    const int32_t lo = static_cast<int32_t>(start + (high - start) * piece / job.pieces);
    const int32_t hi = static_cast<int32_t>(start + (high - start) * (piece + 1) / job.pieces);
    if (lo >= hi) continue;
    for (int32_t m = 0; m < run.k; ++m) {
      int32_t offset = 0;
      for (int32_t w = 1; w < arity; ++w) offset += key_coordinate(store, keys[tuple[w]], m) * run.place[w];
      lane.bases[static_cast<size_t>(m)] = table + offset;
    }
    const int64_t row_base = row * high;
    bool go_on = true;
    (void)with_evaluator(lane.bases.data(), run.k, run.n, lane.tables, hi - lo, [&](auto evaluate) {
      for (int32_t t0 = lo; t0 < hi; ++t0) {
        if (stop_requested()) {
          stopped = true;
          go_on = false;
          return STATUS_INTERRUPTED;
        }
        const auto key = evaluate(keys[t0]);
        if (!known_key(job, key) && !miss(row_base + t0, tried, key)) {
          go_on = false;
          return STATUS_FAILURE;
        }
        ++tried;
      }
      return STATUS_SUCCESS;
    });
    if (!go_on) break;
  }
  return tried;
}

// Counts `tuples` more tuples as tried, with a progress line at every 2000th as the
// single-thread checkpoints write it.
void count_tuples(Run& run, int64_t tuples) {
  while (tuples >= run.until_report) {
    tuples -= run.until_report;
    run.tuples += run.until_report;
    run.until_report = kReportEvery;
    report(run);
  }
  run.tuples += tuples;
  run.until_report -= static_cast<int32_t>(tuples);
}

// A miss in tuple order: appended, logged, recorded and shown to the callback when
// it was not found earlier in the part.
template <typename Store, typename Key>
StatusCode merge_miss(PartJob<Store>& job, int64_t tuple_number, const Key& key) {
  Run& run = *job.run;
  Found<Key>& found = job.found;
  const uint32_t hash = key_hash(*job.store, key);
  if (job.bits ? bit_of(job, key) : found_contains(found, key, hash)) return STATUS_SUCCESS;
  const int32_t c = run.vectors->count;
  if (!grow_rows(run, c)) return STATUS_FAILURE;
  try {
    found_add(found, key, hash, [&job](const Key& k) { return key_hash(*job.store, k); });
  } catch (const std::bad_alloc&) {
    index_full(run, c);
    return STATUS_FAILURE;
  }
  if constexpr (std::is_integral_v<Key>) {
    if (job.bits) {
      job.bits[static_cast<size_t>(key >> 6)].fetch_or(uint64_t{1} << (key & 63),
                                                       std::memory_order_relaxed);
    }
  }
  int32_t* row = vector_at(*run.vectors, c);
  for (int32_t m = 0; m < run.k; ++m) row[m] = key_coordinate(*job.store, key, m);
  run.vectors->count = c + 1;
  int32_t tuple[kMaxArity] = {0};
  tuple[0] = static_cast<int32_t>(tuple_number % job.high);
  (void)row_tuple(tuple_number / job.high, job.op->arity, job.high, job.low, tuple);
  return announce_vector(run, c, job.operation, job.op->arity, tuple);
}

// Merges one evaluated chunk (or, when its misses did not fit, evaluates it here
// and merges as it goes). -1, or the code that ends the run.
template <typename Store>
StatusCode merge_chunk(PartJob<Store>& job, Slot<typename PartJob<Store>::Key>& slot) {
  Run& run = *job.run;
  if (stop_requested()) return STATUS_INTERRUPTED;
  int64_t counted = 0;
  StatusCode rc = STATUS_SUCCESS;
  auto take = [&](int64_t tuple_number, uint32_t offset, const auto& key) {
    if (stop_requested()) {
      count_tuples(run, offset - counted);
      rc = STATUS_INTERRUPTED;
      return false;
    }
    count_tuples(run, offset + 1 - counted);
    counted = offset + 1;
    rc = merge_miss(job, tuple_number, key);
    return rc == STATUS_SUCCESS;
  };
  uint32_t tried = slot.tried;
  bool stopped = slot.stopped;
  if (slot.no_memory) {
    tried = scan_chunk(job, slot.chunk, job.lanes[0], stopped, take);
  } else {
    for (const auto& miss : slot.misses) {
      if (!take(miss.tuple, miss.offset, miss.key)) break;
    }
  }
  if (rc != STATUS_SUCCESS) return rc;
  count_tuples(run, tried - counted);
  return stopped ? STATUS_INTERRUPTED : STATUS_SUCCESS;
}

template <typename Store>
void evaluate_into(PartJob<Store>& job, int64_t c, int32_t lane, Slot<typename PartJob<Store>::Key>& slot) {
  slot.misses.clear();
  slot.no_memory = false;
  try {
    slot.tried = scan_chunk(job, c, job.lanes[static_cast<size_t>(lane)], slot.stopped,
                            [&slot](int64_t tuple, uint32_t offset, const auto& key) {
                              slot.misses.push_back({tuple, offset, key});
                              return true;
                            });
  } catch (const std::bad_alloc&) {
    std::vector<Miss<typename PartJob<Store>::Key>>().swap(slot.misses);
    slot.no_memory = true;
    slot.stopped = false;
  }
}

// Claims the next chunk within the window, or -1. The job's mutex is held.
template <typename Store>
int64_t claim(PartJob<Store>& job) {
  if (job.abort || job.next_claim >= job.chunks || job.next_claim >= job.merged + job.window) return -1;
  const int64_t c = job.next_claim++;
  auto& slot = job.slots[static_cast<size_t>(c % job.window)];
  slot.chunk = c;
  slot.done = false;
  return c;
}

template <typename Store>
void worker_lane(PartJob<Store>& job, int32_t lane) {
  std::unique_lock<std::mutex> lock(job.mutex);
  for (;;) {
    job.changed.wait(lock, [&] {
      return job.abort || job.next_claim >= job.chunks || job.next_claim < job.merged + job.window;
    });
    const int64_t c = claim(job);
    if (c < 0) return;
    auto& slot = job.slots[static_cast<size_t>(c % job.window)];
    lock.unlock();
    evaluate_into(job, c, lane, slot);
    lock.lock();
    slot.done = true;
    if (c == job.merged) job.changed.notify_all();
  }
}

// Lane 0: merges chunks in order, and evaluates chunks itself while the next one to
// merge is not ready.
template <typename Store>
void merging_lane(PartJob<Store>& job) {
  std::unique_lock<std::mutex> lock(job.mutex);
  while (job.merged < job.chunks) {
    auto& next = job.slots[static_cast<size_t>(job.merged % job.window)];
    if (next.chunk == job.merged && next.done) {
      lock.unlock();
      StatusCode rc = merge_chunk(job, next);
      lock.lock();
      next.chunk = -1;
      ++job.merged;
      job.changed.notify_all();
      if (rc != STATUS_SUCCESS) {
        job.result = rc;
        job.abort = true;
        return;
      }
      continue;
    }
    const int64_t c = claim(job);
    if (c >= 0) {
      auto& slot = job.slots[static_cast<size_t>(c % job.window)];
      lock.unlock();
      evaluate_into(job, c, 0, slot);
      lock.lock();
      slot.done = true;
      continue;
    }
    job.changed.wait(lock);
  }
}

template <typename Store>
void part_lane(void* data, int32_t lane) {
  PartJob<Store>& job = *static_cast<PartJob<Store>*>(data);
  if (lane == 0) {
    merging_lane(job);
  } else {
    worker_lane(job, lane);
  }
}

// Whether this operation's part of the pass is worth several threads: -1 no, else
// its number of tuples.
double part_tuples(const Run& run, int32_t arity, int32_t low, int32_t high) {
  if (run.lanes <= 1 || arity == 0 || high == 0) return -1;
  const double all = std::pow(static_cast<double>(high), arity);
  const double tuples = all - std::pow(static_cast<double>(low), arity);
  // Beyond 2^62 tuple numbers would not fit, and such a part would never finish.
  if (tuples < smallest_parallel_part || all > 4.0e18) return -1;
  return tuples;
}

// Sets up the job's chunks, lanes and slots. False when the memory is not there
// (the part then runs on one thread).
template <typename Store>
bool set_up_part(PartJob<Store>& job, double tuples) {
  const Run& run = *job.run;
  const int32_t arity = job.op->arity;
  job.rows = 1;
  for (int32_t w = 1; w < arity; ++w) job.rows *= job.high;
  const int64_t chunk_tuples = parallel_chunk_tuples;
  if (job.high >= chunk_tuples) {
    job.pieces = (job.high + chunk_tuples - 1) / chunk_tuples;
    job.rows_per_chunk = 1;
    job.chunks = job.rows * job.pieces;
  } else {
    job.pieces = 1;
    job.rows_per_chunk = std::max<int64_t>(1, chunk_tuples / job.high);
    job.chunks = (job.rows + job.rows_per_chunk - 1) / job.rows_per_chunk;
  }
  const int32_t lanes = run.lanes;
  job.window = std::max<int64_t>(2, kChunksAheadPerLane * lanes);
  try {
    job.slots.resize(static_cast<size_t>(job.window));
    job.lanes.resize(static_cast<size_t>(lanes));
    for (Lane<Store>& lane : job.lanes) {
      lane.bases.assign(static_cast<size_t>(run.k), nullptr);
      prepare_tables(run, *job.store, lane.tables);
    }
    init_found(job.found, run.vectors->count,
               std::min<double>(run.capacity - run.vectors->count, tuples) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The part's bit set when its keys are few bits and it costs little next to the
// part's tuples; without the memory the part goes on without it.
template <typename Key>
void set_up_bits(PartJob<PackedStore<Key>>& job, double tuples) {
  const PackedStore<Key>& store = *job.store;
  if (store.key_bits > kLargestPartBitsetBits) return;
  const size_t words = std::max<size_t>(1, (size_t{1} << store.key_bits) / 64);
  if (static_cast<double>(words) * 8 > std::max(4096.0, tuples / 4)) return;
  try {
    job.bits = std::make_unique<std::atomic<uint64_t>[]>(words);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (size_t i = 0; i < words; ++i) job.bits[i].store(0, std::memory_order_relaxed);
  for (Key key : store.keys) {
    job.bits[static_cast<size_t>(key >> 6)].fetch_or(uint64_t{1} << (key & 63), std::memory_order_relaxed);
  }
}
template <int W>
void set_up_bits(PartJob<WordStore<W>>&, double) {}

// Links the part's vectors into the store. -1, or -2 after reporting.
template <typename Store>
StatusCode link_part(PartJob<Store>& job) {
  Run& run = *job.run;
  for (int32_t j = 0; j < job.found.count; ++j) {
    const int32_t number = job.found.first + j;
    try {
      link_found(run, *job.store, found_key(job.found, j), number);
    } catch (const std::bad_alloc&) {
      msg_error("Not enough memory. EC 0013");
      msg_notice("Number of tuples=%d", number);
      return STATUS_FAILURE;
    }
  }
  return STATUS_SUCCESS;
}

}  // namespace

template <typename Store>
StatusCode parallel_part(Run& run, Store& store, const Operation& op, int32_t operation,
                         int32_t low, int32_t high) {
  if constexpr (!ParallelStore<Store>::value) {
    return 0;
  } else {
    const double tuples = part_tuples(run, op.arity, low, high);
    if (tuples < 0) return 0;
    if constexpr (requires { store.bitset_on; }) consider_bitset(run, store);
    PartJob<Store> job;
    job.run = &run;
    job.store = &store;
    job.op = &op;
    job.operation = operation;
    job.low = low;
    job.high = high;
    if (!set_up_part(job, tuples)) return 0;
    set_up_bits(job, tuples);
    (void)run_lanes(run.lanes, part_lane<Store>, &job);
    if (job.result != STATUS_SUCCESS) return job.result;
    return link_part(job);
  }
}


// Every store of the engine; whole rows always run on one thread.
template StatusCode parallel_part(Run&, PackedStore<uint32_t>&, const Operation&, int32_t, int32_t,
                                  int32_t);
template StatusCode parallel_part(Run&, PackedStore<uint64_t>&, const Operation&, int32_t, int32_t,
                                  int32_t);
template StatusCode parallel_part(Run&, WordStore<2>&, const Operation&, int32_t, int32_t, int32_t);
template StatusCode parallel_part(Run&, WordStore<3>&, const Operation&, int32_t, int32_t, int32_t);
template StatusCode parallel_part(Run&, WordStore<4>&, const Operation&, int32_t, int32_t, int32_t);
template StatusCode parallel_part(Run&, WordStore<5>&, const Operation&, int32_t, int32_t, int32_t);
template StatusCode parallel_part(Run&, WordStore<6>&, const Operation&, int32_t, int32_t, int32_t);
template StatusCode parallel_part(Run&, WordStore<7>&, const Operation&, int32_t, int32_t, int32_t);
template StatusCode parallel_part(Run&, WordStore<8>&, const Operation&, int32_t, int32_t, int32_t);
template StatusCode parallel_part(Run&, RowStore&, const Operation&, int32_t, int32_t, int32_t);

}  // namespace closure_engine
