// Search for wexl-germs of a tolerance T, given T and R(T,T), and the handler of
// \find_wexl_germ.
//
// A candidate u1-v1, u2-v2 comes from two pairs (v1, u1), (v2, u2) of R(T,T) with
// v1 != v2. It is a wexl-germ when the subuniverse of A^4 spanned by the constants,
// the vectors (x, y, x, y) of T and (u1, v1, u2, v2) holds no element with exactly
// one of its halves (e0, e1), (e2, e3) equal to (v1, v1). Each candidate is one
// closure run that stops at its first witness.
#include <new>
#include <unordered_set>

#include "commutator/argument_lines.h"
#include "commutator/commutator.h"

int32_t germ_callback(const ClosureContext& context, void* user_data) {
  const int32_t v1 = *static_cast<const int32_t*>(user_data);
  const int32_t* e = vector_at(*context.vectors, context.element);
  const bool first = e[0] == v1 && e[1] == v1;
  const bool second = e[2] == v1 && e[3] == v1;
  return first != second ? STATUS_STOPPED_EARLY : STATUS_SUCCESS;
}

namespace {

StatusCode append_germ_vector(VectorList& list, int32_t e0, int32_t e1, int32_t e2, int32_t e3) {
  const int32_t v[4] = {e0, e1, e2, e3};
  if (append_vector(v, list) == STATUS_SUCCESS) return STATUS_SUCCESS;
  msg_error("Not enough memory to generate germ-congruence.");
  return STATUS_FAILURE;
}

// The constants, then (x, y, x, y) for the pairs of T, then the candidate, each at
// its first occurrence only. (x, y, x, y) equals a constant exactly when x = y, and
// the candidate equals none of the others since v1 != v2.
StatusCode fill_germ_generators(VectorList& list, int32_t n, const VectorList& tolerance,
                                int32_t u1, int32_t v1, int32_t u2, int32_t v2) {
  list.data.reserve(4 * (static_cast<size_t>(n) + static_cast<size_t>(tolerance.count) + 1));
  for (int32_t p = 0; p < n; ++p) {
    if (append_germ_vector(list, p, p, p, p) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  std::unordered_set<uint64_t> seen;
  seen.reserve(static_cast<size_t>(tolerance.count));
  for (int32_t i = 0; i < tolerance.count; ++i) {
    if (stop_due(i)) return STATUS_INTERRUPTED;
    const int32_t* t = vector_at(tolerance, i);
    if (t[0] == t[1]) continue;
    const uint64_t key =
        (static_cast<uint64_t>(static_cast<uint32_t>(t[0])) << 32) | static_cast<uint32_t>(t[1]);
    if (!seen.insert(key).second) continue;
    if (append_germ_vector(list, t[0], t[1], t[0], t[1]) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  return append_germ_vector(list, u1, v1, u2, v2);
}

StatusCode make_germ_generators(VectorList& list, int32_t n, const VectorList& tolerance,
                                int32_t u1, int32_t v1, int32_t u2, int32_t v2) {
  list.count = 0;
  list.length = 4;
  try {
    return fill_germ_generators(list, n, tolerance, u1, v1, u2, v2);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to generate germ-congruence.");
    return STATUS_FAILURE;
  }
}

}  // namespace

int32_t check_germ(const Algebra& algebra, const VectorList& tolerance, int32_t u1, int32_t v1,
                   int32_t u2, int32_t v2) {
  msg_begin("Checking a germ.");
  VectorList generators;
  StatusCode rc = make_germ_generators(generators, algebra.size, tolerance, u1, v1, u2, v2);
  if (rc == STATUS_SUCCESS) {
    int32_t reference = v1;
    rc = generate_subpower(algebra, generators, nullptr, germ_callback, &reference);
  }
  release_vectors(generators);
  if (rc == STATUS_STOPPED_EARLY) {
    msg_end("End of checking this germ.");
    msg_output("u1-v1, u2-v2 = %d-%d, %d-%d is NOT a wexl-germ.", u1, v1, u2, v2);
    return NO;
  }
  if (rc == STATUS_SUCCESS) {
    msg_end("End of checking this germ.");
    msg_result_up("u1-v1, u2-v2 = %d-%d, %d-%d is a wexl-germ.", u1, v1, u2, v2);
    return YES;
  }
  return rc == STATUS_INTERRUPTED ? STATUS_INTERRUPTED : STATUS_FAILURE;
}

StatusCode scan_germs(const Algebra& algebra, const VectorList& tolerance,
                      const VectorList& relation, VectorList* found) {
  msg_begin("Scanning all wexl-germ candidates.");
  if (found != nullptr) {
    release_vectors(*found);
    found->count = 0;
    found->length = 4;
  }
  int32_t germs = 0;
  for (int32_t i = 0; i < relation.count; ++i) {
    const int32_t* first = vector_at(relation, i);
    for (int32_t j = 0; j < relation.count; ++j) {
      // Most pairs may be skipped here, so the scan itself tests the stop flag.
      if (stop_due(j)) return STATUS_INTERRUPTED;
      const int32_t* second = vector_at(relation, j);
      if (first[0] == second[0]) continue;
      const int32_t verdict = check_germ(algebra, tolerance, first[1], first[0], second[1],
                                         second[0]);
      if (verdict == YES) {
        ++germs;
        const int32_t germ[4] = {first[1], first[0], second[1], second[0]};
        // append_vector reports a failed growth itself.
        if (found != nullptr && append_vector(germ, *found) != STATUS_SUCCESS) {
          return STATUS_FAILURE;
        }
      } else if (verdict != NO) {
        return verdict;
      }
    }
  }
  msg_end("End of scanning germs.");
  msg_result("The number of wexl-germs found is %d.", germs);
  return STATUS_SUCCESS;
}

namespace {

struct GermArguments {
  Algebra algebra;
  VectorList tolerance;
  VectorList relation;
};

StatusCode read_germ_arguments(FILE* parameter_file, GermArguments& a) {
  return read_algebra_and_relations(parameter_file, a.algebra, a.tolerance, a.relation,
                                    help_find_wexl_germ);
}

}  // namespace

void help_find_wexl_germ() {
  msg_help_title("HELP (\\find_wexl_germ).");
  msg_help_text("Find wexl germs with respect to a tolerance.");
  help_arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: the tolerance T.");
  msg_help_text("3: the tolerance R(T,T).");
  help_answer_on_terminal();
}

StatusCode command_find_wexl_germ(FILE* parameter_file) {
  msg_begin("Looking for wexl-germs.");
  GermArguments a;
  StatusCode rc = read_germ_arguments(parameter_file, a);
  if (rc == STATUS_SUCCESS) rc = scan_germs(a.algebra, a.tolerance, a.relation);
  release_operations(a.algebra);
  release_vectors(a.tolerance);
  release_vectors(a.relation);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of looking for wexl germs.");
  return STATUS_SUCCESS;
}
