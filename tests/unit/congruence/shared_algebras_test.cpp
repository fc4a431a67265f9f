// The congruence lattices of the research algebras of the shared collection with
// at most 60 elements, against their recorded facts: the set of congruences, the
// number of principal congruences and the number of meet-irreducibles.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "congruence/lattice_internal.h"
#include "congruence_test_support.h"

namespace {

using namespace cong_test;

struct Fact {
  std::string name;
  int32_t size = 0;
  int32_t congruences = 0;
  int32_t principals = 0;
  int32_t meet_irreducibles = 0;
};

std::string shared_dir() {
  const char* dir = std::getenv("TESQ_SHARED_DIR");
  return dir == nullptr ? std::string("/work/shared") : std::string(dir);
}

// A file that cannot be opened gives an empty list, which the caller's size check turns into a
// failure.
std::vector<Fact> read_facts(const std::string& path) {
  std::vector<Fact> facts;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Fact f;
    std::string ops, typeset;
    // Extraction splits at whitespace, tabs included. The third column is read only to step over
    // it, and whatever follows the sixth is ignored.
    fields >> f.name >> f.size >> ops >> f.congruences >> f.principals >> f.meet_irreducibles;
    facts.push_back(f);
  }
  return facts;
}

// A set makes the comparison independent of the order in which the congruences were recorded or
// computed.
std::set<std::string> read_cons(const std::string& path) {
  std::set<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.insert(line);
  return lines;
}

std::set<std::string> block_number_lines(const ConList& list) {
  std::set<std::string> lines;
  for (int32_t k = 0; k < list.count; ++k) {
    // Work on a copy, because to_block_numbers rewrites its vector in place and the list itself is
    // still needed afterwards. The entries are joined by single spaces with none at the end, since
    // the lines are compared as exact text.
    std::vector<int32_t> v(vector_at(list, k), vector_at(list, k) + list.length);
    to_block_numbers(list.length, v.data());
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
      if (i > 0) s.push_back(' ');
      s.append(std::to_string(v[i]));
    }
    lines.insert(s);
  }
  return lines;
}

TEST(SharedAlgebras, CongruenceLatticesMatchTheRecordedFacts) {
  std::string dir = shared_dir() + "/algebras";
  std::vector<Fact> facts = read_facts(dir + "/facts.tsv");
  ASSERT_GT(facts.size(), 400u) << "facts.tsv not found in " << dir;
  int checked = 0;
  for (const Fact& f : facts) {
    if (f.size > 60) continue;
    SCOPED_TRACE(f.name);
    LogCapture capture(0, 3);
    Algebra a;
    ASSERT_EQ(STATUS_SUCCESS, read_algebra((dir + "/" + f.name + ".alg").c_str(), a));
    ConList all;
    ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(a, all));
    // This count has to be checked now: the join closure below extends the same list from the
    // principal congruences to all of them.
    EXPECT_EQ(f.principals, all.count);
    JoinLattice representation;
    Algebra lattice;
    ASSERT_EQ(STATUS_SUCCESS, close_under_joins_with(a, &lattice, all, true, &representation));
    // The count is checked besides the set of lines, since a congruence listed twice would vanish
    // in the set.
    EXPECT_EQ(f.congruences, all.count);
    EXPECT_EQ(read_cons(dir + "/" + f.name + ".cons"), block_number_lines(all));
    EXPECT_EQ(2u, lattice.operations.size());
    ConList meet_irreducible;
    // Needs the representation filled by close_under_joins_with for this same list, so it must
    // come after that call.
    ASSERT_EQ(STATUS_SUCCESS, meet_irreducibles_with(all, representation, meet_irreducible));
    EXPECT_EQ(f.meet_irreducibles, meet_irreducible.count);
    ++checked;
  }
  // The exact number keeps a shortened collection or a changed size limit from passing unnoticed
  // with fewer algebras tested.
  EXPECT_EQ(463, checked);
}

}  // namespace
