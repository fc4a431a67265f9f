// The index over an array of equal-length vectors (see array_index.h). The hash of
// a vector is a sum of independent products, one odd random multiplier per
// position, mixed at the end: no chain of dependent multiplications.
#include "closure/array_index.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace closure_index {

namespace {

constexpr uint64_t finish_hash(uint64_t h) {
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

// Filled at compile time, so a hash reads the table without a guard for its
// first use.
struct PositionMultipliers {
  static constexpr int32_t kCount = 10000;  // positions beyond these do not count
  uint64_t value[kCount] = {};
  constexpr PositionMultipliers() {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int32_t i = 0; i < kCount; ++i) {
      state += 0x9E3779B97F4A7C15ull;
      value[i] = finish_hash(state) | 1u;
    }
  }
};

constexpr PositionMultipliers kMultipliers;

inline uint32_t hash_of(const int32_t* v, int32_t length) {
  const uint64_t* k = kMultipliers.value;
  uint64_t h0 = 0, h1 = 0;
  int32_t i = 0;
  const int32_t limit = std::min(length, PositionMultipliers::kCount);
  for (; i + 1 < limit; i += 2) {
    h0 += static_cast<uint64_t>(static_cast<uint32_t>(v[i]) + 1u) * k[i];
    h1 += static_cast<uint64_t>(static_cast<uint32_t>(v[i + 1]) + 1u) * k[i + 1];
  }
  if (i < limit) h0 += static_cast<uint64_t>(static_cast<uint32_t>(v[i]) + 1u) * k[i];
  const uint64_t h = finish_hash(h0 ^ (h1 * 0x9E3779B97F4A7C15ull));
  return static_cast<uint32_t>(h ^ (h >> 32));
}

const int32_t* vector_of(const ArrayIndex& index, const int32_t* data, int32_t number) {
  return data + static_cast<size_t>(number) * static_cast<size_t>(index.length);
}

}  // namespace

uint32_t hash_array(const int32_t* v, int32_t length) { return hash_of(v, length); }

void index_reset(ArrayIndex& index, int32_t length, int64_t expected) {
  index.length = length;
  init_index(index.table, expected);
}

int32_t index_find(const ArrayIndex& index, const int32_t* data, const int32_t* v) {
  const size_t bytes = sizeof(int32_t) * static_cast<size_t>(index.length);
  uint64_t position = 0;
  return find_in_index(
      index.table, hash_of(v, index.length),
      [&](int32_t w) { return std::memcmp(vector_of(index, data, w), v, bytes) == 0; },
      position);
}

void index_insert(ArrayIndex& index, const int32_t* data, int32_t number) {
  if (number < 0 || static_cast<uint32_t>(number) > kNumberMask) throw std::bad_alloc();
  const int32_t length = index.length;
  const uint32_t hash = hash_of(vector_of(index, data, number), length);
  // The first free slot of the probe run: the index does not hold the vector, so no
  // candidate needs comparing.
  uint64_t position = 0;
  find_in_index(index.table, hash, [](int32_t) { return false; }, position);
  insert_in_index(index.table, hash, number, position, [&](int32_t w) {
    return hash_of(vector_of(index, data, w), length);
  });
}

}  // namespace closure_index
