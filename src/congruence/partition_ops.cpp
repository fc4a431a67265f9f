// Join, meet and order of partitions in least-element form, each in O(n).
//
// In least-element form p[i] is the least member of the block of i, so p <= q
// exactly when q[i] = q[p[i]] for every i, and p itself is a union-find forest in
// which every element points straight at its root.
#include <cstring>
#include <new>

#include "congruence/congruence.h"
#include "congruence/congruence_internal.h"

using namespace congruence_internal;

StatusCode join_partitions(int32_t n, const int32_t* p, const int32_t* q,
                           std::vector<int32_t>& result) {
  try {
    result.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store join congruence.");
    return STATUS_FAILURE;
  }
  join_partitions_into(n, p, q, result.data());
  return STATUS_SUCCESS;
}

void congruence_internal::join_partitions_into(int32_t n, const int32_t* p, const int32_t* q,
                                               int32_t* out) {
  // Every entry of a least-element form points at or below itself, and unite
  // and the path halving keep it so: one ascending pass then reaches the roots.
  std::memcpy(out, p, sizeof(int32_t) * static_cast<size_t>(n));
  for (int32_t e = 0; e < n; ++e)
    if (q[e] != e) unite(out, e, q[e]);
  flatten(out, n);
}

void congruence_internal::meet_into(int32_t n, const int32_t* p, const int32_t* q, int32_t* result, int32_t* scratch) {
  int32_t* next = scratch;
  int32_t* stamp = scratch + n;
  int32_t* least = scratch + 2 * static_cast<size_t>(n);
  // Chain the members of every block of p in increasing order, then split each
  // block by q: the first member seen with a given q-block leads its meet block.
  int32_t* tail = least;  // reused: last member chained per block of p
  for (int32_t i = 0; i < n; ++i) {
    next[i] = -1;
    stamp[i] = -1;
    if (p[i] != i) next[tail[p[i]]] = i;
    tail[p[i]] = i;
  }
  for (int32_t leader = 0; leader < n; ++leader) {
    if (p[leader] != leader) continue;
    for (int32_t i = leader; i >= 0; i = next[i]) {
      int32_t key = q[i];
      if (stamp[key] != leader) {
        stamp[key] = leader;
        least[key] = i;
      }
      result[i] = least[key];
    }
  }
}

StatusCode meet_partitions(int32_t n, const int32_t* p, const int32_t* q,
                           std::vector<int32_t>& result) {
  std::vector<int32_t> scratch;
  try {
    result.resize(static_cast<size_t>(n));
    scratch.resize(3 * static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store meet congruence.");
    return STATUS_FAILURE;
  }
  meet_into(n, p, q, result.data(), scratch.data());
  return STATUS_SUCCESS;
}

int32_t partition_leq(int32_t n, const int32_t* p, const int32_t* q) {
  for (int32_t i = 0; i < n; ++i)
    if (q[i] != q[p[i]]) return NO;
  return YES;
}
