// Union-find congruence generation, internal to the congruence module.
//
// Cg(X) is the smallest equivalence containing X that every basic translation
// x -> f(c0, .., x, .., c(r-1)) maps into itself. Starting from X, every pair that
// merges two blocks is pushed through every operation at every argument position;
// the pairs pushed span every block, so when the queue runs dry the partition is
// closed under all translations. This gives the same partition as closing the
// pairs in A^2 with the closure engine, at a cost of about (n - blocks) times the
// sum of r * n^(r-1) over the operations.
#pragma once

#include <cstdint>
#include <vector>

#include "data/data.h"

// Internal to the congruence module: kept out of the global namespace so that
// its record names cannot clash with those of other modules.
namespace congruence_internal {

// One argument position of one operation: for the value a at that position, the
// values of the operation over all settings of the other arguments, in a fixed
// order. Row a starts at `base + a * row_stride` and its entries are `step` apart
// within a block of `inner` entries, blocks `outer_step` apart (`outer` blocks).
struct CgTranslation {
  const int32_t* base = nullptr;
  int64_t row_stride = 0;
  int64_t inner = 0;
  int64_t outer = 0;
  int64_t outer_step = 0;
};

// Prepared tables and scratch space for repeated generation on one algebra.
struct CgEngine {
  int32_t n = 0;
  std::vector<CgTranslation> translations;
  std::vector<std::vector<int32_t>> owned_rows;  // transposed copies behind some translations
  std::vector<int32_t> label;                    // label[x]: the block of x (a member of it)
  std::vector<int32_t> next_member;              // members of a block as a cyclic list
  std::vector<int32_t> block_size;               // valid for labels
  std::vector<int32_t> queue;                    // pairs still to push through the translations
  std::vector<int32_t> first_seen;               // scratch of the least-element pass
  int32_t blocks = 0;
  // The algebra has an operation, so a closure run would test the stop flag at
  // least once (before its first tuple).
  bool has_operations = false;
  // Optional: congruences already known to be Cg(u,v), u < v. known_pair[u*n + v]
  // is the number of Cg(u,v) in *known_list, or -1. A merged pair with a known
  // congruence merges that whole congruence instead of being pushed: a congruence
  // is closed under the translations already.
  const std::vector<int32_t>* known_pair = nullptr;
  const ConList* known_list = nullptr;
  // The known congruences merged whole in this run (the first few): a queued pair
  // inside one of them moves only to pairs inside it, all merged already, so it
  // is not pushed through.
  static constexpr int32_t kMaxAbsorbed = 4;
  const int32_t* absorbed[kMaxAbsorbed] = {};
  int32_t absorbed_count = 0;
};

// Prepares `engine` for `algebra`; false on memory failure (nothing reported).
bool prepare_cg_engine(const Algebra& algebra, CgEngine& engine);

// True when generate_congruence, inside its section, may use the union-find path:
// the closure engine's lines (its section line at the current depth, the others
// one deeper) would reach no channel, and no limit of the engine can be met
// (n*n + 1 fits its capacity, `pair_count` + n pairs fit).
bool cg_fast_path_allowed(const Algebra& algebra, int32_t pair_count);

// Cg of the `pair_count` pairs at `pairs` (2 entries each) into `result`
// (n entries, least-element form). -1, or -21 when the stop request was seen:
// it is tested before any work when the algebra has an operation, and before
// every queued pair.
[[nodiscard]] StatusCode cg_generate(CgEngine& engine, const int32_t* pairs, int32_t pair_count,
                                     int32_t* result);

// generate_congruence with prepared tables (`engine` may be null: prepared on the
// spot when the union-find path is taken). Same lines and results.
[[nodiscard]] StatusCode generate_congruence_using(const Algebra& algebra, CgEngine* engine,
                                                   VectorList& pairs, std::vector<int32_t>& result);
// principal_congruence with prepared tables; `engine` may be null.
[[nodiscard]] StatusCode principal_congruence_using(const Algebra& algebra, CgEngine* engine,
                                                    int32_t a, int32_t b,
                                                    std::vector<int32_t>& result);

}  // namespace congruence_internal
