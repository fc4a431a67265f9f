// Constructions: direct products, algebras on a subuniverse of a product, factor
// algebras and product congruences, built directly from the records.
//
// An algebra on a list of vectors numbers its elements by their place in the list;
// where a list holds one vector twice, the first place is the one that counts. The
// lookups of a vector go through a hash index built once per list, which keeps that
// first-match rule.
#pragma once

#include <cstdint>
#include <vector>

#include "closure/array_index.h"
#include "data/data.h"

// ---------------------------------------------------------------------------
// Hash index of a vector list.
// ---------------------------------------------------------------------------
// The closure's index over the list's vectors; only the first of several equal
// vectors is entered, so a lookup answers like `find_vector`. The index refers to
// the list it was built from, which must stay unchanged while the index is used.
struct UniverseIndex {
  closure_index::ArrayIndex table;  // not set up: lookups search the list
};

// Builds `index` over every vector of `list`. When `first` is not null it must hold
// list.count entries; first[e] receives the least number of a vector equal to
// vector e. -1 on success; -2 without a message when the memory cannot be had (the
// index is then empty and the caller may fall back to `find_vector`); -21 when the
// stop flag was seen (the index is then empty).
[[nodiscard]] StatusCode build_universe_index(const VectorList& list, UniverseIndex& index,
                                            int32_t* first);
// The number of the first vector of `list` equal to `v` (list.length entries), or
// NOT_FOUND. `index` must have been built from `list`; an empty index falls back to
// the linear `find_vector`.
int32_t lookup_in_universe(const UniverseIndex& index, const VectorList& list, const int32_t* v);

// ---------------------------------------------------------------------------
// Products of similar algebras.
// ---------------------------------------------------------------------------
// Builds into the empty `result` the algebra whose elements are the vectors of
// `universe` (vector e is element e) and whose operations act coordinate-wise,
// coordinate i by the operation of components[i] at the same position. An empty
// `universe` (no rows; its length must be components.size()) is first filled with
// the whole product in lexicographic order. -1: `result` holds the size and every
// operation. -2 after reporting (no component, a product of 10,000 or more
// elements, algebras that are not similar, a set of vectors not closed under an
// operation, a table too big, no memory): `result` holds no operations; `universe`
// may hold the enumerated product, which the caller releases. -21 when the stop
// flag was seen, with `result` and `universe` as after -2.
[[nodiscard]] StatusCode build_product_algebra(const std::vector<Algebra>& components,
                                               VectorList& universe, Algebra& result);

// Fills `table` with the coordinate-wise operation on the elements of `universe`:
// operations[i] (all of one arity r) acts on coordinate i, whose component has
// sizes[i] elements; `index` is the index of `universe` (an empty one means linear
// search). The table has N^r entries in the index order, N = universe.count.
// -1 on success; -2 after reporting (N^r too big, no memory, a value vector that is
// not in `universe`), or -21 when the stop flag was seen; `table` then empty.
[[nodiscard]] StatusCode product_operation_table(const int32_t* sizes,
                                                 const Operation* const* operations,
                                                 const VectorList& universe,
                                                 const UniverseIndex& index,
                                                 std::vector<int32_t>& table);

// ---------------------------------------------------------------------------
// Factor algebras.
// ---------------------------------------------------------------------------
// Builds into the empty `result` the factor of `algebra` by the partition
// `partition` (algebra.size entries, any labelling): the blocks numbered in the
// order of their least elements, each operation evaluated on those least elements.
// The partition is not checked to be a congruence. -1 on success; -2 after
// reporting (no memory, a table too big) or -21 when the stop flag was seen,
// `result` then holding no operations.
[[nodiscard]] StatusCode build_factor_algebra(const Algebra& algebra, const int32_t* partition,
                                              Algebra& result);

// Fills `table` with `operation` of an n-element algebra taken to the m blocks:
// `block[x]` is the block number of element x (n entries) and `representative[b]`
// the element that stands for block b (m entries). -1 on success; -2 after
// reporting (m^arity too big, no memory) or -21 (stop flag), `table` then empty.
[[nodiscard]] StatusCode factor_operation_table(int32_t n, int32_t m, const Operation& operation,
                                                const int32_t* block,
                                                const int32_t* representative,
                                                std::vector<int32_t>& table);

// ---------------------------------------------------------------------------
// Product congruences.
// ---------------------------------------------------------------------------
// Computes into `result` (resized to universe.count entries, least-element form)
// the congruence theta_0 x ... x theta_(k-1) restricted to `universe`: vectors e and
// f are related when, for every coordinate i, thetas[i] puts their entries i into
// one block. thetas holds universe.length partitions, each covering every entry
// that occurs at its coordinate. Opens and closes its own message section and ends
// with the line "Product=" and the partition. -1 on success; -2 after reporting
// when the result cannot be stored; -21 when the stop flag was seen.
[[nodiscard]] StatusCode product_congruence(const VectorList& universe, const Partition* thetas,
                                            std::vector<int32_t>& result);

// ---------------------------------------------------------------------------
// Command handlers (see the command table of the dispatcher), each with its help
// text (always-class lines).
// ---------------------------------------------------------------------------
[[nodiscard]] StatusCode command_create_direct_product(FILE* parameter_file);
void help_create_direct_product();
[[nodiscard]] StatusCode command_create_subproduct_algebra(FILE* parameter_file);
void help_create_subproduct_algebra();
[[nodiscard]] StatusCode command_create_factor_algebra(FILE* parameter_file);
void help_create_factor_algebra();
[[nodiscard]] StatusCode command_product_congruence(FILE* parameter_file);
void help_product_congruence();
