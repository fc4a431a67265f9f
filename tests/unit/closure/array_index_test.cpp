// The index over an array of equal-length vectors, against a linear search: every
// vector of a random array with many repeats is found as its first copy, absent
// vectors are not found, the array may move between calls, and the table keeps
// answering across several doublings.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "closure/array_index.h"

namespace {

using closure_index::ArrayIndex;

// The number of the first vector of `data` (count vectors of `length`) equal to v, or -1.
int32_t linear_find(const std::vector<int32_t>& data, int32_t count, int32_t length, const int32_t* v) {
  for (int32_t k = 0; k < count; ++k) {
    if (std::memcmp(&data[static_cast<size_t>(k) * length], v, sizeof(int32_t) * length) == 0) return k;
  }
  return -1;
}

TEST(ArrayIndex, AnswersLikeALinearSearch) {
  std::mt19937 random(23);
  for (int32_t length : {1, 2, 3, 7}) {
    for (int32_t values : {2, 5}) {
      std::uniform_int_distribution<int32_t> entry(0, values - 1);
      ArrayIndex index;
      EXPECT_FALSE(closure_index::index_ready(index));
      closure_index::index_reset(index, length, 4);  // room for 4: the table must grow
      EXPECT_TRUE(closure_index::index_ready(index));
      std::vector<int32_t> data;  // only distinct vectors are entered, as the callers do
      int32_t count = 0;
      std::vector<int32_t> v(static_cast<size_t>(length));
      for (int step = 0; step < 3000; ++step) {
        for (int32_t& x : v) x = entry(random);
        const int32_t expected = linear_find(data, count, length, v.data());
        ASSERT_EQ(expected, closure_index::index_find(index, data.data(), v.data()))
            << "length " << length << ", step " << step;
        if (expected >= 0) continue;
        data.insert(data.end(), v.begin(), v.end());  // may move the array
        closure_index::index_insert(index, data.data(), count++);
      }
      for (int32_t k = 0; k < count; ++k) {
        ASSERT_EQ(k, closure_index::index_find(index, data.data(), &data[static_cast<size_t>(k) * length]));
      }
    }
  }
}

}  // namespace
