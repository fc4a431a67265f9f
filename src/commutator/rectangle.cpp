// Rectangle generators: the vectors (a, a, b, b) of the left relation and
// (c, d, c, d) of the right relation that span the left-right rectangles in A^4.
//
// Two such vectors are equal only when they come from the same pair of the same
// relation, or when both are (a, a, a, a) from a diagonal pair in each relation. So
// a set of pairs per relation keeps every generator once, in the order of its first
// occurrence, without searching the list. The sets are bitsets over the pairs of
// the entries that occur (at most 9999 x 9999 bits each), so relations of millions
// of pairs cost a few megabytes.
#include <algorithm>
#include <new>
#include <vector>

#include "commutator/commutator.h"

namespace {

// A set of pairs (a, b) with 0 <= a, b < bound, one bit per pair.
struct PairSet {
  uint64_t bound = 0;
  std::vector<uint64_t> bits;
};

// Empty set for entries below `bound`; throws std::bad_alloc.
void start_pair_set(PairSet& set, int32_t bound) {
  set.bound = static_cast<uint64_t>(bound);
  set.bits.assign(static_cast<size_t>((set.bound * set.bound + 63) / 64), 0);
}

bool contains(const PairSet& set, int32_t a, int32_t b) {
  const uint64_t bit = static_cast<uint64_t>(a) * set.bound + static_cast<uint64_t>(b);
  return (set.bits[bit >> 6] >> (bit & 63) & 1) != 0;
}

// Adds (a, b); false when it was there already.
bool insert(PairSet& set, int32_t a, int32_t b) {
  const uint64_t bit = static_cast<uint64_t>(a) * set.bound + static_cast<uint64_t>(b);
  uint64_t& word = set.bits[bit >> 6];
  const uint64_t mask = uint64_t{1} << (bit & 63);
  if ((word & mask) != 0) return false;
  word |= mask;
  return true;
}

// 1 + the largest entry of the two relations (0 when both are empty).
int32_t entry_bound(const VectorList& left, const VectorList& right) {
  int32_t largest = -1;
  for (const VectorList* relation : {&left, &right}) {
    const size_t entries = 2 * static_cast<size_t>(relation->count);
    for (size_t i = 0; i < entries; ++i) largest = std::max(largest, relation->data[i]);
  }
  return largest + 1;
}

StatusCode append_rectangle(VectorList& list, int32_t e0, int32_t e1, int32_t e2, int32_t e3) {
  const int32_t v[4] = {e0, e1, e2, e3};
  if (append_vector(v, list) == STATUS_SUCCESS) return STATUS_SUCCESS;
  msg_error("Not enough memory to generate left,right matrices.");
  return STATUS_FAILURE;
}

// Relations hold up to 10,000,000 pairs each, so the stop flag is tested along.
StatusCode fill_rectangles(VectorList& list, const VectorList& left, const VectorList& right) {
  const int32_t bound = entry_bound(left, right);
  PairSet left_pairs;
  PairSet right_pairs;
  start_pair_set(left_pairs, bound);
  start_pair_set(right_pairs, bound);
  for (int32_t i = 0; i < left.count; ++i) {
    if (stop_due(i)) return STATUS_INTERRUPTED;
    const int32_t* p = vector_at(left, i);
    if (!insert(left_pairs, p[0], p[1])) continue;
    if (append_rectangle(list, p[0], p[0], p[1], p[1]) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  for (int32_t i = 0; i < right.count; ++i) {
    if (stop_due(i)) return STATUS_INTERRUPTED;
    const int32_t* p = vector_at(right, i);
    if (!insert(right_pairs, p[0], p[1])) continue;
    if (p[0] == p[1] && contains(left_pairs, p[0], p[0])) continue;
    if (append_rectangle(list, p[0], p[1], p[0], p[1]) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode make_rectangle_generators(VectorList& list, const VectorList& left,
                                     const VectorList& right) {
  release_vectors(list);
  list.count = 0;
  list.length = 4;
  try {
    return fill_rectangles(list, left, right);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to generate left,right matrices.");
    return STATUS_FAILURE;
  }
}
