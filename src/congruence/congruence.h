// Congruences: generation from pairs, the whole congruence lattice with its
// principal and meet-irreducible members, the order of a congruence list, and
// finding a congruence on a list.
#pragma once

#include <cstdint>
#include <vector>

#include "closure/closure.h"
#include "data/data.h"

[[nodiscard]] StatusCode command_generate_congruence(FILE* parameter_file);
[[nodiscard]] StatusCode command_compute_congruence_lattice(FILE* parameter_file);
[[nodiscard]] StatusCode command_find_congruence_number(FILE* parameter_file);
