// Benchmark of the labelling of a congruence lattice on several threads: the
// speedup of label_congruence_lattice over one thread at 1, 2, 4, 8 threads and all
// hardware threads, for
//   S4        the symmetric group on four letters (24 elements, 4 congruences)
//   chains664 the product of chains 6 x 6 x 4 as a lattice (144 elements, 8192
//             congruences)
// The congruence list is computed once; each thread count then labels it in a child
// process of its own, `repeats` times (default 3), the best time counting, quiet as
// inside a command at verbosity 1. Every run's labels are checked against the
// one-thread run (a checksum of the label list), so a speedup is never bought with
// a different result.
//
//   bench_parallel_label [S4|chains664 ...] [--repeats N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "congruence/congruence.h"
#include "lattice/lattice.h"
#include "tct/tct.h"

using namespace bench_support;

namespace {

Operation binary_table(int32_t n, int32_t (*f)(int32_t, int32_t, const void*), const void* data) {
  Operation op;
  op.arity = 2;
  op.table.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) op.table[static_cast<size_t>(x + n * y)] = f(x, y, data);
  return op;
}

// The symmetric group on four letters with multiplication, inverse and identity.
Algebra s4() {
  std::vector<std::vector<int32_t>> elements;
  std::vector<int32_t> p = {0, 1, 2, 3};
  do elements.push_back(p);
  while (std::next_permutation(p.begin(), p.end()));
  const int32_t n = static_cast<int32_t>(elements.size());
  auto index_of = [&](const std::vector<int32_t>& q) {
    return static_cast<int32_t>(std::find(elements.begin(), elements.end(), q) - elements.begin());
  };
  Algebra a;
  a.size = n;
  Operation mult;
  mult.arity = 2;
  Operation inverse;
  inverse.arity = 1;
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) {
      std::vector<int32_t> r(4);
      for (size_t i = 0; i < 4; ++i)
        r[i] = elements[static_cast<size_t>(x)]
                       [static_cast<size_t>(elements[static_cast<size_t>(y)][i])];
      mult.table.push_back(index_of(r));
    }
  for (int32_t x = 0; x < n; ++x) {
    std::vector<int32_t> r(4);
    for (int32_t i = 0; i < 4; ++i)
      r[static_cast<size_t>(elements[static_cast<size_t>(x)][static_cast<size_t>(i)])] = i;
    inverse.table.push_back(index_of(r));
  }
  Operation identity;
  identity.arity = 0;
  identity.table = {0};
  a.operations = {mult, inverse, identity};
  return a;
}

const int32_t kLengths[3] = {6, 6, 4};

int32_t chains_op(int32_t x, int32_t y, const void* data) {
  const bool take_max = *static_cast<const bool*>(data);
  int32_t r = 0;
  int32_t weight = 1;
  for (int32_t l : kLengths) {
    const int32_t a = x % l;
    const int32_t b = y % l;
    x /= l;
    y /= l;
    r += weight * (take_max ? std::max(a, b) : std::min(a, b));
    weight *= l;
  }
  return r;
}

Algebra chains664() {
  Algebra a;
  a.size = 6 * 6 * 4;
  const bool meet = false;
  const bool join = true;
  a.operations = {binary_table(a.size, chains_op, &meet), binary_table(a.size, chains_op, &join)};
  return a;
}

void be_quiet() {
  verbosity = 1;
  run_mode = RUN_MODE_HOST;  // the console lines go to a host that drops them
  host_result_sender = nullptr;
  host_progress_sender = nullptr;
}

struct Workload {
  const char* name;
  Algebra (*make)();
  Algebra algebra;
  ConList congruences;
};

// The labelling once at `threads` threads, at the depth of the command's section.
Timing run_label(const Workload& w, int32_t threads) {
  set_thread_count(threads);
  be_quiet();
  message_depth = 1;
  TypeLabelList labels;
  auto start = std::chrono::steady_clock::now();
  StatusCode rc = label_congruence_lattice(w.algebra, w.congruences, labels);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc != STATUS_SUCCESS) {
    fprintf(stderr, "%s: the labelling ended with %d\n", w.name, rc);
    exit(1);
  }
  return {seconds, checksum_of(labels)};
}

int bench(Workload& w, int32_t repeats) {
  w.algebra = w.make();
  be_quiet();
  // One thread here: pool threads started before a fork would be missing in the child.
  set_thread_count(1);
  message_depth = 5;
  if (close_under_joins(w.algebra, nullptr, w.congruences) != STATUS_SUCCESS) {
    printf("%s: the congruence lattice failed\n", w.name);
    return 1;
  }
  const int32_t hardware = hardware_threads();
  const std::vector<int32_t> counts = thread_counts(hardware);
  Timing base{};
  int failures = 0;
  printf("%s: labelling %d congruences  (%d hardware threads, best of %d)\n", w.name,
         w.congruences.count, hardware, repeats);
  printf("  threads   seconds   speedup   per thread\n");
  for (int32_t threads : counts) {
    Timing t{};
    bool measured = best_in_child(repeats, [&] { return run_label(w, threads); }, t);
    if (!usable_row(measured, threads, t, base, failures)) continue;
    const double speedup = base.seconds / t.seconds;
    printf("  %7d   %7.4f   %6.2fx   %9.2f\n", threads, t.seconds, speedup, speedup / threads);
    fflush(stdout);
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  Workload workloads[] = {{"S4", s4, {}, {}}, {"chains664", chains664, {}, {}}};
  int32_t repeats = 3;
  std::vector<std::string> names;
  read_arguments(argc, argv, repeats, names);
  int failures = 0;
  for (Workload& w : workloads)
    if (wanted(names, w.name)) failures += bench(w, repeats);
  return failures == 0 ? 0 : 1;
}
