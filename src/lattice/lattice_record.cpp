// The congruence lattice kept in memory: the members in the command's numbering,
// the principal ones first, the upper covers of every member and the
// meet-irreducibles, computed along the command's own path so that the lines
// written are the command's lines without those about files.
#include "lattice/lattice_internal.h"

using namespace lattice_internal;

namespace {

StatusCode fill_record(const Algebra& algebra, LatticeRecord& record) {
  StatusCode rc = all_principal_congruences(algebra, record.members);
  if (rc != STATUS_SUCCESS) return rc;
  record.principal_count = record.members.count;
  // The tabulated lattice, made only where the command makes it (its meets'
  // lines are logged), is of no use here and is dropped at once.
  JoinLattice representation;
  Algebra lattice;
  bool compact = false;
  rc = close_under_joins_with(algebra, &lattice, record.members, true, &representation, &compact);
  release_operations(lattice);
  if (rc != STATUS_SUCCESS) return rc;
  ConList meet_irreducible;
  return meet_irreducibles_with(record.members, representation, meet_irreducible, &record);
}

}  // namespace

StatusCode compute_lattice_record(const Algebra& algebra, LatticeRecord& record) {
  record = LatticeRecord{};
  StatusCode rc = fill_record(algebra, record);
  if (rc != STATUS_SUCCESS) record = LatticeRecord{};
  return rc;
}
