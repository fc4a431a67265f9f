// Tame congruence theory: unary polynomials, minimal sets of a quotient, the type
// of a quotient, and the labelling of a congruence lattice by types.
#pragma once

#include <cstdint>

#include "closure/closure.h"
#include "congruence/congruence.h"
#include "data/data.h"

[[nodiscard]] StatusCode command_unary_polynomials(FILE* parameter_file);
[[nodiscard]] StatusCode command_compute_min_sets(FILE* parameter_file);
[[nodiscard]] StatusCode command_compute_type(FILE* parameter_file);
[[nodiscard]] StatusCode command_label_congruence_lattice(FILE* parameter_file);
