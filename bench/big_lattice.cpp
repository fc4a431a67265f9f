// Benchmark of \compute_congruence_lattice on lattices of thousands of members,
// where the join and meet tables and the lattice file are most of the work:
//   unary120p  a 120-element unary algebra whose operation is one random
//              permutation (Fisher-Yates driven by std::mt19937 with seed 117;
//              8811 congruences, a 741 MB lattice file)
//   chains10x5 the product of chains 10 x 5 as a lattice (50 elements, 8192
//              congruences, a 613 MB lattice file)
// Each project runs in a child process (whole command: the four output files at
// verbosity 1, the console silenced) at one thread and at the given thread
// count; the child's wall time and peak resident memory are measured. The
// reference is `dd if=/dev/zero bs=1M` writing a file of the lattice file's size
// in the same directory (so on the same disk), timed in the same round. Each
// figure is the best of the rounds; the ratios compare figures of one run.
// Targets: at most 4x the dd time on one thread and 2x at the thread count.
// Usage: bench_big_lattice [--threads N] [--repeats R] [--dir D] [NAME ...]
//   N defaults to every hardware thread, R to 3, D to /tmp.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/data.h"
#include "app/app.h"
#include "run/run.h"

using bench_support::chain_product;
using bench_support::file_size;
using bench_support::line_count;

namespace {

// The unary algebra on n elements whose one operation is a random permutation.
Algebra random_permutation_algebra(int32_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Algebra a;
  a.size = n;
  Operation op;
  op.arity = 1;
  op.table.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) op.table[static_cast<size_t>(i)] = i;
  for (int32_t i = n - 1; i > 0; --i)
    std::swap(op.table[static_cast<size_t>(i)],
              op.table[static_cast<size_t>(random() % static_cast<uint32_t>(i + 1))]);
  a.operations.push_back(op);
  return a;
}

struct Run {
  double seconds = 1e300;
  double peak_mb = 0;
  bool ok = false;
};

// Runs `child` in a child process; its wall time and peak resident memory.
template <class Child>
Run in_child(Child child) {
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  struct rusage usage;
  Run r;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_mb = usage.ru_maxrss / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The project <name>.par at `threads` threads in a child, the console on /dev/null.
Run run_project_child(const std::string& name, int32_t threads) {
  return in_child([&] {
    FILE* null = std::fopen("/dev/null", "w");
    if (null == nullptr) return 1;
    dup2(fileno(null), 1);
    dup2(fileno(null), 2);
    set_thread_count(threads);
    run_mode = RUN_MODE_CONSOLE;
    stop_flag.store(STOP_RUN);
    verbosity = 1;
    return run_project(name.c_str()) == STATUS_SUCCESS ? 0 : 1;
  });
}

// dd writing `megabytes` MB of zeros to `path`, as a user would time it.
Run run_dd(const std::string& path, long megabytes) {
  std::remove(path.c_str());
  std::string count = "count=" + std::to_string(megabytes);
  std::string of = "of=" + path;
  Run r = in_child([&] {
    FILE* null = std::fopen("/dev/null", "w");
    if (null != nullptr) dup2(fileno(null), 2);
    execlp("dd", "dd", "if=/dev/zero", of.c_str(), "bs=1M", count.c_str(), (char*)nullptr);
    return 127;
  });
  std::remove(path.c_str());
  return r;
}

void remove_outputs(const std::string& name) {
  for (const char* ext : {".lat", ".con", ".pri", ".mi", ".log", ".dat"})
    std::remove((name + ext).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int32_t threads = bench_support::hardware_threads();
  int32_t repeats = 3;
  std::string dir = "/tmp";
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      names.emplace_back(argv[i]);
    }
  }
  std::string work = dir + "/bench_big_lattice_XXXXXX";
  if (mkdtemp(work.data()) == nullptr || chdir(work.c_str()) != 0) return 1;
  struct Workload {
    const char* name;
    Algebra algebra;
  };
  Workload workloads[] = {{"unary120p", random_permutation_algebra(120, 117)},
                          {"chains10x5", chain_product({10, 5})}};
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 1) load[0] = -1;
  std::printf("best of %d; %d threads; load average %.1f at the start\n", repeats, threads,
              load[0]);
  std::printf("%-10s %5s %9s %8s | %8s %8s %7s | %8s %8s %7s\n", "algebra", "con", "file MB",
              "dd s", "1 thr s", "peak MB", "x dd", "N thr s", "peak MB", "x dd");
  int failures = 0;
  for (Workload& w : workloads) {
    if (!bench_support::wanted(names, w.name)) continue;
    std::string name = w.name;
    message_depth = 9;  // the writer's step line reaches no channel
    if (write_algebra((name + ".alg").c_str(), w.algebra) != STATUS_SUCCESS) return 1;
    bench_support::write_lattice_project(name);
    Run one, many, dd;
    long bytes = -1;
    int32_t members = -1;
    for (int32_t round = 0; round < repeats; ++round) {
      for (int32_t t : {1, threads}) {
        Run r = run_project_child(name, t);
        if (!r.ok) ++failures;
        Run& best = t == 1 ? one : many;
        if (r.seconds < best.seconds) best = r;
        if (bytes < 0) {
          bytes = file_size(name + ".lat");
          members = line_count(name + ".con") - 1;
        }
        remove_outputs(name);
        if (threads == 1) break;
      }
      Run r = run_dd("dd.ref", (bytes + (1 << 20) - 1) >> 20);
      if (r.ok && r.seconds < dd.seconds) dd = r;
    }
    if (threads == 1) many = one;
    std::printf("%-10s %5d %9.1f %8.3f | %8.3f %8.0f %7.2f | %8.3f %8.0f %7.2f%s\n", w.name,
                members, bytes / 1e6, dd.seconds, one.seconds, one.peak_mb,
                one.seconds / dd.seconds, many.seconds, many.peak_mb, many.seconds / dd.seconds,
                one.seconds <= 4 * dd.seconds && many.seconds <= 2 * dd.seconds ? ""
                                                                                : "  (target missed)");
    std::fflush(stdout);
    std::remove((name + ".alg").c_str());
    std::remove((name + ".par").c_str());
  }
  if (chdir("/") != 0 || rmdir(work.c_str()) != 0) return 1;
  if (failures > 0) std::printf("%d run(s) FAILED\n", failures);
  return failures == 0 ? 0 : 1;
}
