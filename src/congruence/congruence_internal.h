// Pieces of the congruence module that the lattice module builds on: a hash
// index over a list of equal-length vectors, join and meet into caller-owned
// space, and the collection of the meet-irreducibles by any test of one upper
// cover.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "closure/array_index.h"
#include "data/data.h"

// Internal to the congruence module: kept out of the global namespace so that
// its record names cannot clash with those of other modules.
namespace congruence_internal {

// Index of partitions stored one after another in some array, by value: the
// closure's index over arrays (index_reset, index_find, index_insert). Each value
// is entered once, so a lookup finds the first number entered.
using VectorIndex = closure_index::ArrayIndex;
using closure_index::index_find;
using closure_index::index_insert;
using closure_index::index_reset;

// The join of the partitions p and q (n entries each, least-element form) into
// `out`, in least-element form.
void join_partitions_into(int32_t n, const int32_t* p, const int32_t* q, int32_t* out);
// p ^ q into `result` (n entries, least-element form); `scratch` holds 3n entries.
void meet_into(int32_t n, const int32_t* p, const int32_t* q, int32_t* result, int32_t* scratch);

// The body of meet_irreducibles with `one_upper_cover(i)` answering for member i
// of `all`: the copies into `result` (which comes in empty, length n), the line
// per member and the "biggest Si factor" line. -1, or -2 after reporting (result
// then released). bad_alloc thrown by `one_upper_cover` passes through.
[[nodiscard]] StatusCode collect_meet_irreducibles(
    const ConList& all, ConList& result, const std::function<bool(int32_t)>& one_upper_cover);

}  // namespace congruence_internal
