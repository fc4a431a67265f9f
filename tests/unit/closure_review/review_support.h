// Support for the second look at the closure engine: the shared builders and
// records of common/ under this namespace, and a closure written independently of
// the engine, straight from the order in which tuples are tried (operations in list
// order, the tuples of one operation as an odometer whose position 0 turns fastest,
// pass after pass over the vectors found before the pass, each later pass only the
// tuples that use a vector of the pass before). Vectors are looked up in a
// std::map, so it stays usable for a few thousand vectors.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "closure/closure.h"
#include "common/builders.h"
#include "common/derivations.h"

namespace closure_review {

using Row = std::vector<int32_t>;
using Rows = std::vector<Row>;

using namespace test_builders;
using namespace test_derivations;

struct Closure {
  Rows rows;
  std::vector<Derivation> made;
  int64_t tuples = 0;
  std::vector<int32_t> count_at_report;  // vectors in the list when tuple 2000 j is tried
};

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

// The closure of distinct generators, numbered in the order the engine must find them.
inline Closure reference_closure(const Algebra& algebra, const Rows& generators, int32_t k) {
  Closure c;
  std::map<Row, int32_t> seen;
  for (const Row& g : generators) {
    seen.emplace(g, static_cast<int32_t>(c.rows.size()));
    c.rows.push_back(g);
    c.made.push_back({-1, {}});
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
          c.made.push_back({o, tuple});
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

}  // namespace closure_review
