// Throughput of the centrality check C(1,1;0) against the bare closure engine.
//
// For each workload the check runs the engine in A^4 on the rectangle generators
// of left = right = all pairs with the C callback; the bare engine then runs on the
// same generators, with a callback that only stops at the element where the check
// stopped, or without a callback when the condition holds, so both try exactly the
// same tuples. Every message is kept below the reported depths, so no text is formatted.
//
//   bench_commutator [seconds per measurement, default 1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "commutator/commutator.h"

namespace {

struct Workload {
  const char* name;
  Algebra algebra;
};

Algebra groupoid(int32_t n, std::vector<int32_t> table) {
  Algebra a;
  a.size = n;
  Operation op;
  op.arity = 2;
  op.table = std::move(table);
  a.operations.push_back(std::move(op));
  return a;
}

// Z2 x Z2 x Z2 as a group: elements 0..7, the operation is bitwise exclusive or.
Algebra z2_cubed() {
  std::vector<int32_t> t(64);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) t[static_cast<size_t>(x + 8 * y)] = x ^ y;
  return groupoid(8, t);
}

// Z4 x Z4 as a group: element 4a + b is (a, b).
Algebra z4_squared() {
  std::vector<int32_t> t(256);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      t[static_cast<size_t>(x + 16 * y)] = 4 * ((x / 4 + y / 4) % 4) + (x + y) % 4;
  return groupoid(16, t);
}

// S3 as a group, 0 the identity (C(1,1;0) fails: [1,1] is A3).
Algebra s3() {
  return groupoid(6, {0, 1, 2, 3, 4, 5, 1, 0, 4, 5, 2, 3, 2, 3, 0, 1, 5, 4,
                      3, 2, 5, 4, 0, 1, 4, 5, 1, 0, 3, 2, 5, 4, 3, 2, 1, 0});
}

// A six-element groupoid that is not abelian (C(1,1;0) fails).
Algebra groupoid6() {
  return groupoid(6, {0, 0, 0, 0, 0, 1, 5, 1, 3, 5, 2, 4, 1, 3, 2, 4, 5, 1,
                      1, 5, 4, 3, 1, 2, 1, 2, 5, 1, 4, 3, 1, 4, 1, 2, 3, 5});
}

// x*y = 5x + y + 1 mod 6: affine over Z6, hence abelian (C(1,1;0) holds).
Algebra affine6() {
  std::vector<int32_t> t(36);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) t[static_cast<size_t>(x + 6 * y)] = (5 * x + y + 1) % 6;
  return groupoid(6, t);
}

VectorList all_pairs(int32_t n) {
  VectorList list;
  list.length = 2;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      list.data.push_back(i);
      list.data.push_back(j);
      ++list.count;
    }
  return list;
}

// The pass in which each vector was found: 0 for generators, else one more than
// the pass of its argument with the largest index.
std::vector<int32_t> passes(const ArgumentStructureList& s) {
  std::vector<int32_t> pass(static_cast<size_t>(s.count), 0);
  for (int32_t i = 0; i < s.count; ++i) {
    const int32_t* args = record_arguments(s, i);
    if (args == nullptr) continue;
    int32_t top = -1;
    for (int32_t w = 0; w < s.records[static_cast<size_t>(i)].arity; ++w) top = std::max(top, args[w]);
    pass[static_cast<size_t>(i)] = top < 0 ? 1 : pass[static_cast<size_t>(top)] + 1;
  }
  return pass;
}

// The number of tuples the engine tried in a run of one binary operation that
// ended at the last vector of `s` (stopped) or completed with `s.count` vectors.
double tuples_tried(const ArgumentStructureList& s, bool stopped) {
  if (!stopped) return static_cast<double>(s.count) * s.count;
  const std::vector<int32_t> pass = passes(s);
  const int32_t last = s.count - 1;
  const int32_t p = pass[static_cast<size_t>(last)];
  auto below = [&](int32_t q) {  // vectors found before pass q
    int32_t c = 0;
    for (int32_t v : pass) c += v < q;
    return static_cast<double>(c);
  };
  double total = 0;
  for (int32_t q = 1; q < p; ++q) total += below(q) * below(q) - below(q - 1) * below(q - 1);
  const double h = below(p), l = below(p - 1);
  const int32_t* t = record_arguments(s, last);
  if (t == nullptr) return total;  // a generator: no tuple at all
  const double t0 = t[0], t1 = t[1];
  const double all_low = std::min(t1, l) * l + (t1 < l ? std::min(t0, l) : 0.0);
  return total + (t0 + h * t1) - all_low + 1;
}

struct StopAt {
  int32_t element;
};

int32_t stop_at(const ClosureContext& context, void* user_data) {
  return context.element == static_cast<StopAt*>(user_data)->element ? STATUS_STOPPED_EARLY
                                                                      : STATUS_SUCCESS;
}

struct Timing {
  double seconds = 0;  // per run
  int32_t runs = 0;
  StatusCode rc = STATUS_FAILURE;
  int32_t elements = 0;
  ArgumentStructureList structures;
};

template <typename Run>
Timing time_runs(double budget, Run run) {
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    release_argument_structures(t.structures);
    t.rc = run(t);
    ++t.runs;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (elapsed < budget);
  t.seconds = elapsed / t.runs;
  return t;
}

void measure(const Workload& w, double budget) {
  const VectorList one = all_pairs(w.algebra.size);
  VectorList generators;
  if (make_rectangle_generators(generators, one, one) != STATUS_SUCCESS) std::exit(1);
  const std::vector<int32_t> zero = [&] {
    std::vector<int32_t> p(static_cast<size_t>(w.algebra.size));
    for (int32_t i = 0; i < w.algebra.size; ++i) p[static_cast<size_t>(i)] = i;
    return p;
  }();
  Timing check = time_runs(budget, [&](Timing& t) {
    VectorList v = generators;
    CentralityProbe probe;
    probe.partition = zero.data();
    StatusCode rc = generate_subpower(w.algebra, v, &t.structures, centrality_callback_c, &probe);
    t.elements = v.count;
    return rc;
  });
  StopAt target{check.rc == STATUS_STOPPED_EARLY ? check.elements - 1 : -1};
  Timing bare = time_runs(budget, [&](Timing& t) {
    VectorList v = generators;
    // Without a callback at all when the check ran to completion.
    StatusCode rc = generate_subpower(w.algebra, v, &t.structures,
                                      target.element < 0 ? nullptr : stop_at, &target);
    t.elements = v.count;
    return rc;
  });
  const double tuples = tuples_tried(check.structures, check.rc == STATUS_STOPPED_EARLY);
  std::printf("%-28s %s at %7d elements, %10.0f tuples\n", w.name,
              check.rc == STATUS_SUCCESS ? "holds" : "fails", check.elements, tuples);
  std::printf("  check: %9.6f s/run (%5d runs), %12.0f tuples/s\n", check.seconds, check.runs,
              tuples / check.seconds);
  std::printf("  bare:  %9.6f s/run (%5d runs), %12.0f tuples/s   check/bare %.2f\n",
              bare.seconds, bare.runs, tuples / bare.seconds, check.seconds / bare.seconds);
  release_argument_structures(check.structures);
  release_argument_structures(bare.structures);
}

}  // namespace

int main(int argc, char** argv) {
  const double budget = argc > 1 ? std::atof(argv[1]) : 1.0;
  message_depth = 10;  // below the console and below the log
  verbosity = 0;
  log_file = nullptr;
  results_file = nullptr;
  const Workload workloads[] = {{"Z2xZ2xZ2 group", z2_cubed()},
                                {"6-element groupoid", groupoid6()},
                                {"S3 group", s3()},
                                {"Z4xZ4 group", z4_squared()},
                                {"affine 6-element groupoid", affine6()}};
  for (const Workload& w : workloads) measure(w, budget);
  return 0;
}
