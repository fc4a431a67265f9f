// Benchmark of the closure engine on three fixed workloads, run at verbosity 0:
//   W1  a 3-element groupoid, three generators in A^9, 8,748 vectors;
//   W2  the 2-element majority operation, nine generators in A^12, 541 vectors;
//   W3  the unary polynomials of a 6-element groupoid: the identity and the six
//       constants in A^6 generate all 46,656 maps (about 2.2e9 tuples).
// Each workload runs in a child process of its own, so its peak resident memory is
// its own. Printed per workload: tuples tried, tuples per second, vectors
// generated, the bytes of the vectors and records, the heap still held after the
// run (the lists with their unused capacity), the most heap the run held at
// once (vectors, records, index and working arrays, including the moment a growing
// array is copied) and the growth of the peak resident memory.
//
//   bench_engine [W1|W2|W3 ...]      (all three when no name is given)
//
// The tuples tried are N^r summed over the operations of positive arity, N the
// final count: pass p tries H^r - L^r tuples, and the sum over the passes telescopes.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "closure/closure.h"

// Every allocation of the program is counted, so the engine's own memory (vectors,
// records, index, working arrays) can be read off exactly: the bytes live now and
// the most that were live at once.
namespace {
size_t live_bytes = 0;
size_t peak_bytes = 0;
}  // namespace

void* operator new(size_t size) {
  void* p = malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  live_bytes += malloc_usable_size(p);
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  live_bytes -= malloc_usable_size(p);
  free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

struct Workload {
  const char* name;
  int32_t size;
  int32_t arity;
  std::vector<int32_t> table;
  int32_t length;
  std::vector<int32_t> generators;  // count x length entries
};

std::vector<int32_t> majority_table() {
  std::vector<int32_t> table;
  for (int32_t z = 0; z < 2; ++z) {
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 2; ++x) table.push_back(x + y + z >= 2 ? 1 : 0);
    }
  }
  return table;
}

std::vector<int32_t> identity_and_constants(int32_t n) {
  std::vector<int32_t> rows;
  for (int32_t c = 0; c < n; ++c) rows.insert(rows.end(), static_cast<size_t>(n), c);
  for (int32_t x = 0; x < n; ++x) rows.push_back(x);
  return rows;
}

std::vector<Workload> workloads() {
  return {
      {"W1", 3, 2, {1, 2, 0, 0, 2, 2, 0, 1, 1}, 9,
       {0, 1, 2, 1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 2, 0, 2, 1, 2, 1, 2, 1, 1, 2, 2, 1, 0, 0}},
      {"W2", 2, 3, majority_table(), 12,
       {0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0,
        0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1,
        1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1,
        1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1,
        0, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0}},
      {"W3", 6, 2, {1, 5, 0, 2, 1, 1, 5, 5, 5, 0, 2, 3, 4, 5, 1, 0, 0, 3,
                    2, 4, 0, 3, 2, 4, 3, 0, 4, 2, 5, 4, 2, 2, 3, 3, 1, 3},
       6, identity_and_constants(6)},
  };
}

long peak_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs one workload and prints its line; the exit status tells the parent whether
// the run completed.
int run_workload(const Workload& w) {
  Algebra algebra;
  algebra.size = w.size;
  Operation op;
  op.arity = w.arity;
  op.table = w.table;
  algebra.operations.push_back(op);
  VectorList vectors;
  vectors.length = w.length;
  vectors.data = w.generators;
  vectors.count = static_cast<int32_t>(w.generators.size()) / w.length;
  ArgumentStructureList structures;
  // As inside \generate_subalgebra: the engine's section at depth 1, its vector
  // lines at depth 2, which verbosity 0 keeps from every channel. The console lines
  // at depth 1 go to a host that drops them.
  verbosity = 0;
  message_depth = 1;
  run_mode = RUN_MODE_HOST;
  FILE* quiet = fopen("/dev/null", "w");
  log_file = quiet;
  results_file = quiet;
  const long before = peak_kilobytes();
  const size_t live_before = live_bytes;
  peak_bytes = live_bytes;
  auto start = std::chrono::steady_clock::now();
  StatusCode rc = generate_subpower(algebra, vectors, &structures, nullptr, nullptr);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long after = peak_kilobytes();
  const double engine_peak = static_cast<double>(peak_bytes - live_before);
  const double held = static_cast<double>(live_bytes - live_before);
  log_file = nullptr;
  results_file = nullptr;
  fclose(quiet);
  if (rc != STATUS_SUCCESS) {
    fprintf(stderr, "%s: the run ended with %d\n", w.name, rc);
    return 1;
  }
  double tuples = std::pow(static_cast<double>(vectors.count), w.arity);
  double vector_bytes = static_cast<double>(vectors.count) * w.length * sizeof(int32_t);
  double record_bytes = static_cast<double>(structures.records.size()) * sizeof(ArgumentStructure) +
                        static_cast<double>(structures.arguments.size()) * sizeof(int32_t);
  const double data = vector_bytes + record_bytes;
  printf("%s  tuples %11.0f  %6.1f M tuples/s  %7.3f s  vectors %6d  vectors+records %7.1f KiB"
         "  held after %7.1f KiB (%.2fx)  peak heap %7.1f KiB (%.2fx)  peak RSS growth %6ld KiB\n",
         w.name, tuples, tuples / seconds / 1e6, seconds, vectors.count, data / 1024.0,
         held / 1024.0, held / data, engine_peak / 1024.0, engine_peak / data, after - before);
  fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  for (const Workload& w : workloads()) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i) wanted = wanted || strcmp(argv[i], w.name) == 0;
    if (!wanted) continue;
    pid_t child = fork();
    if (child == 0) _exit(run_workload(w));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
