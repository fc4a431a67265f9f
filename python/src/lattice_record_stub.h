// TEMPORARY until the lattice module's record lands.
#pragma once
#include "lattice/lattice.h"
struct LatticeRecord {
  ConList members;
  int32_t principal_count = 0;
  std::vector<int32_t> cover_start;
  std::vector<int32_t> upper_covers;
  std::vector<int32_t> meet_irreducible;
};
[[nodiscard]] StatusCode compute_lattice_record(const Algebra& algebra, LatticeRecord& record);
