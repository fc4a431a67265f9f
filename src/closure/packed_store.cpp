// Packed vectors for the closure engine: linking keys in, the move to the bit set,
// the chunk tables and the row loops, compiled for 32- and 64-bit keys.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "closure/packed_store.h"

namespace closure_engine {

namespace {

// Bit sets of up to 4 KiB are taken from the start.
constexpr size_t kSmallBitsetBytes = 4096;
// A set of 2^36 bits takes 8 GiB. The limit is tested before the size is computed, so the shift in
// consider_bitset stays within 64 bits.
constexpr int32_t kLargestBitsetBits = 36;

// Tuples (lo..hi-1, tuple[1], ..., tuple[r-1]) of operation `operation`; the row's
// table offsets are in run.bases. `Evaluate(source)` gives the key of the result
// for the source key. The hot loop of the engine.
template <bool Bitset, typename Key, typename Evaluate>
StatusCode run_row(Run& run, PackedStore<Key>& store, int32_t operation, int32_t arity,
                   int32_t lo, int32_t hi, int32_t* tuple, Evaluate evaluate) {
  // Raw pointers for speed; they hold only until a key is added, since that can move the arrays.
  const Key* keys = store.keys.data();
  const uint64_t* bitset = store.bitset.data();
  RowClock clock = start_row(run, lo);
  for (int32_t t0 = lo; t0 < hi; ++t0) {
    if (!row_checkpoint(run, clock, t0)) return STATUS_INTERRUPTED;
    const Key key = evaluate(keys[t0]);
    uint32_t hash = 0;
    uint64_t position = 0;
    if constexpr (Bitset) {
      // The upper bits of the key pick the 64-bit word and the low six the bit in it: key 200 is
      // bit 8 of word 3.
      if ((bitset[static_cast<size_t>(key >> 6)] >> (key & 63)) & 1) continue;
    } else {
      hash = hash_key(key);
      if (contains_key(run, store, key, hash, position)) continue;
    }
    tuple[0] = t0;
    // The row loop keeps no running tuple count, so the counters are brought up to date, this
    // tuple included, before the work on a new vector. With clock.first = 100, lo = 0 and t0 = 4,
    // run.tuples becomes 105.
    settle(run, clock, t0 + 1);
    StatusCode rc = add_key(run, store, operation, arity, tuple, key, hash, position);
    if (rc != STATUS_SUCCESS) return rc;
    keys = store.keys.data();
    bitset = store.bitset.data();
  }
  settle(run, clock, hi);
  return STATUS_SUCCESS;
}

// The same walk with the hash index, in batches: the candidates of a batch are
// computed first (they depend only on vectors below H, which do not change) and the
// index slots they need are fetched into the cache; then the tuples are taken in
// order, each after its checkpoint, so a vector added by one tuple is found by the
// next ones as before.
constexpr int32_t kBatch = 16;

template <typename Key, typename Evaluate>
StatusCode run_row_batched(Run& run, PackedStore<Key>& store, int32_t operation, int32_t arity,
                           int32_t lo, int32_t hi, int32_t* tuple, Evaluate evaluate) {
  Key batch_keys[kBatch];
  uint32_t batch_hashes[kBatch];
  RowClock clock = start_row(run, lo);
  for (int32_t first = lo; first < hi; first += kBatch) {
    const int32_t count = std::min(kBatch, hi - first);
    // Fetched anew for each batch because additions in the previous one may have moved the keys.
    // Within a batch the keys are read before anything is added.
    const Key* keys = store.keys.data();
    for (int32_t j = 0; j < count; ++j) {
      batch_keys[j] = evaluate(keys[first + j]);
      batch_hashes[j] = hash_key(batch_keys[j]);
      // Only a hint: if an addition in this batch makes the index grow, the fetched address is
      // stale, which costs time but cannot change a result.
      __builtin_prefetch(run.index.slots.data() + (batch_hashes[j] & run.index.mask));
    }
    for (int32_t j = 0; j < count; ++j) {
      const int32_t t0 = first + j;
      if (!row_checkpoint(run, clock, t0)) return STATUS_INTERRUPTED;
      // The position is looked up only now, not in the first loop, because an addition earlier in
      // the batch may have filled that slot or rebuilt the table.
      uint64_t position = 0;
      if (contains_key(run, store, batch_keys[j], batch_hashes[j], position)) continue;
      tuple[0] = t0;
      settle(run, clock, t0 + 1);
      StatusCode rc = add_key(run, store, operation, arity, tuple, batch_keys[j],
                              batch_hashes[j], position);
      if (rc != STATUS_SUCCESS) return rc;
    }
  }
  settle(run, clock, hi);
  return STATUS_SUCCESS;
}

template <typename Key, typename Evaluate>
StatusCode run_row(Run& run, PackedStore<Key>& store, int32_t operation, int32_t arity,
                   int32_t lo, int32_t hi, int32_t* tuple, Evaluate evaluate) {
  // The form is chosen once per row, so the switch to the bit set has to come between rows;
  // evaluate_row makes it before it starts one.
  if (store.bitset_on) return run_row<true>(run, store, operation, arity, lo, hi, tuple, evaluate);
  return run_row_batched(run, store, operation, arity, lo, hi, tuple, evaluate);
}

}  // namespace

// Enters the key of vector c in the store. Vector c must be the next one, so that keys[c] is its
// key: the index holds only numbers and reads the keys back through them. With the bit set on,
// hash, c and position are not used, but the key is still stored, since rows are evaluated from
// the keys.
template <typename Key>
void link_key(Run& run, PackedStore<Key>& store, Key key, uint32_t hash, int32_t c,
              uint64_t position) {
  closure_index::reserve_more(store.keys, 1);
  store.keys.push_back(key);
  if (store.bitset_on) {
    store.bitset[static_cast<size_t>(key >> 6)] |= uint64_t{1} << (key & 63);
    return;
  }
  try {
    // When the index grows it needs the hashes of the vectors it holds; they are recomputed from
    // the stored keys.
    closure_index::insert_in_index(run.index, hash, c, position,
                                   [&store](int32_t v) { return hash_key(store.keys[v]); });
  } catch (const std::bad_alloc&) {
    // Takes the key back so that keys and index still agree, then leaves the failure to the
    // caller.
    store.keys.pop_back();
    throw;
  }
}

// Moves from the hash index to one bit per possible key once that is cheap enough. The move is one
// way and does nothing if already made.
template <typename Key>
void consider_bitset(Run& run, PackedStore<Key>& store) {
  if (store.bitset_on || store.key_bits > kLargestBitsetBits) return;
  // Keys of fewer than 6 bits give 0 in the division, hence the minimum of one word.
  const size_t words = std::max<size_t>(1, (size_t{1} << store.key_bits) / 64);
  const size_t bytes = words * sizeof(uint64_t);
  // A larger set must cost at most 8 bytes per vector: 20-bit keys need 131072 bytes, so the move
  // waits for 16384 vectors.
  if (bytes > kSmallBitsetBytes && bytes > 8 * static_cast<size_t>(run.vectors->count)) return;
  try {
    store.bitset.assign(words, 0);
  } catch (const std::bad_alloc&) {
    // Not an error: the hash index is still complete and the run goes on with it.
    return;
  }
  store.bitset_on = true;
  // The keys found so far must be in the set before the index goes. Swapping with an empty vector
  // gives the slots' memory back, which clear() would not.
  for (Key key : store.keys) store.bitset[static_cast<size_t>(key >> 6)] |= uint64_t{1} << (key & 63);
  std::vector<uint32_t>().swap(run.index.slots);
}

// An upper bound on the table entries over the chunk widths that fit kChunkEntries, counting a
// shorter last chunk as full. For k = 5, 2 bits and width 2 it counts 3 x 16 = 48, where
// build_chunks fills 16 + 16 + 4 = 36.
size_t largest_chunk_tables(int32_t k, int32_t bits) {
  size_t largest = 0;
  for (int32_t width = 1; width <= k && (int64_t{1} << (width * bits)) <= kChunkEntries; ++width) {
    const size_t tables = static_cast<size_t>((k + width - 1) / width);
    largest = std::max(largest, tables << (width * bits));
  }
  return largest;
}

template <typename Key>
StatusCode prepare_store(Run& run, PackedStore<Key>& store) {
  const StatusCode rc = reserve_working_arrays(
      [&] { store.keys.reserve(static_cast<size_t>(run.vectors->count) + 1); },
      [&] {
        store.chunks.reserve(static_cast<size_t>(run.k));
        store.chunk_values.reserve(largest_chunk_tables(run.k, store.bits));
      });
  if (rc != STATUS_SUCCESS) return rc;
  consider_bitset(run, store);
  return STATUS_SUCCESS;
}

// Builds lookup tables that map several packed coordinates of a source key at once to their result
// fields. Entries are already shifted to their final place, so the results of the chunks can be
// combined with OR.
template <typename Key>
void build_chunks(const int32_t* const* bases, int32_t k, int32_t n, PackedStore<Key>& store,
                  int32_t row_length) {
  const int32_t bits = store.bits;
  // Filling a table costs work per entry, so its size is held to a quarter of the row. With 2-bit
  // fields, a row of 1000 and kChunkEntries no smaller than 250, the width is 3: 64 entries fit,
  // 256 do not.
  int32_t limit = std::min(kChunkEntries, std::max(row_length / 4, 2));
  int32_t width = 1;
  while ((width + 1) * bits <= 30 && (int64_t{1} << ((width + 1) * bits)) <= limit) ++width;
  store.chunks.clear();
  store.chunk_values.clear();
  for (int32_t m0 = 0; m0 < k; m0 += width) {
    const int32_t count = std::min(width, k - m0);
    const size_t base = store.chunk_values.size();
    store.chunk_values.resize(base + (size_t{1} << (count * bits)), 0);
    Key* table = store.chunk_values.data() + base;
    // Entries for the first j coordinates extend to j + 1 by the next field.
    size_t filled = 1;
    for (int32_t j = 0; j < count; ++j) {
      const int32_t* values = bases[m0 + j];
      const int32_t shift = (m0 + j) * bits;
      // x runs downwards because the entries with x = 0 overwrite the ones the others are built
      // from. Being unsigned, x wraps after 0, and x + 1 > 0 then ends the loop.
      for (size_t x = (size_t{1} << bits) - 1; x + 1 > 0; --x) {
        // A field can hold codes that are no element, such as 3 when n = 3 in 2 bits; they get 0
        // rather than a read past the row's n values.
        const Key part = static_cast<int32_t>(x) < n ? static_cast<Key>(values[x]) << shift : 0;
        for (size_t low = 0; low < filled; ++low) table[(x << (j * bits)) | low] = table[low] | part;
      }
      filled <<= bits;
    }
    Chunk<Key> chunk;
    chunk.shift = m0 * bits;
    chunk.mask = static_cast<Key>((uint64_t{1} << (count * bits)) - 1);
    store.chunks.push_back(chunk);
  }
  // Table pointers are set only after the last resize, which could have moved the block. Each
  // table has mask + 1 entries.
  size_t offset = 0;
  for (Chunk<Key>& chunk : store.chunks) {
    chunk.table = store.chunk_values.data() + offset;
    offset += static_cast<size_t>(chunk.mask) + 1;
  }
}

template <typename Key>
StatusCode evaluate_row(Run& run, PackedStore<Key>& store, int32_t operation, int32_t arity,
                        int32_t lo, int32_t hi, int32_t* tuple) {
  consider_bitset(run, store);
  return with_evaluator(run.bases.data(), run.k, run.n, store, hi - lo, [&](auto evaluate) {
    return run_row(run, store, operation, arity, lo, hi, tuple, evaluate);
  });
}

// A nullary operation counts as one tuple and yields the vector with value in every coordinate:
// value 1 with 2-bit fields and k = 3 gives key 1 + 4 + 16 = 21. If that vector is already
// present, nothing is added.
template <typename Key>
StatusCode evaluate_constant(Run& run, PackedStore<Key>& store, int32_t operation,
                             int32_t value, int32_t* tuple) {
  if (!next_tuple(run)) return STATUS_INTERRUPTED;
  Key key = 0;
  for (int32_t m = 0, shift = 0; m < run.k; ++m, shift += store.bits) {
    key |= static_cast<Key>(value) << shift;
  }
  const uint32_t hash = hash_key(key);
  uint64_t position = 0;
  if (contains_key(run, store, key, hash, position)) return STATUS_SUCCESS;
  return add_key(run, store, operation, 0, tuple, key, hash, position);
}

// The two key widths of the engine; anything longer goes to words or whole rows.
template void link_key(Run&, PackedStore<uint32_t>&, uint32_t, uint32_t, int32_t, uint64_t);
// The template bodies are in this source file, so a further key width needs its own line for each
// of these functions.
template void link_key(Run&, PackedStore<uint64_t>&, uint64_t, uint32_t, int32_t, uint64_t);
template void consider_bitset(Run&, PackedStore<uint32_t>&);
template void consider_bitset(Run&, PackedStore<uint64_t>&);
template StatusCode prepare_store(Run&, PackedStore<uint32_t>&);
template StatusCode prepare_store(Run&, PackedStore<uint64_t>&);
template void build_chunks(const int32_t* const*, int32_t, int32_t, PackedStore<uint32_t>&, int32_t);
template void build_chunks(const int32_t* const*, int32_t, int32_t, PackedStore<uint64_t>&, int32_t);
template StatusCode evaluate_row(Run&, PackedStore<uint32_t>&, int32_t, int32_t, int32_t, int32_t,
                                 int32_t*);
template StatusCode evaluate_row(Run&, PackedStore<uint64_t>&, int32_t, int32_t, int32_t, int32_t,
                                 int32_t*);
template StatusCode evaluate_constant(Run&, PackedStore<uint32_t>&, int32_t, int32_t, int32_t*);
template StatusCode evaluate_constant(Run&, PackedStore<uint64_t>&, int32_t, int32_t, int32_t*);

}  // namespace closure_engine
