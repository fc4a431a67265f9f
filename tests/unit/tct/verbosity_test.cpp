// What reaches each channel at every verbosity: the log at verbosity v must be the
// full log cut to the lines of depth at most v, and the console and the results
// file must not depend on the verbosity at all. The type computation and the
// labelling replace their closure runs by silent ones when the runs' lines reach
// no channel, so this compares those silent runs with the logged ones line by
// line, not only by their answers.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "run/capture.h"
#include "tct/fixtures.h"
#include "tct/tct.h"

using namespace tct_test;

namespace {

// Everything one computation wrote, at one verbosity.
struct Channels {
  std::string log, results, console, console_results;
  StatusCode rc = 0;
};

// Runs `compute` inside one open section (as a command handler does), with the
// log and results files in temporary files and the console captured in host mode.
template <class F>
Channels capture(int32_t level, F compute) {
  const int32_t saved_mode = run_mode;
  const int32_t saved_verbosity = verbosity;
  Channels c;
  {
    test_capture::ChannelCapture channels(0, level);
    msg_begin("Section.");
    c.rc = compute();
    if (c.rc == STATUS_SUCCESS) msg_end("End of section.");
    c.log = channels.log();
    c.results = channels.results();
    c.console = channels.host_progress_text();
    c.console_results = channels.host_result_text();
  }
  run_mode = saved_mode;
  verbosity = saved_verbosity;
  return c;
}

// The depth of an indented line: the number of leading " ." pairs.
int32_t line_depth(const std::string& line) {
  int32_t d = 0;
  while (line.compare(2 * static_cast<size_t>(d), 2, " .") == 0) ++d;
  return d;
}

// The full log keeping only the lines that a log at verbosity v >= 0 holds
// (unindented lines, of depth 0 or always written, are kept).
std::string cut_log(const std::string& full, int32_t v) {
  std::string out;
  size_t start = 0;
  while (start < full.size()) {
    size_t end = full.find('\n', start + 1);
    if (end == std::string::npos) end = full.size();
    const std::string line = full.substr(start, end - start);
    const std::string body = line.empty() || line[0] != '\n' ? line : line.substr(1);
    if (line_depth(body) <= v) out += line;
    start = end;
  }
  return out;
}

// Compares every verbosity with the full run of the same computation.
template <class F>
void expect_same_channels(const std::string& what, F compute) {
  const Channels full = capture(99, compute);
  for (int32_t v = -1; v <= 7; ++v) {
    SCOPED_TRACE(what + " at verbosity " + std::to_string(v));
    const Channels c = capture(v, compute);
    EXPECT_EQ(full.rc, c.rc);
    EXPECT_EQ(full.console, c.console);
    EXPECT_EQ(full.console_results, c.console_results);
    EXPECT_EQ(full.results, c.results);
    // Below 0 the log keeps only the always-class lines, which the text alone does
    // not tell from depth-0 lines; the console and results comparisons still hold.
    if (v >= 0) {
      EXPECT_EQ(cut_log(full.log, v), c.log);
    }
  }
}

void check_algebra(const std::string& name, const Algebra& a) {
  ConList congruences = brute_congruences(a);
  expect_same_channels(name + " labelling", [&]() {
    TypeLabelList labels;
    StatusCode rc = label_congruence_lattice(a, congruences, labels);
    release_vectors(labels);
    return rc;
  });
  for (int32_t i = 0; i < congruences.count; ++i) {
    for (int32_t j = 0; j < congruences.count; ++j) {
      if (i == j) continue;
      const Partition alpha = partition_of(congruences, i);
      const Partition beta = partition_of(congruences, j);
      expect_same_channels(name + " typ<C" + std::to_string(i) + ",C" + std::to_string(j) + ">",
                           [&]() { return report_quotient_type(a, alpha, beta); });
    }
  }
  release_conlist(congruences);
}

}  // namespace

TEST(Verbosity, LinesThatReachAChannelDoNotDependOnIt) {
  check_algebra("lattice2", lattice2());
  check_algebra("semilattice2", semilattice2());
  check_algebra("boolean2", boolean2());
  check_algebra("z2", z2());
  check_algebra("unary2", unary2());
  check_algebra("Z4", cyclic_group(4));
  check_algebra("S3", symmetric_group(3, false));
  check_algebra("M3", m3());
  check_algebra("2x3", chain_product({2, 3}));
}

TEST(Verbosity, RandomAlgebrasDoNotDependOnIt) {
  std::mt19937 rng(21);
  const std::vector<std::vector<int32_t>> signatures = {{2}, {1, 2}, {2, 2}, {1, 1}, {0, 2}};
  for (int32_t trial = 0; trial < 25; ++trial) {
    const int32_t n = 2 + static_cast<int32_t>(rng() % 3);
    Algebra a = random_algebra(rng, n, signatures[static_cast<size_t>(trial) % signatures.size()]);
    SCOPED_TRACE(algebra_text(a));
    check_algebra("random " + std::to_string(trial), a);
  }
}
