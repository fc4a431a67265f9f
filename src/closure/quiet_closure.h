// Closures that write no lines: the type computation runs them in place of the
// logged engine runs when those runs' lines would reach no channel.
//
// A QuietClosure generates the subuniverse of B^k (B = {0..base-1}) spanned by
// given tuples under operations on B, in the engine's semi-naive pass order, and
// shows each new tuple to a visitor that may stop the run. Tuples are kept in one
// contiguous array; membership is a bitset over base^k when that is small, a hash
// set otherwise, and both are emptied in time proportional to the tuples found,
// so many short runs cost no setup that grows with the universe.
#pragma once

#include <cstdint>
#include <vector>

#include "closure/vector_index.h"
#include "data/data.h"

// Set of tuple keys (base-`base` numbers of k digits): a bit per key while base^k
// is small, otherwise the engine's vector index over the tuple numbers, with the
// key of every tuple kept for the comparisons.
struct TupleSet {
  bool dense = true;
  std::vector<uint64_t> bits;        // dense: one bit per key
  std::vector<uint64_t> keys;        // hashed: the key of tuple i
  closure_index::VectorIndex index;  // hashed: the tuple numbers by key
};

struct QuietClosure {
  int32_t base = 0;
  int32_t k = 0;
  const std::vector<Operation>* operations = nullptr;  // on {0..base-1}
  int64_t limit = 0;            // most tuples the run may hold; more gives QUIET_FULL
  int32_t closed_prefix = 0;    // leading generators that form a subuniverse
  int64_t bound = 0;            // no closure holds more tuples; reaching it ends the run
  std::vector<int32_t> tuples;  // k entries per tuple
  int32_t count = 0;
  TupleSet members;
  std::vector<int64_t> place;  // base^w for w < largest arity
};


// Prepares `closure` for tuples of length k over `base` values under `operations`.
// `limit` is at most 16,777,216 (the index numbers tuples in 24 bits; the engine's
// capacity is below that). Throws std::bad_alloc when memory runs out (callers
// report).
void prepare_quiet_closure(QuietClosure& closure, int32_t base, int32_t k,
                           const std::vector<Operation>& operations, int64_t limit);

// Empties the tuple list and the membership set for the next run.
void clear_quiet_closure(QuietClosure& closure);

// Adds a generator unless present. True when it was new.
bool add_quiet_generator(QuietClosure& closure, const int32_t* tuple);

// The key of a tuple.
uint64_t quiet_key(const QuietClosure& closure, const int32_t* tuple);
bool quiet_contains(const QuietClosure& closure, uint64_t key);

// Visitor: called with the index of every new tuple (not for generators);
// returns -1 to go on, -3 to stop, anything else to fail with that value.
using QuietVisitor = int32_t (*)(const QuietClosure& closure, int32_t index, void* user_data);

// Closes the generators. Argument tuples that use only the first `closed_prefix`
// generators are skipped: they form a subuniverse (the constants do), so such
// tuples give nothing new. A run that reaches `bound` tuples (base^k unless the
// caller knows a smaller upper bound) is complete at once. -1 complete; -3 stopped by the visitor;
// -21 the stop request was seen; QUIET_FULL; or the visitor's failure value.
int32_t run_quiet_closure(QuietClosure& closure, QuietVisitor visitor, void* user_data);

// The engine's capacity for a run in A^k on n >= 1 elements: n^k + 1 below 10,000,000,
// otherwise 10,000,000.
int64_t engine_capacity(int32_t n, int32_t k);
