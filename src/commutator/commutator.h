// Commutator relations: the four centrality checks, the relation R(L,R) modulo a
// congruence, and the search for wexl-germs of a tolerance.
#pragma once

#include <cstdint>

#include "closure/closure.h"
#include "congruence/congruence.h"
#include "data/data.h"

// Handler of \centrality, \weak_centrality, \strong_centrality and
// \rectangular_centrality; `selector` is one of the CENTRALITY_ codes.
[[nodiscard]] StatusCode command_centrality(FILE* parameter_file, int32_t selector);
[[nodiscard]] StatusCode command_compute_R(FILE* parameter_file);
[[nodiscard]] StatusCode command_find_wexl_germ(FILE* parameter_file);
