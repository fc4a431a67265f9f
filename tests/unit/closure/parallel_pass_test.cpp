// The closure engine on several threads: every run must give the same vectors, the
// same records, the same log, results and host text, the same progress lines and
// the same callback calls as on one thread, for every way of keying vectors, every
// end of a run (complete, -3, failure, stop request) and with runs nested in
// callbacks; and large passes on threads against the reference closure.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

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
    ASSERT_TRUE(closure_test::reference_closure(algebra, generators, k).rows == one.rows);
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

// Passes large enough for the engine to split an operation's tuples over several
// threads: the numbering, the records, a callback stopping the run in the middle of
// such a pass (its term), and the stop request raised by a callback, all against the
// reference closure. The algebras generate every operation (NAND on {0,1},
// Webb's (max(x,y)+1) mod 3 on {0,1,2}), so a few generators give all vectors whose
// equal columns agree: 2^c or 3^c vectors for c distinct columns.

using namespace closure_test;

std::vector<int32_t> table_of(int32_t n, int32_t arity, int32_t (*f)(const int32_t*)) {
  size_t entries = 1;
  for (int32_t i = 0; i < arity; ++i) entries *= static_cast<size_t>(n);
  std::vector<int32_t> table(entries);
  for (size_t i = 0; i < entries; ++i) {
    int32_t x[3] = {0, 0, 0};
    size_t rest = i;
    for (int32_t w = 0; w < arity; ++w) {
      x[w] = static_cast<int32_t>(rest % static_cast<size_t>(n));
      rest /= static_cast<size_t>(n);
    }
    table[i] = f(x);
  }
  return table;
}

int32_t nand(const int32_t* x) { return 1 - (x[0] & x[1]); }
int32_t nand_of_nand(const int32_t* x) { return 1 - (x[0] & (1 - (x[1] & x[2]))); }
int32_t webb(const int32_t* x) { return (std::max(x[0], x[1]) + 1) % 3; }
int32_t one(const int32_t*) { return 1; }

struct LargeCase {
  const char* name;
  int32_t n;
  std::vector<std::pair<int32_t, int32_t (*)(const int32_t*)>> operations;
  int32_t generators;
  int32_t base;  // distinct columns of the generators
  int32_t k;     // full length; the further columns repeat base columns
};

const LargeCase kCases[] = {
    {"one word, binary", 2, {{2, nand}}, 4, 10, 10},
    {"one word, constant then binary", 2, {{0, one}, {2, nand}}, 4, 10, 12},
    {"one word, ternary", 2, {{3, nand_of_nand}}, 3, 7, 7},
    {"several words", 3, {{2, webb}}, 2, 6, 40},
    {"whole rows", 3, {{2, webb}}, 2, 6, 330},
};

Algebra algebra_of(const LargeCase& c) {
  Algebra algebra;
  algebra.size = c.n;
  for (const auto& [arity, f] : c.operations) {
    algebra.operations.push_back(make_operation(arity, table_of(c.n, arity, f)));
  }
  return algebra;
}

// Generators whose base columns are distinct, spread over k columns (fixed seed).
struct Inputs {
  Rows base_rows;
  std::vector<int32_t> column_of;
};

Inputs inputs_of(const LargeCase& c, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> value(0, c.n - 1);
  Rows columns;  // column j of the base, as a vector over the generators
  while (static_cast<int32_t>(columns.size()) < c.base) {
    Row column(static_cast<size_t>(c.generators));
    for (int32_t& x : column) x = value(random);
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
  }
  Inputs in;
  for (int32_t g = 0; g < c.generators; ++g) {
    Row v;
    for (const Row& column : columns) v.push_back(column[static_cast<size_t>(g)]);
    in.base_rows.push_back(v);
  }
  std::uniform_int_distribution<int32_t> any(0, c.base - 1);
  for (int32_t m = 0; m < c.k; ++m) in.column_of.push_back(m < c.base ? m : any(random));
  return in;
}

// The term of vector i from the reference closure's records.
std::string slow_subterm(const Closure& slow, int32_t i) {
  const Derivation& made = slow.derivations[static_cast<size_t>(i)];
  const Row& v = slow.rows[static_cast<size_t>(i)];
  std::string text;
  if (made.operation < 0) {
    text = "G(";
    for (size_t m = 0; m < v.size(); ++m) text += std::to_string(v[m]) + (m + 1 < v.size() ? "," : ")");
    return text;
  }
  text = "f" + std::to_string(made.operation) + "(";
  for (size_t a = 0; a < made.arguments.size(); ++a) {
    if (a > 0) text += ",";
    text += slow_subterm(slow, made.arguments[a]);
  }
  return text + ")";
}

// The algebra, inputs (seed 7) and reference closure on the base columns of a case.
struct Prepared {
  Algebra algebra;
  Inputs in;
  Closure slow;
};

Prepared prepared(const LargeCase& c) {
  Prepared p{algebra_of(c), inputs_of(c, 7), {}};
  p.slow = reference_closure(p.algebra, p.in.base_rows, c.base);
  return p;
}

TEST(GenerateSubpowerLargePasses, AgreeWithTheReferenceClosure) {
  for (const LargeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [algebra, in, slow] = prepared(c);
    ChannelCapture capture(5, 0);
    VectorList list = make_list(c.k, spread(in.base_rows, in.column_of));
    ArgumentStructureList structures;
    ASSERT_EQ(STATUS_SUCCESS, generate_subpower(algebra, list, &structures, nullptr, nullptr));
    // Big enough that a later pass tries well over 2^18 tuples of one operation.
    EXPECT_LE(c.operations.back().first == 3 ? 128u : 700u, slow.rows.size());
    EXPECT_EQ(spread(slow.rows, in.column_of), rows_of(list));
    EXPECT_EQ(slow.derivations, derivations_of(structures));
  }
}

struct StopProbe {
  int32_t at;
  bool raise_stop_flag;  // raise the stop request instead of answering -3
  int32_t calls = 0;
};

int32_t stop_there(const ClosureContext& context, void* user_data) {
  StopProbe& probe = *static_cast<StopProbe*>(user_data);
  ++probe.calls;
  if (context.element != probe.at) return STATUS_SUCCESS;
  if (!probe.raise_stop_flag) return STATUS_STOPPED_EARLY;
  stop_flag = STOP_REQUESTED;
  return STATUS_SUCCESS;
}

// Stopping at a vector found late in a large pass: the list ends with that vector and
// the closing line carries its term.
TEST(GenerateSubpowerLargePasses, CallbackStopsInTheMiddleOfAPass) {
  for (const LargeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [algebra, in, slow] = prepared(c);
    const int32_t at = static_cast<int32_t>(slow.rows.size()) * 3 / 4;
    ChannelCapture capture(0, 0);
    VectorList list = make_list(c.k, spread(in.base_rows, in.column_of));
    StopProbe probe{at, false};
    ASSERT_EQ(STATUS_STOPPED_EARLY, generate_subpower(algebra, list, nullptr, stop_there, &probe));
    EXPECT_EQ(at + 1, list.count);
    EXPECT_EQ(at + 1, probe.calls);
    Row last = spread({slow.rows[static_cast<size_t>(at)]}, in.column_of)[0];
    std::string header = "V" + std::to_string(at) + "=(";
    for (size_t m = 0; m < last.size(); ++m) header += std::to_string(last[m]) + (m + 1 < last.size() ? "," : ")=");
    // Generators are written with their full vectors: spread the reference closure first.
    Closure spread_slow = slow;
    spread_slow.rows = spread(slow.rows, in.column_of);
    EXPECT_EQ("\n [ Brellin's routine invoked.\n ] Brellin's routine aborted.\n   " + header +
                  slow_subterm(spread_slow, at),
              capture.log());
  }
}

// The stop request raised while a vector is shown is seen before the next tuple: the
// run ends with -21, silently, with nothing found after that vector.
TEST(GenerateSubpowerLargePasses, StopRequestSeenBeforeTheNextTuple) {
  for (const LargeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [algebra, in, slow] = prepared(c);
    const int32_t at = static_cast<int32_t>(slow.rows.size()) * 2 / 3;
    ChannelCapture capture(0, 0);
    VectorList list = make_list(c.k, spread(in.base_rows, in.column_of));
    StopProbe probe{at, true};
    EXPECT_EQ(STATUS_INTERRUPTED, generate_subpower(algebra, list, nullptr, stop_there, &probe));
    stop_flag = STOP_RUN;
    EXPECT_EQ(at + 1, list.count);
    Rows expected(slow.rows.begin(), slow.rows.begin() + at + 1);
    EXPECT_EQ(spread(expected, in.column_of), rows_of(list));
    EXPECT_EQ("\n [ Brellin's routine invoked.", capture.log());
  }
}

std::string duration(double seconds) {
  if (seconds > 1e9 || static_cast<int32_t>(seconds) < 0) return "several years.";
  const long s = static_cast<int32_t>(seconds);
  char text[48];
  snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return text;
}

// The progress lines of a run whose clock advances ten seconds at every reading: the
// j-th report comes at tuple 2000 j, 10 j seconds after the start, with the tuples
// tried over the sum of count^arity for the count at that tuple.
std::string progress_lines(const Algebra& algebra, const Closure& slow, const std::string& indent) {
  std::string text;
  for (size_t j = 0; j < slow.count_at_report.size(); ++j) {
    double total = 0;
    for (const Operation& op : algebra.operations) {
      total += std::pow(static_cast<double>(slow.count_at_report[j]), op.arity);
    }
    const double fraction = 2000.0 * static_cast<double>(j + 1) / total;
    const double elapsed = 10.0 * static_cast<double>(j + 1);
    char line[200];
    if (fraction <= 0 || fraction > 1) {
      snprintf(line, sizeof line, "Brellin's routine. Cannot calculate times (%g%% completed?).",
               100 * fraction);
    } else {
      snprintf(line, sizeof line, "Brellin's routine. Elapsed: %s. To go: %s (%g%% done)",
               duration(elapsed).c_str(), duration((1 - fraction) * elapsed / fraction).c_str(),
               100 * fraction);
    }
    text += "\n" + indent + " * " + line;
  }
  return text;
}

// Every 2000th tuple reports, also while a pass runs on several threads.
TEST(GenerateSubpowerLargePasses, ProgressAtEveryTwoThousandthTuple) {
  for (const LargeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [algebra, in, slow] = prepared(c);
    ASSERT_LT(100u, slow.count_at_report.size());
    ChannelCapture capture(5, 0, RUN_MODE_HOST);
    time_t (*saved)() = progress_clock;
    fake_now = 0;
    progress_clock = ten_seconds_per_reading;
    VectorList list = make_list(c.k, spread(in.base_rows, in.column_of));
    StatusCode rc = generate_subpower(algebra, list, nullptr, nullptr, nullptr);
    progress_clock = saved;
    ASSERT_EQ(STATUS_SUCCESS, rc);
    EXPECT_EQ(progress_lines(algebra, slow, " . . . . . ."), capture.host_progress_text());
  }
}

}  // namespace
