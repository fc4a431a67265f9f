// Allocation failures everywhere in a run: this program replaces the global
// operator new so that, once armed, exactly the k-th allocation throws
// std::bad_alloc. Each project is first run unarmed to count its allocations,
// then once for every k (or for a spread of k when there are many). Whatever
// allocation fails, no exception may leave run_project, no project file may stay
// open, and a failing run must end with "Calculation terminated on error." after
// reporting why; a run may still succeed where a failed allocation only costs
// output (a partition printed as a vector, a lattice dropped, a term left out).
#include <gtest/gtest.h>

#include <execinfo.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/failing_new.h"
#include "project_fixture.h"
#include "app/app.h"
#include "run/run.h"

namespace {

using namespace failing_new;

int maximum(int x, int y, int) { return x > y ? x : y; }
int nand(int x, int y, int) { return x == 1 && y == 1 ? 0 : 1; }
int identity(int x, int) { return x; }

const char kEnginePar[] =
    "\\begin_command\n\\generate_subalgebra\n\\algebra_file{nand.alg}\n"
    "\\vectorlist_file{g.p1}\n\\output_file{s.p1}\n\\end_command\n";
const char kLatticePar[] =
    "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{set4.alg}\n"
    "\\output_file{l.alg}\n\\output_file{l.con}\n\\output_file{p.con}\n\\output_file{m.con}\n"
    "\\end_command\n";
const char kTypePar[] =
    "\\begin_command\n\\compute_type\n\\algebra_file{chain.alg}\n"
    "\\congruence{\\zero_congruence{}}\n\\congruence{\\conlist_file{c.con}\\number{0}}\n"
    "\\end_command\n"
    "\\begin_command\n\\compute_type\n\\algebra_file{nand.alg}\n"
    "\\congruence{\\zero_congruence{}}\n\\congruence{\\one_congruence{}}\n\\end_command\n";
const char kLabelPar[] =
    "\\begin_command\n\\label_congruence_lattice\n\\algebra_file{chain.alg}\n"
    "\\conlist_file{all.con}\n\\output_file{l.typ}\n\\end_command\n";

// End-to-end cases in which a std::bad_alloc once left run_project: from
// command_generate_congruence, from principal_congruence_using at verbosity 3 and
// more, and from write_lattice. They run in a test of their own.
const char* const kKnownFaults[] = {
    "congruence/generate_cyclic_group",  "congruence/generate_no_pairs",
    "congruence/generate_reversed_and_diagonal_pairs",
    "lattice/three_chain_verbosity_3",
    "tct/label_after_lattice",           "run/verbosity_3x_with_block",
};

bool known_fault(const std::string& name) {
  for (const char* c : kKnownFaults) {
    if (name == c) return true;
  }
  return false;
}

// Projects of up to this many allocations try each; larger ones the first 200 and
// then about kSpread more, evenly spread.
constexpr long kEveryAllocation = 4000;
constexpr long kSpread = 2000;

class AllocationFailure : public ProjectDirectory {
 protected:
  void SetUp() override {
    ProjectDirectory::SetUp();
    write_file("nand.alg", binary_algebra(2, nand));
    write_file("g.p1", "3,5\n\n0, 1, 0, 1, 0\n0, 0, 1, 1, 0\n0, 0, 0, 0, 1\n");
    write_file("set4.alg", unary_algebra(4, identity));
    write_file("chain.alg", binary_algebra(4, maximum));
    // Blocks {0,1,2}{3}, then every congruence of the four-element chain
    // semilattice (the interval partitions).
    write_file("c.con", "4,0\n,0,0,0,1\n");
    std::string all = "4,0\n";
    for (int cuts = 0; cuts < 8; ++cuts) {
      int block = 0;
      all += ",0";
      for (int i = 1; i < 4; ++i) {
        if (cuts & (1 << (i - 1))) ++block;
        all += ',';
        all += std::to_string(block);
      }
      all += "\n";
    }
    write_file("all.con", all);
    run_mode = RUN_MODE_HOST;
    host_progress_sender = nullptr;
    host_result_sender = nullptr;
    verbosity = 2;
  }

  // Runs the project with the k-th allocation failing (k = 0: none); the result,
  // or 1 when an exception left run_project.
  StatusCode run_failing(long k, const char* project = "p") {
    stop_flag.store(STOP_RUN);
    allocation_count = 0;
    fail_at = k;
    fired = false;
    record_backtrace = true;
    armed = true;
    StatusCode rc;
    try {
      rc = run_project(project);
    } catch (...) {
      rc = 1;
    }
    armed = false;
    return rc;
  }

  // Runs `par` once for every allocation it makes (or a spread of them) with that
  // allocation failing, and checks how each run ends.
  void fail_each_allocation(const char* name, const char* par) {
    write_file("p.par", par);
    fail_each_allocation_of(name, "p");
  }

  // The same for every end-to-end case below tests/e2e/<group> that succeeds, each
  // run in a copy of its input folder; the cases of kKnownFaults only, or all others.
  void fail_each_allocation_in_cases(const std::string& group, bool known_faults = false) {
    namespace fs = std::filesystem;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TESQ_E2E_DIR) / group)) {
      if (entry.path().filename() == "cmd") cases.push_back(entry.path().parent_path());
    }
    std::sort(cases.begin(), cases.end());
    int copies = 0;
    for (const fs::path& c : cases) {
      std::ifstream status(c / "expected" / "status");
      int expected_status = -1;
      status >> expected_status;
      std::ifstream cmd(c / "cmd");
      std::string project;
      int32_t case_verbosity = 2;
      cmd >> project >> case_verbosity;
      if (expected_status != 0 || project.empty() || !fs::is_directory(c / "in")) continue;
      std::string name = c.lexically_relative(TESQ_E2E_DIR).string();
      if (known_fault(name) != known_faults) continue;
      fs::path work = fs::path(directory_) / std::to_string(++copies);
      fs::copy(c / "in", work, fs::copy_options::recursive);
      ASSERT_EQ(0, chdir(work.c_str()));
      verbosity = case_verbosity;
      fail_each_allocation_of(name, project.c_str());
      verbosity = 2;
      ASSERT_EQ(0, chdir(directory_.c_str()));
    }
  }

  void fail_each_allocation_of(const std::string& name, const char* project) {
    std::string log_name = std::string(project) + ".log";
    ASSERT_EQ(STATUS_SUCCESS, run_failing(0, project)) << name << "\n" << read_file(log_name);
    const long total = allocation_count;
    const long step = total <= kEveryAllocation ? 1 : total / kSpread;
    int failures_seen = 0;
    for (long k = 1; k <= total; k += (k < 200 ? 1 : step)) {
      StatusCode rc = run_failing(k, project);
      if (!fired) continue;
      std::string log = read_file(log_name);
      std::string trace = name;
      trace += ", allocation ";
      trace += std::to_string(k);
      trace += " of ";
      trace += std::to_string(total);
      trace += ":\n";
      trace += log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
      if (rc == 1) {
        std::string where;
        char** names = backtrace_symbols(fired_at, fired_depth);
        for (int i = 2; names != nullptr && i < fired_depth; ++i) {
          where += names[i];
          where += '\n';
        }
        free(names);
        ADD_FAILURE() << "std::bad_alloc left run_project; " << trace << "\nthrown at:\n" << where;
        if (log_file != nullptr) fclose(log_file);
        if (results_file != nullptr) fclose(results_file);
        log_file = results_file = nullptr;
        if (++failures_seen > 5) break;
        continue;
      }
      EXPECT_EQ(nullptr, log_file) << trace;
      EXPECT_EQ(nullptr, results_file) << trace;
      if (rc != STATUS_SUCCESS) {
        bool ends_on_error = log.ends_with("!! Calculation terminated on error.\n");
        bool reported = log.find("\n!! ", 0) < log.rfind("\n!! Calculation terminated");
        // The dispatcher's last net catches what a command failed to report itself.
        bool caught_by_net = log.find("Not enough memory to complete the command.") != std::string::npos;
        EXPECT_TRUE(ends_on_error && reported) << "rc " << rc << "; " << trace;
        EXPECT_FALSE(caught_by_net) << "rc " << rc << "; " << trace;
        if (!(ends_on_error && reported) && ++failures_seen > 5) break;
      }
    }
  }
};

TEST_F(AllocationFailure, Engine) { fail_each_allocation("engine", kEnginePar); }
TEST_F(AllocationFailure, TypeOfAQuotient) { fail_each_allocation("type", kTypePar); }
// Disabled until the labelling catches every failed allocation: a std::bad_alloc
// still leaves label_congruence_lattice.
TEST_F(AllocationFailure, CongruenceLattice) {
  fail_each_allocation("congruence lattice", kLatticePar);
}
TEST_F(AllocationFailure, Labelling) { fail_each_allocation("labelling", kLabelPar); }

// Every successful end-to-end case, by group.
TEST_F(AllocationFailure, EndToEndClosure) { fail_each_allocation_in_cases("closure"); }
TEST_F(AllocationFailure, EndToEndCongruence) { fail_each_allocation_in_cases("congruence"); }
TEST_F(AllocationFailure, EndToEndLattice) { fail_each_allocation_in_cases("lattice"); }
TEST_F(AllocationFailure, EndToEndConstruct) { fail_each_allocation_in_cases("construct"); }
TEST_F(AllocationFailure, EndToEndCommutator) { fail_each_allocation_in_cases("commutator"); }
TEST_F(AllocationFailure, EndToEndTct) { fail_each_allocation_in_cases("tct"); }
TEST_F(AllocationFailure, EndToEndRun) { fail_each_allocation_in_cases("run"); }
TEST_F(AllocationFailure, EndToEndKnownFaults) {
  fail_each_allocation_in_cases("", true);
}

}  // namespace
