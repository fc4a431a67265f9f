// The congruence lattices of the research algebras in tests/data/research with
// at most 60 elements, against their recorded facts: the set of congruences, the
// number of principal congruences and the number of meet-irreducibles.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "lattice/lattice_internal.h"
#include "congruence/congruence_test_support.h"

namespace {

using namespace cong_test;
using namespace lattice_internal;

// Checks computed congruence lattices in two ways: the first test calls the lattice functions
// directly in memory, the second writes a parameter file, runs it as a project and reads the
// output files back. Both take their expected counts from facts.tsv and their expected congruences
// from one .cons file per algebra. Congruences are compared as sets of text lines, so the order in
// which they are found does not matter.
struct Fact {
  std::string name;
  int32_t size = 0;
  int32_t congruences = 0;
  int32_t principals = 0;
  int32_t meet_irreducibles = 0;
};

// Without the environment variable the path is relative to the working directory of the process.
std::string research_dir() {
  const char* dir = std::getenv("TESQ_RESEARCH_DIR");
  return dir == nullptr ? std::string("tests/data/research") : std::string(dir);
}

// A file that cannot be opened gives an empty list; the tests notice this through their checks on
// the number of facts or of algebras run.
std::vector<Fact> read_facts(const std::string& path) {
  std::vector<Fact> facts;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Fact f;
    std::string ops, typeset;
    // The third column is read only to step over it to the counts behind it.
    fields >> f.name >> f.size >> ops >> f.congruences >> f.principals >> f.meet_irreducibles;
    facts.push_back(f);
  }
  return facts;
}

std::set<std::string> read_cons(const std::string& path) {
  std::set<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.insert(line);
  return lines;
}

// Two equal congruences would merge into one line here, so the callers also compare the number of
// congruences.
std::set<std::string> block_number_lines(const ConList& list) {
  std::set<std::string> lines;
  for (int32_t k = 0; k < list.count; ++k) {
    // The conversion works in place, so it gets a copy and the list keeps its own vectors.
    std::vector<int32_t> v(vector_at(list, k), vector_at(list, k) + list.length);
    to_block_numbers(list.length, v.data());
    std::string s;
    // Single blanks between the numbers and none at the end, as in "0 0 1", because whole lines
    // are compared with the file's text.
    for (size_t i = 0; i < v.size(); ++i) {
      if (i > 0) s.push_back(' ');
      s.append(std::to_string(v[i]));
    }
    lines.insert(s);
  }
  return lines;
}

TEST(SharedAlgebras, CongruenceLatticesMatchTheRecordedFacts) {
  std::string dir = research_dir();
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
    EXPECT_EQ(f.congruences, all.count);
    EXPECT_EQ(read_cons(dir + "/" + f.name + ".cons"), block_number_lines(all));
    EXPECT_EQ(2u, lattice.operations.size());
    ConList meet_irreducible;
    ASSERT_EQ(STATUS_SUCCESS, meet_irreducibles_with(all, representation, meet_irreducible));
    EXPECT_EQ(f.meet_irreducibles, meet_irreducible.count);
    ++checked;
  }
  // The fixed total makes the test fail if facts disappear from the table or the size filter lets
  // through a different number.
  EXPECT_EQ(463, checked);
}

// A few of them through the whole command, in a project of their own: the
// congruence-list files it writes against the facts.
TEST(SharedAlgebras, ThroughTheCommand) {
  std::string dir = research_dir();
  std::vector<Fact> facts = read_facts(dir + "/facts.tsv");
  const std::set<std::string> chosen = {"A4", "RE-C2-all_4", "C2C2C2C2sdpC3sdpC2", "Baker2"};
  // A writable array, since mkdtemp replaces the six X characters in place.
  char work[] = "/tmp/shared_command_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(work));
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(work));
  int run = 0;
  for (const Fact& f : facts) {
    if (chosen.count(f.name) == 0) continue;
    SCOPED_TRACE(f.name);
    // Mode "w" empties the file, so each algebra's command replaces the one before.
    FILE* par = std::fopen("p.par", "w");
    std::fprintf(par,
                 "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{%s/%s.alg}\n"
                 "\\output_file{l.alg}\n\\output_file{all.con}\n\\output_file{pri.con}\n"
                 "\\output_file{mi.con}\n\\end_command\n",
                 dir.c_str(), f.name.c_str());
    std::fclose(par);
    // The run settings are globals, so they are set again before each run.
    run_mode = RUN_MODE_HOST;
    host_result_sender = nullptr;
    host_progress_sender = nullptr;
    verbosity = 1;
    stop_flag = STOP_RUN;
    ASSERT_EQ(STATUS_SUCCESS, run_project("p"));
    LogCapture capture(0, 5);
    ConList all, principal, meet_irreducible;
    ASSERT_EQ(STATUS_SUCCESS, read_conlist("all.con", all, f.size));
    ASSERT_EQ(STATUS_SUCCESS, read_conlist("pri.con", principal, f.size));
    ASSERT_EQ(STATUS_SUCCESS, read_conlist("mi.con", meet_irreducible, f.size));
    EXPECT_EQ(read_cons(dir + "/" + f.name + ".cons"), block_number_lines(all));
    EXPECT_EQ(f.principals, principal.count);
    EXPECT_EQ(f.meet_irreducibles, meet_irreducible.count);
    Algebra lattice;
    ASSERT_EQ(STATUS_SUCCESS, read_algebra("l.alg", lattice));
    // The lattice is written as an algebra with one element per congruence, so its size is the
    // number of congruences.
    EXPECT_EQ(f.congruences, lattice.size);
    ++run;
  }
  // Each chosen name must occur in the facts; one that is missing would otherwise be passed over
  // silently.
  EXPECT_EQ(4, run);
  // rmdir removes only an empty directory, so the run's files go first.
  for (const char* name : {"p.par", "p.log", "p.dat", "l.alg", "all.con", "pri.con", "mi.con"})
    std::remove(name);
  ASSERT_EQ(0, chdir(cwd));
  rmdir(work);
}

}  // namespace
