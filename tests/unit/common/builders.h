// Builders shared by the unit tests of several modules: operations and algebras
// from tables or functions, vector lists from rows and back, random algebras drawn from a
// seeded generator, and the algebra-file text of an algebra, so a failing random
// case can be kept as a fixture.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/data.h"

namespace test_builders {

inline Operation make_operation(int32_t arity, std::vector<int32_t> table) {
  Operation op;
  op.arity = arity;
  op.table = std::move(table);
  return op;
}

inline Algebra make_algebra(int32_t size, std::vector<Operation> operations) {
  Algebra algebra;
  algebra.size = size;
  algebra.operations = std::move(operations);
  return algebra;
}

// A binary operation from f(x, y); the table index is x + n*y.
template <class F>
Operation binary(int32_t n, F f) {
  std::vector<int32_t> t(static_cast<size_t>(n * n));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) t[static_cast<size_t>(x + n * y)] = f(x, y);
  return make_operation(2, t);
}

// A unary operation from f(x).
template <class F>
Operation unary(int32_t n, F f) {
  std::vector<int32_t> t(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) t[static_cast<size_t>(x)] = f(x);
  return make_operation(1, t);
}

inline VectorList make_list(int32_t length, const std::vector<std::vector<int32_t>>& rows) {
  VectorList list;
  list.length = length;
  for (const auto& row : rows) list.data.insert(list.data.end(), row.begin(), row.end());
  list.count = static_cast<int32_t>(rows.size());
  return list;
}

inline std::vector<std::vector<int32_t>> rows_of(const VectorList& list) {
  std::vector<std::vector<int32_t>> rows;
  for (int32_t i = 0; i < list.count; ++i) {
    const int32_t* v = vector_at(list, i);
    rows.emplace_back(v, v + list.length);
  }
  return rows;
}

// A random algebra on n elements with operations of the given arities; the
// tables are drawn in order, entry by entry.
inline Algebra random_algebra(std::mt19937& rng, int32_t n, const std::vector<int32_t>& arities) {
  Algebra algebra;
  algebra.size = n;
  std::uniform_int_distribution<int32_t> value(0, n - 1);
  for (int32_t r : arities) {
    int32_t entries = 1;
    for (int32_t i = 0; i < r; ++i) entries *= n;
    std::vector<int32_t> table(static_cast<size_t>(entries));
    for (int32_t& t : table) t = value(rng);
    algebra.operations.push_back(make_operation(r, std::move(table)));
  }
  return algebra;
}

// The algebra in file format: the size, then each operation's arity and table.
inline std::string algebra_text(const Algebra& a) {
  std::string s = std::to_string(a.size) + "\n";
  for (const Operation& op : a.operations) {
    s += std::to_string(op.arity) + "\n";
    for (int32_t v : op.table) s += std::to_string(v) + " ";
    s += "\n";
  }
  return s;
}

}  // namespace test_builders
