// Rectangle generators: the vectors (a, a, b, b) of the left relation and
// (c, d, c, d) of the right relation that span the left-right rectangles in A^4.
//
// Two such vectors are equal only when they come from the same pair of the same
// relation, or when both are (a, a, a, a) from a diagonal pair in each relation. So
// a set of pairs per relation keeps every generator once, in the order of its first
// occurrence, without searching the list.
#include <new>
#include <unordered_set>

#include "commutator/commutator.h"

namespace {

uint64_t pair_key(int32_t a, int32_t b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

StatusCode append_rectangle(VectorList& list, int32_t e0, int32_t e1, int32_t e2, int32_t e3) {
  const int32_t v[4] = {e0, e1, e2, e3};
  if (append_vector(v, list) == STATUS_SUCCESS) return STATUS_SUCCESS;
  msg_error("Not enough memory to generate left,right matrices.");
  return STATUS_FAILURE;
}

StatusCode fill_rectangles(VectorList& list, const VectorList& left, const VectorList& right) {
  std::unordered_set<uint64_t> left_pairs;
  std::unordered_set<uint64_t> right_pairs;
  left_pairs.reserve(static_cast<size_t>(left.count));
  right_pairs.reserve(static_cast<size_t>(right.count));
  list.data.reserve(4 * (static_cast<size_t>(left.count) + static_cast<size_t>(right.count)));
  for (int32_t i = 0; i < left.count; ++i) {
    const int32_t* p = vector_at(left, i);
    if (!left_pairs.insert(pair_key(p[0], p[1])).second) continue;
    if (append_rectangle(list, p[0], p[0], p[1], p[1]) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  for (int32_t i = 0; i < right.count; ++i) {
    const int32_t* p = vector_at(right, i);
    if (!right_pairs.insert(pair_key(p[0], p[1])).second) continue;
    if (p[0] == p[1] && left_pairs.count(pair_key(p[0], p[0])) != 0) continue;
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
