// Vectors of several machine words for the closure engine (private to it): when the
// coordinates have at most 8 bits but too many of them for one word, a vector is
// kept as W words of 64 bits, each holding 64 / b whole coordinates. Rows are then
// evaluated with chunk tables as for one-word keys (several coordinates of one word
// per lookup), and vectors are found through the hash index by comparing W words
// instead of k entries.
//
// Kept here, inline, is what runs for every tuple (hash, comparison, coordinates)
// and the evaluator, which takes the caller's loop as a callable; the rest is in
// word_store.cpp, compiled for 2 to kMostWords words.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "closure/engine_run.h"
#include "closure/packed_store.h"

namespace closure_engine {

constexpr int32_t kMostWordBits = 8;  // coordinates of more bits go to whole rows
constexpr int32_t kMostWords = 8;

// Neighbouring coordinates of one word evaluated with one lookup.
struct WordChunk {
  int32_t word = 0;
  int32_t shift = 0;
  uint64_t mask = 0;
  const uint16_t* table = nullptr;  // the result field, not yet shifted into place
};

template <int W>
struct WordStore {
  using Key = std::array<uint64_t, W>;
  int32_t bits = 1;
  int32_t per_word = 64;  // coordinates in each word
  uint64_t coordinate_mask = 1;
  std::vector<Key> keys;  // key of every vector of the list
  std::vector<WordChunk> chunks;    // in word order
  std::array<int32_t, W + 1> first_chunk{};  // chunks of word i: first_chunk[i] ...
  std::vector<uint16_t> chunk_values;
};

template <int W>
uint32_t hash_words(const std::array<uint64_t, W>& key) {
  uint64_t sum = 0;
  for (int i = 0; i < W; ++i) sum += (key[i] ^ (key[i] >> 29)) * (0x9E3779B97F4A7C15ull + 2 * i);
  return static_cast<uint32_t>(closure_index::mix64(sum));
}

template <int W>
typename WordStore<W>::Key pack(const WordStore<W>& store, const int32_t* v, int32_t k) {
  typename WordStore<W>::Key key{};
  for (int32_t m = 0; m < k; ++m) {
    key[m / store.per_word] |= static_cast<uint64_t>(v[m]) << ((m % store.per_word) * store.bits);
  }
  return key;
}

template <int W>
inline uint32_t key_hash(const WordStore<W>&, const typename WordStore<W>::Key& key) {
  return hash_words<W>(key);
}

template <int W>
inline int32_t key_coordinate(const WordStore<W>& store, const typename WordStore<W>::Key& key,
                              int32_t m) {
  return static_cast<int32_t>((key[m / store.per_word] >> ((m % store.per_word) * store.bits)) &
                              store.coordinate_mask);
}

// Word by word: std::array's comparison would call memcmp for every probe.
template <int W>
inline bool same_words(const std::array<uint64_t, W>& a, const std::array<uint64_t, W>& b) {
  uint64_t difference = 0;
  for (int i = 0; i < W; ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

template <int W>
bool contains_key(const Run& run, const WordStore<W>& store,
                  const typename WordStore<W>::Key& key, uint32_t hash, uint64_t& position) {
  const typename WordStore<W>::Key* keys = store.keys.data();
  return closure_index::find_in_index(
             run.index, hash, [keys, &key](int32_t v) { return same_words<W>(keys[v], key); },
             position) >= 0;
}

// Links `key` in as vector number c. Throws std::bad_alloc and leaves the store and
// the index unchanged.
template <int W>
void link_key(Run& run, WordStore<W>& store, const typename WordStore<W>::Key& key,
              uint32_t hash, int32_t c, uint64_t position);

// Working arrays; the chunk tables get all the room they can ever need now. -1, or
// -2 after reporting.
template <int W>
[[nodiscard]] StatusCode prepare_store(Run& run, WordStore<W>& store);

// Chunks of at most `width` coordinates that never cross a word, their tables
// filled from `bases` (per coordinate, the operation's table shifted by the row
// offset).
template <int W>
void build_word_chunks(const int32_t* const* bases, int32_t k, int32_t n, WordStore<W>& store,
                       int32_t width);

// Calls f(evaluate) with the evaluator of one row, `evaluate(source)` giving the key
// of the result for the source key: chunk lookups (tables built in `tables`) when a
// coordinate's table is small next to the row, otherwise one lookup per coordinate
// in the operation's table. `bases` as for build_word_chunks.
template <int W, typename F>
StatusCode with_evaluator(const int32_t* const* bases, int32_t k, int32_t n, WordStore<W>& tables,
                          int32_t row_length, F&& f) {
  using Key = typename WordStore<W>::Key;
  const int32_t bits = tables.bits;
  // The tables of all W words together stay within about half the row.
  const int32_t limit = std::min(kChunkEntries, std::max(row_length / (2 * W), 2));
  if ((int64_t{1} << bits) <= limit) {
    int32_t width = 1;
    while ((width + 1) * bits <= 30 && (int64_t{1} << ((width + 1) * bits)) <= limit) ++width;
    build_word_chunks(bases, k, n, tables, width);
    const WordChunk* chunks = tables.chunks.data();
    const std::array<int32_t, W + 1> first = tables.first_chunk;
    // Each word is gathered in a register of its own.
    return f([chunks, first](const Key& source) {
      Key key;
      for (int i = 0; i < W; ++i) {
        const uint64_t word = source[i];
        uint64_t value = 0;
        for (int32_t c = first[i]; c < first[i + 1]; ++c) {
          value |= static_cast<uint64_t>(chunks[c].table[(word >> chunks[c].shift) & chunks[c].mask])
                   << chunks[c].shift;
        }
        key[i] = value;
      }
      return key;
    });
  }
  const uint64_t mask = tables.coordinate_mask;
  return f([=](const Key& source) {
    Key key;
    for (int32_t i = 0, m = 0; i < W; ++i) {
      uint64_t value = 0;
      for (int32_t shift = 0; m < k && shift + bits <= 64; ++m, shift += bits) {
        value |= static_cast<uint64_t>(bases[m][(source[i] >> shift) & mask]) << shift;
      }
      key[i] = value;
    }
    return key;
  });
}

// Tuples (lo..hi-1, tuple[1], ..., tuple[r-1]) of operation `operation`; the row's
// table offsets are in run.bases. -1, or the code that ended the run.
template <int W>
[[nodiscard]] StatusCode evaluate_row(Run& run, WordStore<W>& store, int32_t operation,
                                      int32_t arity, int32_t lo, int32_t hi, int32_t* tuple);

// The one tuple of a nullary operation with value `value`.
template <int W>
[[nodiscard]] StatusCode evaluate_constant(Run& run, WordStore<W>& store, int32_t operation,
                                           int32_t value, int32_t* tuple);

}  // namespace closure_engine
