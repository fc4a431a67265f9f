// Benchmark of the types at scale: for every workload, in each order of its
// operations, a whole project run at verbosity 1 on one thread (TESQ_THREADS=1)
// computing the congruence lattice alone, and another computing the lattice and
// then labelling it; the difference is what the labelling costs. The workloads:
//   chains664, chains555  products of chains as lattices (meet, join) and (join, meet)
//   perm200               200 elements, one permutation (seed 166: 1,363 congruences)
//   z100, z200, z400      the cyclic groups by addition alone
//   z400type              \compute_type on the cover <C(5), C(1)> of Z_400 (by hand)
// With a folder argument (--research DIR) every algebra of DIR/*.alg is run the same
// way, in both orders of its operations, and the slowest are listed.
//
// With --repeat K every run is made K times and the fastest is shown (the two
// columns are separate runs, so on a busy machine their difference is noisy).
//
//   bench_types_at_scale [NAME ...] [--research DIR] [--slowest K] [--repeat K]
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "project_run.h"
#include "data/data.h"
#include "run/run.h"

using namespace bench_support;

namespace {

int32_t g_repeat = 1;

// The fastest of g_repeat runs (not ok when any of them failed).
ProjectRun fastest_run(const std::string& dir, const char* name) {
  ProjectRun best = run_project_in(dir, name, 1);
  for (int32_t k = 1; k < g_repeat; ++k) {
    const ProjectRun r = run_project_in(dir, name, 1);
    best.ok = best.ok && r.ok;
    if (r.seconds < best.seconds) best.seconds = r.seconds;
  }
  return best;
}

struct Row {
  std::string title;
  double lattice = 0;
  double both = 0;
  bool ok = false;
  std::string result;
};

// Con(A) alone, then Con(A) and the labelling, of `algebra` in a folder of its own.
Row lattice_then_labels(const std::string& root, const std::string& name, const Algebra& algebra) {
  Row row;
  row.title = name;
  const std::string dir = fresh_dir(root, name);
  if (write_algebra((dir + "/a.alg").c_str(), algebra) != STATUS_SUCCESS) return row;
  write_text(dir + "/c.par", kLatticeBlock);
  write_text(dir + "/w.par", std::string(kLatticeBlock) + kLabelBlock);
  const ProjectRun lattice = fastest_run(dir, "c");
  const ProjectRun both = fastest_run(dir, "w");
  row.lattice = lattice.seconds;
  row.both = both.seconds;
  row.ok = lattice.ok && both.ok;
  row.result = result_line(dir + "/w.dat", "type set");
  return row;
}

void print_row(const Row& row) {
  printf("%-34s %8.3f %8.3f %8.3f  %s  %s\n", row.title.c_str(), row.lattice, row.both,
         row.both - row.lattice, row.ok ? "ok " : "ERR", row.result.c_str());
  fflush(stdout);
}

// The algebra with its operations in reverse order.
Algebra reversed(const Algebra& algebra) {
  Algebra r = algebra;
  std::reverse(r.operations.begin(), r.operations.end());
  return r;
}

// Both orders of the operations when there are two or more.
void both_orders(const std::string& root, const std::string& name, const Algebra& algebra,
                 std::vector<Row>* rows) {
  Row row = lattice_then_labels(root, name, algebra);
  if (rows != nullptr) rows->push_back(row);
  else print_row(row);
  if (algebra.operations.size() < 2) return;
  row = lattice_then_labels(root, name + " (reversed)", reversed(algebra));
  if (rows != nullptr) rows->push_back(row);
  else print_row(row);
}

// The chain product with (meet, join); bench_support's has (join, meet).
Algebra meet_first(const std::vector<int32_t>& lengths) { return reversed(chain_product(lengths)); }

Algebra one_permutation(int32_t n, uint32_t seed) {
  std::vector<int32_t> p(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) p[static_cast<size_t>(x)] = x;
  std::mt19937 random(seed);
  std::shuffle(p.begin(), p.end(), random);
  Algebra a;
  a.size = n;
  Operation op;
  op.arity = 1;
  op.table = p;
  a.operations.push_back(op);
  return a;
}

Algebra cyclic_addition(int32_t n) {
  Algebra a;
  a.size = n;
  Operation op;
  op.arity = 2;
  op.table.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) op.table[static_cast<size_t>(x + n * y)] = (x + y) % n;
  a.operations.push_back(op);
  return a;
}

// \compute_type on <C(5), C(1)> of Z_400: the cosets of the subgroup 5Z, and all of
// Z_400 (a cover of type 2), given as a two-entry congruence list.
void z400_type(const std::string& root) {
  const std::string dir = fresh_dir(root, "z400type");
  ConList pair;
  pair.length = 400;
  pair.count = 2;
  for (int32_t x = 0; x < 400; ++x) pair.data.push_back(x % 5);
  for (int32_t x = 0; x < 400; ++x) pair.data.push_back(0);
  if (write_algebra((dir + "/a.alg").c_str(), cyclic_addition(400)) != STATUS_SUCCESS ||
      write_conlist((dir + "/p.con").c_str(), pair) != STATUS_SUCCESS) {
    return;
  }
  write_text(dir + "/t.par",
             "\\begin_command\n\\compute_type\n\\algebra_file{a.alg}\n"
             "\\congruence{\\conlist_file{p.con}\\number{0}}\n"
             "\\congruence{\\conlist_file{p.con}\\number{1}}\n\\end_command\n");
  const ProjectRun r = fastest_run(dir, "t");
  printf("%-34s %8s %8.3f %8s  %s  %s\n", "z400: \\compute_type <5Z, 1>", "", r.seconds, "",
         r.ok ? "ok " : "ERR", result_line(dir + "/t.dat", "RESULT").c_str());
}

// Every *.alg of `folder`, both orders; prints the `slowest` slowest labellings.
void research(const std::string& root, const std::string& folder, int32_t slowest) {
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) {
    perror(folder.c_str());
    return;
  }
  std::vector<std::string> names;
  for (dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
    std::string file = e->d_name;
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".alg") == 0)
      names.push_back(file.substr(0, file.size() - 4));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  std::vector<Row> rows;
  const std::string sub = fresh_dir(root, "research");
  for (const std::string& name : names) {
    if (name == "S5") continue;  // fails after the closure outgrows the engine (by design)
    Algebra algebra;
    message_depth = 5;
    if (read_algebra((folder + "/" + name + ".alg").c_str(), algebra) != STATUS_SUCCESS) continue;
    both_orders(sub, name, algebra, &rows);
  }
  std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.both > y.both; });
  int failures = 0;
  for (const Row& row : rows) failures += row.ok ? 0 : 1;
  printf("%zu research runs, %d failed; the %d slowest (lattice + labels):\n", rows.size(),
         failures, slowest);
  for (int32_t i = 0; i < slowest && i < static_cast<int32_t>(rows.size()); ++i)
    print_row(rows[static_cast<size_t>(i)]);
  for (const Row& row : rows)
    if (!row.ok) print_row(row);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TESQ_THREADS", "1", 1);
  std::vector<std::string> names;
  std::string folder;
  int32_t slowest = 10;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--research") == 0 && i + 1 < argc) {
      folder = argv[++i];
    } else if (strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      g_repeat = std::max(1, atoi(argv[++i]));
    } else if (strcmp(argv[i], "--slowest") == 0 && i + 1 < argc) {
      slowest = std::max(1, atoi(argv[++i]));
    } else {
      names.emplace_back(argv[i]);
    }
  }
  char root_template[] = "/tmp/tesq_bench_types_XXXXXX";
  if (mkdtemp(root_template) == nullptr) return 1;
  const std::string root = root_template;
  message_depth = 5;  // the setup writes its files without a line on the console
  verbosity = 0;
  if (!folder.empty()) {
    research(root, folder, slowest);
  } else {
    printf("%-34s %8s %8s %8s\n", "workload (verbosity 1, one thread)", "Con(A)", "+labels",
           "labels");
    if (wanted(names, "chains664")) both_orders(root, "chains664 meet,join", meet_first({6, 6, 4}), nullptr);
    if (wanted(names, "chains555")) both_orders(root, "chains555 meet,join", meet_first({5, 5, 5}), nullptr);
    if (wanted(names, "perm200")) both_orders(root, "perm200", one_permutation(200, 166), nullptr);
    if (wanted(names, "z100")) both_orders(root, "z100", cyclic_addition(100), nullptr);
    if (wanted(names, "z200")) both_orders(root, "z200", cyclic_addition(200), nullptr);
    if (wanted(names, "z400")) both_orders(root, "z400", cyclic_addition(400), nullptr);
    if (wanted(names, "z400type")) z400_type(root);
  }
  return finish_root(root);
}
