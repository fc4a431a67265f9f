// Commutator relations: the four centrality checks, the relation R(L,R) modulo a
// congruence, and the search for wexl-germs of a tolerance.
//
// All three run the closure engine in A^4. A 4-tuple is read as a 2x2 matrix
// (top-left, top-right, bottom-left, bottom-right): the rows belong to the left
// relation, the columns to the right relation. Two entries are in a congruence
// when its least-element vector gives them the same value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "closure/closure.h"
#include "congruence/congruence.h"
#include "data/data.h"

// ---------------------------------------------------------------------------
// Rectangle generators (shared by the centrality checks and R(L,R)).
// ---------------------------------------------------------------------------
// Fills `list` (any previous contents are dropped) with vectors of length 4: for
// each pair (a, b) of `left` in order the vector (a, a, b, b), then for each pair
// (c, d) of `right` in order the vector (c, d, c, d), each kept only at its first
// occurrence. `left` and `right` are lists of length 2 with entries in [0, 9999].
// -1: the list is complete. -21: the stop flag was seen. -2: reported. After -21
// and -2 the list may hold the vectors made so far.
[[nodiscard]] StatusCode make_rectangle_generators(VectorList& list, const VectorList& left,
                                                   const VectorList& right);

// ---------------------------------------------------------------------------
// Centrality checks C, CW, C* and CR. The variant is one of the CENTRALITY_
// selectors of run/status.h.
// ---------------------------------------------------------------------------
constexpr int PATTERN_NAME_SIZE = 12;  // room for the longest pattern name (7) and more

// Pattern tests of a rectangle `r` (4 entries) modulo the congruence `cong` (its
// least-element vector). YES when the rectangle shows a forbidden pattern; its name
// (such as "(cc,de)") is then written into `pattern` (PATTERN_NAME_SIZE bytes).
// NO when the rectangle passes; `pattern` is then unchanged.
int32_t centrality_pattern_c(const int32_t* r, const int32_t* cong, char* pattern);
int32_t centrality_pattern_cw(const int32_t* r, const int32_t* cong, char* pattern);
int32_t centrality_pattern_cr(const int32_t* r, const int32_t* cong, char* pattern);
// The C test, and when it passes the CR test.
int32_t centrality_pattern_cstar(const int32_t* r, const int32_t* cong, char* pattern);

// What the centrality callbacks receive as user data. Exactly one of `partition`
// (a single congruence) and `list` (every congruence on it is checked) is used:
// the single-congruence callbacks read `partition`, the list callbacks `list`.
struct CentralityProbe {
  const int32_t* partition = nullptr;  // least-element vector of the single cong
  const ConList* list = nullptr;       // the congruences to check, in list order
  int32_t failed_index = -1;           // list position of the congruence that failed
  char pattern[PATTERN_NAME_SIZE] = {};  // name of the failed pattern
};

// Element callbacks for the closure engine, one per variant for a single
// congruence and one per variant for a list; the user data is a CentralityProbe.
// Generators are passed without a test. -1 go on; -3 stop: the element fails,
// `pattern` names the pattern and (list callbacks) `failed_index` the first
// congruence of the list that it fails.
int32_t centrality_callback_c(const ClosureContext& context, void* probe);
int32_t centrality_callback_cw(const ClosureContext& context, void* probe);
int32_t centrality_callback_cstar(const ClosureContext& context, void* probe);
int32_t centrality_callback_cr(const ClosureContext& context, void* probe);
int32_t centrality_list_callback_c(const ClosureContext& context, void* probe);
int32_t centrality_list_callback_cw(const ClosureContext& context, void* probe);
int32_t centrality_list_callback_cstar(const ClosureContext& context, void* probe);
int32_t centrality_list_callback_cr(const ClosureContext& context, void* probe);

// The answer of a centrality check, for callers that want it as data rather than
// as RESULT lines. When the condition holds only `holds` is set (true) and the rest
// stays empty; when it fails it describes the element that stopped the run.
struct CentralityOutcome {
  bool holds = true;
  char pattern[PATTERN_NAME_SIZE] = {};  // the pattern shown, such as "(cc,de)"
  int32_t index = -1;            // list position of the failing congruence, -1 for a single one
  std::vector<int32_t> element;  // the 4 entries of the failing element
  std::string term;  // its term, as the RESULT line writes it after "V<k>=(...)="
};

// Checks the variant's condition for `left`, `right` and the congruence
// `partition` (its least-element vector of algebra.size entries), or, when
// `partition` is null, for every congruence of `list`. Generates the subuniverse of
// A^4 spanned by the rectangle generators and stops at the first element that
// shows a forbidden pattern; writes the RESULT lines (holds, or fails with the
// pattern, the congruence and the element's term).
// When `outcome` is given it is reset first and receives the answer, the term
// included whether or not the RESULT lines reach any channel; the lines written
// are the same with and without it.
// -1: the answer is reported, whether the condition holds or fails.
// -2: reported failure, also for a variant that is none of the four selectors, and
//     (only with `outcome`) when the failing element's term could not be built for
//     lack of memory; the RESULT line is then written without the term, as always.
// -21: interrupted, also while the term was written.
// After -2 and -21 `outcome` means nothing.
[[nodiscard]] StatusCode check_centrality(const Algebra& algebra, const VectorList& left,
                                          const VectorList& right, const int32_t* partition,
                                          const ConList& list, int32_t variant,
                                          CentralityOutcome* outcome = nullptr);

// Handlers of \centrality (C), \weak_centrality (CW), \strong_centrality (C*) and
// \rectangular_centrality (CR), each with its help text (always-class lines). Each
// reads the algebra, the relations left and right, and a congruence or a
// congruence list. -1 after the closing line; otherwise the failing step's code,
// already reported.
[[nodiscard]] StatusCode command_centrality(FILE* parameter_file);
void help_centrality();
[[nodiscard]] StatusCode command_weak_centrality(FILE* parameter_file);
void help_weak_centrality();
[[nodiscard]] StatusCode command_strong_centrality(FILE* parameter_file);
void help_strong_centrality();
[[nodiscard]] StatusCode command_rectangular_centrality(FILE* parameter_file);
void help_rectangular_centrality();

// ---------------------------------------------------------------------------
// The relation R(L,R) modulo a congruence.
// ---------------------------------------------------------------------------
// Why each pair of R(L,R) is there: entry k belongs to pair k of the relation.
struct RelationWitnesses {
  VectorList elements;             // length 4: the rectangle that first gave the pair
  std::vector<std::string> terms;  // its term, as the report line writes it after "V<k>=(...)="
};

// What the R(L,R) callback receives as user data.
struct RelationCollector {
  const int32_t* partition = nullptr;  // least-element vector of cong
  int32_t size = 0;                    // the number of elements of the algebra
  VectorList* pairs = nullptr;         // the pairs found, in order of discovery
  RelationWitnesses* witnesses = nullptr;  // null, or one witness per pair of `pairs`
  std::vector<uint64_t> seen;          // bit a*size+b is set when (a, b) is in `pairs`
};

// Element callback: for an element (a, b, c, d) with a and d in cong, adds (a, b)
// to the collector's pairs unless it is there already, and reports a new pair with
// the element's term; with `witnesses` it also stores the element and its term
// (built then even when the report lines reach no channel). -1 go on; -21 the stop
// flag was seen while the term was written (a pair whose witness term was cut
// short is dropped again, so pairs and witnesses stay lined up); -2 after
// reporting that the pair, its witness or its term could not be stored (the pairs
// and witnesses are then released; without `witnesses` a term that cannot be built
// is only left out of the report line).
int32_t relation_r_callback(const ClosureContext& context, void* collector);

// Computes R(left, right) modulo the congruence `partition` (least-element vector
// of algebra.size entries) into `pairs` (any previous contents are dropped): every
// top row (a, b) of a generated rectangle whose diagonal (a, d) is in cong, each
// once, in order of discovery. When `witnesses` is given its previous contents are
// dropped too, and it receives for pair k the element that gave it and the term of
// that element; the lines written are the same with and without it.
// -1: `pairs` (and `witnesses`) hold the relation. -2: reported failure. -21:
// interrupted. After -2 and -21 the lists may hold the pairs found so far (or
// nothing); with `witnesses` pair k still goes with witness k.
[[nodiscard]] StatusCode compute_relation_r(const Algebra& algebra, const VectorList& left,
                                            const VectorList& right, const int32_t* partition,
                                            VectorList& pairs,
                                            RelationWitnesses* witnesses = nullptr);

// Handler of \compute_R(L,R): algebra, left, right, cong and the output file, which
// receives the pairs as a vector-list file. -1 after the closing line; otherwise the
// failing step's code, already reported (no output file is written then).
[[nodiscard]] StatusCode command_compute_R(FILE* parameter_file);
// Its help text (always-class lines).
void help_compute_R();

// ---------------------------------------------------------------------------
// Wexl-germs of a tolerance.
// ---------------------------------------------------------------------------
// Element callback; the user data is the reference element v1 (an int32_t). -3
// stop when exactly one of the halves (e0, e1), (e2, e3) of the element equals
// (v1, v1); -1 go on. Generators are tested too.
int32_t germ_callback(const ClosureContext& context, void* reference);

// Checks whether u1-v1, u2-v2 is a wexl-germ for the tolerance T (`tolerance`, a
// list of pairs): generates the subuniverse of A^4 spanned by the constants, the
// vectors (x, y, x, y) for (x, y) in T and (u1, v1, u2, v2), and looks for an
// element with exactly one half on (v1, v1). Writes the verdict line.
// YES is a germ; NO is not a germ; -2 reported failure; -21 interrupted.
int32_t check_germ(const Algebra& algebra, const VectorList& tolerance, int32_t u1, int32_t v1,
                   int32_t u2, int32_t v2);

// Checks every ordered pair of pairs (v1, u1), (v2, u2) of `relation` (R(T,T)) with
// v1 != v2 and reports the number of wexl-germs. When `germs` is given its previous
// contents are dropped and it receives the vector (u1, v1, u2, v2) of every germ
// found, in the order checked (the order of the verdict lines); the lines written
// are the same with and without it.
// -1 after the count line; -2 reported failure; -21 interrupted. After -2 and -21
// `germs` holds the germs found so far.
[[nodiscard]] StatusCode scan_germs(const Algebra& algebra, const VectorList& tolerance,
                                    const VectorList& relation, VectorList* germs = nullptr);

// Handler of \find_wexl_germ: algebra, the tolerance T and R(T,T). Writes no file.
// -1 after the closing line; otherwise the failing step's code, already reported.
[[nodiscard]] StatusCode command_find_wexl_germ(FILE* parameter_file);
// Its help text (always-class lines).
void help_find_wexl_germ();
