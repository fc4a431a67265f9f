// Progress lines with an injected clock, and the hh:mm:ss durations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "run/capture.h"

using test_capture::ChannelCapture;

namespace {

// Tests progress lines and durations without waiting for real time. The fixture points
// progress_clock at fake_clock, so a test sets fake_now, calls report_progress with a start time,
// the time of the last report, a fraction and a label, and compares the text recorded by the host
// sender. The last-report time is passed by reference and moves only when a line is written, which
// is how the tests tell silence from output.
time_t fake_now = 0;
time_t fake_clock() { return fake_now; }

// Routes progress lines to the host recorder and reads the fake clock.
struct ProgressFixture : testing::Test {
  ChannelCapture capture{0, 2};
  // Read while the fixture is constructed, before SetUp replaces the clock, so it holds the real
  // one for TearDown.
  time_t (*saved_clock)() = progress_clock;
  void SetUp() override { progress_clock = fake_clock; }
  void TearDown() override { progress_clock = saved_clock; }
  std::string lines() const { return capture.host_progress_text(); }
};

}  // namespace

TEST(FormatHms, Durations) {
  struct Case { double seconds; StatusCode rc; const char* text; };
  // Parts of a second are cut towards zero, so -0.5 still gives zero while -1 is refused. Hours
  // are not wrapped at two digits, and 1e9 seconds is the largest accepted value.
  const Case kCases[] = {
      {0, STATUS_SUCCESS, "00:00:00"},
      {59.99, STATUS_SUCCESS, "00:00:59"},
      {3725, STATUS_SUCCESS, "01:02:05"},
      {360000, STATUS_SUCCESS, "100:00:00"},
      {1e9, STATUS_SUCCESS, "277777:46:40"},
      {-0.5, STATUS_SUCCESS, "00:00:00"},
      {1e9 + 1, STATUS_FAILURE, "unchanged"},
      {-1, STATUS_FAILURE, "unchanged"},
      {-1e12, STATUS_FAILURE, "unchanged"},
      {std::nan(""), STATUS_FAILURE, "unchanged"},
      {INFINITY, STATUS_FAILURE, "unchanged"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    // The preset text shows that a refused duration leaves the buffer untouched.
    char out[48] = "unchanged";
    EXPECT_EQ(c.rc, format_hms(c.seconds, out));
    EXPECT_STREQ(c.text, out);
  }
}

TEST_F(ProgressFixture, SilentWithinTenSeconds) {
  time_t last = 100;
  fake_now = 109;
  report_progress(100, last, 0.5, "L.");
  EXPECT_EQ(100, last);
  EXPECT_EQ("", lines());
  // Ten seconds after the last report a line is due. Half done in 10 seconds leaves 10 * 0.5 / 0.5
  // = 10 to go.
  fake_now = 110;
  report_progress(100, last, 0.5, "L.");
  EXPECT_EQ(110, last);
  EXPECT_EQ("\n * L. Elapsed: 00:00:10. To go: 00:00:10 (50% done)", lines());
  // This is 15 seconds after the start but 5 after the last report, and the latter decides.
  fake_now = 115;
  report_progress(100, last, 0.6, "L.");
  EXPECT_EQ(110, last);
}

TEST_F(ProgressFixture, QuarterAfterThirtySeconds) {
  time_t last = 1000;
  fake_now = 1030;
  // A quarter took 30 seconds, so the other three take 90.
  report_progress(1000, last, 0.25, "Brellin's routine.");
  EXPECT_EQ(
      "\n * Brellin's routine. Elapsed: 00:00:30. To go: 00:01:30 (25% done)",
      lines());
}

TEST_F(ProgressFixture, FractionOutOfRange) {
  struct Case { double fraction; const char* text; };
  const Case kCases[] = {
      {0, "\n * X Cannot calculate times (0% completed?)."},
      {-0.5, "\n * X Cannot calculate times (-50% completed?)."},
      {1.5, "\n * X Cannot calculate times (150% completed?)."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fraction);
    test_capture::host_progress.clear();
    time_t last = 0;
    fake_now = 20;
    report_progress(0, last, c.fraction, "X");
    EXPECT_EQ(c.text, lines());
    // A line without an estimate also counts as a report.
    EXPECT_EQ(20, last);
  }
}

TEST_F(ProgressFixture, DoneAndUnshowableDurations) {
  time_t last = 0;
  fake_now = 3725;
  report_progress(0, last, 1.0, "D");
  EXPECT_EQ("\n * D Elapsed: 01:02:05. To go: 00:00:00 (100% done)", lines());

  test_capture::host_progress.clear();
  last = 0;
  fake_now = 100;
  // The estimate is about 1e11 seconds, above what format_hms accepts, so words replace it.
  report_progress(0, last, 1e-9, "T");
  EXPECT_EQ("\n * T Elapsed: 00:01:40. To go: several years. (1e-07% done)", lines());

  // The clock went back behind the start.
  test_capture::host_progress.clear();
  last = 0;
  fake_now = 50;
  // Elapsed time is 50 - 100 = -50, which format_hms refuses, and the estimate derived from it is
  // negative too.
  report_progress(100, last, 0.5, "B");
  EXPECT_EQ("\n * B Elapsed: several years.. To go: several years. (50% done)", lines());
}

TEST_F(ProgressFixture, IndentedAtDepthAndNeverInFiles) {
  // Depth 2 would keep ordinary lines off the console; for progress it only sets the indent.
  message_depth = 2;
  time_t last = 0;
  fake_now = 40;
  report_progress(0, last, 0.5, "P");
  EXPECT_EQ("\n . . * P Elapsed: 00:00:40. To go: 00:00:40 (50% done)", lines());
  EXPECT_EQ("", capture.log());
  EXPECT_EQ("", capture.results());
}
