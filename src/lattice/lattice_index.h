// Internal machinery of the congruence lattice: the join-irreducible
// representation of a lattice of partitions closed under joins.
//
// Every element x of a join-closed family L of partitions is the join of the
// join-irreducible members J_k of L below it; gen(x) is the bitset of those k.
// x <= y exactly when gen(x) is inside gen(y), and the meet of two elements, when
// L is a whole congruence lattice, is the element whose bitset is gen(x) AND
// gen(y). Joins are folded from memoised joins x v J_k along a short list of
// join-irreducibles (a basis) whose join is the other operand; a complete pool
// gives whole rows of joins and meets by a row plan. Elements live in a pool with
// numbers of their own; `visible` maps them to the numbers of the congruence
// list, which follow the order of discovery.
#pragma once

#include <cstdint>
#include <vector>

#include "congruence/congruence_internal.h"
#include "data/data.h"

// Internal to the lattice module: kept out of the global namespace so that
// its record names cannot clash with those of other modules.
namespace lattice_internal {

using congruence_internal::index_find;
using congruence_internal::index_insert;
using congruence_internal::index_reset;
using congruence_internal::join_partitions_into;
using congruence_internal::VectorIndex;

constexpr int32_t kDirectBits = 22;

struct JoinLattice {
  int32_t n = 0;
  int32_t ji_count = 0;       // J
  int32_t words = 1;          // 64-bit words per bitset
  std::vector<int32_t> pool;  // partitions, n entries each
  VectorIndex pool_index;
  std::vector<int32_t> visible;  // list number of a pool element, or -1
  std::vector<uint64_t> gen;     // `words` per pool element
  std::vector<int32_t> ranks;    // number of bits of gen per pool element
  std::vector<int32_t> joins;    // J per pool element: pool number of x v J_k, -1 unknown
  std::vector<int32_t> basis_start, basis_size, basis;  // join-irreducibles spanning x
  // x = creator[x] v J_(creator_ji[x]) with creator[x] strictly below x; -1 for the zero.
  std::vector<int32_t> creator, creator_ji;
  int32_t zero = -1;                             // pool number of the zero partition
  std::vector<int32_t> ji_element;               // pool number of J_k
  std::vector<int32_t> ji_pair_start, ji_pairs;  // pairs (i, J_k[i]) with J_k[i] != i
  std::vector<int32_t> parent, scratch;          // union-find scratch
  std::vector<int32_t> visible_pool;             // pool number of list member k
  std::vector<uint64_t> visible_gen;             // with `direct`: gen word of member k
  // Index of the gen bitsets of the pool: the first word and the pool number per
  // slot (number -1 for an empty slot).
  std::vector<uint64_t> gen_slot_word;
  std::vector<int32_t> gen_slot_element;
  int32_t gen_used = 0;
  // With at most kDirectBits join-irreducibles the bitset itself is the index.
  std::vector<int32_t> direct;
  bool complete = false;  // complete_pool succeeded: every x v J_k is known
  std::vector<uint64_t> key;  // scratch bitset
};

// Builds the representation of the join closure of the partitions in `list`
// (which become pool elements 0..count-1, visible as themselves). -1, -21 when
// the stop request was seen, or -2 on memory failure (nothing reported).
[[nodiscard]] StatusCode build_join_lattice(const ConList& list, JoinLattice& lattice);

// Pool number of x v J_k (may add a pool element; may throw bad_alloc).
int32_t join_with_ji(JoinLattice& lattice, int32_t x, int32_t k);
// Adds x v J_k for every pool element x and every k until the pool is closed
// under joins (then it is the whole join closure): POOL_COMPLETE; POOL_TOO_BIG,
// with the pool left partly extended, as soon as it holds more than `limit`
// elements; POOL_STOPPED when the stop request was seen (may throw bad_alloc).
enum PoolResult { POOL_COMPLETE, POOL_TOO_BIG, POOL_STOPPED };
PoolResult complete_pool(JoinLattice& lattice, int32_t limit);

// Rows of the join and meet tables of a complete pool at one lookup per entry.
// The elements carry numbers 0..size-1 of the plan's own (a permutation of the
// pool numbers). Row b of the joins: row[zero] = b, then for every element x in
// the order of growing bitsets, x = c v J_k with c = creator[x] before it, so
// x v b = (c v b) v J_k = joins[k*size + row[c]]. Row b of the meets likewise
// from the top down: x = c ^ M_k for an element c above x and a meet-irreducible
// M_k, so x ^ b = (c ^ b) ^ M_k. A step is (x, c, k*size); the tables are read
// only, so rows are made on any thread.
struct RowPlan {
  int32_t size = 0;
  int32_t zero = -1;
  std::vector<int32_t> join_steps;  // triples (x, c, k*size)
  std::vector<int32_t> joins;       // entry k*size + x: x v J_k
  int32_t top = -1;
  std::vector<int32_t> meet_steps;  // triples (x, c, k*size)
  std::vector<int32_t> meets;       // entry k*size + x: x ^ M_k
};
// The join steps of a complete pool whose element x is numbered number[x];
// false when the stop request was seen (may throw bad_alloc).
bool plan_joins(const JoinLattice& lattice, const std::vector<int32_t>& number, RowPlan& plan);
// The meet steps of a complete pool that is a whole congruence lattice (meets are
// read from the bitsets). False when some meet is missing, or when the stop
// request was seen (may throw bad_alloc).
bool plan_meets(JoinLattice& lattice, const std::vector<int32_t>& number, RowPlan& plan);
// Row b of the plan's joins or meets: row[x] = x v b or x ^ b (size entries).
void plan_join_row(const RowPlan& plan, int32_t b, int32_t* row);
void plan_meet_row(const RowPlan& plan, int32_t b, int32_t* row);

// Pool number of x v y (may throw bad_alloc). An element whose bitset is
// gen(x) OR gen(y) is the join when it exists; otherwise the join is folded.
int32_t join_elements(JoinLattice& lattice, int32_t x, int32_t y);
// With `direct`: the bitset word of partition p (least-element form), bit k set
// when J_k <= p.
uint64_t direct_gen_of(const JoinLattice& lattice, const int32_t* p);
// With `direct`: adds partition p, which is not in the pool, with its bitset word
// `gen` (as direct_gen_of gives it), spanned by the join-irreducibles of `gen`;
// its pool number (may throw bad_alloc).
int32_t add_direct_element(JoinLattice& lattice, const int32_t* p, uint64_t gen);
// With `direct`: for every bitset of a list member, that member's number (the
// first one for a repeated partition); -1 elsewhere (may throw bad_alloc).
std::vector<int32_t> direct_numbers(const JoinLattice& lattice);
// Makes the visible list member `number` out of pool element x.
void make_visible(JoinLattice& lattice, int32_t x, int32_t number);

// Pool number of the element whose bitset is gen(x) AND gen(y), or -1 (in a whole
// congruence lattice, the meet).
int32_t meet_elements(JoinLattice& lattice, int32_t x, int32_t y);
// Number of upper covers of x within the whole lattice (which must be complete),
// counted up to 2.
int32_t upper_cover_count(JoinLattice& lattice, int32_t x);
// The upper covers of x within the whole lattice (pool numbers, by growing
// bitset size) into `covers`. The pool should be complete; otherwise missing
// joins are added to it (may throw bad_alloc).
void upper_covers_of(JoinLattice& lattice, int32_t x, std::vector<int32_t>& covers);

}  // namespace lattice_internal
