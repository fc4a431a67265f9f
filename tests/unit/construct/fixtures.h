// Small builders shared by the construction tests: the shared unit-test builders
// (algebras from tables, vector lists from rows, random algebras with a fixed seed,
// the algebra-file text), partitions, and the naive evaluation of an operation that
// the fast code is checked against.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/builders.h"
#include "data/data.h"

namespace construct_test {

using test_builders::algebra_text;
using test_builders::make_algebra;
using test_builders::make_list;
using test_builders::make_operation;
using test_builders::random_algebra;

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

}  // namespace construct_test
