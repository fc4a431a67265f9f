// A stop request ends the type computation and the labelling with -21, in the
// logged and the quiet form, and leaves no labels behind.
#include <gtest/gtest.h>

#include "tct/fixtures.h"
#include "tct/tct.h"

using namespace tct_test;

namespace {

struct StopRequested {
  StopRequested() { stop_flag = STOP_REQUESTED; }
  ~StopRequested() { stop_flag = STOP_RUN; }
};

// The congruences of Z_6 as coset partitions.
ConList z6_congruences() {
  ConList list;
  list.length = 6;
  for (int32_t d : {6, 3, 2, 1}) {
    for (int32_t x = 0; x < 6; ++x) list.data.push_back(x % d);
    ++list.count;
  }
  return list;
}

}  // namespace

TEST(StopRequest, EndsTheLabellingAfterTheCurrentCover) {
  for (bool logged : {false, true}) {
    SCOPED_TRACE(logged ? "logged" : "quiet");
    Silence silence(logged);
    StopRequested stop;
    TypeLabelList labels;
    Algebra a = lattice2();
    ConList list;
    list.length = 2;
    list.count = 2;
    list.data = {0, 1, 0, 0};
    EXPECT_EQ(STATUS_INTERRUPTED, label_congruence_lattice(a, list, labels));
    EXPECT_EQ(0, labels.count);
    Algebra z6 = cyclic_group(6);
    EXPECT_EQ(STATUS_INTERRUPTED, label_congruence_lattice(z6, z6_congruences(), labels));
    EXPECT_EQ(0, labels.count);
  }
}

TEST(StopRequest, EndsTheSubtraceSearchAfterARejectedPair) {
  for (bool logged : {false, true}) {
    Silence silence(logged);
    StopRequested stop;
    // (0,1) is outside beta, so it is rejected without a closure; the flag is
    // read right after it.
    Algebra a = chain_product({3});
    Partition beta;
    beta.size = 3;
    beta.entries = {0, 1, 1};
    int32_t first = -1, second = -1, negation = NO;
    EXPECT_EQ(STATUS_INTERRUPTED,
              find_subtrace(a, zero_partition(3), beta, first, second, negation));
    EXPECT_EQ(STATUS_INTERRUPTED, report_quotient_type(a, zero_partition(3), beta));
  }
}
