// Allocation failures inside the congruence lattice: the principal congruences,
// the joins, the tabulated lattice and the lattice file.
#include <unistd.h>

#include "congruence/memory_failure_support.h"
#include "lattice/lattice_internal.h"

namespace {

using namespace memory_failure;
using namespace lattice_internal;

// close_under_joins with a lattice record, from an empty list: the principal
// congruences, the joins and the tabulated lattice. A shortage while the lattice
// is built drops it with "Not enough memory to store lattice join." or "... meet."
// and keeps the congruences; one while a new join is stored names the join.
TEST(MemoryFailure, CloseUnderJoins) {
  struct Case {
    const char* name;
    Algebra algebra;
    int32_t verbosity;
  };
  const Case kCases[] = {{"4-element set", set_without_operations(4), 0},
                         {"4-element set, verbose", set_without_operations(4), 3},
                         {"N5", n5_lattice(), 2},
                         {"2x3 chains", chain_product({2, 3}), 0}};
  std::set<std::string> failures, dropped;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> seen = fail_each_allocation(
        [&] {
          Outcome o;
          ConList list;
          Algebra lattice;
          armed = true;
          o.rc = close_under_joins(c.algebra, &lattice, list);
          armed = false;
          o.result = conlist_text(list);
          o.lattice_dropped = lattice.operations.empty();
          if (!o.lattice_dropped) o.lattice = lattice_text(lattice);
          return o;
        },
        c.verbosity, dropped);
    failures.insert(seen.begin(), seen.end());
  }
  EXPECT_TRUE(failures.contains("Not enough memory to store join congruence."));
  EXPECT_TRUE(failures.contains("Not enough memory to store join_table."));
  EXPECT_TRUE(dropped.contains("Not enough memory to store lattice join."));
  EXPECT_TRUE(dropped.contains("Not enough memory to store lattice meet."));
  for (const std::string& m : dropped) {
    SCOPED_TRACE(m);
    EXPECT_TRUE(m == "Not enough memory to store lattice join." ||
                m == "Not enough memory to store lattice meet." ||
                m == "Not enough memory to store meet congruence.");
  }
}

// The command's way to the lattice file: the compact writer straight from the
// join representation, or the tabulated lattice when the meet lines are logged.
// A shortage while the file is written drops the lattice (no file is left) with
// its memory message; the run goes on.
TEST(MemoryFailure, LatticeFileDropped) {
  char dir[] = "/tmp/lattice_memory_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  std::string path = std::string(dir) + "/l.alg";
  Algebra set4 = set_without_operations(4);
  std::set<std::string> dropped;
  for (int32_t v : {0, 3}) {
    SCOPED_TRACE(testing::Message() << "verbosity " << v);
    fail_each_allocation(
        [&] {
          std::remove(path.c_str());
          Outcome o;
          ConList list;
          Algebra lattice;
          JoinLattice representation;
          bool compact = false;
          armed = true;
          o.rc = all_principal_congruences(set4, list);
          if (o.rc == STATUS_SUCCESS)
            o.rc = close_under_joins_with(set4, &lattice, list, true, &representation, &compact);
          if (o.rc != STATUS_SUCCESS) {
            armed = false;
            return o;
          }
          if (compact) {
            o.rc = write_compact_lattice(path.c_str(), representation, list.count);
          } else if (!lattice.operations.empty()) {
            o.rc = write_lattice(path.c_str(), lattice);
          }
          armed = false;
          if (o.rc != STATUS_SUCCESS) return o;
          FILE* f = std::fopen(path.c_str(), "rb");
          o.lattice_dropped = f == nullptr;
          if (f != nullptr) {
            int ch;
            while ((ch = std::fgetc(f)) != EOF) o.lattice.push_back(static_cast<char>(ch));
            std::fclose(f);
          }
          return o;
        },
        v, dropped, "Cannot open output file.");
  }
  std::remove(path.c_str());
  EXPECT_EQ(0, rmdir(dir));
  EXPECT_TRUE(dropped.contains("Not enough memory to store lattice join."));
}

// The in-memory lattice: a shortage anywhere, covers included, fails with its
// memory message and leaves the record empty; one that only drops the tabulated
// lattice (when the meets' lines are logged) changes nothing in the record.
TEST(MemoryFailure, LatticeRecord) {
  const std::pair<const char*, int32_t> kCases[] = {{"N5", 0}, {"N5", 3}, {"2x3 chains", 0}};
  std::set<std::string> failures, dropped;
  for (const auto& [name, level] : kCases) {
    SCOPED_TRACE(testing::Message() << name << " at verbosity " << level);
    Algebra a = std::string(name) == "N5" ? n5_lattice() : chain_product({2, 3});
    std::set<std::string> seen = fail_each_allocation(
        [&] {
          Outcome o;
          LatticeRecord r;
          armed = true;
          o.rc = compute_lattice_record(a, r);
          armed = false;
          o.result = conlist_text(r.members) + "/" + std::to_string(r.principal_count) + "/" +
                     vector_text(r.cover_start.data(), r.cover_start.size()) + "/" +
                     vector_text(r.upper_covers.data(), r.upper_covers.size()) + "/" +
                     vector_text(r.meet_irreducible.data(), r.meet_irreducible.size());
          if (o.rc != STATUS_SUCCESS) {
            EXPECT_EQ("0:/0///", o.result);
          }
          return o;
        },
        level, dropped);
    failures.insert(seen.begin(), seen.end());
  }
  EXPECT_TRUE(failures.contains("Not enough memory to store join congruence."));
  EXPECT_TRUE(failures.contains("Not enough memory to order partitions."));
}

}  // namespace
