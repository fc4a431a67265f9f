// The closure engine on several threads: every run must give the same vectors, the
// same records, the same log, results and host text, the same progress lines and
// the same callback calls as on one thread, for every way of keying vectors, every
// end of a run (complete, -3, failure, stop request) and with runs nested in
// callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"

namespace {

using closure_test::Derivation;
using closure_test::groupoid6;
using closure_test::identity_and_constants;
using closure_test::make_list;
using closure_test::make_operation;
using closure_test::Rows;
using closure_test::widened;
using test_capture::ChannelCapture;

// Restores the process's thread count after a test fixed it.
struct ThreadCountGuard {
  int32_t saved = thread_count();
  ~ThreadCountGuard() { set_thread_count(saved); }
};

struct StopFlagGuard {
  ~StopFlagGuard() { stop_flag.store(STOP_RUN); }
};

// The 3-element groupoid of bench W1: three generators in A^9 give 8,748 vectors
// over 76.5 million tuples, in passes far above the size that uses threads.
Algebra groupoid3() {
  Algebra algebra;
  algebra.size = 3;
  algebra.operations.push_back(make_operation(2, {1, 2, 0, 0, 2, 2, 0, 1, 1}));
  return algebra;
}

const Rows kGroupoidGenerators = {
    {0, 1, 2, 1, 0, 0, 1, 0, 0}, {2, 0, 0, 1, 2, 0, 2, 1, 2}, {1, 2, 1, 1, 2, 2, 1, 0, 0}};

// What a callback does: answer `answer` at element `at`, set the stop flag at
// `stop_at`, run a small closure of its own at every `nest_every`-th element.
struct Script {
  int32_t at = -1;
  int32_t answer = STATUS_SUCCESS;
  int32_t stop_at = -1;
  int32_t nest_every = 0;
  std::vector<int32_t> elements;
  std::vector<int32_t> counts;
  bool off_the_caller_thread = false;
  std::thread::id caller;
};

Script answer_at(int32_t at, int32_t answer) {
  Script s;
  s.at = at;
  s.answer = answer;
  return s;
}
Script stop_request_at(int32_t at) {
  Script s;
  s.stop_at = at;
  return s;
}
Script nested_every(int32_t every) {
  Script s;
  s.nest_every = every;
  return s;
}

int32_t scripted(const ClosureContext& context, void* user_data) {
  Script& s = *static_cast<Script*>(user_data);
  s.elements.push_back(context.element);
  s.counts.push_back(context.structures->count);
  if (std::this_thread::get_id() != s.caller || on_pool_thread()) s.off_the_caller_thread = true;
  if (s.nest_every > 0 && context.element % s.nest_every == 0) {
    Algebra algebra = groupoid3();
    VectorList inner = make_list(3, {{0, 1, 2}, {1, 1, 0}});
    StatusCode rc = generate_subpower(algebra, inner, nullptr, nullptr, nullptr);
    if (rc != STATUS_SUCCESS) return rc;
  }
  if (context.element == s.stop_at) stop_flag.store(STOP_REQUESTED);
  return context.element == s.at ? s.answer : STATUS_SUCCESS;
}

time_t fake_now = 0;
time_t ten_seconds_per_reading() { return fake_now += 10; }

// Everything a run leaves behind that could differ between thread counts.
struct Outcome {
  StatusCode rc = 0;
  Rows rows;
  std::vector<Derivation> derivations;
  std::string log, results, host_results, host_progress;
  std::vector<int32_t> elements, counts;
  bool off_the_caller_thread = false;
  int32_t depth_after = 0;
};

Outcome run_with(int32_t threads, const Algebra& algebra, const Rows& generators,
                 int32_t verbosity_level, Script script, bool with_callback = true) {
  set_thread_count(threads);
  ChannelCapture capture(1, verbosity_level, RUN_MODE_HOST);
  time_t (*saved)() = progress_clock;
  progress_clock = ten_seconds_per_reading;
  fake_now = 0;
  script.caller = std::this_thread::get_id();
  VectorList list = make_list(static_cast<int32_t>(generators[0].size()), generators);
  ArgumentStructureList structures;
  Outcome out;
  out.rc = generate_subpower(algebra, list, &structures, with_callback ? scripted : nullptr, &script);
  progress_clock = saved;
  out.rows = closure_test::rows_of(list);
  out.derivations = closure_test::derivations_of(structures);
  out.log = capture.log();
  out.results = capture.results();
  out.host_results = capture.host_result_text();
  out.host_progress = capture.host_progress_text();
  out.elements = script.elements;
  out.counts = script.counts;
  out.off_the_caller_thread = script.off_the_caller_thread;
  out.depth_after = message_depth;
  stop_flag.store(STOP_RUN);
  return out;
}

void expect_same(const Outcome& one, const Outcome& many) {
  EXPECT_EQ(one.rc, many.rc);
  EXPECT_EQ(one.rows.size(), many.rows.size());
  EXPECT_TRUE(one.rows == many.rows);
  EXPECT_TRUE(one.derivations == many.derivations);
  EXPECT_TRUE(one.log == many.log) << "logs of " << one.log.size() << " and " << many.log.size()
                                   << " bytes differ";
  EXPECT_EQ(one.results, many.results);
  EXPECT_EQ(one.host_results, many.host_results);
  EXPECT_EQ(one.host_progress, many.host_progress);
  EXPECT_TRUE(one.elements == many.elements);
  EXPECT_TRUE(one.counts == many.counts);
  EXPECT_FALSE(many.off_the_caller_thread);
  EXPECT_EQ(one.depth_after, many.depth_after);
}

struct ParallelCase {
  const char* name;
  int32_t copies;     // widening of the groupoid's generators
  int32_t verbosity;  // 3 logs every vector
  Script script;
  StatusCode expected;
};

// Ends of a run at a late element, where passes use threads, in every store.
TEST(GenerateSubpowerThreads, SameOutputAtEveryThreadCount) {
  ThreadCountGuard guard;
  StopFlagGuard stop_guard;
  const ParallelCase cases[] = {
      {"complete, bit set, full log", 1, 3, Script(), STATUS_SUCCESS},
      {"complete, hash index", 2, 3, Script(), STATUS_SUCCESS},
      {"complete, two words", 4, 3, Script(), STATUS_SUCCESS},
      {"complete, quiet", 1, 0, Script(), STATUS_SUCCESS},
      {"stopped by the callback", 1, 3, answer_at(5000, STATUS_STOPPED_EARLY), STATUS_STOPPED_EARLY},
      {"stopped, hash index", 2, 2, answer_at(7000, STATUS_STOPPED_EARLY), STATUS_STOPPED_EARLY},
      {"stopped, two words", 4, 2, answer_at(8000, STATUS_STOPPED_EARLY), STATUS_STOPPED_EARLY},
      {"callback failure", 1, 3, answer_at(6000, STATUS_FAILURE), STATUS_FAILURE},
      {"stop request from the callback", 1, 3, stop_request_at(7000), STATUS_INTERRUPTED},
      {"stop request, two words", 4, 2, stop_request_at(4000), STATUS_INTERRUPTED},
      {"nested runs", 1, 3, nested_every(1500), STATUS_SUCCESS},
  };
  const Algebra algebra = groupoid3();
  for (const ParallelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // copies 1: the bit set, 2: one word with the hash index, 4: two words.
    const Rows generators = widened(kGroupoidGenerators, c.copies);
    const Outcome one = run_with(1, algebra, generators, c.verbosity, c.script);
    ASSERT_EQ(c.expected, one.rc);
    if (c.expected == STATUS_SUCCESS) {
      ASSERT_EQ(8748u, one.rows.size());
    }
    for (int32_t threads : {2, 3, 8}) {
      SCOPED_TRACE(threads);
      expect_same(one, run_with(threads, algebra, generators, c.verbosity, c.script));
    }
  }
}

// Several operations in one pass: the vectors one operation's part finds are known
// to the next one's. A nullary operation first, then unary and binary ones.
TEST(GenerateSubpowerThreads, SeveralOperationsInAPass) {
  ThreadCountGuard guard;
  Algebra algebra = groupoid3();
  algebra.operations.insert(algebra.operations.begin(), make_operation(1, {1, 2, 0}));
  algebra.operations.insert(algebra.operations.begin(), make_operation(0, {2}));
  algebra.operations.push_back(make_operation(2, {0, 0, 1, 2, 1, 0, 2, 2, 1}));
  const Outcome one = run_with(1, algebra, kGroupoidGenerators, 3, Script());
  ASSERT_EQ(STATUS_SUCCESS, one.rc);
  for (int32_t threads : {2, 5}) {
    SCOPED_TRACE(threads);
    expect_same(one, run_with(threads, algebra, kGroupoidGenerators, 3, Script()));
  }
}

// Random algebras with closures large enough for threads: the threaded runs against
// the one-thread run (which the order tests check against a literal walk).
TEST(GenerateSubpowerThreads, RandomAlgebrasMatchOneThread) {
  ThreadCountGuard guard;
  std::mt19937 rng(20261222);
  int32_t large = 0;
  for (int32_t trial = 0; trial < 40; ++trial) {
    const int32_t n = 2 + trial % 3;
    const int32_t k = n == 2 ? 9 : 6;
    Algebra algebra = closure_test::random_algebra(rng, n, trial % 2 == 0 ? std::vector<int32_t>{2}
                                                                          : std::vector<int32_t>{1, 2});
    const Rows generators = closure_test::random_generators(rng, n, k, 3);
    SCOPED_TRACE(closure_test::describe(algebra, generators));
    const Outcome one = run_with(1, algebra, generators, 0, Script(), false);
    ASSERT_EQ(STATUS_SUCCESS, one.rc);
    if (one.rows.size() < 600) continue;  // no part large enough for threads
    ++large;
    expect_same(one, run_with(4, algebra, generators, 0, Script(), false));
  }
  EXPECT_GE(large, 5);
}

// Restores the default part sizes after a test lowered them.
struct PartSizeGuard {
  ~PartSizeGuard() { set_parallel_part_sizes(1 << 18, 1 << 15); }
};

// Every part on threads, in chunks of a few tuples: chunk boundaries inside rows and
// between them, parts of one tuple, many chunks in flight. Random algebras with
// nullary, unary and binary operations against the literal walk and against one
// thread, with a full log, progress at every 2000th tuple and the callback ending
// the run at a late element in every third trial.
TEST(GenerateSubpowerThreads, SmallRunsInTinyChunks) {
  ThreadCountGuard guard;
  PartSizeGuard sizes;
  std::mt19937 rng(4242);
  for (int32_t trial = 0; trial < 24; ++trial) {
    // At most 3^4 = 81 vectors, so even chunks of one tuple stay quick.
    const int32_t n = 2 + trial % 2;
    const int32_t k = 3 + trial % 2;
    std::vector<int32_t> arities = {2};
    if (trial % 4 == 1) arities = {1, 2};
    if (trial % 4 == 2) arities = {0, 2, 1};
    if (trial % 4 == 3) arities = {3};
    Algebra algebra = closure_test::random_algebra(rng, n, arities);
    const Rows generators = closure_test::random_generators(rng, n, k, 1 + trial % 3);
    SCOPED_TRACE(closure_test::describe(algebra, generators));
    set_parallel_part_sizes(1 << 18, 1 << 15);
    const Outcome one = run_with(1, algebra, generators, 3, Script(), false);
    ASSERT_EQ(STATUS_SUCCESS, one.rc);
    if (one.rows.size() <= 300) {
      const closure_test::Walk walk = closure_test::literal_closure(algebra, generators, k);
      ASSERT_TRUE(walk.rows == one.rows);
    }
    const Script script = trial % 3 == 0 ? answer_at(static_cast<int32_t>(one.rows.size()) * 2 / 3,
                                                     STATUS_STOPPED_EARLY)
                                         : Script();
    const Outcome reference = run_with(1, algebra, generators, 3, script);
    for (int64_t chunk : {5, 64}) {
      SCOPED_TRACE(chunk);
      set_parallel_part_sizes(0, chunk);
      expect_same(reference, run_with(3, algebra, generators, 3, script));
    }
  }
}

// A stop request set by the callback in the middle of a part on threads ends the
// run before the next tuple, as on one thread.
TEST(GenerateSubpowerThreads, StopRequestInTinyChunks) {
  ThreadCountGuard guard;
  PartSizeGuard sizes;
  StopFlagGuard stop_guard;
  const Algebra algebra = groupoid3();
  const Rows generators = {{0, 1, 2, 1, 0}, {2, 0, 0, 1, 2}, {1, 2, 1, 1, 0}};
  set_parallel_part_sizes(1 << 18, 1 << 15);
  const Outcome one = run_with(1, algebra, generators, 3, stop_request_at(150));
  ASSERT_EQ(STATUS_INTERRUPTED, one.rc);
  ASSERT_EQ(151u, one.rows.size());
  for (int64_t chunk : {1, 13, 500}) {
    SCOPED_TRACE(chunk);
    set_parallel_part_sizes(0, chunk);
    expect_same(one, run_with(4, algebra, generators, 3, stop_request_at(150)));
  }
}

// The stop request from another thread ends a long run on eight threads at once
// (the bound below leaves room for a loaded machine and a sanitizer build).
TEST(GenerateSubpowerThreads, StopFromAnotherThreadIsPrompt) {
  ThreadCountGuard guard;
  StopFlagGuard stop_guard;
  set_thread_count(8);
  ChannelCapture capture(1, 0);
  VectorList list = make_list(6, identity_and_constants(6));
  std::atomic<std::chrono::steady_clock::time_point> stopped_at{};
  std::thread stopper([&stopped_at] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stopped_at.store(std::chrono::steady_clock::now());
    stop_flag.store(STOP_REQUESTED);
  });
  StatusCode rc = generate_subpower(groupoid6(), list, nullptr, nullptr, nullptr);
  auto returned_at = std::chrono::steady_clock::now();
  stopper.join();
  EXPECT_EQ(STATUS_INTERRUPTED, rc);
  EXPECT_LT(returned_at - stopped_at.load(), std::chrono::seconds(5));
  // The list still holds only whole vectors, numbered in order.
  EXPECT_EQ(static_cast<size_t>(list.count) * 6, list.data.size());
}

// Twenty runs on eight threads of closures that find thousands of vectors within
// one pass give the same bytes each time. TESQ_STRESS_RUNS lowers the count for
// slow (instrumented) builds.
TEST(GenerateSubpowerThreads, StressTwentyRunsOnEightThreads) {
  ThreadCountGuard guard;
  int32_t runs = 20;
  if (const char* text = getenv("TESQ_STRESS_RUNS")) runs = std::max(1, atoi(text));
  const Algebra small = groupoid3();
  const Outcome one = run_with(1, small, widened(kGroupoidGenerators, 2), 3, Script());
  const Outcome unary = run_with(1, groupoid6(), identity_and_constants(6), 2, answer_at(40000, STATUS_STOPPED_EARLY));
  ASSERT_EQ(STATUS_STOPPED_EARLY, unary.rc);
  for (int32_t r = 0; r < runs; ++r) {
    SCOPED_TRACE(r);
    expect_same(one, run_with(8, small, widened(kGroupoidGenerators, 2), 3, Script()));
    expect_same(unary, run_with(8, groupoid6(), identity_and_constants(6), 2,
                                answer_at(40000, STATUS_STOPPED_EARLY)));
    if (testing::Test::HasFailure()) break;
  }
}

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
