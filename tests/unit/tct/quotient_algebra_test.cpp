// The quotient algebra: which partitions are congruences, and the operations of
// A/alpha on block numbers, worked out by hand on Z_4 and on a unary algebra with a
// constant.
#include <gtest/gtest.h>

#include <vector>

#include "tct/fixtures.h"
#include "tct/tct_internal.h"

using namespace tct_test;

namespace {

// Z_4 under +, and {0,1,2} with the constant 2 and x -> 0.
Algebra z4() {
  return make_algebra(4, {binary(4, [](int32_t x, int32_t y) { return (x + y) % 4; })});
}
Algebra constant_and_collapse() {
  return make_algebra(3, {test_builders::make_operation(0, {2}),
                          test_builders::unary(3, [](int32_t) { return 0; })});
}

TEST(IsCompatible, CongruencesAndOtherPartitions) {
  struct CompatibleCase {
    const char* name;
    Algebra (*build)();
    std::vector<int32_t> partition;
    bool expected;
  };
  const CompatibleCase cases[] = {
      {"Z4 zero", z4, {0, 1, 2, 3}, true},
      {"Z4 mod 2", z4, {0, 1, 0, 1}, true},
      {"Z4 all", z4, {0, 0, 0, 0}, true},
      {"Z4 {0,1}{2,3}: 0+1 = 1 but 1+1 = 2", z4, {0, 0, 2, 2}, false},
      {"Z4 {0,3}: 0+1 = 1 but 3+1 = 0", z4, {0, 1, 2, 0}, false},
      {"constant and collapse {0,1}{2}", constant_and_collapse, {0, 0, 2}, true},
      {"constant and collapse {0,2}{1}", constant_and_collapse, {0, 1, 0}, true},
  };
  for (const CompatibleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, is_compatible(c.build(), c.partition));
  }
}

TEST(QuotientOperations, TablesOnBlockNumbers) {
  // Z4 modulo 2 is Z2: entry x + 2y is x + y mod 2.
  const std::vector<Operation> z2 = quotient_operations(z4(), {0, 1, 0, 1}, {0, 1});
  ASSERT_EQ(1u, z2.size());
  EXPECT_EQ(2, z2[0].arity);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 0}), z2[0].table);
  // Modulo {0,1}{2}: the constant lands in block 1, x -> 0 sends both blocks to 0.
  const std::vector<Operation> q =
      quotient_operations(constant_and_collapse(), {0, 0, 1}, {0, 2});
  ASSERT_EQ(2u, q.size());
  EXPECT_EQ(0, q[0].arity);
  EXPECT_EQ((std::vector<int32_t>{1}), q[0].table);
  EXPECT_EQ((std::vector<int32_t>{0, 0}), q[1].table);
}

}  // namespace
