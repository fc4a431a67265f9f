// The rectangle generators of the centrality checks and R(L,R): left pairs, then
// right pairs, each vector once, against a plain unique-adding construction.
#include <gtest/gtest.h>

#include <random>

#include "commutator/fixtures.h"

namespace {

TEST(RectangleGenerators, LeftThenRightEachOnce) {
  VectorList left = fixtures::vectors(2, {{0, 1}, {2, 2}, {0, 1}, {1, 0}});
  VectorList right = fixtures::vectors(2, {{2, 2}, {0, 1}, {1, 1}, {0, 1}});
  VectorList list = fixtures::vectors(3, {{9, 9, 9}});  // dropped
  ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(list, left, right));
  // (2,2) in both relations gives (2,2,2,2) once; the repeated (0,1) is dropped
  // in each relation; (0,1) of the right relation is a new vector.
  VectorList expected = fixtures::vectors(
      4, {{0, 0, 1, 1}, {2, 2, 2, 2}, {1, 1, 0, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}});
  EXPECT_EQ(expected.count, list.count);
  EXPECT_EQ(4, list.length);
  EXPECT_EQ(expected.data, list.data);
}

// Entries up to the largest set size, and one relation empty.
TEST(RectangleGenerators, LargestEntriesAndAnEmptyRelation) {
  VectorList left = fixtures::vectors(2, {{9999, 0}, {9999, 9999}, {9999, 0}});
  VectorList right = fixtures::vectors(2, {{9999, 9999}, {0, 9999}, {0, 9999}});
  VectorList list;
  ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(list, left, right));
  EXPECT_EQ((std::vector<int32_t>{9999, 9999, 0, 0, 9999, 9999, 9999, 9999, 0, 9999, 0, 9999}),
            list.data);
  VectorList empty;
  empty.length = 2;
  ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(list, empty, right));
  EXPECT_EQ((std::vector<int32_t>{9999, 9999, 9999, 9999, 0, 9999, 0, 9999}), list.data);
  ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(list, empty, empty));
  EXPECT_EQ(0, list.count);
  EXPECT_EQ(4, list.length);
}

TEST(RectangleGenerators, AgreesWithUniqueAddingOnRandomRelations) {
  std::mt19937 random(7);
  for (int32_t round = 0; round < 200; ++round) {
    VectorList rel[2];
    for (VectorList& r : rel) {
      r.length = 2;
      const int32_t pairs = static_cast<int32_t>(random() % 8);
      for (int32_t i = 0; i < pairs; ++i) {
        r.data.push_back(static_cast<int32_t>(random() % 3));
        r.data.push_back(static_cast<int32_t>(random() % 3));
        ++r.count;
      }
    }
    VectorList slow;
    slow.length = 4;
    for (int32_t i = 0; i < rel[0].count; ++i) {
      const int32_t* p = vector_at(rel[0], i);
      const int32_t v[4] = {p[0], p[0], p[1], p[1]};
      ASSERT_NE(STATUS_FAILURE, add_unique_vector(v, slow));
    }
    for (int32_t i = 0; i < rel[1].count; ++i) {
      const int32_t* p = vector_at(rel[1], i);
      const int32_t v[4] = {p[0], p[1], p[0], p[1]};
      ASSERT_NE(STATUS_FAILURE, add_unique_vector(v, slow));
    }
    VectorList fast;
    ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(fast, rel[0], rel[1]));
    SCOPED_TRACE(round);
    EXPECT_EQ(slow.count, fast.count);
    EXPECT_EQ(slow.data, fast.data);
  }
}

}  // namespace
