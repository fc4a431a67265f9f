// Unit tests of the vector-list helpers: searching, growing with its limit,
// products, constant vectors, entry checks and coordinate sizes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/builders.h"
#include "data/data.h"
#include "run/capture.h"

namespace {

using test_builders::make_list;
using test_builders::rows_of;
using test_capture::ChannelCapture;

// Builds small lists of equally long vectors, calls one helper on each and compares the rows, the
// count and any logged error. A list keeps its vectors end to end in one array, so count times
// length has to match the size of the data as long as the vectors are held. Tests at the size
// limit set up a full list directly instead of appending millions of times. The final test replays
// random insertions against a plain reference list.
TEST(FindVector, FirstMatchAndNotFound) {
  // The first vector occurs again at index 2, so a search has to return 0 and not the later match.
  VectorList list = make_list(3, {{0, 1, 2}, {2, 2, 0}, {0, 1, 2}, {1, 1, 1}});
  const int32_t first[] = {0, 1, 2};
  const int32_t last[] = {1, 1, 1};
  const int32_t absent[] = {0, 1, 3};
  // Agrees with the vector at index 1 except in its last entry.
  const int32_t prefix_only[] = {2, 2, 1};
  EXPECT_EQ(0, find_vector(first, list));
  EXPECT_EQ(3, find_vector(last, list));
  EXPECT_EQ(NOT_FOUND, find_vector(absent, list));
  EXPECT_EQ(NOT_FOUND, find_vector(prefix_only, list));
  EXPECT_EQ(NOT_FOUND, find_vector(first, VectorList{0, 3, {}}));
  // The pointer leads to index 2, yet the result is 0: contents are compared, not addresses.
  EXPECT_EQ(0, find_in_conlist(vector_at(list, 2), list));
}

TEST(AddUniqueVector, PresentVectorLeavesListUnchanged) {
  VectorList list = make_list(2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 2}});
  const std::vector<int32_t> before = list.data;
  const int32_t v[] = {1, 1};
  EXPECT_EQ(3, add_unique_vector(v, list));
  EXPECT_EQ(5, list.count);
  EXPECT_EQ(before, list.data);
}

TEST(AddUniqueVector, NewVectorIsAppendedAsACopy) {
  VectorList list = make_list(2, {{0, 0}});
  int32_t v[] = {4, 5};
  // A vector already present returns its index, but a newly added one returns NOT_FOUND. Here that
  // value means success, and the row count shows the addition.
  EXPECT_EQ(NOT_FOUND, add_unique_vector(v, list));
  v[0] = 9;  // the list holds its own copy
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {4, 5}}), rows_of(list));
  EXPECT_EQ(1, add_to_conlist(vector_at(list, 1), list));
}

TEST(AppendVector, OwnVectorSurvivesReallocation) {
  VectorList list = make_list(3, {{1, 2, 3}});
  for (int32_t k = 0; k < 2000; ++k) {
    // The source lies inside the array that is growing. When the array moves, the old address is
    // no longer valid, so the entries must survive the move for the copy to be right.
    ASSERT_EQ(STATUS_SUCCESS, append_vector(vector_at(list, k), list));
  }
  EXPECT_EQ(2001, list.count);
  EXPECT_EQ(size_t{2001 * 3}, list.data.size());
  for (int32_t k = 0; k < list.count; ++k) {
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}),
              std::vector<int32_t>(vector_at(list, k), vector_at(list, k) + 3));
  }
}

TEST(AppendVector, LimitOfVectorsIsReportedAndListKept) {
  ChannelCapture capture(0, 9);
  VectorList list;
  list.length = 1;
  // With length 1 the data holds as many zeros as there are vectors. The vector 7 is not among
  // them, so the unique insertion also has to try to append.
  list.data.resize(MAX_VECTORS);
  list.count = MAX_VECTORS;
  const int32_t v[] = {7};
  EXPECT_EQ(STATUS_FAILURE, append_vector(v, list));
  EXPECT_EQ(STATUS_FAILURE, add_unique_vector(v, list));
  EXPECT_EQ(MAX_VECTORS, list.count);
  EXPECT_EQ(size_t{MAX_VECTORS}, list.data.size());
  // The number reported is the count the list would have reached, one more than it holds.
  const std::string line = "\n!! Illegal number 10000000 of vectors (should be in [0, 9999999]).";
  EXPECT_EQ(line + line, capture.log());

  // One below the limit still fits.
  list.count = MAX_VECTORS - 1;
  // The data is shortened together with the count, so the new vector lands directly behind the
  // last one.
  list.data.resize(MAX_VECTORS - 1);
  EXPECT_EQ(STATUS_SUCCESS, append_vector(v, list));
  EXPECT_EQ(MAX_VECTORS, list.count);
}

TEST(EnumerateProduct, LexicographicOrder) {
  // The length has to be set before the call, as it tells how many sizes to read.
  VectorList list{0, 2, {}};
  const int32_t sizes[] = {2, 3};
  ASSERT_EQ(STATUS_SUCCESS, enumerate_product(list, sizes));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}),
            rows_of(list));
}

TEST(EnumerateProduct, MatchesNestedLoops) {
  // The size 1 gives a coordinate that stays 0, and the product is 3 * 1 * 4 * 2 = 24.
  const int32_t sizes[] = {3, 1, 4, 2};
  VectorList list{0, 4, {}};
  ASSERT_EQ(STATUS_SUCCESS, enumerate_product(list, sizes));
  std::vector<std::vector<int32_t>> expected;
  for (int32_t a = 0; a < 3; ++a)
    for (int32_t b = 0; b < 1; ++b)
      for (int32_t c = 0; c < 4; ++c)
        for (int32_t d = 0; d < 2; ++d) expected.push_back({a, b, c, d});
  EXPECT_EQ(expected, rows_of(list));
  EXPECT_EQ(24, list.count);
}

struct ProductLimitCase {
  std::vector<int32_t> sizes;
  const char* message;
};

TEST(EnumerateProduct, RunningProductOutOfRange) {
  // The product is checked after each factor. {-1, -1} stops at -1 and never reaches 1, and
  // 9999999 * 2147483647 is reported as 2147483647, the largest 32-bit value, instead of a wrapped
  // number.
  const ProductLimitCase cases[] = {
      {{2, 0, 3}, "\n!! Illegal number 0 of vectors (should be in [0, 9999999])."},
      {{10000, 1000}, "\n!! Illegal number 10000000 of vectors (should be in [0, 9999999])."},
      {{-1, -1}, "\n!! Illegal number -1 of vectors (should be in [0, 9999999])."},
      {{9999999, 2147483647},
       "\n!! Illegal number 2147483647 of vectors (should be in [0, 9999999])."},
  };
  for (const ProductLimitCase& c : cases) {
    SCOPED_TRACE(c.message);
    ChannelCapture capture(0, 9);
    VectorList list{0, static_cast<int32_t>(c.sizes.size()), {}};
    EXPECT_EQ(STATUS_FAILURE, enumerate_product(list, c.sizes.data()));
    EXPECT_EQ(0, list.count);
    EXPECT_TRUE(list.data.empty());
    EXPECT_EQ(c.message, capture.log());
  }
}

TEST(AddConstantVectors, SkipsVectorsAlreadyPresent) {
  VectorList list = make_list(3, {{1, 1, 1}, {0, 1, 2}});
  // The constants 0, 1 and 2 are tried in rising order; 1 is already there, so only 0 and 2 are
  // appended, behind the existing rows.
  ASSERT_EQ(STATUS_SUCCESS, add_constant_vectors(list, 3));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 1, 1}, {0, 1, 2}, {0, 0, 0}, {2, 2, 2}}),
            rows_of(list));
}

TEST(CheckVectorEntries, FirstEntryOutsideIsReported) {
  struct Case {
    std::vector<int32_t> bounds;
    const char* message;  // null when the check passes
  };
  // Each coordinate has its own bound, which is itself excluded. Vectors are checked in order and
  // entries from left to right: with {2, 3, 4} the 3 in the second vector is reported, although
  // the 5 after it is out of range too.
  const Case cases[] = {
      {{2, 3, 4}, "\n!! Illegal entry 3 of a vector (should be in [0, 2])."},
      {{2, 4, 6}, "\n!! Illegal entry -1 of a vector (should be in [0, 5])."},
      {{1, 4, 6}, "\n!! Illegal entry 1 of a vector (should be in [0, 0])."},
  };
  const VectorList list = make_list(3, {{0, 1, 2}, {1, 3, 5}, {0, 0, -1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ChannelCapture capture(0, 9);
    EXPECT_EQ(STATUS_FAILURE, check_vector_entries(list, c.bounds.data()));
    EXPECT_EQ(c.message, capture.log());
  }
  // These bounds failed above only because of the entry -1; without that vector they pass.
  const int32_t enough[] = {2, 4, 6};
  EXPECT_EQ(STATUS_SUCCESS, check_vector_entries(make_list(3, {{0, 1, 2}, {1, 3, 5}}), enough));
}

TEST(CoordinateSizes, LargestEntryPlusOne) {
  VectorList list = make_list(3, {{0, 4, 2}, {1, 0, 2}});
  // The negative start values show that the sizes are overwritten and not merely raised.
  int32_t sizes[3] = {-5, -5, -5};
  coordinate_sizes(list, sizes);
  EXPECT_EQ(2, sizes[0]);
  EXPECT_EQ(5, sizes[1]);
  EXPECT_EQ(3, sizes[2]);
  VectorList empty{0, 3, {}};
  coordinate_sizes(empty, sizes);
  // The earlier sizes 2, 5 and 3 must be replaced by zeros for an empty list.
  EXPECT_EQ(0, sizes[0] + sizes[1] + sizes[2]);
}

TEST(ReleaseVectors, FreesVectorsKeepsCountAndLength) {
  VectorList list = make_list(2, {{0, 1}, {1, 0}});
  release_vectors(list);
  EXPECT_TRUE(list.data.empty());
  // The count still says 2 although no entries remain, so vectors must not be read by index after
  // a release.
  EXPECT_EQ(2, list.count);
  EXPECT_EQ(2, list.length);
  release_conlist(list);  // safe on an empty record
  Algebra algebra{3, {Operation{1, {0, 1, 2}}}};
  release_operations(algebra);
  EXPECT_TRUE(algebra.operations.empty());
  EXPECT_EQ(3, algebra.size);
}

// add_unique_vector against a brute-force set of distinct vectors.
TEST(AddUniqueVector, AgreesWithBruteForce) {
  std::mt19937 random(12345);
  VectorList list{0, 3, {}};
  std::vector<std::vector<int32_t>> seen;
  for (int round = 0; round < 500; ++round) {
    // Only 3 * 3 * 4 = 36 different vectors exist, so most of the 500 rounds meet a vector already
    // stored.
    std::vector<int32_t> v = {static_cast<int32_t>(random() % 3),
                              static_cast<int32_t>(random() % 3),
                              static_cast<int32_t>(random() % 4)};
    int32_t expected = NOT_FOUND;
    for (size_t k = 0; k < seen.size(); ++k) {
      if (seen[k] == v) {
        expected = static_cast<int32_t>(k);
        break;
      }
    }
    // The reference list grows in exactly the rounds where the tested list should, which keeps the
    // indices of both equal.
    if (expected == NOT_FOUND) seen.push_back(v);
    ASSERT_EQ(expected, add_unique_vector(v.data(), list));
  }
  EXPECT_EQ(seen, rows_of(list));
}

}  // namespace
