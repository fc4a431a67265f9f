// The index of the vectors found by one closure run.
//
// Open addressing with linear probing over vector numbers: a slot holds the number
// of a vector in its low 24 bits and 8 further bits of the vector's hash above
// them, so most probes that do not match are rejected without touching the vector.
// The table doubles when it is half full, so a lookup costs O(1) whatever the
// count (at most 9,999,999 < 2^24 vectors) and the index takes 8 to 16 bytes a
// vector.
//
// The stores that use it say what a vector's key is and how two are compared:
// packed_store.h (one 32- or 64-bit word), word_store.h (several words),
// row_store.h (the int32 rows of the vector list itself); the quiet closures
// (quiet_closure.h) use it for their tuple keys.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace closure_index {

// Room for `extra` more elements. Capacity grows by half rather than doubling, so
// the unused tail of the run's growing arrays stays below a third of their size.
// Throws std::bad_alloc and leaves the array unchanged.
template <typename T>
inline void reserve_more(std::vector<T>& array, size_t extra) {
  const size_t needed = array.size() + extra;
  if (needed <= array.capacity()) return;
  array.reserve(std::max(needed, array.capacity() + array.capacity() / 2));
}

constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr uint32_t kNumberMask = 0x00FFFFFFu;

inline uint64_t mix64(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

// 32-bit hash of a packed key: the upper half of one multiplication (Fibonacci
// hashing, after folding the high half of the key in). Its low bits choose the
// slot, its top 8 bits are the fingerprint.
inline uint32_t hash_key(uint64_t key) {
  return static_cast<uint32_t>(((key ^ (key >> 31)) * 0x9E3779B97F4A7C15ull) >> 32);
}

struct VectorIndex {
  std::vector<uint32_t> slots;  // kEmptySlot or fingerprint << 24 | vector number
  uint64_t mask = 0;            // slots.size() - 1
  int64_t limit = 0;            // grow when the index would hold more vectors than this
  int64_t used = 0;
};

inline uint32_t fingerprint(uint32_t hash) { return hash & ~kNumberMask; }

// Sets up an empty index with room for `expected` vectors. Throws std::bad_alloc.
inline void init_index(VectorIndex& index, int64_t expected) {
  uint64_t size = 64;
  while (static_cast<int64_t>(size / 2) < expected) size *= 2;
  index.slots.assign(size, kEmptySlot);
  index.mask = size - 1;
  index.limit = static_cast<int64_t>(size / 2);
  index.used = 0;
}

// Probes for the vector with `hash`; `equal(number)` compares a candidate in full.
// The vector's number, or -1 with `position` at the free slot where it belongs.
template <typename Equal>
inline int32_t find_in_index(const VectorIndex& index, uint32_t hash, Equal equal,
                             uint64_t& position) {
  const uint32_t* slots = index.slots.data();
  const uint32_t tag = fingerprint(hash);
  uint64_t at = hash & index.mask;
  for (;;) {
    uint32_t slot = slots[at];
    if (slot == kEmptySlot) break;
    if ((slot & ~kNumberMask) == tag && equal(static_cast<int32_t>(slot & kNumberMask))) {
      return static_cast<int32_t>(slot & kNumberMask);
    }
    at = (at + 1) & index.mask;
  }
  position = at;
  return -1;
}

inline void place_in_index(VectorIndex& index, uint32_t hash, int32_t number) {
  uint64_t at = hash & index.mask;
  while (index.slots[at] != kEmptySlot) at = (at + 1) & index.mask;
  index.slots[at] = fingerprint(hash) | static_cast<uint32_t>(number);
}

// Doubles the table; `hash_of(number)` gives the hash of every vector held.
// Throws std::bad_alloc and leaves the index unchanged then.
template <typename HashOf>
inline void grow_index(VectorIndex& index, HashOf hash_of) {
  std::vector<uint32_t> old(index.slots.size() * 2, kEmptySlot);
  old.swap(index.slots);
  index.mask = index.slots.size() - 1;
  index.limit = static_cast<int64_t>(index.slots.size() / 2);
  for (uint32_t slot : old) {
    if (slot != kEmptySlot) {
      int32_t number = static_cast<int32_t>(slot & kNumberMask);
      place_in_index(index, hash_of(number), number);
    }
  }
}

// Links vector `number` in at `position` (from a failed find_in_index), growing the
// table first when it is full. Throws std::bad_alloc and leaves the index unchanged.
template <typename HashOf>
inline void insert_in_index(VectorIndex& index, uint32_t hash, int32_t number,
                            uint64_t position, HashOf hash_of) {
  if (index.used + 1 > index.limit) {
    grow_index(index, hash_of);
    place_in_index(index, hash, number);
  } else {
    index.slots[position] = fingerprint(hash) | static_cast<uint32_t>(number);
  }
  ++index.used;
}

}  // namespace closure_index
