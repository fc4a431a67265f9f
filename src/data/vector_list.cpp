// Vector lists: searching, growing, the product and constant lists, and the entry
// checks.
//
// A list keeps `count` vectors of `length` entries one after another in `data`, so
// data.size() == count * length for every list that holds its vectors. Searching
// is a linear scan with first-match semantics; the closure engine keeps its own
// hash index. Growth is geometric, so appending is amortised constant time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "data/data.h"

namespace {

// Makes room for one more vector; false when the memory cannot be had (the list
// is then unchanged).
bool reserve_one_more(VectorList& list) {
  const size_t length = static_cast<size_t>(list.length);
  const size_t needed = list.data.size() + length;
  if (needed <= list.data.capacity()) return true;
  try {
    list.data.reserve(std::max(needed, 2 * list.data.capacity()));
    return true;
  } catch (const std::bad_alloc&) {
  }
  try {
    list.data.reserve(needed);  // doubling was too much; the exact size may still fit
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int32_t find_vector(const int32_t* v, const VectorList& list) {
  const size_t length = static_cast<size_t>(list.length);
  const size_t bytes = length * sizeof(int32_t);
  const int32_t* row = list.data.data();
  for (int32_t k = 0; k < list.count; ++k, row += length) {
    if (row[0] == v[0] && std::memcmp(row, v, bytes) == 0) return k;
  }
  return NOT_FOUND;
}

StatusCode append_vector(const int32_t* v, VectorList& list) {
  if (list.count + 1 > MAX_VECTORS) {
    msg_error("Illegal number %d of vectors (should be in [%d, %d]).", list.count + 1, 0,
              MAX_VECTORS);
    return STATUS_FAILURE;
  }
  // `v` may be a vector of this very list; keep its offset across a reallocation.
  const int32_t* begin = list.data.data();
  const bool inside = !list.data.empty() && v >= begin && v < begin + list.data.size();
  const size_t offset = inside ? static_cast<size_t>(v - begin) : 0;
  if (!reserve_one_more(list)) {
    msg_error("Not enough continuous memory to add vector.");
    return STATUS_FAILURE;
  }
  if (inside) v = list.data.data() + offset;
  list.data.insert(list.data.end(), v, v + list.length);  // capacity suffices: no throw
  ++list.count;
  return STATUS_SUCCESS;
}

int32_t add_unique_vector(const int32_t* v, VectorList& list) {
  const int32_t index = find_vector(v, list);
  if (index >= 0) return index;
  if (append_vector(v, list) != STATUS_SUCCESS) return STATUS_FAILURE;
  return NOT_FOUND;
}

int32_t find_in_conlist(const int32_t* partition, const ConList& list) {
  return find_vector(partition, list);
}

int32_t add_to_conlist(const int32_t* partition, ConList& list) {
  return add_unique_vector(partition, list);
}

StatusCode enumerate_product(VectorList& list, const int32_t* sizes) {
  const int32_t k = list.length;
  int64_t total = 1;
  for (int32_t j = 0; j < k; ++j) {
    total *= sizes[j];
    if (total < 1 || total > MAX_VECTORS) {
      const int64_t shown = std::clamp<int64_t>(total, INT32_MIN, INT32_MAX);
      msg_error("Illegal number %d of vectors (should be in [%d, %d]).",
                static_cast<int32_t>(shown), 0, MAX_VECTORS);
      return STATUS_FAILURE;
    }
  }
  std::vector<int32_t> data;
  try {
    data.assign(static_cast<size_t>(total) * static_cast<size_t>(k), 0);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store vectors.");
    return STATUS_FAILURE;
  }
  // Odometer with the last coordinate turning fastest: lexicographic order.
  for (int64_t row = 1; row < total; ++row) {
    int32_t* current = data.data() + row * k;
    const int32_t* previous = current - k;
    int32_t j = k - 1;
    while (previous[j] == sizes[j] - 1) current[j--] = 0;
    current[j] = previous[j] + 1;
    std::copy(previous, previous + j, current);
  }
  list.data = std::move(data);
  list.count = static_cast<int32_t>(total);
  return STATUS_SUCCESS;
}

StatusCode add_constant_vectors(VectorList& list, int32_t n) {
  std::vector<int32_t> constant;
  try {
    constant.resize(static_cast<size_t>(list.length));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store constant vector.");
    return STATUS_FAILURE;
  }
  for (int32_t c = 0; c < n; ++c) {
    std::fill(constant.begin(), constant.end(), c);
    if (add_unique_vector(constant.data(), list) == STATUS_FAILURE) return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode check_vector_entries(const VectorList& list, const int32_t* bounds) {
  const size_t length = static_cast<size_t>(list.length);
  const int32_t* row = list.data.data();
  for (int32_t k = 0; k < list.count; ++k, row += length) {
    for (size_t j = 0; j < length; ++j) {
      if (row[j] < 0 || row[j] > bounds[j] - 1) {
        msg_error("Illegal entry %d of a vector (should be in [%d, %d]).", row[j], 0,
                  bounds[j] - 1);
        return STATUS_FAILURE;
      }
    }
  }
  return STATUS_SUCCESS;
}

void coordinate_sizes(const VectorList& list, int32_t* sizes) {
  const size_t length = static_cast<size_t>(list.length);
  std::fill(sizes, sizes + length, 0);
  const int32_t* row = list.data.data();
  for (int32_t k = 0; k < list.count; ++k, row += length) {
    for (size_t j = 0; j < length; ++j) sizes[j] = std::max(sizes[j], row[j] + 1);
  }
}

void release_operations(Algebra& algebra) { std::vector<Operation>().swap(algebra.operations); }

void release_vectors(VectorList& list) { std::vector<int32_t>().swap(list.data); }

void release_conlist(ConList& list) { release_vectors(list); }
