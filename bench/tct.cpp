// Benchmarks of the tame-congruence-theory commands, each a whole project run at
// verbosity 1 in a child process of its own (one core): the congruence lattice
// and its labelling for the product of chains 6x6x4 (meet as the first operation,
// and join), the groups S4 and A5 and Z_11 (multiplication, inverse, identity),
// the labelling alone on the lattice written by that run, \compute_type on the
// dihedral group of order 20, and \unary_polynomials of a 7-element groupoid.
// Prints wall seconds, peak resident memory and the result line of every run.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "project_run.h"
#include "data/data.h"
#include "run/run.h"

namespace {

using bench_support::fresh_dir;
using bench_support::kLabelBlock;
using bench_support::kLatticeBlock;
using bench_support::result_line;
using bench_support::write_text;

// Runs project `name` in `dir` at the given verbosity and prints its line.
void run_measured(const char* title, const std::string& dir, const char* name, int32_t level,
                  const char* marker) {
  const bench_support::ProjectRun r = bench_support::run_project_in(dir, name, level);
  printf("%-44s %8.3f s %9ld KB  %s  %s\n", title, r.seconds, r.max_rss_kb, r.ok ? "ok " : "ERR",
         result_line(dir + "/" + name + ".dat", marker).c_str());
  fflush(stdout);
}

// Calls f once for each pair and stores f(x, y) at index x + n * y, so the first argument varies
// fastest. With n = 6, f(2, 3) lands at index 20. Every binary table built here, and the lookup in
// permutation_group, relies on this layout.
Operation binary_operation(int32_t n, const std::function<int32_t(int32_t, int32_t)>& f) {
  Operation op;
  op.arity = 2;
  op.table.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) op.table[static_cast<size_t>(x + n * y)] = f(x, y);
  return op;
}

Operation unary_operation(int32_t n, const std::function<int32_t(int32_t)>& f) {
  Operation op;
  op.arity = 1;
  for (int32_t x = 0; x < n; ++x) op.table.push_back(f(x));
  return op;
}

// A nullary operation still has a table of one entry, the constant itself, in line with n^0 = 1.
Operation constant_operation(int32_t value) {
  Operation op;
  op.arity = 0;
  op.table = {value};
  return op;
}

// A group given by the multiplication of its element indices.
Algebra group(int32_t n, const std::function<int32_t(int32_t, int32_t)>& mult, int32_t identity) {
  Algebra a;
  a.size = n;
  a.operations.push_back(binary_operation(n, mult));
  // Inverses are found by trying every y until x times y gives the identity, so mult and identity
  // must describe a real group for the table to mean anything. The lambdas capture by reference,
  // which works because both tables are filled before this function returns.
  a.operations.push_back(unary_operation(n, [&](int32_t x) {
    for (int32_t y = 0; y < n; ++y)
      if (mult(x, y) == identity) return y;
    return identity;
  }));
  a.operations.push_back(constant_operation(identity));
  return a;
}

// Builds the symmetric group on k points, or only its even permutations, and hands the finished
// multiplication table to group. Sizes follow from k: 4 gives 24 elements, 5 with even_only gives
// 60.
Algebra permutation_group(int32_t k, bool even_only) {
  std::vector<std::vector<int32_t>> elements;
  std::vector<int32_t> p(static_cast<size_t>(k));
  // next_permutation visits every arrangement only when it starts from the sorted one. This start
  // also makes the identity element 0, which the last argument to group depends on; having no
  // inversions, it survives the even_only filter too.
  for (int32_t i = 0; i < k; ++i) p[static_cast<size_t>(i)] = i;
  do {
    int32_t inversions = 0;
    for (int32_t i = 0; i < k; ++i)
      for (int32_t j = i + 1; j < k; ++j)
        inversions += p[static_cast<size_t>(i)] > p[static_cast<size_t>(j)];
    if (!even_only || inversions % 2 == 0) elements.push_back(p);
  } while (std::next_permutation(p.begin(), p.end()));
  const int32_t n = static_cast<int32_t>(elements.size());
  std::vector<int32_t> table(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x)
    for (int32_t y = 0; y < n; ++y) {
      // The product applies y first and then x: r[i] = x[y[i]]. Even permutations are closed under
      // this, so the search below finds r in either case.
      std::vector<int32_t> r(static_cast<size_t>(k));
      for (int32_t i = 0; i < k; ++i)
        r[static_cast<size_t>(i)] =
            elements[static_cast<size_t>(x)]
                    [static_cast<size_t>(elements[static_cast<size_t>(y)][static_cast<size_t>(i)])];
      table[static_cast<size_t>(x + n * y)] =
          static_cast<int32_t>(std::find(elements.begin(), elements.end(), r) - elements.begin());
    }
  return group(
      n, [&](int32_t x, int32_t y) { return table[static_cast<size_t>(x + n * y)]; }, 0);
}

// Elements are numbered in mixed radix with the first chain as the lowest digit. For lengths 6, 6,
// 4, element 45 is (3, 1, 1) and 20 is (2, 3, 0); their minimum (2, 1, 0) is element 8 and their
// maximum (3, 3, 1) is element 57.
Algebra chain_product(const std::vector<int32_t>& lengths) {
  int32_t n = 1;
  for (int32_t l : lengths) n *= l;
  auto coordinatewise = [&](bool take_max) {
    return binary_operation(n, [&, take_max](int32_t x, int32_t y) {
      int32_t r = 0, weight = 1;
      for (int32_t l : lengths) {
        const int32_t a = x % l, b = y % l;
        // x and y are the lambda's own copies, so dividing them strips one digit per chain without
        // touching the caller's loop counters.
        x /= l;
        y /= l;
        r += weight * (take_max ? std::max(a, b) : std::min(a, b));
        weight *= l;
      }
      return r;
    });
  };
  Algebra a;
  a.size = n;
  // Meet must stay at index 0 and join at index 1: main swaps the two to get its join-first
  // workload.
  a.operations.push_back(coordinatewise(false));
  a.operations.push_back(coordinatewise(true));
  return a;
}

// The dihedral group of order 20: element i + 10j is r^i s^j.
Algebra dihedral20() {
  return group(
      20,
      [](int32_t x, int32_t y) {
        const int32_t i1 = x % 10, j1 = x / 10, i2 = y % 10, j2 = y / 10;
        // Moving s past r^i2 turns it into r^-i2, hence 10 - i2 when j1 is 1. For x = 13 (r^3 s)
        // and y = 15 (r^5 s), i is (3 + 10 - 5) % 10 = 8 and the two reflections cancel, giving
        // element 8.
        const int32_t i = ((i1 + (j1 == 0 ? i2 : 10 - i2)) % 10 + 10) % 10;
        return i + 10 * (j1 ^ j2);
      },
      0);
}

const int32_t kGroupoid7[49] = {1, 2, 0, 5, 3, 3, 1, 1, 2, 0, 5, 3, 3, 1, 1, 2, 0,
                                5, 3, 3, 1, 0, 0, 0, 3, 4, 2, 6, 0, 0, 0, 3, 4, 2,
                                6, 0, 0, 0, 3, 4, 2, 6, 0, 0, 0, 3, 4, 2, 6};

void lattice_and_labels(const std::string& root, const char* name, const Algebra& algebra) {
  const std::string dir = fresh_dir(root, name);
  if (write_algebra((dir + "/a.alg").c_str(), algebra) != STATUS_SUCCESS) return;
  write_text(dir + "/w.par", std::string(kLatticeBlock) + kLabelBlock);
  write_text(dir + "/l.par", kLabelBlock);
  run_measured((std::string(name) + ": lattice + labels").c_str(), dir, "w", 1, "type set");
  run_measured((std::string(name) + ": labels alone").c_str(), dir, "l", 1, "type set");
}

}  // namespace

int main() {
  char root_template[] = "/tmp/tesq_bench_tct_XXXXXX";
  if (mkdtemp(root_template) == nullptr) return 1;
  const std::string root = root_template;
  message_depth = 5;  // the setup writes its files without a line on the console
  verbosity = 0;
  printf("workload (verbosity 1, one process each)       wall        peak RSS      result\n");
  lattice_and_labels(root, "chains 6x6x4", chain_product({6, 6, 4}));
  // The same lattice with its join as the first operation: the subtrace searches
  // then meet their images in another order and take far longer.
  Algebra join_first = chain_product({6, 6, 4});
  std::swap(join_first.operations[0], join_first.operations[1]);
  lattice_and_labels(root, "chains 6x6x4, join first", join_first);
  lattice_and_labels(root, "S4", permutation_group(4, false));
  lattice_and_labels(root, "A5", permutation_group(5, true));
  Algebra z11 = group(
      11, [](int32_t x, int32_t y) { return (x + y) % 11; }, 0);
  lattice_and_labels(root, "Z11", z11);

  const std::string type_dir = fresh_dir(root, "D10");
  Algebra d10 = dihedral20();
  ConList cosets;  // zero and the cosets of the rotations r^2k (order 5)
  cosets.length = 20;
  for (int32_t x = 0; x < 20; ++x) cosets.data.push_back(x);
  for (int32_t x = 0; x < 20; ++x) cosets.data.push_back(x % 2 + 10 * (x / 10));
  cosets.count = 2;
  for (int32_t k = 0; k < 2; ++k) to_least_elements(20, vector_at(cosets, k));
  if (write_algebra((type_dir + "/d10.alg").c_str(), d10) == STATUS_SUCCESS &&
      write_conlist((type_dir + "/d10.con").c_str(), cosets) == STATUS_SUCCESS) {
    write_text(type_dir + "/t.par",
               "\\begin_command\n\\compute_type\n\\algebra_file{d10.alg}\n"
               "\\congruence{\\conlist_file{d10.con}\\number{0}}\n"
               "\\congruence{\\conlist_file{d10.con}\\number{1}}\n\\end_command\n");
    run_measured("D10 (20 el.): \\compute_type <0, Z5-cosets>", type_dir, "t", 1, "RESULT");
    run_measured("  the same at verbosity 9 (logged closures)", type_dir, "t", 9, "RESULT");
  }

  const std::string unary_dir = fresh_dir(root, "groupoid7");
  Algebra groupoid;
  groupoid.size = 7;
  Operation op;
  op.arity = 2;
  op.table.assign(kGroupoid7, kGroupoid7 + 49);
  groupoid.operations.push_back(op);
  if (write_algebra((unary_dir + "/g.alg").c_str(), groupoid) == STATUS_SUCCESS) {
    write_text(
        unary_dir + "/u.par",
        "\\begin_command\n\\unary_polynomials\n\\algebra_file{g.alg}\n\\output_file{all.p1}\n"
        "\\output_file{idempotent.p1}\n\\end_command\n");
    run_measured("7-element groupoid: \\unary_polynomials", unary_dir, "u", 1, "unary polynomial");
  }
  return bench_support::finish_root(root);
}
