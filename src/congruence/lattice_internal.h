// Pieces of the congruence lattice shared by the files of this module only.
#pragma once

#include "congruence/congruence.h"
#include "congruence/lattice_index.h"

// close_under_joins. `whole_lattice` says that the list holds every principal
// congruence of `algebra` (so its join closure is all of Con(A) and meets can be
// read from the join-irreducible bitsets). When `keep` is not null and the result
// is -1, it receives the representation of the lattice for meet_irreducibles_with.
[[nodiscard]] StatusCode close_under_joins_with(const Algebra& algebra, Algebra* lattice,
                                                ConList& list, bool whole_lattice,
                                                JoinLattice* keep);

// meet_irreducibles reading the covers from `lattice`, the complete representation
// of the congruence lattice `all` (same lines and result).
[[nodiscard]] StatusCode meet_irreducibles_with(const ConList& all, JoinLattice& lattice,
                                                ConList& result);

// Writes `lattice` (size m, two operations of m^2 values) to `path` in the
// algebra file layout, as write_algebra does but without its limit of 10,000,000
// values per operation. -1, or -2 after reporting ("Cannot open output file." /
// "Error writing file."); on failure the target is left as it was.
[[nodiscard]] StatusCode write_lattice(const char* path, const Algebra& lattice);
