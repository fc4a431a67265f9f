// The faster paths of the congruence commands (union-find Cg, the lattice kept in
// compact form, meets read row by row) are taken only where their inner lines
// reach no channel. At verbosity 5 every line of these commands is logged and the
// literal paths run, so the log at a lower verbosity must be exactly that log
// without its deeper lines, and the results file and every output file must not
// depend on the verbosity at all.
#include <unistd.h>

#include "app/app.h"
#include "congruence_test_support.h"
#include "file_text.h"

namespace {

using namespace cong_test;

// The lines of a log (each begins with its line feed) whose depth, the number of
// " ." markers in front, is at most `depth`; unindented lines are always kept.
std::string log_to_depth(const std::string& log, int32_t depth) {
  std::string kept;
  size_t at = 0;
  while (at < log.size()) {
    size_t next = log.find('\n', at + 1);
    if (next == std::string::npos) next = log.size();
    std::string line = log.substr(at, next - at);
    int32_t markers = 0;
    size_t p = line.empty() || line[0] != '\n' ? 0 : 1;
    while (line.compare(p, 2, " .") == 0) {
      ++markers;
      p += 2;
    }
    if (markers <= depth) kept += line;
    at = next;
  }
  return kept;
}

struct Run {
  StatusCode status = STATUS_FAILURE;
  std::string log, results;
  std::vector<std::string> outputs;
};

Run run_block(const std::string& block, const std::vector<const char*>& outputs,
              int32_t level) {
  FILE* par = std::fopen("p.par", "w");
  std::fputs(block.c_str(), par);
  std::fclose(par);
  for (const char* name : outputs) std::remove(name);
  std::remove("p.dat");
  run_mode = RUN_MODE_HOST;
  host_result_sender = nullptr;
  host_progress_sender = nullptr;
  verbosity = level;
  stop_flag = STOP_RUN;
  Run r;
  r.status = run_project("p");
  r.log = file_text("p.log");
  r.results = file_text("p.dat");
  for (const char* name : outputs) r.outputs.push_back(file_text(name));
  return r;
}

void expect_same_at_every_verbosity(const std::string& block,
                                    const std::vector<const char*>& outputs) {
  Run full = run_block(block, outputs, 5);
  for (int32_t level = 0; level <= 4; ++level) {
    SCOPED_TRACE(testing::Message() << "verbosity " << level);
    Run r = run_block(block, outputs, level);
    EXPECT_EQ(full.status, r.status);
    EXPECT_EQ(log_to_depth(full.log, level), r.log);
    EXPECT_EQ(full.results, r.results);
    EXPECT_EQ(full.outputs, r.outputs);
  }
}

void write_algebra_text(const char* name, const Algebra& a) {
  FILE* f = std::fopen(name, "w");
  std::fputs(algebra_text(a).c_str(), f);
  std::fclose(f);
}

struct WorkDir {
  char path[32] = "/tmp/cong_verbosity_XXXXXX";
  char cwd[4096] = {0};
  WorkDir() {
    EXPECT_NE(nullptr, mkdtemp(path));
    EXPECT_NE(nullptr, getcwd(cwd, sizeof cwd));
    EXPECT_EQ(0, chdir(path));
  }
  ~WorkDir() {
    for (const char* name : {"p.par", "p.log", "p.dat", "a.alg", "pairs.p1", "cg.con", "l.alg",
                             "all.con", "pri.con", "mi.con"})
      std::remove(name);
    EXPECT_EQ(0, chdir(cwd));
    rmdir(path);
  }
};

const char kLatticeBlock[] =
    "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{a.alg}\n"
    "\\output_file{l.alg}\n\\output_file{all.con}\n\\output_file{pri.con}\n"
    "\\output_file{mi.con}\n\\end_command\n";

TEST(Verbosity, LatticeLinesAndFilesAgreeAtEveryVerbosity) {
  WorkDir dir;
  std::mt19937 rng(2718);
  std::vector<Algebra> algebras = {chain_lattice(4), m3_lattice(), n5_lattice(),
                                   cyclic_group(6)};
  Algebra bare;  // no operations: every partition is a congruence
  bare.size = 4;
  algebras.push_back(bare);
  algebras.push_back(chain_lattice(1));
  for (int32_t k = 0; k < 6; ++k) algebras.push_back(random_algebra(rng, 2 + k % 3, 2, 2));
  for (const Algebra& a : algebras) {
    SCOPED_TRACE(algebra_text(a));
    write_algebra_text("a.alg", a);
    expect_same_at_every_verbosity(kLatticeBlock, {"l.alg", "all.con", "pri.con", "mi.con"});
  }
}

TEST(Verbosity, GeneratedCongruenceAgreesAtEveryVerbosity) {
  WorkDir dir;
  write_algebra_text("a.alg", cyclic_group(6));
  const char* kPairFiles[] = {"2,2\n\n0, 2\n4, 4\n", "0,2\n\n", "2,2\n\n1, 3\n1, 3\n"};
  for (const char* pairs : kPairFiles) {
    SCOPED_TRACE(pairs);
    FILE* f = std::fopen("pairs.p1", "w");
    std::fputs(pairs, f);
    std::fclose(f);
    expect_same_at_every_verbosity(
        "\\begin_command\n\\generate_congruence\n\\algebra_file{a.alg}\n"
        "\\vectorlist_file{pairs.p1}\n\\output_file{cg.con}\n\\end_command\n",
        {"cg.con"});
  }
}

}  // namespace
