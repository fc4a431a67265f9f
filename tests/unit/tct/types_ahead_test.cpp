// The labelling on several threads: the same labels, return code and bytes on every
// channel at 1, 2 and 8 threads and at every verbosity (whether or not the covers
// are typed ahead on the lanes), failures reported in the single-threaded order,
// the quiet type computation against the logged one on random small algebras,
// and the covers typed ahead against compute_quotient_type.
#include <gtest/gtest.h>

#include <random>

#include "congruence/congruence.h"
#include "lattice/lattice.h"
#include "run/capture.h"
#include "tct/fixtures.h"
#include "tct/tct.h"
#include "tct/tct_internal.h"

using namespace tct_test;
using test_capture::ChannelCapture;

namespace {

// Restores the thread count of the process after a test that sets it.
struct ThreadCount {
  explicit ThreadCount(int32_t count) { set_thread_count(count); }
  ~ThreadCount() { set_thread_count(1); }
};

struct Outcome {
  StatusCode rc;
  std::vector<int32_t> labels;
  std::string log, results, host;
};

// The labelling inside a command's section (depth 1) at `level`, on `threads`.
Outcome label_at(const Algebra& a, const ConList& list, int32_t level, int32_t threads) {
  ThreadCount count(threads);
  ChannelCapture capture(1, level);
  TypeLabelList labels;
  Outcome o;
  o.rc = label_congruence_lattice(a, list, labels);
  o.labels = labels.data;
  o.log = capture.log();
  o.results = capture.results();
  o.host = capture.host_result_text();
  return o;
}

// The labelling at verbosity 2 on one thread and on eight, which must return the
// same code and write the same log and results file.
struct OneAndEight {
  Outcome one, eight;
};

OneAndEight on_one_and_eight(const Algebra& a, const ConList& list) {
  OneAndEight r{label_at(a, list, 2, 1), label_at(a, list, 2, 8)};
  EXPECT_EQ(r.one.rc, r.eight.rc);
  EXPECT_EQ(r.one.log, r.eight.log);
  EXPECT_EQ(r.one.results, r.eight.results);
  return r;
}

ConList lattice_of(const Algebra& a) {
  ConList list;
  message_depth = 5;
  verbosity = 2;
  EXPECT_EQ(STATUS_SUCCESS, close_under_joins(a, nullptr, list));
  message_depth = 0;
  return list;
}

// A chain zero < p < q < one of partitions that need not be congruences, so
// that covers may have no subtrace or a type the lattice would not give.
ConList partition_chain(int32_t n, std::mt19937& rng) {
  ConList list;
  list.length = n;
  std::vector<int32_t> p(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) p[static_cast<size_t>(x)] = x;
  list.data.insert(list.data.end(), p.begin(), p.end());
  std::vector<int32_t> q = p;
  for (int32_t step = 0; step < 2; ++step) {
    for (int32_t x = 0; x < n; ++x) {
      if (rng() % 3 == 0) q[static_cast<size_t>(x)] = q[static_cast<size_t>(rng() % (x + 1))];
    }
    to_least_elements(n, q.data());
    list.data.insert(list.data.end(), q.begin(), q.end());
  }
  list.data.insert(list.data.end(), static_cast<size_t>(n), 0);
  list.count = 4;
  return list;
}

struct LabelCase {
  const char* name;
  Algebra algebra;
  ConList list;
};

std::vector<LabelCase> label_cases() {
  std::mt19937 rng(11);
  std::vector<LabelCase> cases;
  cases.push_back({"S4", symmetric_group(4, false), {}});
  cases.push_back({"Z30", cyclic_group(30), {}});
  cases.push_back({"chains 5x4x3", chain_product({5, 4, 3}), {}});
  cases.push_back({"M3", m3(), {}});
  for (LabelCase& c : cases) c.list = lattice_of(c.algebra);
  cases.push_back(
      {"S4, a chain of partitions", symmetric_group(4, false), partition_chain(24, rng)});
  cases.push_back({"Z30, a chain of partitions", cyclic_group(30), partition_chain(30, rng)});
  return cases;
}

}  // namespace

TEST(ParallelLabelling, SameBytesAtEveryThreadCountAndVerbosity) {
  for (const LabelCase& c : label_cases()) {
    // The logged closures of verbosity 3 and more take long on the larger algebras.
    const bool small = c.algebra.size <= 5;
    for (int32_t level : {0, 1, 2, 3, 9}) {
      if (level >= 3 && !small) continue;
      SCOPED_TRACE(testing::Message() << c.name << " at verbosity " << level);
      const Outcome one = label_at(c.algebra, c.list, level, 1);
      for (int32_t threads : {2, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const Outcome many = label_at(c.algebra, c.list, level, threads);
        EXPECT_EQ(one.rc, many.rc);
        EXPECT_EQ(one.labels, many.labels);
        EXPECT_EQ(one.log, many.log);
        EXPECT_EQ(one.results, many.results);
        EXPECT_EQ(one.host, many.host);
      }
    }
  }
}

TEST(ParallelLabelling, LargeLatticeSameBytesOnEightThreads) {
  const Algebra a = chain_product({6, 6, 4});
  const ConList list = lattice_of(a);
  ASSERT_EQ(8192, list.count);
  const auto [one, eight] = on_one_and_eight(a, list);
  ASSERT_EQ(STATUS_SUCCESS, one.rc);
  EXPECT_EQ(one.labels, eight.labels);
  EXPECT_NE(std::string::npos, one.results.find("The type set is {4}."));
}

TEST(ParallelLabelling, FailureReportedAfterTheSameLines) {
  // Congruences of Z30 that form no lattice: x mod 15 < x mod 5 and x mod 6 < x mod 2
  // are typed, then the zero's cover moves up to the maximal x mod 2 and fails.
  const Algebra a = cyclic_group(30);
  ConList list;
  list.length = 30;
  for (int32_t d : {15, 5, 6, 2, 30}) {
    for (int32_t x = 0; x < 30; ++x) list.data.push_back(x % d);
    ++list.count;
  }
  const auto [one, eight] = on_one_and_eight(a, list);
  EXPECT_EQ(STATUS_FAILURE, one.rc);
  EXPECT_NE(std::string::npos, one.log.find("typ(C2, C3)=2."));
  EXPECT_NE(std::string::npos,
            one.log.find("!! No meet-irred for C4-<C0, is this a prime quotient?"));
  EXPECT_TRUE(eight.labels.empty());
}

TEST(ParallelLabelling, StopBeforeTheFirstCoverAtEveryThreadCount) {
  const Algebra a = cyclic_group(30);
  const ConList list = lattice_of(a);
  stop_flag = STOP_REQUESTED;
  const Outcome one = label_at(a, list, 2, 1);
  const Outcome eight = label_at(a, list, 2, 8);
  stop_flag = STOP_RUN;
  EXPECT_EQ(STATUS_INTERRUPTED, one.rc);
  EXPECT_EQ(STATUS_INTERRUPTED, eight.rc);
  EXPECT_EQ(one.log, eight.log);
  EXPECT_TRUE(eight.labels.empty());
}

// The quiet type computation gives compute_quotient_type's answer at a depth whose
// deeper lines are hidden, or 0 where only the logged computation can tell.
TEST(QuietQuotientType, AgreesWithTheTypeComputation) {
  std::mt19937 rng(20261222);
  int32_t decided = 0;
  for (int32_t trial = 0; trial < 60; ++trial) {
    const int32_t n = 2 + static_cast<int32_t>(rng() % 4);
    const Algebra a = random_algebra(
        rng, n, trial % 2 == 0 ? std::vector<int32_t>{2} : std::vector<int32_t>{1, 2});
    const ConList list = brute_congruences(a);
    for (int32_t i = 0; i < list.count; ++i) {
      for (int32_t j = 0; j < list.count; ++j) {
        if (partition_leq(n, vector_at(list, i), vector_at(list, j)) != YES || i == j) continue;
        SCOPED_TRACE(algebra_text(a));
        const Partition alpha = partition_of(list, i);
        const Partition beta = partition_of(list, j);
        const int32_t quiet = quiet_quotient_type(a, alpha, beta);
        message_depth = 4;
        verbosity = 2;
        const int32_t logged = compute_quotient_type(a, alpha, beta);
        message_depth = 0;
        if (quiet == 0) continue;
        ++decided;
        EXPECT_EQ(logged, quiet) << "C" << i << " < C" << j;
      }
    }
  }
  EXPECT_GT(decided, 60);
}

TEST(TypeCoversAhead, MatchesTheTypeComputationAndLeavesFailuresOpen) {
  const Algebra a = symmetric_group(4, false);
  const ConList list = lattice_of(a);
  ASSERT_EQ(4, list.count);
  // Every pair i < j of the chain 0 < V4 < A4 < S4 (by blocks), and one reversed
  // pair, which has no subtrace and must be left to the labelling loop.
  std::vector<int32_t> order = {0, 1, 2, 3};
  auto blocks = [&](int32_t k) {
    int32_t b = 0;
    for (int32_t x = 0; x < list.length; ++x) b += vector_at(list, k)[x] == x;
    return b;
  };
  std::sort(order.begin(), order.end(),
            [&](int32_t x, int32_t y) { return blocks(x) > blocks(y); });
  std::vector<int32_t> pairs;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) pairs.insert(pairs.end(), {order[i], order[j]});
  pairs.insert(pairs.end(), {order[3], order[0]});
  ThreadCount count(8);
  ChannelCapture capture(2, 2);
  std::vector<int32_t> types(pairs.size() / 2, 0);
  time_t last = progress_clock();
  type_covers_ahead(a, list, pairs, types, last, last);
  EXPECT_EQ("", capture.log());
  for (size_t k = 0; k + 1 < types.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "C" << pairs[2 * k] << " < C" << pairs[2 * k + 1]);
    message_depth = 3;
    EXPECT_EQ(compute_quotient_type(a, partition_of(list, pairs[2 * k]),
                                    partition_of(list, pairs[2 * k + 1])),
              types[k]);
  }
  EXPECT_EQ(0, types.back());
}

TEST(TypeCoversAhead, NothingAheadWhereTheLinesInsideShow) {
  const Algebra a = symmetric_group(4, false);
  const ConList list = lattice_of(a);
  ThreadCount count(8);
  const std::vector<int32_t> pairs = {0, 1, 1, 2, 2, 3};
  for (int32_t depth : {0, 1, 2}) {
    ChannelCapture capture(depth, 3);  // verbosity 3 shows depth 3
    std::vector<int32_t> types(3, 0);
    time_t last = progress_clock();
    type_covers_ahead(a, list, pairs, types, last, last);
    EXPECT_EQ(std::vector<int32_t>(3, 0), types) << "depth " << depth;
  }
}
