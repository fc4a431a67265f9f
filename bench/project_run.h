// Whole project runs for the benchmarks: a project in a folder of its own, run in a
// child process (console output dropped) at a given verbosity, timed by the wall
// clock with its peak resident memory; and the command blocks the TCT benchmarks
// share.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "run/run.h"

namespace bench_support {

inline const char kLatticeBlock[] =
    "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{a.alg}\n\\output_file{lat.alg}\n"
    "\\output_file{all.con}\n\\output_file{pri.con}\n\\output_file{mi.con}\n\\end_command\n";
inline const char kLabelBlock[] =
    "\\begin_command\n\\label_congruence_lattice\n\\algebra_file{a.alg}\n\\conlist_file{all.con}\n"
    "\\output_file{a.typ}\n\\end_command\n";

struct ProjectRun {
  double seconds = 0;
  long max_rss_kb = 0;
  bool ok = false;
};

// Runs project `name` in `dir` in a child process at verbosity `level`.
inline ProjectRun run_project_in(const std::string& dir, const char* name, int32_t level) {
  struct timeval start, end;
  gettimeofday(&start, nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(2);
    FILE* sink = fopen("/dev/null", "w");
    dup2(fileno(sink), 1);
    dup2(fileno(sink), 2);
    run_mode = RUN_MODE_CONSOLE;
    stop_flag = STOP_RUN;
    verbosity = level;
    _exit(run_project(name) == STATUS_SUCCESS ? 0 : 1);
  }
  int status = 0;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  gettimeofday(&end, nullptr);
  ProjectRun r;
  r.seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
              1e-6 * static_cast<double>(end.tv_usec - start.tv_usec);
  r.max_rss_kb = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// A new folder `name` under `root`.
inline std::string fresh_dir(const std::string& root, const std::string& name) {
  std::string dir = root + "/" + name;
  if (mkdir(dir.c_str(), 0700) != 0) perror(dir.c_str());
  return dir;
}

}  // namespace bench_support
