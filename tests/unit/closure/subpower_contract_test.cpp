// The closure engine's contract with its callers: callbacks (what they see, -3 and
// failure answers, nested runs), the records left after each end, the stop flag,
// progress lines, every failure that input can reach, and the small helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"

namespace {

using namespace closure_test;
using test_capture::ChannelCapture;

// Negation and meet on {0, 1}; from (0,1) in A^2 the run finds V1 = f0(V0),
// V2 = f1(V1,V0), V3 = f0(V2) (worked out in subpower_test.cpp).
// What a callback saw, and what it answers.
struct Probe {
  int32_t stop_at = -1;       // answer -3 at this element
  int32_t answer_at_stop = STATUS_STOPPED_EARLY;
  std::vector<int32_t> elements;
  std::vector<int32_t> counts;       // vectors in the list at each call
  std::vector<int32_t> records;      // records in the list at each call
  std::vector<bool> generator_flags;
  std::vector<int32_t> vector_length;
};

int32_t record_call(const ClosureContext& context, void* user_data) {
  Probe& probe = *static_cast<Probe*>(user_data);
  probe.elements.push_back(context.element);
  probe.counts.push_back(context.vectors->count);
  probe.records.push_back(context.structures->count);
  probe.generator_flags.push_back(
      context.structures->records[static_cast<size_t>(context.element)].is_generator);
  probe.vector_length.push_back(context.vectors->length);
  EXPECT_EQ(context.element,
            context.structures->records[static_cast<size_t>(context.element)].element);
  return context.element == probe.stop_at ? probe.answer_at_stop : STATUS_SUCCESS;
}

void expect_records_match(const VectorList& list, const ArgumentStructureList& structures) {
  ASSERT_EQ(list.count, structures.count);
  ASSERT_EQ(static_cast<size_t>(structures.count), structures.records.size());
  for (int32_t i = 0; i < structures.count; ++i) {
    EXPECT_EQ(i, structures.records[static_cast<size_t>(i)].element);
  }
}

TEST(GenerateSubpowerCallback, SeesEveryVectorOnceWithItsRecords) {
  ChannelCapture capture(0, 0);
  for (bool own_list : {false, true}) {
    SCOPED_TRACE(own_list ? "engine's own list" : "caller's list");
    VectorList list = make_list(2, {{0, 1}});
    ArgumentStructureList structures;
    Probe probe;
    StatusCode rc = generate_subpower(negation_and_meet(), list, own_list ? nullptr : &structures,
                                      record_call, &probe);
    EXPECT_EQ(STATUS_SUCCESS, rc);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), probe.elements);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}), probe.counts);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}), probe.records);
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), probe.generator_flags);
    if (!own_list) expect_records_match(list, structures);
  }
}

// A run of negation and meet from `generators` in A^2, at depth 0 and verbosity
// `level`, whose callback answers `answer` at element `stop_at`; with its log.
struct ProbedRun {
  StatusCode rc = STATUS_SUCCESS;
  VectorList list;
  ArgumentStructureList structures;
  Probe probe;
  std::string log;
};

ProbedRun run_stopping_at(int32_t level, const Rows& generators, int32_t stop_at,
                          int32_t answer) {
  ChannelCapture capture(0, level);
  ProbedRun run;
  run.list = make_list(2, generators);
  run.probe.stop_at = stop_at;
  run.probe.answer_at_stop = answer;
  run.rc = generate_subpower(negation_and_meet(), run.list, &run.structures, record_call,
                             &run.probe);
  run.log = capture.log();
  return run;
}

TEST(GenerateSubpowerCallback, StopOnAGeneratorWritesItsTerm) {
  const ProbedRun run = run_stopping_at(9, {{0, 1}, {1, 1}}, 1, STATUS_STOPPED_EARLY);
  EXPECT_EQ(STATUS_STOPPED_EARLY, run.rc);
  EXPECT_EQ((std::vector<int32_t>{0, 1}), run.probe.elements);
  EXPECT_EQ(2, run.list.count);
  expect_records_match(run.list, run.structures);
  EXPECT_EQ(
      "\n [ Brellin's routine invoked."
      "\n . < Power: 2"
      "\n .   The 2 generators:"
      "\n .   G    0: ( 0, 1)"
      "\n .   G    1: ( 1, 1)"
      "\n ] Brellin's routine aborted."
      "\n   V1=(1,1)=G(1,1)",
      run.log);
}

TEST(GenerateSubpowerCallback, StopOnANewVectorWritesItsTerm) {
  const ProbedRun run = run_stopping_at(0, {{0, 1}}, 3, STATUS_STOPPED_EARLY);
  EXPECT_EQ(STATUS_STOPPED_EARLY, run.rc);
  EXPECT_EQ(4, run.list.count);
  expect_records_match(run.list, run.structures);
  EXPECT_EQ(
      "\n [ Brellin's routine invoked."
      "\n ] Brellin's routine aborted."
      "\n   V3=(1,1)=f0(f1(f0(G(0,1)),G(0,1)))",
      run.log);
}

TEST(GenerateSubpowerCallback, FailureAnswerEndsTheRunSilently) {
  for (int32_t answer : {STATUS_FAILURE, -7, 0, 5}) {
    SCOPED_TRACE(answer);
    const ProbedRun run = run_stopping_at(9, {{0, 1}}, 2, answer);
    EXPECT_EQ(STATUS_FAILURE, run.rc);
    EXPECT_EQ(3, run.list.count);
    expect_records_match(run.list, run.structures);
    const std::string& log = run.log;
    EXPECT_EQ(std::string::npos, log.find("!!")) << log;
    EXPECT_EQ(std::string::npos, log.find("finished")) << log;
    EXPECT_EQ(std::string::npos, log.find("aborted")) << log;
    EXPECT_NE(std::string::npos, log.find("V    2: ( 0, 0)")) << log;
  }
}

// A run nested in a callback that saw the stop request answers -21: the outer run
// ends with -21 as well (not as a failure), without a message.
TEST(GenerateSubpowerCallback, InterruptionInsideACallbackPassesUp) {
  const ProbedRun run = run_stopping_at(9, {{0, 1}}, 1, STATUS_INTERRUPTED);
  EXPECT_EQ(STATUS_INTERRUPTED, run.rc);
  EXPECT_EQ(2, run.list.count);
  expect_records_match(run.list, run.structures);
  EXPECT_EQ(std::string::npos, run.log.find("!!"));
}

// A callback that runs the engine itself, on a list of its own, for every vector.
int32_t nested_call(const ClosureContext& context, void* user_data) {
  int32_t& nested_total = *static_cast<int32_t*>(user_data);
  VectorList inner = make_list(2, {{context.vectors->data[static_cast<size_t>(context.element) * 2],
                                    0}});
  ArgumentStructureList inner_structures;
  if (generate_subpower(*context.algebra, inner, &inner_structures, nullptr, nullptr) !=
      STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  nested_total += inner.count;
  return STATUS_SUCCESS;
}

TEST(GenerateSubpowerCallback, CallbacksMayNestRuns) {
  ChannelCapture capture(0, 0);
  VectorList plain = make_list(2, {{0, 1}});
  ASSERT_EQ(STATUS_SUCCESS, generate_subpower(negation_and_meet(), plain, nullptr, nullptr, nullptr));
  VectorList list = make_list(2, {{0, 1}});
  ArgumentStructureList structures;
  int32_t nested_total = 0;
  ASSERT_EQ(STATUS_SUCCESS,
            generate_subpower(negation_and_meet(), list, &structures, nested_call, &nested_total));
  EXPECT_EQ(plain.data, list.data);
  expect_records_match(list, structures);
  // The inner generators are (0,0), (1,0), (0,0), (1,0): (0,0) generates itself and
  // (1,1); (1,0) generates all four vectors of A^2.
  EXPECT_EQ(2 + 4 + 2 + 4, nested_total);
}

TEST(GenerateSubpowerCallback, GivenListIsEmptiedFirst) {
  ChannelCapture capture(0, 0);
  VectorList list = make_list(2, {{0, 1}});
  ArgumentStructureList structures;
  int32_t args[2] = {7, 8};
  ASSERT_EQ(STATUS_SUCCESS, append_argument_structure(structures, 3, 2, args, 0));
  ASSERT_EQ(STATUS_SUCCESS, generate_subpower(negation_and_meet(), list, &structures, nullptr, nullptr));
  expect_records_match(list, structures);
  EXPECT_TRUE(structures.records[0].is_generator);
}

// ---------------------------------------------------------------------------
// Stop flag.
// ---------------------------------------------------------------------------
struct StopFlagGuard {
  ~StopFlagGuard() { stop_flag.store(STOP_RUN); }
};

int32_t request_stop_at_two(const ClosureContext& context, void*) {
  if (context.element == 2) stop_flag.store(STOP_REQUESTED);
  return STATUS_SUCCESS;
}

// The same run with (0,1) widened to 2, 40, 200 and 1,200 coordinates: a bit set,
// the index in batches, several words, whole rows.
TEST(GenerateSubpowerStop, SeenBeforeTheNextTuple) {
  for (int32_t copies : {1, 20, 100, 600}) {
    SCOPED_TRACE(copies);
    StopFlagGuard guard;
    ChannelCapture capture(0, 9);
    std::vector<int32_t> generator(static_cast<size_t>(copies), 0);
    generator.insert(generator.end(), static_cast<size_t>(copies), 1);
    VectorList list = make_list(2 * copies, {generator});
    ArgumentStructureList structures;
    EXPECT_EQ(STATUS_INTERRUPTED, generate_subpower(negation_and_meet(), list, &structures,
                                                    request_stop_at_two, nullptr));
    // V2 came from the first tuple of f1 in pass 2; no tuple after it was tried.
    EXPECT_EQ(3, list.count);
    expect_records_match(list, structures);
    std::string log = capture.log();
    EXPECT_EQ(std::string::npos, log.find("finished"));
    EXPECT_EQ(std::string::npos, log.find("!!"));
    EXPECT_EQ(1, message_depth);  // an interrupted run leaves its section open
  }
}

TEST(GenerateSubpowerStop, NotReadDuringTheGenerators) {
  StopFlagGuard guard;
  ChannelCapture capture(0, 0);
  stop_flag.store(STOP_REQUESTED);
  VectorList list = make_list(2, {{0, 1}, {1, 0}});
  Probe probe;
  EXPECT_EQ(STATUS_INTERRUPTED, generate_subpower(negation_and_meet(), list, nullptr, record_call, &probe));
  EXPECT_EQ((std::vector<int32_t>{0, 1}), probe.elements);
  EXPECT_EQ(2, list.count);
}

// A long run is stopped from another thread within a few milliseconds (the bound
// below leaves room for a loaded machine and a sanitizer build).
TEST(GenerateSubpowerStop, FromAnotherThread) {
  StopFlagGuard guard;
  ChannelCapture capture(0, 0);
  // A groupoid whose unary polynomials are all 46,656 maps: a run of about 2.2e9
  // tuples, far longer than the wait below.
  const Algebra algebra = closure_test::groupoid6();
  VectorList list = make_list(6, closure_test::identity_and_constants(6));
  std::atomic<std::chrono::steady_clock::time_point> stopped_at{};
  std::thread stopper([&stopped_at] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stopped_at.store(std::chrono::steady_clock::now());
    stop_flag.store(STOP_REQUESTED);
  });
  StatusCode rc = generate_subpower(algebra, list, nullptr, nullptr, nullptr);
  auto returned_at = std::chrono::steady_clock::now();
  stopper.join();
  EXPECT_EQ(STATUS_INTERRUPTED, rc);
  EXPECT_LT(returned_at - stopped_at.load(), std::chrono::seconds(5));
}

// ---------------------------------------------------------------------------
// Progress.
// ---------------------------------------------------------------------------
time_t fake_now = 0;
time_t ten_seconds_per_reading() { return fake_now += 10; }

TEST(GenerateSubpowerProgress, EveryTwoThousandTuples) {
  ChannelCapture capture(0, 0, RUN_MODE_HOST);
  time_t (*saved)() = progress_clock;
  progress_clock = ten_seconds_per_reading;
  // The first projection: nothing new, pass 1 is all 50 x 50 = 2500 tuples.
  Algebra algebra;
  algebra.size = 2;
  algebra.operations.push_back(make_operation(2, {0, 1, 0, 1}));
  Rows generators;
  for (int32_t i = 0; i < 50; ++i) {
    std::vector<int32_t> v(6);
    for (int32_t m = 0; m < 6; ++m) v[static_cast<size_t>(m)] = (i >> m) & 1;
    generators.push_back(v);
  }
  VectorList list = make_list(6, generators);
  StatusCode rc = generate_subpower(algebra, list, nullptr, nullptr, nullptr);
  progress_clock = saved;
  EXPECT_EQ(STATUS_SUCCESS, rc);
  // Start at 10, the report at tuple 2000 reads 20: 10 seconds for 80 %.
  EXPECT_EQ(1, std::count(test_capture::host_progress.begin(), test_capture::host_progress.end(),
                          std::string(" * ")));
  EXPECT_NE(std::string::npos,
            capture.host_progress_text().find(
                "\n . * Brellin's routine. Elapsed: 00:00:10. To go: 00:00:02 (80% done)"))
      << capture.host_progress_text();
}

// Over several passes: every 2000th tuple gives a line whose fraction is the tuples
// tried so far over the sum of powers of the count at that moment. This also pins
// down how many tuples each pass tries.
std::string progress_line(int64_t tuples, double total, int64_t elapsed) {
  double fraction = static_cast<double>(tuples) / total;
  auto hms = [](double seconds) {
    long s = static_cast<long>(seconds);
    char text[48];
    snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    return std::string(text);
  };
  char line[200];
  snprintf(line, sizeof line, "\n . * Brellin's routine. Elapsed: %s. To go: %s (%g%% done)",
           hms(static_cast<double>(elapsed)).c_str(),
           hms((1 - fraction) * static_cast<double>(elapsed) / fraction).c_str(), 100 * fraction);
  return line;
}

TEST(GenerateSubpowerProgress, FractionsOverSeveralPasses) {
  const Algebra algebra = closure_test::groupoid_2xy_x_1();
  const Rows generators = {{0, 1, 2, 0, 1}, {1, 1, 0, 2, 2}, {2, 0, 0, 1, 2}};
  const Closure slow = reference_closure(algebra, generators, 5);
  ASSERT_EQ(111 * 111, slow.tuples);
  std::string expected;
  for (size_t j = 0; j < slow.count_at_report.size(); ++j) {
    const int64_t t = 2000 * static_cast<int64_t>(j + 1);
    const double count = slow.count_at_report[j];
    expected += progress_line(t, count * count, 10 * (t / 2000));
  }
  // 10 bits: a bit set; 20 bits: the index in batches; 80 bits: two words; 3,000
  // bits: whole rows.
  for (int32_t copies : {1, 2, 8, 300}) {
    SCOPED_TRACE(copies);
    ChannelCapture capture(0, 0, RUN_MODE_HOST);
    time_t (*saved)() = progress_clock;
    progress_clock = ten_seconds_per_reading;
    fake_now = 0;
    VectorList list = make_list(5 * copies, widened(generators, copies));
    StatusCode rc = generate_subpower(algebra, list, nullptr, nullptr, nullptr);
    progress_clock = saved;
    ASSERT_EQ(STATUS_SUCCESS, rc);
    ASSERT_EQ(111, list.count);
    std::string progress;
    for (size_t i = 0; i < test_capture::host_progress.size(); ++i) {
      if (test_capture::host_progress[i] == " * ") {
        progress += "\n . * " + test_capture::host_progress[i + 1];
      }
    }
    EXPECT_EQ(expected, progress);
  }
}

// ---------------------------------------------------------------------------
// Failures that input can reach.
// ---------------------------------------------------------------------------
struct FailureCase {
  const char* name;
  int32_t n;
  std::vector<int32_t> arities;
  int32_t k;
  Rows generators;
  const char* message;
  const char* before;  // the log that precedes the message (after the first two lines)
};

Algebra algebra_with(int32_t n, const std::vector<int32_t>& arities) {
  Algebra algebra;
  algebra.size = n;
  for (int32_t r : arities) {
    int64_t entries = 1;
    for (int32_t i = 0; i < r; ++i) entries *= std::max(n, 1);
    // Tables too large to be used stay empty: the engine refuses them before reading.
    if (entries > 1000000) entries = 0;
    algebra.operations.push_back(make_operation(r, std::vector<int32_t>(static_cast<size_t>(entries), 0)));
  }
  return algebra;
}

TEST(GenerateSubpowerFailure, ReportsAndFails) {
  const FailureCase cases[] = {
      {"no elements", 0, {1}, 2, {}, "Overflow in multiplication. EC 0002", ""},
      {"arity 10", 2, {1, 10}, 2, {{0, 0}}, "Arity too big, impossible!", ""},
      {"7^9 entries", 7, {2, 9}, 1, {{0}}, "Arity too big: cannot use operation. EC 0003", ""},
      {"capacity n^k+1 = 3", 2, {1}, 1, {{0}, {1}, {0}}, "No room to store generators. EC 0004",
       ""},
      {"same generator", 3, {1}, 2, {{0, 1}, {2, 2}, {0, 1}},
       "Error: same generator used twice. EC 0008",
       "\n .   The 3 generators:\n .   G    0: ( 0, 1)\n .   G    1: ( 2, 2)"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(0, 9);
    Algebra algebra = algebra_with(c.n, c.arities);
    VectorList list = make_list(c.k, c.generators);
    ArgumentStructureList structures;
    Probe probe;
    EXPECT_EQ(STATUS_FAILURE, generate_subpower(algebra, list, &structures, record_call, &probe));
    std::string expected = "\n [ Brellin's routine invoked.\n . < Power: " + std::to_string(c.k) +
                           c.before + "\n!! " + c.message;
    EXPECT_EQ(expected, capture.log());
    EXPECT_EQ(static_cast<int32_t>(c.generators.size()), list.count);
  }
}

TEST(GenerateSubpowerFailure, RepeatedGeneratorAfterEarlierOnesWereShown) {
  ChannelCapture capture(0, 0);
  VectorList list = make_list(1, {{0}, {1}, {0}});
  ArgumentStructureList structures;
  Probe probe;
  Algebra algebra = algebra_with(3, {1});
  EXPECT_EQ(STATUS_FAILURE, generate_subpower(algebra, list, &structures, record_call, &probe));
  EXPECT_EQ((std::vector<int32_t>{0, 1}), probe.elements);
  EXPECT_EQ(2, structures.count);
}

// Powers are exact in 64 bits: 1300^3 passes 2^31, yet the closure in A^3 is fine.
TEST(GenerateSubpowerFailure, LargeAlgebraInACubeIsNoOverflow) {
  ChannelCapture capture(0, 0);
  Algebra algebra;
  algebra.size = 1300;
  std::vector<int32_t> successor(1300);
  for (int32_t x = 0; x < 1300; ++x) successor[static_cast<size_t>(x)] = (x + 1) % 1300;
  algebra.operations.push_back(make_operation(1, successor));
  VectorList list = make_list(3, {{0, 1, 2}});
  EXPECT_EQ(STATUS_SUCCESS, generate_subpower(algebra, list, nullptr, nullptr, nullptr));
  EXPECT_EQ(1300, list.count);
  EXPECT_EQ((std::vector<int32_t>{1299, 0, 1}),
            std::vector<int32_t>(vector_at(list, 1299), vector_at(list, 1299) + 3));
}

// ---------------------------------------------------------------------------
// Helpers.
// ---------------------------------------------------------------------------
TEST(VectorHash, DigitsOfPiModulo8192) {
  const int32_t one[] = {1};
  EXPECT_EQ(3141, vector_hash(one, 1));
  EXPECT_EQ(0, vector_hash(one, 0));
  const int32_t pair[] = {1, 1};
  EXPECT_EQ((3141 + 5926) % 8192, vector_hash(pair, 2));
  std::vector<int32_t> seventeen(17, 1);
  int64_t sum = 3141 + 5926 + 5358 + 9793 + 2384 + 6264 + 3383 + 2795 + 288 + 4197 + 1693 +
                9937 + 5105 + 8209 + 7494 + 4592 + 3141;
  EXPECT_EQ(sum % 8192, vector_hash(seventeen.data(), 17));
  std::vector<int32_t> big(40, 9999);
  int64_t wide = 0;
  const int64_t c[16] = {3141, 5926, 5358, 9793, 2384, 6264, 3383, 2795,
                         288,  4197, 1693, 9937, 5105, 8209, 7494, 4592};
  for (int i = 0; i < 40; ++i) wide += 9999 * c[i % 16];
  EXPECT_EQ(wide % 8192, vector_hash(big.data(), 40));
}

TEST(MaxArity, LargestOrFailure) {
  ChannelCapture capture(0, 0);
  EXPECT_EQ(0, max_arity(algebra_with(2, {})));
  EXPECT_EQ(3, max_arity(algebra_with(2, {1, 3, 0})));
  EXPECT_EQ(9, max_arity(algebra_with(2, {9})));
  EXPECT_EQ("", capture.log());
  EXPECT_EQ(STATUS_FAILURE, max_arity(algebra_with(1, {10})));
  EXPECT_EQ("\n!! Arity too big, impossible!", capture.log());
}

TEST(TupleTotal, SumOfPowers) {
  Algebra algebra = algebra_with(2, {0, 1, 2, 3});
  EXPECT_DOUBLE_EQ(1 + 5 + 25 + 125, tuple_total(algebra, 5));
  EXPECT_DOUBLE_EQ(0, tuple_total(algebra, 0));
  EXPECT_DOUBLE_EQ(0, tuple_total(algebra, -3));
  EXPECT_DOUBLE_EQ(0, tuple_total(algebra_with(2, {}), 4));
}

}  // namespace
