// The hash index of a vector list: the first of equal vectors, any vector looked
// up (present or not) as the linear search answers, and the empty index falling
// back to that search.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "construct/construct.h"

TEST(UniverseIndex, AnswersLikeFindVector) {
  std::mt19937 random(11);
  for (int round = 0; round < 100; ++round) {
    const int32_t length = 1 + round % 5;
    VectorList list;
    list.length = length;
    list.count = round * 3;
    std::uniform_int_distribution<int32_t> entry(0, 2);
    for (int32_t i = 0; i < list.count * length; ++i) list.data.push_back(entry(random));
    UniverseIndex index;
    std::vector<int32_t> first(static_cast<size_t>(list.count));
    ASSERT_EQ(STATUS_SUCCESS, build_universe_index(list, index, first.data()));
    for (int32_t e = 0; e < list.count; ++e) {
      EXPECT_EQ(find_vector(vector_at(list, e), list), first[static_cast<size_t>(e)]);
    }
    // Every vector over {0,1,2}^length, present or not.
    VectorList all;
    all.length = length;
    std::vector<int32_t> threes(static_cast<size_t>(length), 3);
    ASSERT_EQ(STATUS_SUCCESS, enumerate_product(all, threes.data()));
    for (int32_t v = 0; v < all.count; ++v) {
      ASSERT_EQ(find_vector(vector_at(all, v), list),
                lookup_in_universe(index, list, vector_at(all, v)));
    }
    // An empty index searches linearly and answers the same.
    UniverseIndex empty;
    EXPECT_EQ(find_vector(vector_at(all, 0), list), lookup_in_universe(empty, list, vector_at(all, 0)));
  }
}
