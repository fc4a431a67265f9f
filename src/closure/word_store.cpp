// Vectors of several machine words for the closure engine: linking keys in, the
// chunk tables and the row loop, compiled for 2 to kMostWords words.
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "closure/word_store.h"

namespace closure_engine {

namespace {

// Fills the table of the chunk of `count` coordinates from coordinate m0 (all in
// one word) from `bases`. Entries are the chunk's result field at bit 0; the
// field has at most 10 bits.
void fill_word_chunk(const int32_t* const* bases, int32_t n, int32_t m0, int32_t count,
                     int32_t bits, uint16_t* table) {
  // After j coordinates the first `filled` = 1 << (j * bits) entries hold the finished results for
  // those j fields, and each further coordinate is combined with them by one OR per entry.
  size_t filled = 1;
  table[0] = 0;
  for (int32_t j = 0; j < count; ++j) {
    const int32_t* values = bases[m0 + j];
    const int32_t at = j * bits;
    // x runs downwards because x = 0 overwrites the entries below `filled`, which the other values
    // of x still read. With bits = 2 and filled = 4, x = 3 writes entries 12 to 15 and x = 0 comes
    // last with 0 to 3. The loop ends when x wraps round and x + 1 becomes 0.
    for (size_t x = (size_t{1} << bits) - 1; x + 1 > 0; --x) {
      // With n = 3 and 2 bits the field value 3 is no element: its part is 0 and values[3] is not
      // read.
      const uint16_t part =
          static_cast<int32_t>(x) < n ? static_cast<uint16_t>(values[x] << at) : 0;
      for (size_t low = 0; low < filled; ++low) {
        table[(x << (j * bits)) | low] = static_cast<uint16_t>(table[low] | part);
      }
    }
    filled <<= bits;
  }
}

// Tuples (lo..hi-1, tuple[1], ..., tuple[r-1]); `evaluate(source)` gives the key of
// the result for the source key.
template <int W, typename Evaluate>
StatusCode run_word_row(Run& run, WordStore<W>& store, int32_t operation, int32_t arity,
                        int32_t lo, int32_t hi, int32_t* tuple, Evaluate evaluate) {
  const typename WordStore<W>::Key* keys = store.keys.data();
  RowClock clock = start_row(run, lo);
  for (int32_t t0 = lo; t0 < hi; ++t0) {
    if (!row_checkpoint(run, clock, t0)) return STATUS_INTERRUPTED;
    const typename WordStore<W>::Key key = evaluate(keys[t0]);
    const uint32_t hash = hash_words<W>(key);
    uint64_t position = 0;
    if (contains_key(run, store, key, hash, position)) continue;
    tuple[0] = t0;
    settle(run, clock, t0 + 1);
    StatusCode rc = add_key(run, store, operation, arity, tuple, key, hash, position);
    if (rc != STATUS_SUCCESS) return rc;
    // Adding a key can move the array, so the cached pointer is fetched again before the next
    // source key is read.
    keys = store.keys.data();
  }
  settle(run, clock, hi);
  return STATUS_SUCCESS;
}

}  // namespace

template <int W>
void link_key(Run& run, WordStore<W>& store, const typename WordStore<W>::Key& key,
              uint32_t hash, int32_t c, uint64_t position) {
  // Room is made first, so a failed allocation leaves nothing to undo. The number c must equal the
  // size of store.keys before the push, since the index hands c back as a subscript into it. `key`
  // must not refer into store.keys, which the reservation can move.
  closure_index::reserve_more(store.keys, 1);
  store.keys.push_back(key);
  try {
    closure_index::insert_in_index(run.index, hash, c, position,
                                   [&store](int32_t v) { return hash_words<W>(store.keys[v]); });
  } catch (const std::bad_alloc&) {
    // insert_in_index leaves the index as it was when it throws, so dropping the key brings the
    // two back in step.
    store.keys.pop_back();
    throw;
  }
}

template <int W>
StatusCode prepare_store(Run& run, WordStore<W>& store) {
  return reserve_working_arrays(
      [&] { store.keys.reserve(static_cast<size_t>(run.vectors->count) + 1); },
      [&] {
        store.chunks.reserve(static_cast<size_t>(run.k));
        store.chunk_values.reserve(static_cast<size_t>(W) *
                                   largest_chunk_tables(store.per_word, store.bits));
      });
}

template <int W>
void build_word_chunks(const int32_t* const* bases, int32_t k, int32_t n, WordStore<W>& store,
                       int32_t width) {
  // clear() keeps the capacity reserved by prepare_store, so rebuilding the tables for a row need
  // not allocate.
  store.chunks.clear();
  store.chunk_values.clear();
  store.first_chunk.fill(0);
  for (int32_t m0 = 0; m0 < k;) {
    const int32_t word = m0 / store.per_word;
    if (m0 % store.per_word == 0) {
      // The start is written for this word and all later bounds. With per_word = 8, k = 20, W = 3
      // and width 1 the array goes 0,0,0,0, then 0,8,8,8, then 0,8,16,16, and the loop after the
      // chunks sets the last bound to 20.
      for (int32_t i = word; i <= W; ++i) store.first_chunk[static_cast<size_t>(i)] =
          static_cast<int32_t>(store.chunks.size());
    }
    const int32_t word_end = std::min(k, (word + 1) * store.per_word);
    const int32_t count = std::min(width, word_end - m0);
    const size_t base = store.chunk_values.size();
    store.chunk_values.resize(base + (size_t{1} << (count * store.bits)));
    const int32_t shift = (m0 % store.per_word) * store.bits;
    fill_word_chunk(bases, n, m0, count, store.bits, store.chunk_values.data() + base);
    WordChunk chunk;
    chunk.word = word;
    chunk.shift = shift;
    chunk.mask = (uint64_t{1} << (count * store.bits)) - 1;
    store.chunks.push_back(chunk);
    m0 += count;
  }
  // Starts at the number of words in use, so the last used word gets its end and words without
  // coordinates get an empty range.
  for (int32_t i = (k + store.per_word - 1) / store.per_word; i <= W; ++i) {
    store.first_chunk[static_cast<size_t>(i)] = static_cast<int32_t>(store.chunks.size());
  }
  // Table pointers are set after the last resize, since an earlier resize could still have moved
  // chunk_values. A table has mask + 1 entries.
  size_t offset = 0;
  for (WordChunk& chunk : store.chunks) {
    chunk.table = store.chunk_values.data() + offset;
    offset += static_cast<size_t>(chunk.mask) + 1;
  }
}

template <int W>
StatusCode evaluate_row(Run& run, WordStore<W>& store, int32_t operation, int32_t arity,
                        int32_t lo, int32_t hi, int32_t* tuple) {
  return with_evaluator(run.bases.data(), run.k, run.n, store, hi - lo, [&](auto evaluate) {
    return run_word_row(run, store, operation, arity, lo, hi, tuple, evaluate);
  });
}

template <int W>
StatusCode evaluate_constant(Run& run, WordStore<W>& store, int32_t operation, int32_t value,
                             int32_t* tuple) {
  if (!next_tuple(run)) return STATUS_INTERRUPTED;
  // Unused high bits must stay zero, because same_words compares whole words.
  typename WordStore<W>::Key key{};
  for (int32_t m = 0; m < run.k; ++m) {
    // With 3 bits and 21 coordinates a word, value 5 at coordinate 22 goes into word 1 as 5 << 3 =
    // 40.
    key[m / store.per_word] |= static_cast<uint64_t>(value) << ((m % store.per_word) * store.bits);
  }
  const uint32_t hash = hash_words<W>(key);
  uint64_t position = 0;
  if (contains_key(run, store, key, hash, position)) return STATUS_SUCCESS;
  return add_key(run, store, operation, 0, tuple, key, hash, position);
}

// The word counts that subpower.cpp may choose, 2 to kMostWords.
#define INSTANTIATE_WORD_STORE(W)                                                              \
  template void link_key(Run&, WordStore<W>&, const WordStore<W>::Key&, uint32_t, int32_t,     \
                         uint64_t);                                                            \
  template StatusCode prepare_store(Run&, WordStore<W>&);                                      \
  template void build_word_chunks(const int32_t* const*, int32_t, int32_t, WordStore<W>&,     \
                                  int32_t);                                                    \
  template StatusCode evaluate_row(Run&, WordStore<W>&, int32_t, int32_t, int32_t, int32_t,    \
                                   int32_t*);                                                  \
  template StatusCode evaluate_constant(Run&, WordStore<W>&, int32_t, int32_t, int32_t*);
// The templates are defined here, so other files can link only to the word counts listed.
INSTANTIATE_WORD_STORE(2)
INSTANTIATE_WORD_STORE(3)
INSTANTIATE_WORD_STORE(4)
INSTANTIATE_WORD_STORE(5)
INSTANTIATE_WORD_STORE(6)
INSTANTIATE_WORD_STORE(7)
INSTANTIATE_WORD_STORE(8)
#undef INSTANTIATE_WORD_STORE
static_assert(kMostWords == 8, "one instantiation per word count");

}  // namespace closure_engine
