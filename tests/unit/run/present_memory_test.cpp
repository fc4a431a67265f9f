// Memory made present ahead of use keeps its contents at every thread count.
#include <gtest/gtest.h>

#include <vector>

#include "run/run.h"

namespace {

// Restores the process's thread count after a test fixed it.
struct ThreadCountGuard {
  int32_t saved = thread_count();
  ~ThreadCountGuard() { set_thread_count(saved); }
};

// Fresh memory made present keeps what it holds, and a vector grown that way
// keeps its elements.
TEST(MakePresent, KeepsContentsAtEveryThreadCount) {
  ThreadCountGuard guard;
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    set_thread_count(threads);
    std::vector<int32_t> v(300000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int32_t>(i * 7);
    make_present(v.data() + 3, (v.size() - 5) * sizeof(int32_t));
    reserve_present(v, 2000000);
    EXPECT_GE(v.capacity(), 2000000u);
    ASSERT_EQ(300000u, v.size());
    int32_t wrong = 0;
    for (size_t i = 0; i < v.size(); ++i) wrong += v[i] != static_cast<int32_t>(i * 7);
    EXPECT_EQ(0, wrong);
    resize_present(v, 2500000, int32_t{-1});
    EXPECT_EQ(-1, v.back());
    EXPECT_EQ(7, v[1]);
  }
}

}  // namespace
