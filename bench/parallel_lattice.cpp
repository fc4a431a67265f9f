// Benchmark of the congruence lattice on several threads: the product of chains
// 6 x 6 x 4 (144 elements, 8192 congruences) at 1, 2, 4, 8 and all hardware
// threads. For each count it times, best of three,
//   principal  all principal congruences (10297 pairs)
//   joins      the join passes up to the whole lattice
//   tables     every row of the join and meet tables, as the lattice writer reads them
//   lattice    the three above in one run: the computation of the lattice
//   project    the whole \compute_congruence_lattice project with its four output
//              files (the lattice file is 626 MB, so this figure includes the disk)
// and prints seconds and the speedup over one thread (each column its best run).
// Then, at 1 thread and at 4, the in-memory record of the lattice
// (compute_lattice_record: members, covers, meet-irreducibles) against
// close_under_joins from an empty list (the members alone), best of three each,
// and their ratio, for chains 6x6x4 and for the set of 8 elements without
// operations (its 4140 partitions, 28 join-irreducibles and many covers each).
// With --record only that comparison is run.
// Usage: bench_parallel_lattice [--record]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "lattice/lattice_internal.h"
#include "app/app.h"
#include "run/run.h"

using namespace lattice_internal;
using bench_support::chain_product;
using bench_support::hardware_threads;
using bench_support::thread_counts;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Times {
  double principal = 1e9, joins = 1e9, tables = 1e9, lattice = 1e9, project = 1e9;
};

void time_phases(const Algebra& a, Times& t) {
  message_depth = 1;
  ConList all;
  auto start = std::chrono::steady_clock::now();
  if (all_principal_congruences(a, all) != STATUS_SUCCESS) std::exit(1);
  double principal = seconds_since(start);
  t.principal = std::min(t.principal, principal);
  JoinLattice keep;
  Algebra lattice;
  bool compact = false;
  start = std::chrono::steady_clock::now();
  if (close_under_joins_with(a, &lattice, all, true, &keep, &compact) != STATUS_SUCCESS || !compact)
    std::exit(1);
  double joins = seconds_since(start);
  t.joins = std::min(t.joins, joins);
  start = std::chrono::steady_clock::now();
  LatticeRows rows;
  prepare_rows(rows, keep, all.count);
  int32_t m = all.count;
  int32_t block = table_block_rows(m);
  std::vector<int32_t> values;
  resize_present(values, static_cast<size_t>(m) * static_cast<size_t>(block));
  std::vector<int8_t> state;
  int64_t sum = 0;
  for (int32_t meet = 0; meet < 2; ++meet)
    for (int32_t b = 0; b < m; b += block) {
      int32_t count = std::min(block, m - b);
      if (!table_rows(rows, meet == 1, b, count, values.data(), state)) std::exit(1);
      sum += values[static_cast<size_t>(m) * (count - 1)];
    }
  double tables = seconds_since(start);
  t.tables = std::min(t.tables, tables);
  t.lattice = std::min(t.lattice, principal + joins + tables);
  if (sum < 0) std::printf("?");
}

void time_project(Times& t) {
  FILE* f = std::fopen("chains664.par", "w");
  std::fprintf(f,
               "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{chains664.alg}\n"
               "\\output_file{l.alg}\n\\output_file{all.con}\n\\output_file{pri.con}\n"
               "\\output_file{mi.con}\n\\end_command\n");
  std::fclose(f);
  run_mode = RUN_MODE_HOST;  // no console; the log and results files as usual
  host_result_sender = nullptr;
  host_progress_sender = nullptr;
  verbosity = 1;
  message_depth = 0;
  auto start = std::chrono::steady_clock::now();
  if (run_project("chains664") != STATUS_SUCCESS) std::exit(1);
  t.project = std::min(t.project, seconds_since(start));
  for (const char* name : {"l.alg", "all.con", "pri.con", "mi.con"}) std::remove(name);
}

// compute_lattice_record against close_under_joins at `threads` threads.
void time_record(const char* name, const Algebra& a, int32_t threads) {
  set_thread_count(threads);
  message_depth = 1;
  double members = 1e9, record = 1e9;
  int32_t m = 0, covers = 0;
  for (int rep = 0; rep < 3; ++rep) {
    ConList all;
    auto start = std::chrono::steady_clock::now();
    if (close_under_joins(a, nullptr, all) != STATUS_SUCCESS) std::exit(1);
    members = std::min(members, seconds_since(start));
    LatticeRecord r;
    start = std::chrono::steady_clock::now();
    if (compute_lattice_record(a, r) != STATUS_SUCCESS || r.members.count != all.count)
      std::exit(1);
    record = std::min(record, seconds_since(start));
    m = r.members.count;
    covers = static_cast<int32_t>(r.upper_covers.size());
  }
  std::printf("record, %s at %d thread(s): %d members, %d covers; close_under_joins %.3f s, "
              "compute_lattice_record %.3f s (%.2fx)\n",
              name, threads, m, covers, members, record, record / members);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool record_only = argc > 1 && std::strcmp(argv[1], "--record") == 0;
  char dir_template[] = "/tmp/bench_parallel_lattice_XXXXXX";
  if (mkdtemp(dir_template) == nullptr || chdir(dir_template) != 0) return 1;
  Algebra a = chain_product({6, 6, 4});
  message_depth = 9;  // the writer's step line reaches no channel
  if (write_algebra("chains664.alg", a) != STATUS_SUCCESS) return 1;
  run_mode = RUN_MODE_HOST;
  host_result_sender = nullptr;
  host_progress_sender = nullptr;
  verbosity = 1;
  stop_flag.store(STOP_RUN);
  int32_t hardware = hardware_threads();
  std::vector<int32_t> counts = record_only ? std::vector<int32_t>{} : thread_counts(hardware);
  if (!record_only) {
    std::printf("chains 6x6x4, %d hardware threads; seconds (speedup over 1 thread), best of 3\n",
                hardware);
    std::printf("%7s %16s %16s %16s %16s %16s\n", "threads", "principal", "joins", "tables",
                "lattice", "project");
  }
  Times one;
  for (int32_t threads : counts) {
    set_thread_count(threads);
    Times t;
    for (int rep = 0; rep < 3; ++rep) {
      time_phases(a, t);
      time_project(t);
    }
    if (threads == 1) one = t;
    std::printf("%7d %8.3f (%4.1fx) %8.3f (%4.1fx) %8.3f (%4.1fx) %8.3f (%4.1fx) %8.3f (%4.1fx)\n",
                threads, t.principal, one.principal / t.principal, t.joins, one.joins / t.joins,
                t.tables, one.tables / t.tables, t.lattice, one.lattice / t.lattice, t.project,
                one.project / t.project);
    std::fflush(stdout);
  }
  Algebra set8;
  set8.size = 8;
  for (int32_t threads : {1, 4}) {
    time_record("chains 6x6x4", a, threads);
    time_record("set of 8", set8, threads);
  }
  for (const char* name : {"chains664.alg", "chains664.par", "chains664.log", "chains664.dat"})
    std::remove(name);
  if (chdir("/") != 0 || rmdir(dir_template) != 0) return 1;
  return 0;
}
