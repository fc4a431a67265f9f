// Test support for the closure engine: the shared builders (common/builders.h) and
// records (common/derivations.h) under this namespace, random generators with a
// fixed seed, hand-worked algebras, and two slow closures to compare with:
// a plain fixed-point closure (the generated set) and a step-by-step walk through
// the passes with linear search (the numbering and the records).
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "closure/closure.h"
#include "common/builders.h"
#include "common/derivations.h"

namespace closure_test {

using Rows = std::vector<std::vector<int32_t>>;

using namespace test_builders;
using namespace test_derivations;

inline int32_t table_index(const Algebra& algebra, const Rows& rows,
                           const std::vector<int32_t>& tuple, int32_t m) {
  int32_t index = 0;
  int32_t place = 1;
  for (int32_t t : tuple) {
    index += rows[static_cast<size_t>(t)][static_cast<size_t>(m)] * place;
    place *= algebra.size;
  }
  return index;
}

inline std::vector<int32_t> apply(const Algebra& algebra, const Operation& op, const Rows& rows,
                                  const std::vector<int32_t>& tuple, int32_t k) {
  std::vector<int32_t> v(static_cast<size_t>(k));
  for (int32_t m = 0; m < k; ++m) v[static_cast<size_t>(m)] = op.table[table_index(algebra, rows, tuple, m)];
  return v;
}

// The passes taken one tuple at a time, exactly in the engine's order, with a
// linear search for every candidate. Distinct generators only.
struct Walk {
  Rows rows;
  std::vector<Derivation> derivations;
  int64_t tuples = 0;
  std::vector<int32_t> count_at_tuple;  // vectors in the list when tuple i+1 is tried
};

inline Walk literal_closure(const Algebra& algebra, const Rows& generators, int32_t k) {
  Walk walk;
  walk.rows = generators;
  walk.derivations.assign(generators.size(), Derivation{-1, {}});
  int32_t low = 0;
  int32_t high = static_cast<int32_t>(generators.size());
  for (;;) {
    for (size_t o = 0; o < algebra.operations.size(); ++o) {
      const Operation& op = algebra.operations[o];
      const int32_t r = op.arity;
      if (walk.rows.empty() && r > 0) continue;
      std::vector<int32_t> tuple(static_cast<size_t>(r), 0);
      if (r > 0) tuple[0] = low;
      for (;;) {
        ++walk.tuples;
        walk.count_at_tuple.push_back(static_cast<int32_t>(walk.rows.size()));
        std::vector<int32_t> v = apply(algebra, op, walk.rows, tuple, k);
        if (std::find(walk.rows.begin(), walk.rows.end(), v) == walk.rows.end()) {
          walk.rows.push_back(v);
          walk.derivations.push_back({static_cast<int32_t>(o), tuple});
        }
        int32_t w = 0;
        bool done = r == 0;
        if (!done) {
          ++tuple[0];
          while (tuple[static_cast<size_t>(w)] >= high) {
            tuple[static_cast<size_t>(w)] = 0;
            if (++w == r) break;
            ++tuple[static_cast<size_t>(w)];
          }
          done = w == r;
        }
        if (done) break;
        bool meets = false;
        for (int32_t t : tuple) meets = meets || t >= low;
        if (!meets) tuple[0] = low;
      }
    }
    if (static_cast<int32_t>(walk.rows.size()) == high) return walk;
    low = high;
    high = static_cast<int32_t>(walk.rows.size());
  }
}

// The least set that holds the generators and is closed under every operation.
inline std::set<std::vector<int32_t>> fixed_point(const Algebra& algebra, const Rows& generators,
                                                  int32_t k) {
  std::set<std::vector<int32_t>> set(generators.begin(), generators.end());
  for (bool grew = true; grew;) {
    grew = false;
    Rows rows(set.begin(), set.end());
    for (const Operation& op : algebra.operations) {
      const int32_t r = op.arity;
      std::vector<int32_t> tuple(static_cast<size_t>(r), 0);
      if (r > 0 && rows.empty()) continue;
      for (;;) {
        if (set.insert(apply(algebra, op, rows, tuple, k)).second) grew = true;
        int32_t w = 0;
        while (w < r && ++tuple[static_cast<size_t>(w)] == static_cast<int32_t>(rows.size())) {
          tuple[static_cast<size_t>(w++)] = 0;
        }
        if (w == r) break;
      }
    }
  }
  return set;
}

// `count` distinct random vectors of length k over n elements (fewer if A^k is small).
inline Rows random_generators(std::mt19937& rng, int32_t n, int32_t k, int32_t count) {
  std::uniform_int_distribution<int32_t> value(0, n - 1);
  Rows rows;
  for (int32_t attempt = 0; attempt < 50 && static_cast<int32_t>(rows.size()) < count; ++attempt) {
    std::vector<int32_t> v(static_cast<size_t>(k));
    for (int32_t& x : v) x = value(rng);
    if (std::find(rows.begin(), rows.end(), v) == rows.end()) rows.push_back(v);
  }
  return rows;
}

// The algebra in the text form of an algebra file, so a failing case can be kept.
inline std::string describe(const Algebra& algebra, const Rows& generators) {
  std::ostringstream out;
  out << algebra.size << "\n" << algebra.operations.size() << "\n";
  for (const Operation& op : algebra.operations) {
    out << op.arity << "\n";
    for (int32_t t : op.table) out << t << " ";
    out << "\n";
  }
  out << "generators:";
  for (const auto& g : generators) {
    out << " (";
    for (int32_t x : g) out << x << ",";
    out << ")";
  }
  return out.str();
}

// Each coordinate repeated `copies` times: the same closure, numbered alike, with
// longer vectors, so the same run goes through another of the engine's stores.
inline Rows widened(const Rows& rows, int32_t copies) {
  Rows wide;
  for (const auto& row : rows) {
    std::vector<int32_t> w;
    for (int32_t x : row) w.insert(w.end(), static_cast<size_t>(copies), x);
    wide.push_back(w);
  }
  return wide;
}

// The hand-worked algebra on {0,1}: f0 negation, f1 meet.
inline Algebra negation_and_meet() {
  Algebra algebra;
  algebra.size = 2;
  algebra.operations.push_back(make_operation(1, {1, 0}));
  algebra.operations.push_back(make_operation(2, {0, 0, 0, 1}));
  return algebra;
}

// The groupoid 2xy + x + 1 mod 3 on {0, 1, 2}.
inline Algebra groupoid_2xy_x_1() {
  return make_algebra(3, {binary(3, [](int32_t x, int32_t y) { return (2 * x * y + x + 1) % 3; })});
}

// The unary polynomials of the 6-element groupoid of bench W3 (46,656 maps).
inline Algebra groupoid6() {
  Algebra algebra;
  algebra.size = 6;
  algebra.operations.push_back(make_operation(
      2, {1, 5, 0, 2, 1, 1, 5, 5, 5, 0, 2, 3, 4, 5, 1, 0, 0, 3,
          2, 4, 0, 3, 2, 4, 3, 0, 4, 2, 5, 4, 2, 2, 3, 3, 1, 3}));
  return algebra;
}

// The n constant vectors of length n, then the identity (0,1,...,n-1).
inline Rows identity_and_constants(int32_t n) {
  Rows rows;
  for (int32_t c = 0; c < n; ++c) rows.push_back(std::vector<int32_t>(static_cast<size_t>(n), c));
  std::vector<int32_t> identity(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) identity[static_cast<size_t>(x)] = x;
  rows.push_back(identity);
  return rows;
}

}  // namespace closure_test
