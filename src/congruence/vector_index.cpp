// Hash index of equal-length vectors stored contiguously, by value: open
// addressing with linear probing, the table doubled when half full.
#include <algorithm>
#include <cstring>

#include "congruence/congruence_internal.h"

namespace congruence_internal {

namespace {

// Slots of an empty index: a power of two, since positions are masked, and room
// for the lists of small algebras before the table first doubles.
constexpr size_t kInitialSlots = 1024;

bool same_vector(const int32_t* a, const int32_t* b, int32_t length) {
  return std::memcmp(a, b, sizeof(int32_t) * static_cast<size_t>(length)) == 0;
}

// One odd random multiplier per position, so that a vector's hash is a sum of
// independent products (no chain of dependent multiplications).
struct PositionMultipliers {
  static constexpr int32_t kCount = 10000;
  uint64_t value[kCount];
  PositionMultipliers() {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int32_t i = 0; i < kCount; ++i) {
      state += 0x9E3779B97F4A7C15ull;
      value[i] = finish_hash(state) | 1u;
    }
  }
};

const PositionMultipliers& multipliers() {
  static const PositionMultipliers table;
  return table;
}

}  // namespace

uint64_t hash_vector(const int32_t* v, int32_t length) {
  const uint64_t* k = multipliers().value;
  uint64_t h0 = 0, h1 = 0;
  int32_t i = 0;
  int32_t limit = std::min(length, PositionMultipliers::kCount);
  for (; i + 1 < limit; i += 2) {
    h0 += static_cast<uint64_t>(static_cast<uint32_t>(v[i]) + 1u) * k[i];
    h1 += static_cast<uint64_t>(static_cast<uint32_t>(v[i + 1]) + 1u) * k[i + 1];
  }
  if (i < limit) h0 += static_cast<uint64_t>(static_cast<uint32_t>(v[i]) + 1u) * k[i];
  return finish_hash(h0 ^ (h1 * kHashMix));
}

void index_reset(VectorIndex& index, int32_t length) {
  index.length = length;
  index.slots.assign(kInitialSlots, -1);
  index.used = 0;
}

int32_t index_find(const VectorIndex& index, const int32_t* data, const int32_t* v) {
  size_t mask = index.slots.size() - 1;
  size_t pos = hash_vector(v, index.length) & mask;
  size_t length = static_cast<size_t>(index.length);
  while (index.slots[pos] >= 0) {
    int32_t k = index.slots[pos];
    if (same_vector(data + static_cast<size_t>(k) * length, v, index.length)) return k;
    pos = (pos + 1) & mask;
  }
  return -1;
}

void index_insert(VectorIndex& index, const int32_t* data, int32_t number) {
  size_t length = static_cast<size_t>(index.length);
  if (2 * static_cast<size_t>(index.used + 1) > index.slots.size()) {
    std::vector<int32_t> old = std::move(index.slots);
    index.slots.assign(old.size() * 2, -1);
    size_t mask = index.slots.size() - 1;
    for (int32_t k : old) {
      if (k < 0) continue;
      size_t pos = hash_vector(data + static_cast<size_t>(k) * length, index.length) & mask;
      while (index.slots[pos] >= 0) pos = (pos + 1) & mask;
      index.slots[pos] = k;
    }
  }
  size_t mask = index.slots.size() - 1;
  size_t pos = hash_vector(data + static_cast<size_t>(number) * length, index.length) & mask;
  while (index.slots[pos] >= 0) pos = (pos + 1) & mask;
  index.slots[pos] = number;
  ++index.used;
}

}  // namespace congruence_internal
