// Pieces of the congruence module that the lattice module builds on: a hash
// index over a list of equal-length vectors, the union-find steps on partitions
// in least-element form, join and meet into caller-owned space, and the
// collection of the meet-irreducibles by any test of one upper cover.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/data.h"

// Internal to the congruence module: kept out of the global namespace so that
// its record names cannot clash with those of other modules.
namespace congruence_internal {

constexpr uint64_t kHashMix = 0x9E3779B97F4A7C15ull;

// The last mixing steps of every hash here.
inline uint64_t finish_hash(uint64_t h) {
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

// Open-addressing index of the vectors stored contiguously in some array, by
// value; each value is inserted once, so a lookup finds the first index inserted.
struct VectorIndex {
  int32_t length = 0;
  std::vector<int32_t> slots;  // vector numbers, -1 for an empty slot
  int32_t used = 0;
};

uint64_t hash_vector(const int32_t* v, int32_t length);
// Sets up an empty index for vectors of `length` entries (may throw bad_alloc).
void index_reset(VectorIndex& index, int32_t length);
// The number of a vector equal to `v` among `data`, or -1.
int32_t index_find(const VectorIndex& index, const int32_t* data, const int32_t* v);
// Records vector `number` of `data` (not yet present; may throw bad_alloc).
void index_insert(VectorIndex& index, const int32_t* data, int32_t number);

// Root of x in the union-find forest `parent`, halving the path on the way.
inline int32_t find_root(int32_t* parent, int32_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

// Unites the blocks of a and b, keeping the least member as root; true when they
// were different.
inline bool unite(int32_t* parent, int32_t a, int32_t b) {
  int32_t x = find_root(parent, a);
  int32_t y = find_root(parent, b);
  if (x == y) return false;
  if (x < y)
    parent[y] = x;
  else
    parent[x] = y;
  return true;
}

// Points every entry of a forest whose entries point at or below themselves
// straight at its root, in one ascending pass.
inline void flatten(int32_t* parent, int32_t n) {
  for (int32_t i = 0; i < n; ++i) parent[i] = parent[parent[i]];
}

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
