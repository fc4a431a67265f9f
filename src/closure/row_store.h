// Whole rows for the closure engine (private to it): vectors too long to pack into
// a word are compared as rows of the list itself, with a 32-bit hash kept per
// vector for the index.
#pragma once

#include <cstdint>
#include <vector>

#include "closure/engine_run.h"

namespace closure_engine {

// Longer vectors: compared as rows of the list, with their hashes kept. The hash
// of a row is the sum of its entries times one fixed odd multiplier per coordinate,
// mixed at the end: the products are independent, so it costs next to nothing on
// top of computing the entries.
struct RowStore {
  std::vector<uint32_t> hashes;       // hash of every vector of the list
  std::vector<int32_t> scratch;       // the candidate being computed
  std::vector<uint64_t> multipliers;  // one per coordinate
};

// Working arrays for the generators: -1, or -2 after reporting.
[[nodiscard]] StatusCode prepare_store(Run& run, RowStore& store);
// Generator i: -1 when it is new (and now indexed), -2 after reporting a repeat.
[[nodiscard]] StatusCode index_generator(Run& run, RowStore& store, int32_t i);
// Tuples (lo..hi-1, tuple[1], ..., tuple[r-1]); the row's table offsets are in
// run.bases. -1, or the code that ended the run.
[[nodiscard]] StatusCode evaluate_row(Run& run, RowStore& store, int32_t operation,
                                      int32_t arity, int32_t lo, int32_t hi, int32_t* tuple);
// The one tuple of a nullary operation with value `value`.
[[nodiscard]] StatusCode evaluate_constant(Run& run, RowStore& store, int32_t operation,
                                           int32_t value, int32_t* tuple);

}  // namespace closure_engine
