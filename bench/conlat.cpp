// Benchmark of \compute_congruence_lattice: a whole project run at verbosity 1
// with all four output files, on one core, for four algebras:
//   boolean7  the Boolean lattice 2^7 (seven 2-element lattices, 128 elements)
//   chains664 the product of chains 6 x 6 x 4 (144 elements, 8192 congruences)
//   chains555 the product of three 5-element chains (125 elements, 4096 congruences)
//   unary120  a permutation of 120 elements with several cycles (from
//             bench/workloads/conlat/unary120.alg)
// The products are built by chain_product (bench_support.h) with join and meet
// coordinatewise, elements in lexicographic order with the last coordinate fastest
// (the order of a direct product). Usage: bench_conlat [workload directory]; prints
// one line per algebra.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Runs the project <name>.par on <name>.alg with the console silenced; seconds.
double run_workload(const std::string& name, StatusCode& rc) {
  bench_support::write_lattice_project(name);
  std::fflush(stdout);
  int saved = dup(1);
  FILE* null = std::fopen("/dev/null", "w");
  dup2(fileno(null), 1);
  run_mode = RUN_MODE_CONSOLE;
  stop_flag.store(STOP_RUN);
  verbosity = 1;
  auto start = std::chrono::steady_clock::now();
  rc = run_project(name.c_str());
  auto stop = std::chrono::steady_clock::now();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(null);
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string source = argc > 1 ? argv[1] : "bench/workloads/conlat";
  char dir_template[] = "/tmp/bench_conlat_XXXXXX";
  if (mkdtemp(dir_template) == nullptr) return 1;
  std::string unary_path = source + "/unary120.alg";
  if (source[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) unary_path = std::string(cwd) + "/" + unary_path;
  }
  if (chdir(dir_template) != 0) return 1;
  struct Workload {
    const char* name;
    std::vector<int32_t> chains;
  };
  const Workload workloads[] = {{"boolean7", {2, 2, 2, 2, 2, 2, 2}},
                                {"chains664", {6, 6, 4}},
                                {"chains555", {5, 5, 5}},
                                {"unary120", {}}};
  std::printf("%-10s %6s %6s %12s %9s\n", "algebra", "n", "con", "lattice MB", "seconds");
  for (const Workload& w : workloads) {
    std::string name = w.name;
    if (w.chains.empty()) {
      std::string copy = "cp '" + unary_path + "' " + name + ".alg";
      if (std::system(copy.c_str()) != 0) {
        std::printf("%-10s missing %s\n", w.name, unary_path.c_str());
        continue;
      }
    } else {
      message_depth = 9;  // the writer's step line reaches no channel
      if (write_algebra((name + ".alg").c_str(), chain_product(w.chains)) != STATUS_SUCCESS)
        return 1;
    }
    int32_t n = 0;
    {
      FILE* f = std::fopen((name + ".alg").c_str(), "r");
      if (f != nullptr && std::fscanf(f, "%d", &n) != 1) n = 0;
      if (f != nullptr) std::fclose(f);
    }
    StatusCode rc = STATUS_FAILURE;
    double seconds = run_workload(name, rc);
    std::printf("%-10s %6d %6d %12.1f %9.3f%s\n", w.name, n, line_count(name + ".con") - 1,
                file_size(name + ".lat") / 1e6, seconds, rc == STATUS_SUCCESS ? "" : "  FAILED");
    std::fflush(stdout);
    for (const char* ext : {".alg", ".par", ".log", ".dat", ".lat", ".con", ".pri", ".mi"})
      std::remove((name + ext).c_str());
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory %.0f MB\n", usage.ru_maxrss / 1024.0);
  rmdir(dir_template);
  return 0;
}
