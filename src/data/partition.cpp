// Partitions of {0, ..., n-1}: the two normal forms (least-element and block-number
// form), the text form |0-2|1|3-4|, the zero and one partitions, and the list of
// pairs of a partition.
//
// Any labelling is accepted as input: i and j lie in one block exactly when their
// labels are equal. Relabelling never overflows, whatever the labels are: it
// works on first occurrences instead of shifting the labels.
#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "data/data.h"

namespace {

// Label spans up to this size are relabelled in one pass through a table on the
// stack; wider spans (sets above 9999 elements, or arbitrary labels) sort the
// positions by label instead.
constexpr int64_t kTableSpan = MAX_SET_SIZE + 1;

// Wide spans: positions sorted by (label, position), so the first position of each
// label leads its run. False when the scratch memory cannot be had.
bool first_occurrences_by_sorting(int32_t n, int32_t* v) {
  std::vector<std::pair<int32_t, int32_t>> order;
  try {
    order.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = {v[i], i};
  std::sort(order.begin(), order.end());
  int32_t first = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || order[k].first != order[k - 1].first) first = order[k].second;
    v[order[k].second] = first;
  }
  return true;
}

// Replaces every label by the least position that carries the same label.
void to_first_occurrences(int32_t n, int32_t* v) {
  if (n <= 0) return;
  const auto [low, high] = std::minmax_element(v, v + n);
  const int32_t least = *low;
  const int64_t span = static_cast<int64_t>(*high) - least + 1;
  if (span <= kTableSpan) {
    int32_t first[kTableSpan];
    std::fill(first, first + span, -1);
    for (int32_t i = 0; i < n; ++i) {
      int32_t& seen = first[static_cast<int64_t>(v[i]) - least];
      if (seen < 0) seen = i;
      v[i] = seen;
    }
    return;
  }
  if (first_occurrences_by_sorting(n, v)) return;
  // No memory for sorting: from the end backwards, so that the positions still to
  // be compared keep their original labels.
  for (int32_t i = n - 1; i > 0; --i) {
    int32_t j = 0;
    while (j < i && v[j] != v[i]) ++j;
    v[i] = j;  // j == i when the label first occurs here
  }
  v[0] = 0;
}

// Writes `value` in decimal at `out`; returns the number of characters.
int write_decimal(int32_t value, char* out) {
  char digits[12];
  int count = 0;
  int64_t rest = value;
  const bool negative = rest < 0;
  if (negative) rest = -rest;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  int written = 0;
  if (negative) out[written++] = '-';
  while (count > 0) out[written++] = digits[--count];
  return written;
}

// -1 when a partition may have `size` elements, otherwise -2 after reporting.
StatusCode check_partition_size(int32_t size) {
  if (size < 0 || size > MAX_SET_SIZE) {
    msg_error("Illegal algebra size %d (should be in [%d, %d]).", size, 0, MAX_SET_SIZE);
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Counting sort of the elements 0..n-1 by `label` (n entries, each in [0, n)):
// afterwards the elements labelled b are members[start[b]] .. members[start[b+1]-1],
// in increasing order. Throws std::bad_alloc when the scratch cannot be had; the
// caller reports it.
void group_by_label(const std::vector<int32_t>& label, std::vector<int32_t>& start,
                    std::vector<int32_t>& members) {
  const size_t n = label.size();
  start.assign(n + 1, 0);
  std::vector<int32_t> position(n);
  members.resize(n);
  for (int32_t b : label) ++start[static_cast<size_t>(b) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::copy(start.begin(), start.end() - 1, position.begin());
  for (size_t i = 0; i < n; ++i) {
    members[static_cast<size_t>(position[static_cast<size_t>(label[i])]++)] =
        static_cast<int32_t>(i);
  }
}

}  // namespace

void to_least_elements(int32_t n, int32_t* v) { to_first_occurrences(n, v); }

void to_block_numbers(int32_t n, int32_t* v) {
  to_first_occurrences(n, v);
  int32_t blocks = 0;
  for (int32_t i = 0; i < n; ++i) v[i] = (v[i] == i) ? blocks++ : v[v[i]];
}

int32_t format_partition(int32_t n, const int32_t* v, std::string& text) {
  const size_t size = static_cast<size_t>(std::max(n, 0));
  std::vector<int32_t> block, start, members;
  try {
    block.assign(v, v + size);
    to_block_numbers(n, block.data());
    group_by_label(block, start, members);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to reformat congruence.");
    return STATUS_FAILURE;
  }
  const int32_t blocks = n > 0 ? *std::max_element(block.begin(), block.end()) + 1 : 0;

  text.clear();
  try {
    char number[16];
    text.push_back('|');
    StopClock clock;  // a partition may have 10,000,000 elements (a product congruence)
    for (int32_t b = 0; b < blocks; ++b) {
      if (clock.advance(start[b + 1] - start[b] + 1)) return STATUS_INTERRUPTED;
      for (int32_t m = start[b]; m < start[b + 1]; ++m) {
        if (m > start[b]) text.push_back('-');
        text.append(number, static_cast<size_t>(write_decimal(members[m], number)));
      }
      text.push_back('|');
    }
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to print congruence.");
    return STATUS_FAILURE;
  }
  return blocks;
}

StatusCode make_zero_partition(Partition& partition) {
  if (check_partition_size(partition.size) != STATUS_SUCCESS) return STATUS_FAILURE;
  try {
    partition.entries.resize(static_cast<size_t>(partition.size));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store the zero congruence.");
    return STATUS_FAILURE;
  }
  std::iota(partition.entries.begin(), partition.entries.end(), 0);
  return STATUS_SUCCESS;
}

StatusCode make_one_partition(Partition& partition) {
  if (check_partition_size(partition.size) != STATUS_SUCCESS) return STATUS_FAILURE;
  try {
    partition.entries.assign(static_cast<size_t>(partition.size), 0);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store the one congruence.");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode partition_to_pairs(VectorList& list, const Partition& partition) {
  list = VectorList{};
  list.length = 2;
  const int32_t n = partition.size;
  const size_t size = static_cast<size_t>(std::max(n, 0));
  std::vector<int32_t> lead, start, members;
  try {
    lead.assign(partition.entries.begin(), partition.entries.begin() + size);
    to_least_elements(n, lead.data());
    group_by_label(lead, start, members);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store pairs.");
    return STATUS_FAILURE;
  }
  int64_t pairs = 0;
  for (size_t a = 0; a < size; ++a) {
    const int64_t block_size = start[a + 1] - start[a];
    pairs += block_size * block_size;
  }
  if (pairs > MAX_VECTORS) {
    // The list would overflow at its 10,000,000th pair; say so as appending would.
    msg_error("Illegal number %d of vectors (should be in [%d, %d]).", MAX_VECTORS + 1, 0,
              MAX_VECTORS);
    return STATUS_FAILURE;
  }

  VectorList built;
  built.length = 2;
  try {
    built.data.resize(static_cast<size_t>(pairs) * 2);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store pairs.");
    return STATUS_FAILURE;
  }
  // Rows in increasing order of i, and inside a row the block of i in increasing
  // order: the pairs come out lexicographically ordered and without repetition.
  int32_t* out = built.data.data();
  StopClock clock;  // up to 10,000,000 pairs
  for (int32_t i = 0; i < n; ++i) {
    if (clock.advance(start[lead[i] + 1] - start[lead[i]])) return STATUS_INTERRUPTED;
    for (int32_t m = start[lead[i]]; m < start[lead[i] + 1]; ++m) {
      *out++ = i;
      *out++ = members[static_cast<size_t>(m)];
    }
  }
  built.count = static_cast<int32_t>(pairs);
  list = std::move(built);
  return STATUS_SUCCESS;
}
