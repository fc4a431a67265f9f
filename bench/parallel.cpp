// Benchmark of the work shared out among threads: the speedup over one thread at 1,
// 2, 4, 8 threads and all hardware threads.
//   W3  the closure engine on the unary polynomials of a 6-element groupoid (bench
//       engine's W3): the identity and the six constants in A^6 generate all 46,656
//       maps, about 2.2e9 tuples.
// Each thread count runs in a child process of its own, `repeats` times (default 3),
// and the best time counts. Every run's vectors are checked against the one-thread
// run (a checksum of the whole list), so a speedup is never bought with a different
// result. Printed per row: threads, seconds, speedup, speedup per thread, and
// whether it meets 0.7 x the thread count (the target up to 8 threads).
//
//   bench_parallel [W3 ...] [--repeats N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "closure/closure.h"

using namespace bench_support;

namespace {

// W3 once at `threads` threads, quiet as inside a command at verbosity 0.
Timing run_w3(int32_t threads) {
  set_thread_count(threads);
  Algebra algebra;
  algebra.size = 6;
  Operation op;
  op.arity = 2;
  op.table = {1, 5, 0, 2, 1, 1, 5, 5, 5, 0, 2, 3, 4, 5, 1, 0, 0, 3,
              2, 4, 0, 3, 2, 4, 3, 0, 4, 2, 5, 4, 2, 2, 3, 3, 1, 3};
  algebra.operations.push_back(op);
  VectorList vectors;
  vectors.length = 6;
  for (int32_t c = 0; c < 6; ++c) vectors.data.insert(vectors.data.end(), 6, c);
  for (int32_t x = 0; x < 6; ++x) vectors.data.push_back(x);
  vectors.count = 7;
  verbosity = 0;
  message_depth = 1;
  run_mode = RUN_MODE_HOST;  // the console lines go to a host that drops them
  auto start = std::chrono::steady_clock::now();
  StatusCode rc = generate_subpower(algebra, vectors, nullptr, nullptr, nullptr);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc != STATUS_SUCCESS || vectors.count != 46656) {
    fprintf(stderr, "W3: the run ended with %d and %d vectors\n", rc, vectors.count);
    exit(1);
  }
  return {seconds, checksum_of(vectors)};
}

struct Workload {
  const char* name;
  Timing (*run)(int32_t threads);
};

int bench(const Workload& w, int32_t repeats) {
  const int32_t hardware = hardware_threads();
  const std::vector<int32_t> counts = thread_counts(hardware);
  Timing base{};
  int failures = 0;
  printf("%s  (%d hardware threads, best of %d)\n", w.name, hardware, repeats);
  printf("  threads   seconds   speedup   per thread   0.7 x threads\n");
  for (int32_t threads : counts) {
    Timing t{};
    bool measured = best_in_child(repeats, [&] { return w.run(threads); }, t);
    if (!usable_row(measured, threads, t, base, failures)) continue;
    const double speedup = base.seconds / t.seconds;
    const char* verdict = threads > 8 ? "-" : (speedup >= 0.7 * threads ? "met" : "missed");
    printf("  %7d   %7.3f   %6.2fx   %9.2f    %s\n", threads, t.seconds, speedup, speedup / threads,
           verdict);
    fflush(stdout);
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  const Workload workloads[] = {{"W3", run_w3}};
  int32_t repeats = 3;
  std::vector<std::string> names;
  read_arguments(argc, argv, repeats, names);
  int failures = 0;
  for (const Workload& w : workloads)
    if (wanted(names, w.name)) failures += bench(w, repeats);
  return failures == 0 ? 0 : 1;
}
