// The thread pool: parallel_for calls every index once, and run_lanes runs each
// lane of a job once, keeps a nested job on its thread, never lets a lane of a
// finished job run late, and lets two callers at once both finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "run/run.h"

namespace {

// Restores the process's thread count after a test fixed it.
struct ThreadCountGuard {
  int32_t saved = thread_count();
  ~ThreadCountGuard() { set_thread_count(saved); }
};

// parallel_for calls every index once, whatever the lane count.
TEST(ParallelFor, EveryIndexOnce) {
  ThreadCountGuard guard;
  for (int32_t threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    set_thread_count(threads);
    std::vector<std::atomic<int32_t>> calls(10007);
    parallel_for(
        static_cast<int64_t>(calls.size()),
        [](void* data, int64_t index, int32_t) {
          (*static_cast<std::vector<std::atomic<int32_t>>*>(data))[static_cast<size_t>(index)]++;
        },
        &calls);
    int32_t wrong = 0;
    for (const auto& c : calls) wrong += c.load() != 1;
    EXPECT_EQ(0, wrong);
  }
}

// A job started from inside a lane gets its calling thread only, and still finishes.
TEST(RunLanes, NestedJobRunsOnItsThread) {
  ThreadCountGuard guard;
  set_thread_count(4);
  struct Nest {
    std::atomic<int32_t> inner_lanes{0};
    std::atomic<int32_t> outer{0};
  } nest;
  const int32_t ran = run_lanes(
      4,
      [](void* data, int32_t) {
        Nest& n = *static_cast<Nest*>(data);
        n.outer++;
        n.inner_lanes += run_lanes(4, [](void*, int32_t) {}, nullptr);
      },
      &nest);
  EXPECT_GE(ran, 1);
  EXPECT_EQ(ran, nest.outer.load());
  // Each lane's own job ran on that lane alone.
  EXPECT_EQ(ran, nest.inner_lanes.load());
}


// Jobs in quick succession, some with a pause between them so that the workers
// go to sleep: in every job each lane that ran ran once, the count returned is
// the number of lanes that ran, and no lane of a finished job runs later.
TEST(RunLanes, ManyJobsLanesRunOnceAndNeverLate) {
  ThreadCountGuard guard;
  for (int32_t threads : {2, 8}) {
    SCOPED_TRACE(threads);
    set_thread_count(threads);
    struct Job {
      std::atomic<int32_t> hits[8];
      std::atomic<int32_t> finished_jobs{0};  // jobs returned before this lane ran
      int32_t job = 0;
    };
    static std::atomic<int32_t> returned{0};
    returned = 0;
    int32_t wrong = 0, late = 0;
    std::vector<Job> jobs(400);
    for (int32_t k = 0; k < static_cast<int32_t>(jobs.size()); ++k) {
      Job& job = jobs[static_cast<size_t>(k)];
      for (auto& h : job.hits) h = 0;
      job.job = k;
      const int32_t ran = run_lanes(
          threads,
          [](void* data, int32_t lane) {
            Job& j = *static_cast<Job*>(data);
            if (returned.load() > j.job) j.finished_jobs++;
            j.hits[lane]++;
          },
          &job);
      returned = k + 1;
      for (int32_t lane = 0; lane < 8; ++lane)
        wrong += job.hits[lane].load() != (lane < ran ? 1 : 0);
      if (k % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Give a late lane time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const Job& job : jobs) late += job.finished_jobs.load();
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, late);
  }
}

// Two threads starting jobs at once: one gets the pool, the other runs its lanes
// alone; both finish every piece of their work.
TEST(RunLanes, JobsFromTwoThreadsBothFinish) {
  ThreadCountGuard guard;
  set_thread_count(4);
  struct Work {
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> done{0};
  };
  auto body = [](void* data, int32_t) {
    Work& w = *static_cast<Work*>(data);
    while (w.next.fetch_add(1) < 1000) w.done++;
  };
  int32_t missing[2] = {0, 0};
  auto caller = [&](int32_t who) {
    for (int32_t k = 0; k < 200; ++k) {
      Work w;
      run_lanes(4, body, &w);
      missing[who] += w.done.load() != 1000;
    }
  };
  std::thread other(caller, 1);
  caller(0);
  other.join();
  EXPECT_EQ(0, missing[0]);
  EXPECT_EQ(0, missing[1]);
}

}  // namespace
