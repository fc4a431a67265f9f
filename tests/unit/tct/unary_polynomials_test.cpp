// Unary polynomials: idempotence, the one-element algebra, the leading identity
// and constants, and the counts of small algebras worked out by hand.
#include <gtest/gtest.h>

#include "run/capture.h"
#include "tct/fixtures.h"
#include "tct/tct.h"

using namespace tct_test;

TEST(IsIdempotent, StopsAtTheFirstFailure) {
  const int32_t identity[3] = {0, 1, 2}, constant[3] = {2, 2, 2}, bad[3] = {0, 0, 1},
                retract[3] = {0, 0, 2};
  EXPECT_TRUE(is_idempotent(3, identity));
  EXPECT_TRUE(is_idempotent(3, constant));
  EXPECT_FALSE(is_idempotent(3, bad));
  EXPECT_TRUE(is_idempotent(3, retract));
}

TEST(GenerateUnaryPolynomials, Counts) {
  struct Case {
    const char* name;
    Algebra algebra;
    int32_t all, idempotent;
  };
  // Z_3: x + c and -x + c (6) and the constants (3); idempotent: the identity and
  // the constants. The 2-element semilattice: identity and two constants. The
  // one-element algebra: one polynomial. The 3-chain: (x ^ c) v d for d <= c,
  // which are id, the 3 constants, x^1, x v 1: 6, all idempotent.
  Case cases[] = {{"Z3", cyclic_group(3), 9, 4},
                  {"semilattice", semilattice2(), 3, 3},
                  {"one element", make_algebra(1, {binary(1, meet)}), 1, 1},
                  {"3-chain", chain_product({3}), 6, 6}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_capture::ChannelCapture capture(0, 2);
    VectorList all, idempotent;
    ASSERT_EQ(STATUS_SUCCESS, generate_unary_polynomials(c.algebra, all, idempotent));
    EXPECT_EQ(c.all, all.count);
    EXPECT_EQ(c.idempotent, idempotent.count);
    const int32_t n = c.algebra.size;
    for (int32_t x = 0; x < n; ++x) EXPECT_EQ(x, vector_at(all, 0)[x]);
    if (n >= 2) {
      for (int32_t k = 0; k < n; ++k)
        for (int32_t x = 0; x < n; ++x) EXPECT_EQ(k, vector_at(all, 1 + k)[x]);
    }
    for (int32_t r = 0; r < idempotent.count; ++r)
      EXPECT_TRUE(is_idempotent(n, vector_at(idempotent, r)));
    std::string text = "The algebra has " + std::to_string(c.all) + " unary polynomial(s), " +
                       std::to_string(c.idempotent) + " are idempotent.";
    EXPECT_NE(test_capture::read_all(log_file).find(text), std::string::npos);
  }
}

TEST(SelectIdempotent, KeepsOrder) {
  VectorList all;
  all.length = 3;
  all.count = 4;
  all.data = {0, 1, 2, 0, 0, 1, 1, 1, 1, 0, 0, 2};
  VectorList idempotent;
  ASSERT_EQ(STATUS_SUCCESS, select_idempotent(all, idempotent));
  EXPECT_EQ(3, idempotent.count);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1, 1, 1, 0, 0, 2}), idempotent.data);
}
