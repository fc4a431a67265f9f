// An index by value over equal-length int32 vectors stored one after another in
// some array (a vector list's data, a pool of partitions): the closure's vector
// index (vector_index.h) with the vectors compared in full on a fingerprint match.
//
// The index holds vector numbers only; the array is passed to every call, so it
// may move between calls (a growing std::vector), but every vector entered must
// stay unchanged at its place. Numbers are below 16,777,216, the room of the
// index's slots; vector lists and congruence lists stay below 10,000,000.
#pragma once

#include <cstdint>

#include "closure/vector_index.h"

namespace closure_index {

struct ArrayIndex {
  int32_t length = 0;  // entries per vector
  VectorIndex table;
};

// The index's hash of a vector of `length` entries.
uint32_t hash_array(const int32_t* v, int32_t length);
// Vectors an index set up without a count has room for before it first doubles
// (1024 slots): enough for the lists of small algebras.
constexpr int64_t kInitialArrayVectors = 512;

// Sets up an empty index for vectors of `length` entries with room for `expected`
// vectors before it grows. Throws std::bad_alloc.
void index_reset(ArrayIndex& index, int32_t length, int64_t expected = kInitialArrayVectors);
// True when the index has been set up (index_reset), false for a new record.
inline bool index_ready(const ArrayIndex& index) { return !index.table.slots.empty(); }
// The number of a vector of `data` equal to `v` that the index holds, or -1.
int32_t index_find(const ArrayIndex& index, const int32_t* data, const int32_t* v);
// Enters vector `number` of `data`, which the index does not hold yet. Throws
// std::bad_alloc (also for a number of 16,777,216 or more) and leaves the index
// unchanged then.
void index_insert(ArrayIndex& index, const int32_t* data, int32_t number);

}  // namespace closure_index
