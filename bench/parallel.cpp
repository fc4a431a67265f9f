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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "closure/closure.h"

namespace {

struct Timing {
  double seconds;
  uint64_t checksum;
};

uint64_t checksum_of(const VectorList& list) {
  uint64_t sum = 1469598103934665603ull;
  for (int32_t x : list.data) sum = (sum ^ static_cast<uint32_t>(x)) * 1099511628211ull;
  return sum ^ static_cast<uint64_t>(list.count);
}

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

// Best of `repeats` runs in a child process; false when the child failed.
bool measure(const Workload& w, int32_t threads, int32_t repeats, Timing& best) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    Timing t{1e300, 0};
    for (int32_t r = 0; r < repeats; ++r) {
      Timing one = w.run(threads);
      if (one.seconds < t.seconds) t = one;
    }
    ssize_t written = write(pipe_ends[1], &t, sizeof t);
    _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 1);
  }
  close(pipe_ends[1]);
  ssize_t got = read(pipe_ends[0], &best, sizeof best);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got == static_cast<ssize_t>(sizeof best) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int bench(const Workload& w, int32_t repeats) {
  const int32_t hardware = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int32_t> counts = {1, 2, 4, 8};
  if (hardware != 1 && hardware != 2 && hardware != 4 && hardware != 8) counts.push_back(hardware);
  Timing base{};
  int failures = 0;
  printf("%s  (%d hardware threads, best of %d)\n", w.name, hardware, repeats);
  printf("  threads   seconds   speedup   per thread   0.7 x threads\n");
  for (int32_t threads : counts) {
    Timing t{};
    if (!measure(w, threads, repeats, t)) {
      printf("  %7d   failed\n", threads);
      ++failures;
      continue;
    }
    if (threads == 1) base = t;
    if (t.checksum != base.checksum) {
      printf("  %7d   DIFFERENT RESULT\n", threads);
      ++failures;
      continue;
    }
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
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
      repeats = std::max(1, atoi(argv[++i]));
    } else {
      names.emplace_back(argv[i]);
    }
  }
  int failures = 0;
  for (const Workload& w : workloads) {
    bool wanted = names.empty();
    for (const std::string& name : names) wanted = wanted || name == w.name;
    if (wanted) failures += bench(w, repeats);
  }
  return failures == 0 ? 0 : 1;
}
