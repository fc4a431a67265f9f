// The algebra and the two relations that open the commutator commands (see
// argument_lines.h).
#include "commutator/argument_lines.h"

StatusCode read_algebra_and_relations(FILE* parameter_file, Algebra& algebra, VectorList& first,
                                      VectorList& second, void (*help)()) {
  StatusCode rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_algebra_argument(line, algebra); },
      help);
  for (VectorList* relation : {&first, &second}) {
    if (rc != STATUS_SUCCESS) return rc;
    rc = read_argument_line(
        parameter_file,
        [&](const char* line) { return read_bin_rel_argument(line, *relation, algebra.size); },
        help);
  }
  return rc;
}
