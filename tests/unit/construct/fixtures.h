// Small builders shared by the construction tests: algebras from tables, vector
// lists from rows, partitions, random algebras with a fixed seed, and the naive
// evaluation of an operation that the fast code is checked against.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/builders.h"
#include "data/data.h"

namespace construct_test {

using test_builders::make_algebra;
using test_builders::make_operation;

inline VectorList make_list(int32_t length, const std::vector<std::vector<int32_t>>& rows) {
  VectorList list;
  list.length = length;
  for (const std::vector<int32_t>& row : rows) {
    list.data.insert(list.data.end(), row.begin(), row.end());
    ++list.count;
  }
  return list;
}

inline std::vector<int32_t> row_of(const VectorList& list, int32_t k) {
  const int32_t* v = vector_at(list, k);
  return std::vector<int32_t>(v, v + list.length);
}

inline Partition make_partition(std::vector<int32_t> entries) {
  Partition partition;
  partition.size = static_cast<int32_t>(entries.size());
  partition.entries = std::move(entries);
  return partition;
}

// The value of `operation` of an n-element algebra at `arguments` (first argument
// least significant).
inline int32_t evaluate(const Operation& operation, int32_t n,
                        const std::vector<int32_t>& arguments) {
  int64_t index = 0;
  int64_t power = 1;
  for (int32_t argument : arguments) {
    index += argument * power;
    power *= n;
  }
  return operation.table[static_cast<size_t>(index)];
}

// The argument tuple of table index `index` for arity r over n elements.
inline std::vector<int32_t> tuple_of(int64_t index, int32_t n, int32_t arity) {
  std::vector<int32_t> tuple(static_cast<size_t>(arity));
  for (int32_t w = 0; w < arity; ++w) {
    tuple[static_cast<size_t>(w)] = static_cast<int32_t>(index % n);
    index /= n;
  }
  return tuple;
}

inline int64_t table_size(int32_t n, int32_t arity) {
  int64_t size = 1;
  for (int32_t w = 0; w < arity; ++w) size *= n;
  return size;
}

// An algebra of `size` elements with operations of the given arities and random
// tables.
inline Algebra random_algebra(std::mt19937& random, int32_t size,
                              const std::vector<int32_t>& arities) {
  Algebra algebra;
  algebra.size = size;
  std::uniform_int_distribution<int32_t> value(0, size - 1);
  for (int32_t arity : arities) {
    Operation operation;
    operation.arity = arity;
    operation.table.resize(static_cast<size_t>(table_size(size, arity)));
    for (int32_t& v : operation.table) v = value(random);
    algebra.operations.push_back(std::move(operation));
  }
  return algebra;
}

// The algebra in algebra-file form, so a failing random case can become a fixture.
inline std::string algebra_text(const Algebra& algebra) {
  std::string text = std::to_string(algebra.size) + "\n";
  for (const Operation& operation : algebra.operations) {
    text += std::to_string(operation.arity) + "\n";
    for (int32_t v : operation.table) text += std::to_string(v) + "\n";
  }
  return text;
}

}  // namespace construct_test
