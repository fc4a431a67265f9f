// Tame congruence theory: unary polynomials, minimal sets of a quotient, the type
// of a quotient, and the labelling of a congruence lattice by types.
//
// Every computation here rests on the closure engine. A unary polynomial is its
// table of values; the restriction of polynomials to a set U is the closure in
// A^|U| of the constants and U itself; the binary polynomials on a pair {a, b}
// are the closure in A^4 of the constants, (a,a,b,b) and (a,b,a,b). Where the
// lines of a closure reach no channel, the answer is computed by faster private
// closures (pairs in A^2 with early exits, and 4-tuples of alpha-classes), which
// give the same result as the logged runs; and where no line inside a type
// computation reaches a channel, a quotient shown to be a cover of Con(A) whose
// logged search cannot fail is typed in the quotient algebra A/alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "closure/closure.h"
#include "congruence/congruence.h"
#include "data/data.h"

// ---------------------------------------------------------------------------
// Unary polynomials.
// ---------------------------------------------------------------------------
// True when p(p(x)) = p(x) for every x in 0..n-1 (stops at the first failure).
bool is_idempotent(int32_t n, const int32_t* p);

// Sets `idempotent` to the length of `all` and copies into it every idempotent row
// of `all`, in order. The rows of `all` must be distinct (as the engine makes
// them). -1, or -2 after reporting.
[[nodiscard]] StatusCode select_idempotent(const VectorList& all, VectorList& idempotent);

// Fills `all` (which comes in empty) with every unary polynomial of the algebra:
// the identity, the constants 0..n-1, then the engine's new vectors in order; and
// `idempotent` with the idempotent ones. Writes the section "Generating unary
// polynomials." and the count line. -1; -21 interrupted; -2 failure (reported;
// the lists keep what was built so far, for the caller to release).
[[nodiscard]] StatusCode generate_unary_polynomials(const Algebra& algebra, VectorList& all,
                                                    VectorList& idempotent);

// ---------------------------------------------------------------------------
// Minimal sets.
// ---------------------------------------------------------------------------
// Writes the distinct values of values[0..k-1] into `out` in ascending order and
// returns their number (0 when k is 0).
int32_t vector_image(int32_t k, const int32_t* values, int32_t* out);

// The listing phase: `restrictions` holds the restrictions to the set U (k
// entries) of all unary polynomials. Every restriction whose image has k elements
// and that sends some beta-pair of U outside alpha adds its sorted image to
// `result` (set to length k and emptied first), once, with an "M%3d: " line.
// -1, or -2 after reporting ("Not enough memory to store minimal sets.";
// `result` is then released).
[[nodiscard]] StatusCode list_minimal_sets(const VectorList& restrictions,
                                           const std::vector<int32_t>& U, const Partition& alpha,
                                           const Partition& beta, VectorList& result);

// The <alpha,beta>-minimal sets of the algebra into `result` (comes in empty; one
// row per set, ascending elements, length = the size of the sets). Writes the
// section "Computing <alpha,beta>-minimal sets." with every smaller set found and
// the final count line. -1; -21 interrupted; -2 failure (reported).
[[nodiscard]] StatusCode compute_minimal_sets(const Algebra& algebra, const Partition& alpha,
                                              const Partition& beta, VectorList& result);

// ---------------------------------------------------------------------------
// Type of a quotient.
// ---------------------------------------------------------------------------
// YES when (a, b) is the image of (c, d) under some unary polynomial, NO when it is
// not; -2 failure (reported); -21 interrupted. Writes the verdict line unless
// a = b or (a, b) = (c, d), which are images without any computation.
int32_t is_polynomial_image(const Algebra& algebra, int32_t a, int32_t b, int32_t c, int32_t d);

// YES when (a, b) is an <alpha,beta>-subtrace candidate that every polynomial image
// outside alpha maps back onto; `negation` is then YES when some unary polynomial
// swaps a and b, NO otherwise. NO when it is not (negation then unspecified);
// -2 failure; -21 interrupted. Always runs the logged engine closures.
int32_t check_subtrace(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                       int32_t a, int32_t b, int32_t& negation);

// The first subtrace (first, second) in lexicographic order with its negation flag;
// silent closures replace the logged ones when the lines inside the search reach
// no channel and the logged closures in A^2 could not run out of room (so the
// answer, or the failure, is the same at every verbosity). -1 found; -2 none ("No subtrace found, is <alpha,beta> tame?") or failure;
// -21 interrupted (the stop flag is read after every rejected pair).
[[nodiscard]] StatusCode find_subtrace(const Algebra& algebra, const Partition& alpha,
                                       const Partition& beta, int32_t& first, int32_t& second,
                                       int32_t& negation);

// The type 1..5 of the subtrace (a, b) from the patterns of the binary polynomial
// tables modulo alpha; when the lines inside reach no channel, alpha is a
// congruence and the logged closure in A^4 could not run out of room, found by a
// silent closure in (A/alpha)^4. -2 failure (reported); -21 interrupted.
int32_t subtrace_type(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                      int32_t a, int32_t b, int32_t negation);

// typ<alpha,beta>: the subtrace search, then the subtrace type. The type 1..5, or
// -2 (reported) / -21. Where the lines inside reach no channel, a cover is typed
// in A/alpha instead (prime_quotient.cpp), writing the same lines at this depth.
int32_t compute_quotient_type(const Algebra& algebra, const Partition& alpha,
                              const Partition& beta);

// compute_quotient_type followed by its RESULT line. -1; -2 (reported); -21.
[[nodiscard]] StatusCode report_quotient_type(const Algebra& algebra, const Partition& alpha,
                                              const Partition& beta);

// ---------------------------------------------------------------------------
// Labelling the congruence lattice.
// ---------------------------------------------------------------------------
// For the cover Cc -< Cd of the m x m order matrix `order` (codes of
// order_partitions), moves the lower end up as far as it stays below no congruence
// above or equal to Cd, and returns in (lower, upper) the cover from there.
// -1 found; -2 (no message) when C(lower) has no or several upper covers.
[[nodiscard]] StatusCode meet_irreducible_cover(int32_t m, const int32_t* order, int32_t c,
                                                int32_t d, int32_t& lower, int32_t& upper);

// Labels every cover Ca -< Cb of the congruence list (taken to be the whole
// congruence lattice of the algebra) with its type: `labels` (comes in empty)
// receives the rows (a, b, t) by lower, then upper index. Only covers with a
// meet-irreducible lower end are typed, each once. Writes the section "Computing
// labels." and the type-set line. -1; -21 interrupted; -2 failure (reported;
// `labels` is then released).
[[nodiscard]] StatusCode label_congruence_lattice(const Algebra& algebra,
                                                  const ConList& congruences,
                                                  TypeLabelList& labels);

// The type-set text of five counters (types 1..5): "{2,4}", or "empty".
std::string type_set_text(const int32_t counters[5]);

// ---------------------------------------------------------------------------
// Command handlers, each with its help text (always-class lines).
// ---------------------------------------------------------------------------
[[nodiscard]] StatusCode command_unary_polynomials(FILE* parameter_file);
void help_unary_polynomials();
[[nodiscard]] StatusCode command_compute_min_sets(FILE* parameter_file);
void help_compute_min_sets();
[[nodiscard]] StatusCode command_compute_type(FILE* parameter_file);
void help_compute_type();
[[nodiscard]] StatusCode command_label_congruence_lattice(FILE* parameter_file);
void help_label_congruence_lattice();
