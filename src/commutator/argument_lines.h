// Argument lines shared by the commutator commands (internal to src/commutator).
//
// \centrality and its variants, \compute_R(L,R) and \find_wexl_germ all open with
// an algebra followed by two binary relations on it.
#pragma once

#include "data/data.h"

// Reads the next three parameter lines as an algebra argument into `algebra` and
// binary-relation arguments on it into `first` and `second`. -1; otherwise the
// status of the step that failed: the line reader reports on its own, an argument
// reader's report is followed by `help()` (a stop request, -21, is not).
template <typename Help>
[[nodiscard]] StatusCode read_algebra_and_relations(FILE* parameter_file, Algebra& algebra,
                                                    VectorList& first, VectorList& second,
                                                    Help help) {
  for (int32_t line = 0; line < 3; ++line) {
    StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
    if (rc != STATUS_SUCCESS) return rc;
    if (line == 0) {
      rc = read_algebra_argument(line_buffer, algebra);
    } else {
      rc = read_bin_rel_argument(line_buffer, line == 1 ? first : second, algebra.size);
    }
    if (rc != STATUS_SUCCESS) {
      if (rc != STATUS_INTERRUPTED) help();
      return rc;
    }
  }
  return STATUS_SUCCESS;
}
