// Constructions: direct products, algebras on a subuniverse of a product, factor
// algebras and product congruences, built directly from the records.
#pragma once

#include <cstdint>

#include "data/data.h"

[[nodiscard]] StatusCode command_create_direct_product(FILE* parameter_file);
[[nodiscard]] StatusCode command_create_subproduct_algebra(FILE* parameter_file);
[[nodiscard]] StatusCode command_create_factor_algebra(FILE* parameter_file);
[[nodiscard]] StatusCode command_product_congruence(FILE* parameter_file);
