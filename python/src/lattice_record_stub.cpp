// TEMPORARY until the lattice module's record lands.
#include "lattice_record_stub.h"
#include "congruence/congruence.h"
StatusCode compute_lattice_record(const Algebra& algebra, LatticeRecord& record) {
  record = LatticeRecord{};
  StatusCode rc = all_principal_congruences(algebra, record.members);
  if (rc != STATUS_SUCCESS) return rc;
  // Must be read before close_under_joins, which works on the same list; afterwards the count
  // takes in the joins as well.
  record.principal_count = record.members.count;
  rc = close_under_joins(algebra, nullptr, record.members);
  if (rc != STATUS_SUCCESS) return rc;
  const int32_t m = record.members.count, n = record.members.length;
  std::vector<char> leq(static_cast<size_t>(m) * m);
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b)
      leq[a * m + b] = partition_leq(n, vector_at(record.members, a), vector_at(record.members, b)) == YES;
  record.cover_start.push_back(0);
  for (int32_t a = 0; a < m; ++a) {
    int32_t covers = 0;
    for (int32_t b = 0; b < m; ++b) {
      if (a == b || !leq[a * m + b]) continue;
      // b covers a when no third member lies between them. In a chain 0 < 1 < 2 the pair (0, 2) is
      // dropped because c = 1 lies between.
      bool cover = true;
      for (int32_t c = 0; c < m && cover; ++c)
        if (c != a && c != b && leq[a * m + c] && leq[c * m + b]) cover = false;
      if (cover) { record.upper_covers.push_back(b); ++covers; }
    }
    // Pushed even when a has no covers, so cover_start ends with m + 1 entries and a + 1 is a
    // valid index for every member.
    record.cover_start.push_back(static_cast<int32_t>(record.upper_covers.size()));
    if (covers <= 1) record.meet_irreducible.push_back(a);
  }
  return STATUS_SUCCESS;
}
