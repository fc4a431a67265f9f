// Argument lines shared by the commutator commands (internal to src/commutator).
//
// \centrality and its variants, \compute_R(L,R) and \find_wexl_germ all open with
// an algebra followed by two binary relations on it.
#pragma once

#include "data/data.h"

// Reads the next three parameter lines, each with read_argument_line: an algebra
// argument into `algebra`, then binary-relation arguments on it into `first` and
// `second`. -1; otherwise the code of the line that failed, after `help()` where
// read_argument_line shows it.
[[nodiscard]] StatusCode read_algebra_and_relations(FILE* parameter_file, Algebra& algebra,
                                                    VectorList& first, VectorList& second,
                                                    void (*help)());
