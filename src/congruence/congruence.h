// Congruences: generation from pairs, join, meet and order of partitions, the
// meet-irreducible members of a congruence list, and finding a congruence on a
// list. The whole congruence lattice is the lattice module's (lattice/lattice.h).
//
// Partitions are vectors of n entries in least-element form (entry i = least
// element of the block of i), so equal congruences are equal vectors.
#pragma once

#include <cstdint>
#include <vector>

#include "closure/closure.h"
#include "data/data.h"

// ---------------------------------------------------------------------------
// Congruence generation.
// ---------------------------------------------------------------------------
// Computes Cg(X) for the pairs X in `pairs` (length 2, entries in [0, n-1]) into
// `result` (resized to n entries, least-element form), and writes the section
// "Generating the congruence." with its RESULT line. On return `pairs` still
// starts with the given pairs; what follows them is unspecified (the diagonal and
// the rest of the generated relation when the closure engine ran, which it does
// whenever its lines would reach a channel; nothing otherwise). A pair given twice
// fails as in the closure engine ("Error: same generator used twice. EC 0008").
// -1 result stored; -21 interrupted; -2 failure, already reported.
[[nodiscard]] StatusCode generate_congruence(const Algebra& algebra, VectorList& pairs,
                                             std::vector<int32_t>& result);

// Cg(a,b) into `result`, as generate_congruence on the one pair (a, b).
// -1, -21 or -2 (reported).
[[nodiscard]] StatusCode principal_congruence(const Algebra& algebra, int32_t a, int32_t b,
                                              std::vector<int32_t>& result);

// Merges the blocks of a and b of the partition `p` of {0..n-1} (least-element
// form) in place; the result is again in least-element form. Cannot fail.
void join_blocks(int32_t a, int32_t b, int32_t n, int32_t* p);

// p v q and p ^ q of two partitions of {0..n-1} (least-element form) into `result`
// (resized to n, least-element form). -1, or -2 after reporting "Not enough
// memory to store join congruence." / "... meet congruence.".
[[nodiscard]] StatusCode join_partitions(int32_t n, const int32_t* p, const int32_t* q,
                                         std::vector<int32_t>& result);
[[nodiscard]] StatusCode meet_partitions(int32_t n, const int32_t* p, const int32_t* q,
                                         std::vector<int32_t>& result);

// ---------------------------------------------------------------------------
// Order of a congruence list and meet-irreducibles.
// ---------------------------------------------------------------------------
// YES when p <= q (every block of p lies inside a block of q), otherwise NO.
// Both partitions of {0..n-1} in least-element form.
int32_t partition_leq(int32_t n, const int32_t* p, const int32_t* q);

// Fills `matrix` (resized to m*m, m = list.count) with the order codes
// ORDER_EQUAL .. ORDER_ABOVE of the list: entry a + m*b tells how Ca relates to Cb;
// ORDER_COVERED marks exactly the pairs where Cb covers Ca (for a list with repeated
// partitions the codes are those of the plain pairwise comparison followed by one
// transitive pass). -1; -21 without a message when the stop flag was seen; or -2
// after reporting "Not enough memory to order partitions." (the matrix is then
// empty after -21 and -2).
[[nodiscard]] StatusCode order_partitions(const ConList& list, std::vector<int32_t>& matrix);

// YES when at most one entry (c, b) of the m x m order matrix is ORDER_COVERED,
// otherwise NO.
int32_t at_most_one_upper_cover(int32_t m, const int32_t* matrix, int32_t c);

// Collects the congruences of `all` with at most one upper cover into `result`
// (length n, copies in list order), writing one line per congruence and the
// "biggest Si factor" line. `result` comes in empty. -1, -21 when the stop flag was
// seen while ordering, or -2 after reporting (result then empty).
[[nodiscard]] StatusCode meet_irreducibles(const ConList& all, ConList& result);

// ---------------------------------------------------------------------------
// Command handlers, each with its help text (always-class lines).
// ---------------------------------------------------------------------------
[[nodiscard]] StatusCode command_generate_congruence(FILE* parameter_file);
void help_generate_congruence();
[[nodiscard]] StatusCode command_find_congruence_number(FILE* parameter_file);
void help_find_congruence_number();
