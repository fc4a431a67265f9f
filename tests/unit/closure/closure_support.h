// Test support for the closure engine: the shared builders (common/builders.h) and
// records (common/derivations.h) under this namespace, random generators with a
// fixed seed, hand-worked algebras, ways of lengthening vectors, and two slow
// closures to compare with: the reference closure, which walks the passes tuple by
// tuple in the engine's order (the numbering, the records, the tuple count), and a
// plain fixed-point closure (the generated set, whatever the order).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "closure/closure.h"
#include "common/builders.h"
#include "common/derivations.h"

namespace closure_test {

using Row = std::vector<int32_t>;
using Rows = std::vector<Row>;

using namespace test_builders;
using namespace test_derivations;

// The value of `op` applied coordinate-wise to the rows named by `tuple`.
inline Row apply_to(int32_t n, const Operation& op, const Rows& rows, const Row& tuple,
                    int32_t k) {
  Row v(static_cast<size_t>(k));
  for (int32_t m = 0; m < k; ++m) {
    int64_t index = 0;
    int64_t place = 1;
    for (int32_t t : tuple) {
      index += rows[static_cast<size_t>(t)][static_cast<size_t>(m)] * place;
      place *= n;
    }
    v[static_cast<size_t>(m)] = op.table[static_cast<size_t>(index)];
  }
  return v;
}

// Advances `tuple` over [0, high) with position 0 fastest; false when it has run out.
inline bool advance(Row& tuple, int32_t high) {
  for (size_t w = 0; w < tuple.size(); ++w) {
    if (++tuple[w] < high) return true;
    tuple[w] = 0;
  }
  return false;
}

// Whether some position of the tuple holds a vector of [low, ...).
inline bool uses_new(const Row& tuple, int32_t low) {
  for (int32_t t : tuple) {
    if (t >= low) return true;
  }
  return false;
}

// A closure written independently of the engine, straight from the order in which
// tuples are tried: operations in list order, the tuples of one operation as an
// odometer whose position 0 turns fastest, pass after pass over the vectors found
// before the pass, each later pass only the tuples that use a vector of the pass
// before. Vectors are looked up in a std::map, so it stays usable for a few
// thousand vectors.
struct Closure {
  Rows rows;
  std::vector<Derivation> derivations;
  int64_t tuples = 0;
  std::vector<int32_t> count_at_report;  // vectors in the list when tuple 2000 j is tried
};

// The closure of distinct generators, numbered in the order the engine must find them.
inline Closure reference_closure(const Algebra& algebra, const Rows& generators, int32_t k) {
  Closure c;
  std::map<Row, int32_t> seen;
  for (const Row& g : generators) {
    seen.emplace(g, static_cast<int32_t>(c.rows.size()));
    c.rows.push_back(g);
    c.derivations.push_back({-1, {}});
  }
  int32_t low = 0;
  int32_t high = static_cast<int32_t>(c.rows.size());
  for (;;) {
    int32_t o = 0;
    for (const Operation& op : algebra.operations) {
      const int32_t r = op.arity;
      if (r > 0 && c.rows.empty()) {
        ++o;
        continue;
      }
      Row tuple(static_cast<size_t>(r), 0);
      if (r > 0) tuple[0] = low;
      for (;;) {
        ++c.tuples;
        if (c.tuples % 2000 == 0) c.count_at_report.push_back(static_cast<int32_t>(c.rows.size()));
        Row v = apply_to(algebra.size, op, c.rows, tuple, k);
        if (seen.find(v) == seen.end()) {
          seen.emplace(v, static_cast<int32_t>(c.rows.size()));
          c.rows.push_back(v);
          c.derivations.push_back({o, tuple});
        }
        if (!advance(tuple, high)) break;
        if (!uses_new(tuple, low)) tuple[0] = low;
      }
      ++o;
    }
    if (static_cast<int32_t>(c.rows.size()) == high) return c;
    low = high;
    high = static_cast<int32_t>(c.rows.size());
  }
}

// The least set that holds the generators and is closed under every operation.
inline std::set<Row> fixed_point(const Algebra& algebra, const Rows& generators, int32_t k) {
  std::set<Row> set(generators.begin(), generators.end());
  for (bool grew = true; grew;) {
    grew = false;
    Rows rows(set.begin(), set.end());
    for (const Operation& op : algebra.operations) {
      const int32_t r = op.arity;
      if (r > 0 && rows.empty()) continue;
      Row tuple(static_cast<size_t>(r), 0);
      do {
        if (set.insert(apply_to(algebra.size, op, rows, tuple, k)).second) grew = true;
      } while (advance(tuple, static_cast<int32_t>(rows.size())));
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

// The rows with column m of the result taken from column column_of[m] of the row.
inline Rows spread(const Rows& rows, const std::vector<int32_t>& column_of) {
  Rows out;
  for (const Row& v : rows) {
    Row w;
    for (int32_t c : column_of) w.push_back(v[static_cast<size_t>(c)]);
    out.push_back(w);
  }
  return out;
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

// What one logged closure run gave: its status, the vectors and their terms.
struct RunResult {
  StatusCode status;
  Rows rows;
  std::vector<Derivation> derivations;
};

// Closes `generators` (vectors of length k) in the engine, with argument records.
inline RunResult run_engine(const Algebra& algebra, int32_t k, const Rows& generators) {
  VectorList list = make_list(k, generators);
  ArgumentStructureList structures;
  StatusCode status = generate_subpower(algebra, list, &structures, nullptr, nullptr);
  EXPECT_EQ(list.count, structures.count);
  EXPECT_EQ(static_cast<size_t>(list.count) * static_cast<size_t>(k), list.data.size());
  return {status, rows_of(list), derivations_of(structures)};
}

}  // namespace closure_test
