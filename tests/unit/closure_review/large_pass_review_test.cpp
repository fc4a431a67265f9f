// Passes large enough for the engine to split an operation's tuples over several
// threads: the numbering, the records, a callback stopping the run in the middle of
// such a pass (its term), and the stop request raised by a callback, all against the
// independent slow closure. The algebras generate every operation (NAND on {0,1},
// Webb's (max(x,y)+1) mod 3 on {0,1,2}), so a few generators give all vectors whose
// equal columns agree: 2^c or 3^c vectors for c distinct columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "closure/closure.h"
#include "closure_review/review_support.h"
#include "run/capture.h"

namespace {

using namespace closure_review;
using test_capture::ChannelCapture;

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

// The term of vector i from the slow closure's records.
std::string slow_subterm(const Closure& slow, int32_t i) {
  const Derivation& made = slow.made[static_cast<size_t>(i)];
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

// The algebra, inputs (seed 7) and slow closure on the base columns of a case.
struct Prepared {
  Algebra algebra;
  Inputs in;
  Closure slow;
};

Prepared prepared(const LargeCase& c) {
  Prepared p{algebra_of(c), inputs_of(c, 7), {}};
  p.slow = closure_review::reference_closure(p.algebra, p.in.base_rows, c.base);
  return p;
}

TEST(ClosureReviewLargePasses, AgreeWithTheSlowClosure) {
  for (const LargeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [algebra, in, slow] = prepared(c);
    ChannelCapture capture(5, 0);
    VectorList list = make_list(c.k, spread(in.base_rows, in.column_of));
    ArgumentStructureList structures;
    ASSERT_EQ(STATUS_SUCCESS, generate_subpower(algebra, list, &structures, nullptr, nullptr));
    // Big enough that a later pass tries well over 2^18 tuples of one operation.
    EXPECT_LE(c.operations.back().first == 3 ? 128u : 700u, slow.rows.size());
    EXPECT_EQ(spread(slow.rows, in.column_of), closure_review::rows_of(list));
    EXPECT_EQ(slow.made, closure_review::derivations_of(structures));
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
TEST(ClosureReviewLargePasses, CallbackStopsInTheMiddleOfAPass) {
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
    // Generators are written with their full vectors: spread the slow closure first.
    Closure spread_slow = slow;
    spread_slow.rows = spread(slow.rows, in.column_of);
    EXPECT_EQ("\n [ Brellin's routine invoked.\n ] Brellin's routine aborted.\n   " + header +
                  slow_subterm(spread_slow, at),
              capture.log());
  }
}

// The stop request raised while a vector is shown is seen before the next tuple: the
// run ends with -21, silently, with nothing found after that vector.
TEST(ClosureReviewLargePasses, StopRequestSeenBeforeTheNextTuple) {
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
    EXPECT_EQ(spread(expected, in.column_of), closure_review::rows_of(list));
    EXPECT_EQ("\n [ Brellin's routine invoked.", capture.log());
  }
}

time_t fake_now = 0;
time_t ten_seconds_later() { return fake_now += 10; }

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
TEST(ClosureReviewLargePasses, ProgressAtEveryTwoThousandthTuple) {
  for (const LargeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [algebra, in, slow] = prepared(c);
    ASSERT_LT(100u, slow.count_at_report.size());
    ChannelCapture capture(5, 0, RUN_MODE_HOST);
    time_t (*saved)() = progress_clock;
    fake_now = 0;
    progress_clock = ten_seconds_later;
    VectorList list = make_list(c.k, spread(in.base_rows, in.column_of));
    StatusCode rc = generate_subpower(algebra, list, nullptr, nullptr, nullptr);
    progress_clock = saved;
    ASSERT_EQ(STATUS_SUCCESS, rc);
    EXPECT_EQ(progress_lines(algebra, slow, " . . . . . ."), capture.host_progress_text());
  }
}

}  // namespace
