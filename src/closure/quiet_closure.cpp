// Silent closures in B^k (see quiet_closure.h).
//
// The pass structure is the engine's: pass 1 tries every argument tuple over the
// generators, every later pass exactly the tuples that use at least one tuple
// found in the pass before. Only the set of tuples and the visitor's verdicts
// matter to the callers, never the numbering.
#include "closure/quiet_closure.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint64_t kDenseLimit = uint64_t{1} << 28;  // keys held in a bitset up to this
constexpr int64_t kFirstHashedTuples = 512;          // room of a new hashed set
constexpr int32_t kStopCheckInterval = 4096;         // tuples between stop-flag reads

using closure_index::hash_key;

// The hashed halves of set_contains and set_insert, kept out of line so that the
// bit set's halves stay small enough to be inlined into the pass loops.
__attribute__((noinline)) bool hashed_contains(const TupleSet& set, uint64_t key) {
  const uint64_t* keys = set.keys.data();
  uint64_t position = 0;
  return closure_index::find_in_index(
             set.index, hash_key(key), [keys, key](int32_t v) { return keys[v] == key; },
             position) >= 0;
}

__attribute__((noinline)) void hashed_insert(TupleSet& set, uint64_t key) {
  const uint32_t hash = hash_key(key);
  // The first free slot of the probe run: the key is not in the set, so no
  // candidate needs comparing.
  uint64_t position = 0;
  closure_index::find_in_index(set.index, hash, [](int32_t) { return false; }, position);
  const int32_t number = static_cast<int32_t>(set.keys.size());
  set.keys.push_back(key);
  closure_index::insert_in_index(set.index, hash, number, position,
                                 [&set](int32_t v) { return hash_key(set.keys[v]); });
}

inline bool set_contains(const TupleSet& set, uint64_t key) {
  if (set.dense) return ((set.bits[key >> 6] >> (key & 63)) & 1) != 0;
  return hashed_contains(set, key);
}

// Enters `key`, which is not in the set, as the next tuple's.
inline void set_insert(TupleSet& set, uint64_t key) {
  if (set.dense) {
    set.bits[key >> 6] |= uint64_t{1} << (key & 63);
  } else {
    hashed_insert(set, key);
  }
}

// Adds the tuple in `candidate` when new; true when it was new.
bool insert_tuple(QuietClosure& closure, const int32_t* candidate) {
  const uint64_t key = quiet_key(closure, candidate);
  if (set_contains(closure.members, key)) return false;
  set_insert(closure.members, key);
  closure.tuples.insert(closure.tuples.end(), candidate, candidate + closure.k);
  ++closure.count;
  return true;
}

// Computes operation `op` applied coordinatewise to the tuples `args`.
void apply_operation(const QuietClosure& closure, const Operation& op, const int32_t* args,
                     int32_t* candidate) {
  const int32_t k = closure.k;
  for (int32_t m = 0; m < k; ++m) {
    int64_t index = 0;
    for (int32_t w = 0; w < op.arity; ++w) {
      index += closure.place[static_cast<size_t>(w)] *
               closure.tuples[static_cast<size_t>(args[w]) * static_cast<size_t>(k) +
                              static_cast<size_t>(m)];
    }
    candidate[m] = op.table[static_cast<size_t>(index)];
  }
}

// Steps the odometer of arguments over [0, high) that use at least one of
// [low, high). False when the operation is done for this pass.
bool advance_arguments(int32_t* args, int32_t arity, int32_t low, int32_t high) {
  int32_t p = 0;
  ++args[0];
  while (args[p] >= high) {
    args[p] = 0;
    if (++p == arity) return false;
    ++args[p];
  }
  for (int32_t w = 0; w < arity; ++w) {
    if (args[w] >= low) return true;
  }
  args[0] = low;
  return true;
}

}  // namespace

int64_t engine_capacity(int32_t n, int32_t k) {
  const int32_t power = bounded_power(n, k);  // -1 above 10,000,000
  return power < 0 || power >= MAX_TABLE ? MAX_TABLE : power + 1;
}

uint64_t quiet_key(const QuietClosure& closure, const int32_t* tuple) {
  uint64_t key = 0;
  for (int32_t m = closure.k - 1; m >= 0; --m) {
    key = key * static_cast<uint64_t>(closure.base) + static_cast<uint64_t>(tuple[m]);
  }
  return key;
}

bool quiet_contains(const QuietClosure& closure, uint64_t key) {
  return set_contains(closure.members, key);
}

void prepare_quiet_closure(QuietClosure& closure, int32_t base, int32_t k,
                           const std::vector<Operation>& operations, int64_t limit) {
  closure.base = base;
  closure.k = k;
  closure.operations = &operations;
  closure.limit = limit;
  closure.tuples.clear();
  closure.count = 0;
  int32_t largest = 0;
  for (const Operation& op : operations) largest = std::max(largest, op.arity);
  closure.place.assign(static_cast<size_t>(std::max(largest, 1)), 1);
  for (size_t w = 1; w < closure.place.size(); ++w) {
    closure.place[w] = closure.place[w - 1] * base;
  }
  double universe = 1;
  for (int32_t m = 0; m < k; ++m) universe *= base;
  closure.bound = universe < 9e18 ? static_cast<int64_t>(universe) : INT64_MAX;
  TupleSet& set = closure.members;
  set.dense = universe <= static_cast<double>(kDenseLimit);
  if (set.dense) {
    set.bits.assign(static_cast<size_t>((static_cast<uint64_t>(universe) + 63) / 64), 0);
    set.keys.clear();
    set.index = closure_index::VectorIndex();
  } else {
    set.bits.clear();
    set.keys.clear();
    closure_index::init_index(set.index, kFirstHashedTuples);
  }
}

void clear_quiet_closure(QuietClosure& closure) {
  TupleSet& set = closure.members;
  if (set.dense) {
    for (int32_t i = 0; i < closure.count; ++i) {
      const uint64_t key =
          quiet_key(closure, closure.tuples.data() + static_cast<size_t>(i) * closure.k);
      set.bits[key >> 6] &= ~(uint64_t{1} << (key & 63));
    }
  } else {
    std::fill(set.index.slots.begin(), set.index.slots.end(), closure_index::kEmptySlot);
    set.index.used = 0;
    set.keys.clear();
  }
  closure.tuples.clear();
  closure.count = 0;
  closure.closed_prefix = 0;
}

bool add_quiet_generator(QuietClosure& closure, const int32_t* tuple) {
  return insert_tuple(closure, tuple);
}

namespace {

// Shared state of one run while it tries argument tuples.
struct RunState {
  QuietClosure& closure;
  QuietVisitor visitor;
  void* user_data;
  int32_t until_check = kStopCheckInterval;
  std::vector<int32_t> candidate;
};

// Adds the candidate when new and shows it to the visitor; -1 go on, else the
// code that ends the run.
int32_t offer_candidate(RunState& run, uint64_t key) {
  QuietClosure& closure = run.closure;
  if (set_contains(closure.members, key)) return STATUS_SUCCESS;
  if (closure.count >= closure.limit) return QUIET_FULL;
  set_insert(closure.members, key);
  closure.tuples.insert(closure.tuples.end(), run.candidate.begin(), run.candidate.end());
  ++closure.count;
  int32_t verdict = run.visitor(closure, closure.count - 1, run.user_data);
  if (verdict == STATUS_SUCCESS && closure.count >= closure.bound) return QUIET_BOUND_REACHED;
  return verdict;
}

bool stop_check_due(RunState& run) {
  if (--run.until_check != 0) return false;
  run.until_check = kStopCheckInterval;
  return stop_requested();
}

// Every pair of tuples over [0, high) with one of them in [low, high).
int32_t try_binary(RunState& run, const Operation& op, int32_t low, int32_t high) {
  QuietClosure& closure = run.closure;
  const size_t k = static_cast<size_t>(closure.k);
  const int32_t* table = op.table.data();
  const int64_t base = closure.base;
  for (int32_t j = 0; j < high; ++j) {
    for (int32_t i = j < low ? low : 0; i < high; ++i) {
      if (stop_check_due(run)) return STATUS_INTERRUPTED;
      const int32_t* x = closure.tuples.data() + static_cast<size_t>(i) * k;
      const int32_t* y = closure.tuples.data() + static_cast<size_t>(j) * k;
      uint64_t key = 0;
      for (size_t m = k; m-- > 0;) {
        const int32_t value = table[x[m] + base * y[m]];
        run.candidate[m] = value;
        key = key * static_cast<uint64_t>(base) + static_cast<uint64_t>(value);
      }
      int32_t rc = offer_candidate(run, key);
      if (rc != STATUS_SUCCESS) return rc;
    }
  }
  return STATUS_SUCCESS;
}

// Every argument tuple over [0, high) that uses one of [low, high).
int32_t try_tuples(RunState& run, const Operation& op, int32_t low, int32_t high) {
  int32_t args[10] = {0};
  args[0] = low;
  for (bool more = true; more;
       more = op.arity > 0 && advance_arguments(args, op.arity, low, high)) {
    if (stop_check_due(run)) return STATUS_INTERRUPTED;
    apply_operation(run.closure, op, args, run.candidate.data());
    int32_t rc = offer_candidate(run, quiet_key(run.closure, run.candidate.data()));
    if (rc != STATUS_SUCCESS) return rc;
  }
  return STATUS_SUCCESS;
}

}  // namespace

int32_t run_quiet_closure(QuietClosure& closure, QuietVisitor visitor, void* user_data) {
  RunState run{closure, visitor, user_data, kStopCheckInterval,
               std::vector<int32_t>(static_cast<size_t>(closure.k))};
  int32_t low = std::min(closure.closed_prefix, closure.count);
  int32_t high = closure.count;
  // Generators that all lie in the closed prefix (a subuniverse) are complete
  // (without generators a nullary operation may still add one).
  if (low == high && high > 0) return STATUS_SUCCESS;
  for (bool first_pass = true;; first_pass = false) {
    for (const Operation& op : *closure.operations) {
      if (op.arity == 0 && !first_pass) continue;
      if (op.arity > 0 && high == 0) continue;
      int32_t rc = op.arity == 2 ? try_binary(run, op, low, high) : try_tuples(run, op, low, high);
      if (rc == QUIET_BOUND_REACHED) return STATUS_SUCCESS;
      if (rc != STATUS_SUCCESS) return rc;
    }
    if (closure.count == high) return STATUS_SUCCESS;
    low = high;
    high = closure.count;
  }
}
