// Factor algebras A/theta.
//
// The elements of the factor are the blocks of theta, numbered in the order of their
// least elements; every operation is evaluated on those least elements. The tuples
// of a table are visited like an odometer with the first position fastest (the
// table index order), and the index into A's table moves with them.
#include <algorithm>
#include <new>

#include "construct/construct.h"


StatusCode factor_operation_table(int32_t n, int32_t m, const Operation& operation,
                                  const int32_t* block, const int32_t* representative,
                                  std::vector<int32_t>& table) {
  table.clear();
  const int32_t arity = operation.arity;
  const int32_t values = bounded_power(m, arity);
  if (values == -1) {
    msg_error("(Factor size)^(arity) too big.");
    return STATUS_FAILURE;
  }
  std::vector<int32_t> tuple;
  std::vector<int64_t> powers;
  try {
    table.resize(static_cast<size_t>(values));
    tuple.assign(static_cast<size_t>(arity), 0);
    powers.resize(static_cast<size_t>(arity));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store function in factor.");
    std::vector<int32_t>().swap(table);
    return STATUS_FAILURE;
  }
  int64_t source = 0;  // index into A's table of the representatives of `tuple`
  int64_t power = 1;
  for (int32_t w = 0; w < arity; ++w) {
    powers[static_cast<size_t>(w)] = power;
    source += representative[0] * power;
    power *= n;
  }
  for (int32_t entry = 0; entry < values; ++entry) {
    // Tables of up to 10,000,000 entries: the stop flag is tested along them.
    if (stop_due(entry)) {
      std::vector<int32_t>().swap(table);
      return STATUS_INTERRUPTED;
    }
    table[static_cast<size_t>(entry)] = block[operation.table[static_cast<size_t>(source)]];
    for (int32_t w = 0; w < arity; ++w) {
      int32_t from = tuple[static_cast<size_t>(w)];
      int32_t to = from + 1 < m ? from + 1 : 0;
      tuple[static_cast<size_t>(w)] = to;
      source += (representative[to] - representative[from]) * powers[static_cast<size_t>(w)];
      if (to != 0) break;
    }
  }
  return STATUS_SUCCESS;
}

StatusCode build_factor_algebra(const Algebra& algebra, const int32_t* partition,
                                Algebra& result) {
  release_operations(result);
  const int32_t n = algebra.size;
  std::vector<int32_t> block;
  try {
    block.assign(partition, partition + n);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory for converting congruences.");
    return STATUS_FAILURE;
  }
  to_block_numbers(n, block.data());
  int32_t m = 0;
  for (int32_t x = 0; x < n; ++x) m = std::max(m, block[static_cast<size_t>(x)] + 1);
  std::vector<int32_t> representative;
  try {
    representative.assign(static_cast<size_t>(m), -1);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store representatives.");
    return STATUS_FAILURE;
  }
  for (int32_t x = 0; x < n; ++x) {
    int32_t& rep = representative[static_cast<size_t>(block[static_cast<size_t>(x)])];
    if (rep < 0) rep = x;
  }
  result.size = m;
  for (const Operation& source : algebra.operations) {
    Operation operation;
    operation.arity = source.arity;
    StatusCode rc = factor_operation_table(n, m, source, block.data(), representative.data(),
                                           operation.table);
    if (rc == STATUS_SUCCESS) {
      try {
        result.operations.push_back(std::move(operation));
      } catch (const std::bad_alloc&) {
        msg_error("Not enough memory to store function in factor.");
        rc = STATUS_FAILURE;
      }
    }
    if (rc != STATUS_SUCCESS) {
      release_operations(result);
      return rc == STATUS_INTERRUPTED ? rc : STATUS_FAILURE;
    }
  }
  return STATUS_SUCCESS;
}
