// Product congruences theta_0 x ... x theta_(k-1) restricted to a list of vectors.
//
// Two vectors are related exactly when their entries lie in one block of theta_i at
// every coordinate i, that is when their "block vectors" (entry i replaced by the
// least element of its block in theta_i) are equal. Hashing the block vectors gives
// every vector the least vector related to it, which is the least-element form
// directly, in time linear in the list. When the hash index cannot be had, the
// pairwise comparison with block merging gives the same partition.
#include <new>

#include "congruence/congruence.h"
#include "construct/construct.h"

namespace {

// True when vectors e and f of the universe are related coordinate by coordinate.
bool related(const VectorList& universe, const Partition* thetas, int32_t e, int32_t f) {
  const int32_t* u = vector_at(universe, e);
  const int32_t* v = vector_at(universe, f);
  for (int32_t i = 0; i < universe.length; ++i) {
    const std::vector<int32_t>& theta = thetas[i].entries;
    if (theta[static_cast<size_t>(u[i])] != theta[static_cast<size_t>(v[i])]) return false;
  }
  return true;
}

// Pairwise comparison; `result` holds the zero partition on entry. -1, or -21 when
// the stop flag was seen (the comparison takes n^2 steps).
StatusCode merge_related_pairs(const VectorList& universe, const Partition* thetas,
                               int32_t* result) {
  const int32_t n = universe.count;
  StopClock clock;
  for (int32_t e = 0; e < n; ++e) {
    if (clock.advance(int64_t{n} * universe.length)) return STATUS_INTERRUPTED;
    for (int32_t f = 0; f < n; ++f) {
      if (related(universe, thetas, e, f)) join_blocks(e, f, n, result);
    }
  }
  return STATUS_SUCCESS;
}

// Puts the least related vector into result[e] through a hash index of the block
// vectors; -1, -21 when the stop flag was seen, or -2 without a message when the
// memory cannot be had.
StatusCode hash_related_vectors(const VectorList& universe, const Partition* thetas,
                                int32_t* result) {
  VectorList blocks;
  UniverseIndex index;
  try {
    blocks.count = universe.count;
    blocks.length = universe.length;
    blocks.data.resize(universe.data.size());
  } catch (const std::bad_alloc&) {
    return STATUS_FAILURE;
  }
  StopClock clock;  // a list may hold 10,000,000 vectors
  for (int32_t e = 0; e < universe.count; ++e) {
    if (clock.advance(universe.length)) return STATUS_INTERRUPTED;
    const int32_t* u = vector_at(universe, e);
    int32_t* b = vector_at(blocks, e);
    for (int32_t i = 0; i < universe.length; ++i) {
      b[i] = thetas[i].entries[static_cast<size_t>(u[i])];
    }
  }
  return build_universe_index(blocks, index, result);
}

}  // namespace

StatusCode product_congruence(const VectorList& universe, const Partition* thetas,
                              std::vector<int32_t>& result) {
  msg_begin("Computing a product congruence.");
  const int32_t n = universe.count;
  try {
    result.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store product congruence.");
    return STATUS_FAILURE;
  }
  StatusCode rc = hash_related_vectors(universe, thetas, result.data());
  if (rc == STATUS_FAILURE) {
    for (int32_t e = 0; e < n; ++e) result[static_cast<size_t>(e)] = e;
    rc = merge_related_pairs(universe, thetas, result.data());
  }
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of computing a product congruence.");
  msg_output("Product=");
  print_partition(n, result.data());
  // A stop request cuts the printing of a long partition short; the result must
  // then not count as complete.
  return n >= STEPS_PER_STOP_TEST && stop_requested() ? STATUS_INTERRUPTED : STATUS_SUCCESS;
}
