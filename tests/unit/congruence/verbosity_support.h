// Runs of a one-command project at every verbosity. The faster paths of the
// congruence commands (union-find Cg, the lattice kept in compact form, meets read
// row by row) are taken only where their inner lines reach no channel. At
// verbosity 5 every line of these commands is logged and the literal paths run,
// so the log at a lower verbosity must be exactly that log without its deeper
// lines, and the results file and every output file must not depend on the
// verbosity at all.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "congruence/congruence_test_support.h"
#include "congruence/file_text.h"

namespace verbosity_test {

using namespace cong_test;

// The lines of a log (each begins with its line feed) whose depth, the number of
// " ." markers in front, is at most `depth`; unindented lines are always kept.
inline std::string log_to_depth(const std::string& log, int32_t depth) {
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

inline Run run_block(const std::string& block, const std::vector<const char*>& outputs,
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

inline void expect_same_at_every_verbosity(const std::string& block,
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

inline void write_algebra_text(const char* name, const Algebra& a) {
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

}  // namespace verbosity_test
