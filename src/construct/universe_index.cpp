// Hash index of a vector list: open addressing with linear probing over vector
// numbers.
//
// The table has at least twice as many slots as the list has vectors, so probe runs
// stay short. Vectors are entered in list order and an equal vector that is already
// present is not entered again; every lookup therefore finds the first of several
// equal vectors, exactly like the linear `find_vector`.
#include <cstring>
#include <new>

#include "construct/construct.h"

namespace {

uint64_t hash_entries(const int32_t* v, int32_t length) {
  uint64_t h = 0x243F6A8885A308D3ull;
  for (int32_t i = 0; i < length; ++i) {
    h ^= static_cast<uint32_t>(v[i]);
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h ^ (h >> 32);
}

bool same_entries(const int32_t* a, const int32_t* b, int32_t length) {
  return std::memcmp(a, b, static_cast<size_t>(length) * sizeof(int32_t)) == 0;
}

}  // namespace

StatusCode build_universe_index(const VectorList& list, UniverseIndex& index, int32_t* first) {
  index.slots.clear();
  index.mask = 0;
  uint64_t capacity = 16;
  while (capacity < 2 * static_cast<uint64_t>(list.count)) capacity *= 2;
  try {
    index.slots.assign(capacity, -1);
  } catch (const std::bad_alloc&) {
    index.slots.clear();
    return STATUS_FAILURE;
  }
  index.mask = capacity - 1;
  StopClock clock;  // a list may hold 10,000,000 vectors
  for (int32_t e = 0; e < list.count; ++e) {
    if (clock.advance(list.length)) {
      index.slots.clear();
      index.mask = 0;
      return STATUS_INTERRUPTED;
    }
    const int32_t* v = vector_at(list, e);
    uint64_t slot = hash_entries(v, list.length) & index.mask;
    int32_t found = e;
    while (index.slots[slot] >= 0) {
      if (same_entries(vector_at(list, index.slots[slot]), v, list.length)) {
        found = index.slots[slot];
        break;
      }
      slot = (slot + 1) & index.mask;
    }
    if (found == e) index.slots[slot] = e;
    if (first != nullptr) first[e] = found;
  }
  return STATUS_SUCCESS;
}

int32_t lookup_in_universe(const UniverseIndex& index, const VectorList& list, const int32_t* v) {
  if (index.slots.empty()) return find_vector(v, list);
  uint64_t slot = hash_entries(v, list.length) & index.mask;
  while (index.slots[slot] >= 0) {
    int32_t candidate = index.slots[slot];
    if (same_entries(vector_at(list, candidate), v, list.length)) return candidate;
    slot = (slot + 1) & index.mask;
  }
  return NOT_FOUND;
}
