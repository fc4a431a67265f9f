// Hash index of a vector list on the closure's index over arrays.
//
// Vectors are entered in list order and an equal vector that is already present is
// not entered again; every lookup therefore finds the first of several equal
// vectors, exactly like the linear `find_vector`.
#include <new>

#include "construct/construct.h"

using closure_index::index_find;
using closure_index::index_insert;
using closure_index::index_ready;

StatusCode build_universe_index(const VectorList& list, UniverseIndex& index, int32_t* first) {
  index = UniverseIndex();
  try {
    closure_index::index_reset(index.table, list.length, list.count);
  } catch (const std::bad_alloc&) {
    index = UniverseIndex();
    return STATUS_FAILURE;
  }
  StopClock clock;  // a list may hold 10,000,000 vectors
  const int32_t* data = list.data.data();
  for (int32_t e = 0; e < list.count; ++e) {
    if (clock.advance(list.length)) {
      index = UniverseIndex();
      return STATUS_INTERRUPTED;
    }
    int32_t found = index_find(index.table, data, vector_at(list, e));
    if (found < 0) {
      found = e;
      try {
        index_insert(index.table, data, e);  // sized for every vector: it does not grow
      } catch (const std::bad_alloc&) {
        index = UniverseIndex();
        return STATUS_FAILURE;
      }
    }
    if (first != nullptr) first[e] = found;
  }
  return STATUS_SUCCESS;
}

int32_t lookup_in_universe(const UniverseIndex& index, const VectorList& list, const int32_t* v) {
  if (!index_ready(index.table)) return find_vector(v, list);
  const int32_t found = index_find(index.table, list.data.data(), v);
  return found < 0 ? NOT_FOUND : found;
}
