// The quotient algebra A/alpha: whether a partition is a congruence, and the
// operations of the quotient on block numbers.
#include "tct/tct_internal.h"

// Checks that a partition respects every operation and tabulates the operations induced on its
// blocks; the tables are independent of the chosen representatives only when the check succeeds.
bool is_compatible(const Algebra& algebra, const std::vector<int32_t>& partition) {
  const int64_t n = algebra.size;
  for (const Operation& op : algebra.operations) {
    const int64_t entries = static_cast<int64_t>(op.table.size());
    for (int64_t index = 0; index < entries; ++index) {
      int64_t weight = 1;
      for (int32_t w = 0; w < op.arity; ++w) {
        const int32_t x = static_cast<int32_t>((index / weight) % n);
        // Replacing one argument at a time suffices, because such steps link any two blockwise
        // equal tuples through their representatives. With n = 3 and partition {0,1,0}, index 5
        // (arguments 2,1) is compared at w = 0 with index 3 (arguments 0,1).
        const int64_t moved = index + (partition[static_cast<size_t>(x)] - x) * weight;
        if (partition[static_cast<size_t>(op.table[static_cast<size_t>(index)])] !=
            partition[static_cast<size_t>(op.table[static_cast<size_t>(moved)])]) {
          return false;
        }
        weight *= n;
      }
    }
  }
  return true;
}

std::vector<Operation> quotient_operations(const Algebra& algebra,
                                           const std::vector<int32_t>& block,
                                           const std::vector<int32_t>& representative) {
  const int64_t n = algebra.size;
  const int64_t q = static_cast<int64_t>(representative.size());
  std::vector<Operation> result(algebra.operations.size());
  for (size_t o = 0; o < algebra.operations.size(); ++o) {
    const Operation& op = algebra.operations[o];
    // Arity 0 leaves this at 1, so a constant keeps a one-entry table.
    int64_t entries = 1;
    for (int32_t w = 0; w < op.arity; ++w) entries *= q;
    result[o].arity = op.arity;
    result[o].table.resize(static_cast<size_t>(entries));
    for (int64_t index = 0; index < entries; ++index) {
      int64_t rest = index;
      int64_t original = 0;
      int64_t weight = 1;
      for (int32_t w = 0; w < op.arity; ++w) {
        // Base-q digits are block numbers, re-encoded in base n: with n = 4, representatives
        // {0,2}, index 3 reads entry 2 + 4*2 = 10.
        original += weight * representative[static_cast<size_t>(rest % q)];
        rest /= q;
        weight *= n;
      }
      // Block numbers must follow the order of representative, since results serve as arguments
      // again.
      result[o].table[static_cast<size_t>(index)] =
          block[static_cast<size_t>(op.table[static_cast<size_t>(original)])];
    }
  }
  return result;
}
