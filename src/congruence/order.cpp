// Order of a congruence list, its covering pairs, and the meet-irreducible
// congruences (those with at most one upper cover).
//
// For a list without repeated partitions the order is read from bitsets of the
// members above each one, and the upper covers of a member are the minimal
// members above it, found finest first. A list that repeats a partition gets the
// plain pairwise comparison and one transitive pass, whose codes then depend on
// the order of the pass. The collection of the meet-irreducibles is shared with
// the lattice module, which answers the cover test from its own representation
// of a whole congruence lattice.
#include <algorithm>
#include <new>

#include "congruence/congruence.h"
#include "congruence/congruence_internal.h"

using namespace congruence_internal;

namespace {

size_t cell(int32_t m, int32_t a, int32_t b) {
  return static_cast<size_t>(a) + static_cast<size_t>(m) * static_cast<size_t>(b);
}

bool repeats_a_partition(const ConList& list) {
  VectorIndex index;
  index_reset(index, list.length);
  for (int32_t k = 0; k < list.count; ++k) {
    if (index_find(index, list.data.data(), vector_at(list, k)) >= 0) return true;
    index_insert(index, list.data.data(), k);
  }
  return false;
}

bool below_code(int32_t code) { return code == ORDER_COVERED || code == ORDER_BELOW; }


// Steps of the pairwise comparison and the single transitive pass, for lists
// with repeated partitions. The transitive pass costs up to m^3 steps (a list of
// a thousand equal partitions takes seconds), so both parts test the stop flag
// as they go: false when the run must stop.
bool order_literally(const ConList& list, std::vector<int32_t>& R) {
  int32_t m = list.count;
  int32_t n = list.length;
  StopClock clock;
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b) {
      if (clock.advance(n)) return false;
      if (a != b && partition_leq(n, vector_at(list, a), vector_at(list, b)) == YES) {
        R[cell(m, a, b)] = ORDER_COVERED;
        R[cell(m, b, a)] = ORDER_COVERS;
      }
    }
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b) {
      if (!below_code(R[cell(m, a, b)])) continue;
      if (clock.advance(m)) return false;
      for (int32_t c = 0; c < m; ++c)
        if (below_code(R[cell(m, b, c)])) {
          R[cell(m, a, c)] = ORDER_BELOW;
          R[cell(m, c, a)] = ORDER_ABOVE;
        }
    }
  return true;
}

// The same codes for a list of distinct partitions, in about m^2 comparisons
// that mostly stop early, plus bitset work. False when the run must stop.
bool order_by_bitsets(const ConList& list, std::vector<int32_t>& R) {
  int32_t m = list.count;
  int32_t n = list.length;
  size_t words = (static_cast<size_t>(m) + 63) / 64;
  std::vector<uint64_t> up(words * static_cast<size_t>(m), 0);
  std::vector<int32_t> blocks(static_cast<size_t>(m));
  for (int32_t a = 0; a < m; ++a) {
    const int32_t* p = vector_at(list, a);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += p[i] == i;
    blocks[a] = count;
  }
  StopClock clock;
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b) {
      if (clock.advance(n)) return false;
      if (a != b && blocks[b] < blocks[a] &&
          partition_leq(n, vector_at(list, a), vector_at(list, b)) == YES)
        up[words * a + b / 64] |= uint64_t{1} << (b % 64);
    }
  // Members finest first: a member below another has more blocks.
  std::vector<int32_t> by_fineness(static_cast<size_t>(m));
  for (int32_t a = 0; a < m; ++a) by_fineness[a] = a;
  std::stable_sort(by_fineness.begin(), by_fineness.end(),
                   [&](int32_t x, int32_t y) { return blocks[x] > blocks[y]; });
  std::vector<int32_t> minimal;
  for (int32_t a = 0; a < m; ++a) {
    const uint64_t* ua = up.data() + words * a;
    minimal.clear();
    for (int32_t b : by_fineness) {
      if (((ua[b / 64] >> (b % 64)) & 1u) == 0) continue;
      if (clock.advance(static_cast<int64_t>(minimal.size()) + 1)) return false;
      bool is_minimal = true;
      for (int32_t c : minimal)
        if ((up[words * c + b / 64] >> (b % 64)) & 1u) {
          is_minimal = false;
          break;
        }
      if (is_minimal) minimal.push_back(b);
      R[cell(m, a, b)] = is_minimal ? ORDER_COVERED : ORDER_BELOW;
      R[cell(m, b, a)] = is_minimal ? ORDER_COVERS : ORDER_ABOVE;
    }
  }
  return true;
}

}  // namespace

StatusCode order_partitions(const ConList& list, std::vector<int32_t>& matrix) {
  int32_t m = list.count;
  try {
    matrix.assign(static_cast<size_t>(m) * static_cast<size_t>(m), ORDER_INCOMPARABLE);
    for (int32_t a = 0; a < m; ++a) matrix[cell(m, a, a)] = ORDER_EQUAL;
    const bool complete =
        repeats_a_partition(list) ? order_literally(list, matrix) : order_by_bitsets(list, matrix);
    if (!complete) {
      matrix = std::vector<int32_t>();
      return STATUS_INTERRUPTED;
    }
  } catch (const std::bad_alloc&) {
    matrix = std::vector<int32_t>();
    msg_error("Not enough memory to order partitions.");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

int32_t at_most_one_upper_cover(int32_t m, const int32_t* matrix, int32_t c) {
  int32_t covers = 0;
  for (int32_t b = 0; b < m; ++b)
    if (matrix[cell(m, c, b)] == ORDER_COVERED && ++covers == 2) return NO;
  return YES;
}

StatusCode meet_irreducibles(const ConList& all, ConList& result) {
  msg_begin("Computing all meet_irreducibles.");
  release_conlist(result);
  result.count = 0;
  result.length = all.length;
  std::vector<int32_t> matrix;
  StatusCode rc = order_partitions(all, matrix);
  if (rc != STATUS_SUCCESS) return rc;
  int32_t m = all.count;
  return collect_meet_irreducibles(
      all, result, [&](int32_t i) { return at_most_one_upper_cover(m, matrix.data(), i) == YES; });
}

StatusCode congruence_internal::collect_meet_irreducibles(
    const ConList& all, ConList& result, const std::function<bool(int32_t)>& one_upper_cover) {
  int32_t n = all.length;
  int32_t best_size = -6;
  int32_t best = -6;
  VectorIndex index;
  try {
    index_reset(index, n);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store meet-irreducible partitions.");
    return STATUS_FAILURE;
  }
  for (int32_t i = 0; i < all.count; ++i) {
    if (!one_upper_cover(i)) continue;
    const int32_t* p = vector_at(all, i);
    int32_t classes = 0;
    for (int32_t x = 0; x < n; ++x) classes += p[x] == x;
    if (classes > best_size) {
      best_size = classes;
      best = i;
    }
    if (index_find(index, result.data.data(), p) >= 0) {
      msg_warning("The same partition occurs twice in the conlist file.");
    } else {
      if (append_vector(p, result) != STATUS_SUCCESS) {
        release_conlist(result);
        return STATUS_FAILURE;
      }
      try {
        index_insert(index, result.data.data(), result.count - 1);
      } catch (const std::bad_alloc&) {
        msg_error("Not enough memory to store meet-irreducible partitions.");
        release_conlist(result);
        return STATUS_FAILURE;
      }
    }
    msg_output("C%d is meet-irreducible, %d classes", i, classes);
  }
  msg_end("End of computing meet-irreducibles.");
  msg_output("The biggest Si factor is mod C%d, and has %d element(s).", best, best_size);
  return STATUS_SUCCESS;
}
