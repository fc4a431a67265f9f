// Whole rows for the closure engine: evaluation, lookup and linking of vectors
// compared in full.
#include <algorithm>
#include <cstring>
#include <new>

#include "closure/row_store.h"

namespace closure_engine {

namespace {

using closure_index::find_in_index;
using closure_index::insert_in_index;
using closure_index::mix64;

// Keeps the low 32 bits of the mixed sum. Both hash_of and evaluate_row end here, so equal rows
// get equal hashes whichever of them computed the sum.
uint32_t finish_hash(uint64_t sum) { return static_cast<uint32_t>(mix64(sum)); }

uint32_t hash_of(const RowStore& store, const int32_t* v, size_t k) {
  uint64_t sum = 0;
  for (size_t m = 0; m < k; ++m) sum += static_cast<uint32_t>(v[m]) * store.multipliers[m];
  return finish_hash(sum);
}

// Returns the number of the equal row, or a negative value with `position` set for link_row to
// insert at. The stored hash is compared first, so the full memcmp runs only on rows whose 32-bit
// hash agrees.
int32_t find_row(const Run& run, const RowStore& store, const int32_t* v, uint32_t hash,
                 uint64_t& position) {
  const int32_t* rows = run.vectors->data.data();
  const uint32_t* hashes = store.hashes.data();
  const size_t k = static_cast<size_t>(run.k);
  return find_in_index(
      run.index, hash,
      [=](int32_t w) {
        return hashes[w] == hash &&
               memcmp(rows + static_cast<size_t>(w) * k, v, k * sizeof(int32_t)) == 0;
      },
      position);
}

// `c` must equal the size of `hashes` on entry, so that the pushed hash becomes entry c. It is
// pushed before the insert because the index looks hashes up by vector number, and popped again if
// the insert throws, which keeps the two in step.
void link_row(Run& run, RowStore& store, uint32_t hash, int32_t c, uint64_t position) {
  closure_index::reserve_more(store.hashes, 1);
  store.hashes.push_back(hash);
  try {
    insert_in_index(run.index, hash, c, position,
                    [&store](int32_t v) { return store.hashes[static_cast<size_t>(v)]; });
  } catch (const std::bad_alloc&) {
    store.hashes.pop_back();
    throw;
  }
}

StatusCode add_row(Run& run, RowStore& store, int32_t operation, int32_t arity,
                   const int32_t* tuple, uint32_t hash, uint64_t position) {
  const int32_t c = run.vectors->count;
  if (!grow_rows(run, c)) return STATUS_FAILURE;
  try {
    link_row(run, store, hash, c, position);
  } catch (const std::bad_alloc&) {
    index_full(run, c);
    return STATUS_FAILURE;
  }
  // The row is copied and counted only once it is linked, so a failed link leaves the count at c.
  memcpy(vector_at(*run.vectors, c), store.scratch.data(),
         static_cast<size_t>(run.k) * sizeof(int32_t));
  run.vectors->count = c + 1;
  return announce_vector(run, c, operation, arity, tuple);
}

}  // namespace

StatusCode prepare_store(Run& run, RowStore& store) {
  const StatusCode rc = reserve_working_arrays(
      [&] { store.hashes.reserve(static_cast<size_t>(run.vectors->count) + 1); },
      [&] {
        store.scratch.assign(static_cast<size_t>(run.k), 0);
        store.multipliers.resize(static_cast<size_t>(run.k));
      });
  if (rc != STATUS_SUCCESS) return rc;
  for (size_t m = 0; m < store.multipliers.size(); ++m) {
    // An odd multiplier is invertible modulo 2^64, so two rows that differ in a single coordinate
    // never have the same sum before mixing.
    store.multipliers[m] = mix64(0x9E3779B97F4A7C15ull * (m + 1)) | 1;
  }
  return STATUS_SUCCESS;
}

StatusCode index_generator(Run& run, RowStore& store, int32_t i) {
  const int32_t* v = vector_at(*run.vectors, i);
  uint32_t hash = hash_of(store, v, static_cast<size_t>(run.k));
  uint64_t position = 0;
  if (find_row(run, store, v, hash, position) >= 0) {
    msg_error("Error: same generator used twice. EC 0008");
    return STATUS_FAILURE;
  }
  try {
    link_row(run, store, hash, i, position);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory. EC 0006");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Only the first argument varies along a row; the others are already folded into run.bases. With
// three elements and a second argument's entry of 2, the offset is 6, so a first entry of 1 reads
// table[7].
StatusCode evaluate_row(Run& run, RowStore& store, int32_t operation, int32_t arity,
                        int32_t lo, int32_t hi, int32_t* tuple) {
  const size_t k = static_cast<size_t>(run.k);
  const int32_t* const* bases = run.bases.data();
  int32_t* scratch = store.scratch.data();
  const uint64_t* multipliers = store.multipliers.data();
  RowClock clock = start_row(run, lo);
  for (int32_t t0 = lo; t0 < hi; ++t0) {
    if (!row_checkpoint(run, clock, t0)) return STATUS_INTERRUPTED;
    // Fetched anew for each tuple, since add_row grows the list and that may move its storage.
    const int32_t* source = run.vectors->data.data() + static_cast<size_t>(t0) * k;
    uint64_t sum = 0;
    for (size_t m = 0; m < k; ++m) {
      const int32_t value = bases[m][source[m]];
      scratch[m] = value;
      // Must stay the same sum as in hash_of, which hashed the generators; otherwise a repeated
      // row would be missed and added twice.
      sum += static_cast<uint32_t>(value) * multipliers[m];
    }
    const uint32_t hash = finish_hash(sum);
    uint64_t position = 0;
    if (find_row(run, store, scratch, hash, position) >= 0) continue;
    tuple[0] = t0;
    // The count is settled through the current tuple before add_row announces the vector or ends
    // the run.
    settle(run, clock, t0 + 1);
    StatusCode rc = add_row(run, store, operation, arity, tuple, hash, position);
    if (rc != STATUS_SUCCESS) return rc;
  }
  settle(run, clock, hi);
  return STATUS_SUCCESS;
}

StatusCode evaluate_constant(Run& run, RowStore& store, int32_t operation, int32_t value,
                             int32_t* tuple) {
  const size_t k = static_cast<size_t>(run.k);
  if (!next_tuple(run)) return STATUS_INTERRUPTED;
  std::fill(store.scratch.begin(), store.scratch.end(), value);
  const uint32_t hash = hash_of(store, store.scratch.data(), k);
  uint64_t position = 0;
  // A constant row that is already in the list counts as success and adds nothing.
  if (find_row(run, store, store.scratch.data(), hash, position) >= 0) return STATUS_SUCCESS;
  return add_row(run, store, operation, 0, tuple, hash, position);
}

}  // namespace closure_engine
