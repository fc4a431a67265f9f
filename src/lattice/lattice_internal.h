// Pieces of the congruence lattice shared by the files of this module only.
#pragma once

#include <atomic>

#include "congruence/cg_engine.h"
#include "congruence/congruence_internal.h"
#include "lattice/lattice.h"
#include "lattice/lattice_index.h"

// Internal to the lattice module: kept out of the global namespace so that
// its record names cannot clash with those of other modules.
namespace lattice_internal {

using congruence_internal::cg_fast_path_allowed;
using congruence_internal::cg_generate;
using congruence_internal::CgEngine;
using congruence_internal::prepare_cg_engine;
using congruence_internal::principal_congruence_using;
using congruence_internal::collect_meet_irreducibles;
using congruence_internal::meet_into;

// Row-by-row access to the join and meet tables of a lattice kept in its compact
// form (the list numbers of the results). When the pool is complete and its
// elements are exactly the list's members, a row plan in list numbers gives each
// row at one lookup per entry; otherwise rows come from the direct index or are
// folded.
struct LatticeRows {
  JoinLattice* lattice = nullptr;
  int32_t m = 0;
  std::vector<int32_t> numbers;  // with a direct index: bitset -> member number
  RowPlan plan;                  // in list numbers
  bool planned = false;          // the plan's joins are ready
  bool meets_planned = false;    // ... and its meets
  bool meets_prepared = false;   // the meets' plan was built or found impossible
};
// Prepares `rows` for the m members of `lattice` (may throw bad_alloc).
void prepare_rows(LatticeRows& rows, JoinLattice& lattice, int32_t m);
// Row b of the join table: row[a] = number of Ca v Cb (may throw bad_alloc).
void join_row(LatticeRows& rows, int32_t b, int32_t* row);
// Row b of the meet table; false when some meet is not a member. The first call
// prepares the meets' plan (may throw bad_alloc).
bool meet_row(LatticeRows& rows, int32_t b, int32_t* row);

// close_under_joins. `whole_lattice` says that the list holds every principal
// congruence of `algebra` (so its join closure is all of Con(A) and meets can be
// read from the join-irreducible bitsets). When `keep` is not null and the result
// is -1, it receives the representation of the lattice for meet_irreducibles_with.
// When `compact` is not null, the list holds every principal congruence and the
// meets' lines reach no channel, the lattice is not tabulated: *compact is set and
// `keep` holds what write_compact_lattice needs (the meets' section is written).
[[nodiscard]] StatusCode close_under_joins_with(const Algebra& algebra, Algebra* lattice,
                                                ConList& list, bool whole_lattice,
                                                JoinLattice* keep, bool* compact = nullptr);

// meet_irreducibles reading the covers from `lattice`, the complete representation
// of the congruence lattice `all` (same lines and result). With `record`, the
// upper covers of every member and the numbers of the meet-irreducibles also go
// to its cover_start, upper_covers and meet_irreducible (in member numbers); on
// failure they are left partly filled.
[[nodiscard]] StatusCode meet_irreducibles_with(const ConList& all, JoinLattice& lattice,
                                                ConList& result, LatticeRecord* record = nullptr);

// Writes `lattice` (size m, two operations of m^2 values) to `path` in the
// algebra file layout, as write_algebra does but without its limit of 10,000,000
// values per operation. -1 when written, and also when memory ran out (reported as
// "Not enough memory to store lattice join." / "... meet.": the lattice is
// dropped and no file is left), and when a stop request is seen while it is
// written (dropped without a message, as a stop during the meets drops it; the
// next computation that tests the request ends the run); -2 after reporting
// "Cannot open output file." or "Error writing file." (the target is then left
// as it was).
[[nodiscard]] StatusCode write_lattice(const char* path, const Algebra& lattice);

// The same file and results as write_lattice of the tabulated lattice, computed
// row by row from the compact form of a lattice of m members.
[[nodiscard]] StatusCode write_compact_lattice(const char* path, JoinLattice& lattice, int32_t m);

// The body of the pair loop of all_principal_congruences for Cg(i,j) = `cg`
// (list.length entries): records its member number in `known_pair` (when not
// empty), then either reports the member it equals or adds, indexes and reports it
// as a new member. `k` is its member number when known already, else -1. FAILURE
// (the list released) when it could not be added.
[[nodiscard]] StatusCode add_principal(ConList& list, VectorIndex& index,
                                       std::vector<int32_t>& known_pair, int32_t i, int32_t j,
                                       const int32_t* cg, int32_t k);

// Pieces of the lattice computation on the pool's lanes (lattice_parallel.cpp).
// Each writes exactly what its single-threaded loop writes; the lanes only compute.

// True when the pair loop of all_principal_congruences may run by blocks: a
// prepared engine, more than one thread, enough work, and every Cg(i,j) on the
// union-find path (so no closure engine lines). Called inside the loop's section.
bool principal_parallel_allowed(const Algebra& algebra, const CgEngine* engine);
// That loop: every pair's Cg computed by the lanes a block at a time (reading
// `known_pair` as it stood before the block), then added, indexed and reported
// in pair order with the lines and progress of the single-threaded loop; the
// same codes. `start` and `last` are the progress clock readings. `ran` is false
// when the lanes' scratch space could not be had: then nothing was done.
[[nodiscard]] StatusCode principal_loop_parallel(const Algebra& algebra, CgEngine& engine,
                                                 ConList& list, VectorIndex& index,
                                                 std::vector<int32_t>& known_pair, time_t start,
                                                 time_t& last, bool& ran);

// Pool number of the join of list members i and j when it can be read from the
// direct index without changing the lattice (so without allocating); -1 when it
// has to be folded.
inline int32_t read_member_join(const JoinLattice& lattice, int32_t i, int32_t j) {
  const JoinLattice& L = lattice;
  if (L.direct.empty()) return -1;
  return L.direct[static_cast<size_t>(L.visible_gen[static_cast<size_t>(i)] |
                                      L.visible_gen[static_cast<size_t>(j)])];
}

enum PassScanResult { PASS_SCAN_DONE, PASS_SCAN_SKIPPED, PASS_SCAN_STOPPED };

// A pair of a join pass whose join was not a member when its row was scanned:
// the member i (j is the row) and the join's pool number.
struct JoinCandidate {
  int32_t i;
  int32_t x;
};
// Rows first .. first+count-1 of the pass over members i > j, i >= lo, of the m
// members of a complete pool, made by `plan` (in pool numbers) on the lanes:
// rows[r] receives the pairs of row first+r whose join is not a member, in
// order (`scratch` holds a row per lane). False, with `rows` unusable, when
// there was no room for them.
bool scan_planned_rows(const JoinLattice& lattice, const RowPlan& plan, int32_t m, int32_t lo,
                       int32_t first, int32_t count,
                       std::vector<std::vector<JoinCandidate>>& rows,
                       std::vector<std::vector<int32_t>>& scratch);

// A pass over a lattice with a direct index, scanned by keys. The join of members
// i and j is the join of the join-irreducibles in gen(i) | gen(j), so that key
// names it: the members a pass adds come from the distinct keys among the pairs
// whose join is not a member when the pass starts, taken in the order of each
// key's first pair. KeyedJoin is one such key.
struct KeyedJoin {
  uint64_t place = 0;      // (j << 32) | i of the key's first pair (i > j)
  uint64_t key = 0;        // gen(i) | gen(j)
  // When no pool element had the bitset `key` at the scan: the join's partition
  // in KeyedPass::partitions, or -1 when it was not computed.
  int32_t partition = -1;
  uint64_t gen = 0;        // with a partition: its bitset word
};
struct KeyedPass {
  // Per bitset word: the place of its first pair in the scan under way, or
  // kNoPlace; all kNoPlace between scans.
  std::vector<std::atomic<uint64_t>> first;
  std::vector<std::vector<uint64_t>> lane_keys;  // keys each lane saw first
  std::vector<KeyedJoin> joins;                  // the pass's keys by first pair
  std::vector<int32_t> partitions;               // n entries per computed join
};
constexpr uint64_t kNoPlace = ~uint64_t{0};
// Scans the pass over members i > j, i >= lo, of the m members on the lanes into
// `pass.joins`, with the partitions of the joins that have no pool element yet
// computed where there is room for them. SKIPPED when the pass is better run
// another way (no direct index, small, one thread, memory); STOPPED when the stop
// request was seen.
PassScanResult scan_keyed_pass(const JoinLattice& lattice, int32_t m, int32_t lo,
                               KeyedPass& pass);

// Row b of the join table (meet = false) or the meet table into `row`, read
// without changing the lattice, so on any lane once the meets are prepared;
// false when the row must come from join_row or meet_row instead.
bool read_table_row(const LatticeRows& rows, bool meet, int32_t b, int32_t* row);
// Rows per block for table_rows on a lattice of m members (1: one at a time).
int32_t table_block_rows(int32_t m);
// Rows first .. first+count-1 of the join table (meet = false) or the meet table
// into `out` (m entries per row), read on the lanes where that changes nothing
// and computed here otherwise, as join_row and meet_row do; false when some meet
// is not a member (may throw bad_alloc). `state` is scratch.
bool table_rows(LatticeRows& rows, bool meet, int32_t first, int32_t count, int32_t* out,
                std::vector<int8_t>& state);

}  // namespace lattice_internal
