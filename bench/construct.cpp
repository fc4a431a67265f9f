// Timing of the constructions on groupoids with random tables (fixed seed).
//
//   P = G3 x G7 (21 elements), Q = P x P (441 elements, binary tables of 194,481
//   entries), the product congruence one x zero on Q, the factor Q / (one x zero)
//   and Q / zero (a full copy), and R = Q x G7 (3,087 elements, 9,529,569 entries).
// Q is also built with the linear search that the hash index replaces, for
// comparison. Every figure is the best of three runs, in seconds.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "construct/construct.h"

namespace {

Algebra random_groupoid(std::mt19937& random, int32_t size) {
  Algebra algebra;
  algebra.size = size;
  Operation operation;
  operation.arity = 2;
  std::uniform_int_distribution<int32_t> value(0, size - 1);
  operation.table.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int32_t& v : operation.table) v = value(random);
  algebra.operations.push_back(std::move(operation));
  return algebra;
}

template <typename Work>
double best_of_three(Work work) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

Algebra product_of(const std::vector<Algebra>& components, VectorList& universe) {
  universe = VectorList();
  universe.length = static_cast<int32_t>(components.size());
  Algebra result;
  if (build_product_algebra(components, universe, result) != STATUS_SUCCESS) {
    std::fprintf(stderr, "product failed\n");
  }
  return result;
}

}  // namespace

int main() {
  verbosity = 0;
  message_depth = 5;  // keep the constructions' own lines off every channel
  std::mt19937 random(2026);
  Algebra g3 = random_groupoid(random, 3);
  Algebra g7 = random_groupoid(random, 7);

  VectorList p_universe;
  Algebra p = product_of({g3, g7}, p_universe);
  VectorList q_universe;
  Algebra q;
  double q_time = best_of_three([&] { q = product_of({p, p}, q_universe); });
  std::printf("Q = P x P, %d elements, %zu entries: %.4f s\n", q.size,
              q.operations[0].table.size(), q_time);

  const Operation* operations[2] = {&p.operations[0], &p.operations[0]};
  int32_t sizes[2] = {p.size, p.size};
  std::vector<int32_t> table;
  UniverseIndex no_index;
  double linear = best_of_three([&] {
    if (product_operation_table(sizes, operations, q_universe, no_index, table) !=
        STATUS_SUCCESS) {
      std::fprintf(stderr, "linear table failed\n");
    }
  });
  std::printf("the same table by linear search: %.4f s (tables %s)\n", linear,
              table == q.operations[0].table ? "equal" : "DIFFER");

  Partition one{p.size, std::vector<int32_t>(static_cast<size_t>(p.size), 0)};
  Partition zero{p.size, std::vector<int32_t>(static_cast<size_t>(p.size))};
  for (int32_t x = 0; x < p.size; ++x) zero.entries[static_cast<size_t>(x)] = x;
  std::vector<Partition> thetas = {one, zero};
  std::vector<int32_t> theta;
  double congruence = best_of_three([&] {
    if (product_congruence(q_universe, thetas.data(), theta) != STATUS_SUCCESS) {
      std::fprintf(stderr, "product congruence failed\n");
    }
  });
  std::printf("product congruence one x zero on Q: %.4f s\n", congruence);

  Algebra factor;
  double small_factor = best_of_three([&] {
    factor = Algebra();
    if (build_factor_algebra(q, theta.data(), factor) != STATUS_SUCCESS) {
      std::fprintf(stderr, "factor failed\n");
    }
  });
  std::printf("Q / (one x zero), %d elements: %.4f s\n", factor.size, small_factor);

  std::vector<int32_t> q_zero(static_cast<size_t>(q.size));
  for (int32_t x = 0; x < q.size; ++x) q_zero[static_cast<size_t>(x)] = x;
  double copy_factor = best_of_three([&] {
    factor = Algebra();
    if (build_factor_algebra(q, q_zero.data(), factor) != STATUS_SUCCESS) {
      std::fprintf(stderr, "factor failed\n");
    }
  });
  std::printf("Q / zero, %d elements, %zu entries: %.4f s\n", factor.size,
              factor.operations[0].table.size(), copy_factor);

  VectorList r_universe;
  Algebra r;
  double r_time = best_of_three([&] { r = product_of({q, g7}, r_universe); });
  std::printf("R = Q x G7, %d elements, %zu entries: %.4f s\n", r.size,
              r.operations[0].table.size(), r_time);
  return 0;
}
