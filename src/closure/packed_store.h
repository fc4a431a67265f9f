// Packed vectors for the closure engine (private to it): when the k coordinates of
// b bits each (b the bits of n-1) fit into a 32- or 64-bit word, a vector is one
// key. Rows are evaluated on keys with chunk tables (several coordinates per
// lookup), and membership is a bit set over all keys once that costs no more than
// the hash index, the index otherwise.
//
// Kept here, inline: what the row loops of both key stores and of the parallel part
// run for every tuple (membership, coordinates); the evaluator, which takes the
// caller's loop as a callable and so cannot be compiled once for all callers; and
// the steps the several-word store shares (add_key, index_generator), which each
// store's file compiles for its own keys. The rest is in packed_store.cpp, compiled
// for 32- and 64-bit keys.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "closure/engine_run.h"

namespace closure_engine {

using closure_index::find_in_index;
using closure_index::hash_key;

// A run of neighbouring coordinates evaluated with one lookup: `table` maps the
// bit field of these coordinates in a source key to the field of the result,
// already in place.
template <typename Key>
struct Chunk {
  int32_t shift = 0;
  Key mask = 0;
  const Key* table = nullptr;
};

// Vectors whose k coordinates of `bits` bits each fit into one Key.
template <typename K>
struct PackedStore {
  using Key = K;
  int32_t bits = 1;
  Key coordinate_mask = 1;
  std::vector<Key> keys;  // key of every vector of the list
  std::vector<Chunk<Key>> chunks;  // the current row's chunks, k coordinates in all
  std::vector<Key> chunk_values;   // their tables, one after another
  // Once a bit per possible key costs no more than the index (8 bytes a vector),
  // membership is a bit set over the keys and the index is dropped: a lookup is
  // then one bit test, with no hashing.
  int32_t key_bits = 0;
  bool bitset_on = false;
  std::vector<uint64_t> bitset;
};

// Chunk tables hold at most this many entries, so building them stays cheap next
// to the row they serve.
constexpr int32_t kChunkEntries = 1024;

template <typename Key>
Key pack(const PackedStore<Key>& store, const int32_t* v, int32_t k) {
  Key key = 0;
  for (int32_t m = 0, shift = 0; m < k; ++m, shift += store.bits) {
    key |= static_cast<Key>(v[m]) << shift;
  }
  return key;
}

template <typename Key>
inline uint32_t key_hash(const PackedStore<Key>&, Key key) {
  return hash_key(key);
}

template <typename Key>
inline int32_t key_coordinate(const PackedStore<Key>& store, Key key, int32_t m) {
  return static_cast<int32_t>((key >> (m * store.bits)) & store.coordinate_mask);
}

template <typename Key>
inline bool key_in_bitset(const PackedStore<Key>& store, Key key) {
  return (store.bitset[static_cast<size_t>(key >> 6)] >> (key & 63)) & 1;
}

// Whether the key is present; when it is not, `position` is where it belongs in the
// index (unused with the bit set).
template <typename Key>
bool contains_key(const Run& run, const PackedStore<Key>& store, Key key, uint32_t hash,
                  uint64_t& position) {
  if (store.bitset_on) return key_in_bitset(store, key);
  const Key* keys = store.keys.data();
  return find_in_index(run.index, hash, [keys, key](int32_t v) { return keys[v] == key; },
                       position) >= 0;
}

// Links `key` in as vector number c (the list's rows must already hold it).
// Throws std::bad_alloc and leaves the store and the index unchanged.
template <typename Key>
void link_key(Run& run, PackedStore<Key>& store, Key key, uint32_t hash, int32_t c,
              uint64_t position);

// Turns to the bit set when it has become cheap enough; without the memory for it
// the index simply stays.
template <typename Key>
void consider_bitset(Run& run, PackedStore<Key>& store);

// A key as an argument: one-word keys by value, several words by reference.
template <typename Key>
using KeyArgument = std::conditional_t<std::is_integral_v<Key>, Key, const Key&>;

// Appends `key` as a new vector of the list and links it in (position from the
// failed lookup); for the one-word and several-word stores alike.
template <typename Store>
StatusCode add_key(Run& run, Store& store, int32_t operation, int32_t arity,
                   const int32_t* tuple, KeyArgument<typename Store::Key> key, uint32_t hash,
                   uint64_t position) {
  const int32_t c = run.vectors->count;
  if (!grow_rows(run, c)) return STATUS_FAILURE;
  try {
    link_key(run, store, key, hash, c, position);
  } catch (const std::bad_alloc&) {
    index_full(run, c);
    return STATUS_FAILURE;
  }
  int32_t* row = vector_at(*run.vectors, c);
  for (int32_t m = 0; m < run.k; ++m) row[m] = key_coordinate(store, key, m);
  run.vectors->count = c + 1;
  return announce_vector(run, c, operation, arity, tuple);
}

// The most chunk-table entries any row can need: ceil(k / w) tables of 2^(w bits)
// entries for the widths w that keep a table within kChunkEntries.
size_t largest_chunk_tables(int32_t k, int32_t bits);

// Working arrays of a packed run; the chunk tables get all the room they can ever
// need now, so evaluating rows never allocates. -1, or -2 after reporting.
template <typename Key>
[[nodiscard]] StatusCode prepare_store(Run& run, PackedStore<Key>& store);

// Generator i: -1 when it is new (and now indexed), -2 after reporting a repeat;
// for the one-word and several-word stores alike (the row store has its own).
template <typename Store>
StatusCode index_generator(Run& run, Store& store, int32_t i) {
  const auto key = pack(store, vector_at(*run.vectors, i), run.k);
  const uint32_t hash = key_hash(store, key);
  uint64_t position = 0;
  if (contains_key(run, store, key, hash, position)) {
    msg_error("Error: same generator used twice. EC 0008");
    return STATUS_FAILURE;
  }
  try {
    link_key(run, store, key, hash, i, position);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory. EC 0006");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Splits the k coordinates into chunks and fills the tables of `store` from
// `bases` (per coordinate, the operation's table shifted by the row offset). A
// chunk covers as many coordinates as keep its table within a quarter of the
// row's length (and kChunkEntries), at least one.
template <typename Key>
void build_chunks(const int32_t* const* bases, int32_t k, int32_t n, PackedStore<Key>& store,
                  int32_t row_length);

// Calls f(evaluate) with the evaluator of one row, `evaluate(source)` giving the key
// of the result for the source key: chunk lookups (tables built in `tables`) when a
// coordinate's table is small next to the row, otherwise one lookup per coordinate
// in the operation's table. `bases` as for build_chunks.
template <typename Key, typename F>
StatusCode with_evaluator(const int32_t* const* bases, int32_t k, int32_t n,
                          PackedStore<Key>& tables, int32_t row_length, F&& f) {
  if ((int64_t{1} << tables.bits) <= std::min(kChunkEntries, std::max(row_length / 4, 2))) {
    build_chunks(bases, k, n, tables, row_length);
    const Chunk<Key>* chunks = tables.chunks.data();
    const size_t count = tables.chunks.size();
    return f([chunks, count](Key source) {
      Key key = 0;
      for (size_t c = 0; c < count; ++c) {
        key |= chunks[c].table[(source >> chunks[c].shift) & chunks[c].mask];
      }
      return key;
    });
  }
  const int32_t bits = tables.bits;
  const Key mask = tables.coordinate_mask;
  return f([=](Key source) {
    Key key = 0;
    for (int32_t m = 0, shift = 0; m < k; ++m, shift += bits) {
      key |= static_cast<Key>(bases[m][(source >> shift) & mask]) << shift;
    }
    return key;
  });
}

// Tuples (lo..hi-1, tuple[1], ..., tuple[r-1]) of operation `operation`; the row's
// table offsets are in run.bases. -1, or the code that ended the run.
template <typename Key>
[[nodiscard]] StatusCode evaluate_row(Run& run, PackedStore<Key>& store, int32_t operation,
                                      int32_t arity, int32_t lo, int32_t hi, int32_t* tuple);

// The one tuple of a nullary operation with value `value`.
template <typename Key>
[[nodiscard]] StatusCode evaluate_constant(Run& run, PackedStore<Key>& store, int32_t operation,
                                           int32_t value, int32_t* tuple);

}  // namespace closure_engine
