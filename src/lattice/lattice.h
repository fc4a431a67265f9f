// The congruence lattice of a finite algebra: its principal congruences, the
// closure of a congruence list under joins, the table of meets, and the command
// that writes the lattice and its lists.
//
// The numbers of the congruences of a lattice are fixed by the order in which
// they are found: the principal congruences Cg(0,0), Cg(0,1), ..., Cg(n-2,n-1),
// then the joins, pass by pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "congruence/congruence.h"
#include "data/data.h"

// Sets `list` to length n and fills it with the distinct principal congruences in
// discovery order (C0 = Cg(0,0), the zero congruence), writing one line per pair.
// -1; -21 interrupted; -2 failure (reported; the list is then released).
[[nodiscard]] StatusCode all_principal_congruences(const Algebra& algebra, ConList& list);

// Closes `list` under joins, appending every new congruence in discovery order;
// runs all_principal_congruences first when the list is empty. When `lattice` is
// not null and the lattice can be completed, it receives the congruence lattice as
// an algebra of size m with operation 0 = join and operation 1 = meet (entries are
// congruence numbers); a lattice that cannot be completed (no memory, a meet not
// on the list, a stop request during the meets) is left without operations and
// the result is still -1. -1; -21 interrupted; -2 failure (reported; the list is
// then released).
[[nodiscard]] StatusCode close_under_joins(const Algebra& algebra, Algebra* lattice, ConList& list);

// Fills `meet_table` (m*m entries, m = list.count, already sized by the caller)
// with the numbers of the meets of the congruences of `list`, entry a + m*b for
// Ca ^ Cb. -1; -21 interrupted; -2 when a meet is not on the list (reported with
// "This set of partitions is not closed under meet.") or on memory failure.
[[nodiscard]] StatusCode compute_meets(std::vector<int32_t>& meet_table, const ConList& list);

// The congruence lattice of an algebra, numbered as \compute_congruence_lattice
// numbers it.
struct LatticeRecord {
  ConList members;                    // all congruences, discovery order
  int32_t principal_count = 0;        // members 0 .. principal_count-1 are the principal ones
  std::vector<int32_t> cover_start;   // m+1 offsets into upper_covers
  std::vector<int32_t> upper_covers;  // the upper covers of member i, ascending:
                                      // upper_covers[cover_start[i] .. cover_start[i+1])
  std::vector<int32_t> meet_irreducible;  // member numbers with at most one upper cover,
                                          // ascending (the command's meet-irred list)
};

// Fills `record` (its previous content dropped) with the congruence lattice of
// `algebra`, writing the lines \compute_congruence_lattice writes for its
// principal congruences, joins, meets and meet-irreducibles, and none about
// files. No table of m^2 entries is held unless the command would hold one (when
// the meets' lines reach a channel). -1; -21 interrupted; -2 failure (reported).
// On -21 and -2 the record is left empty.
[[nodiscard]] StatusCode compute_lattice_record(const Algebra& algebra, LatticeRecord& record);

// ---------------------------------------------------------------------------
// Command handler, with its help text (always-class lines).
// ---------------------------------------------------------------------------
[[nodiscard]] StatusCode command_compute_congruence_lattice(FILE* parameter_file);
void help_compute_congruence_lattice();
