// Routing and layout of the message kinds at various depths and verbosities.
#include <gtest/gtest.h>

#include <string>

#include "run/capture.h"

using test_capture::ChannelCapture;
using test_capture::ConsoleCapture;

// Checks where message lines go and how they are laid out, by setting depth, verbosity and run
// mode and comparing the exact text written. Except for the flag table and the test with no files
// open, a ChannelCapture must exist before the first message, since it sets the globals that steer
// routing. In host mode the progress recorder stands for the console; in console mode
// ConsoleCapture takes the real descriptors, and its text can be read only after stop(). The last
// two tests swap one stream for /dev/full to make writes fail.
TEST(ClassFlags, DepthAgainstOneAndVerbosity) {
  struct Case { int32_t depth, verbosity, log, result; };
  // Two independent limits show in the table: console and results need a depth of at most 1, the
  // log needs a depth no greater than the verbosity. So depth 1 at verbosity 0 keeps the console
  // but loses the log, and 7 at 9 keeps only the log.
  constexpr Case kCases[] = {
      {0, 2, CH_CONSOLE | CH_LOG, CH_RESULTS | CH_LOG},
      {1, 2, CH_CONSOLE | CH_LOG, CH_RESULTS | CH_LOG},
      {2, 2, CH_LOG, CH_LOG},
      {3, 2, 0, 0},
      {2, 1, 0, 0},
      {1, 0, CH_CONSOLE, CH_RESULTS},
      {0, 0, CH_CONSOLE | CH_LOG, CH_RESULTS | CH_LOG},
      {0, -1, CH_CONSOLE, CH_RESULTS},
      {-1, -1, CH_CONSOLE | CH_LOG, CH_RESULTS | CH_LOG},
      {7, 9, CH_LOG, CH_LOG},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " verbosity " << c.verbosity);
    message_depth = c.depth;
    verbosity = c.verbosity;
    EXPECT_EQ(c.log, log_class_flags());
    EXPECT_EQ(c.result, result_class_flags());
    // The _at forms take the depth as an argument and must agree with the forms that read
    // message_depth.
    EXPECT_EQ(c.log, log_class_flags_at(c.depth));
    EXPECT_EQ(c.result, result_class_flags_at(c.depth));
  }
  // No ChannelCapture restores the depth here, so it is put back by hand for later tests.
  message_depth = 0;
}

TEST(MessageKinds, StepAtDepthTwoReachesLogOnly) {
  ChannelCapture capture(2, 2);
  msg_step("counted %d", 7);
  // The indent is one " ." per level, followed by the marker of the kind, here " o ".
  EXPECT_EQ("\n . . o counted 7", capture.log());
  EXPECT_EQ("", capture.results());
  EXPECT_TRUE(test_capture::host_progress.empty());
  EXPECT_TRUE(test_capture::host_results.empty());
}

TEST(MessageKinds, StepBelowVerbosityGoesNowhere) {
  ChannelCapture capture(2, 1);
  msg_step("hidden");
  msg_result("hidden");
  EXPECT_EQ("", capture.log());
  EXPECT_EQ("", capture.results());
  EXPECT_TRUE(test_capture::host_progress.empty());
}

// A silent line must not even be formatted: %n would write through its argument.
TEST(MessageKinds, SilentLineIsNotFormatted) {
  ChannelCapture capture(5, 2);
  // %n stores a count, which cannot be negative, so -5 surviving proves that nothing was stored.
  int written = -5;
  msg_info("abc%n", &written);
  msg_output("abc%n", &written);
  msg_append("abc%n", &written);
  EXPECT_EQ(-5, written);
  // At depth 1 the line has a destination and is formatted. The count is 3 for "abc" alone, so the
  // indent is not part of the formatted text.
  message_depth = 1;
  msg_info("abc%n", &written);
  EXPECT_EQ(3, written);
}

// The line `write` writes at `depth` and `verbosity` reaches no file, and the
// host's progress sender (standing for the console) as `progress`.
void expect_progress_sender_only(int32_t depth, int32_t verbosity_level, void (*write)(),
                                 const char* progress) {
  ChannelCapture capture(depth, verbosity_level);
  write();
  EXPECT_EQ("", capture.log());
  EXPECT_EQ(progress, capture.host_progress_text());
}

TEST(MessageKinds, InfoAtDepthOneVerbosityZeroReachesConsoleOnly) {
  expect_progress_sender_only(1, 0, [] { msg_info("seen"); }, "\n .   seen");
}

TEST(MessageKinds, BeginAndEndStandLevelAndRestoreDepth) {
  ChannelCapture capture(1, 2);
  // The opening line is written before the depth rises, and msg_end lowers the depth before it
  // writes, so both brackets stand at depth 1. The step between them is at depth 2 and is
  // therefore missing from the host text.
  msg_begin("Open.");
  EXPECT_EQ(2, message_depth);
  msg_step("inside");
  msg_end("Close.");
  EXPECT_EQ(1, message_depth);
  EXPECT_EQ("\n . [ Open.\n . . o inside\n . ] Close.", capture.log());
  EXPECT_EQ("\n . [ Open.\n . ] Close.", capture.host_progress_text());
}

TEST(MessageKinds, BeginBelowVerbosityStillCountsDepth) {
  ChannelCapture capture(3, 2);
  msg_begin("deep");
  // The depth must rise even when the line is silent, or the matching msg_end would leave it one
  // too low.
  EXPECT_EQ(4, message_depth);
  msg_end("deep");
  EXPECT_EQ(3, message_depth);
  EXPECT_EQ("", capture.log());
}

TEST(MessageKinds, ResultUpAtDepthTwoReachesResultsIndentedOnce) {
  ChannelCapture capture(2, 2);
  // The line is treated as one level higher: depth 2 would reach the log only, depth 1 also
  // reaches the results.
  msg_result_up("RESULT: %s", "yes");
  EXPECT_EQ("\n .>> RESULT: yes", capture.log());
  EXPECT_EQ("\n .>> RESULT: yes", capture.results());
  EXPECT_EQ("\n .>> RESULT: yes", capture.host_result_text());
  EXPECT_TRUE(test_capture::host_progress.empty());
}

TEST(MessageKinds, ShiftedKindsUseTheShiftedDepth) {
  ChannelCapture capture(1, 2);
  // Down means depth 2 and up means depth 0, for both indent and routing, and only for that one
  // line.
  msg_output_down("a");
  msg_output_more_up("b");
  msg_output_more("c");
  msg_output("d");
  msg_result("e");
  msg_input("f");
  EXPECT_EQ("\n . . > a\n   b\n .   c\n . > d\n .>> e\n . < f", capture.log());
  // The deeper output line stays out of the results file.
  EXPECT_EQ("\n   b\n .   c\n . > d\n .>> e", capture.results());
  EXPECT_EQ(1, message_depth);
}

TEST(MessageKinds, AlwaysClassIsUnindentedAtAnyDepth) {
  // Depth 3 at verbosity 0 would silence the ordinary kinds, so whatever arrives here ignored both
  // limits.
  ChannelCapture capture(3, 0);
  msg_error("e%d", 1);
  msg_warning("w");
  msg_notice("n");
  msg_help_title("t");
  msg_help_item("i");
  msg_help_text("x%%");
  const std::string want = "\n!! e1\n ! WARNING: w\n   n\n?? t\n ? i\n   x%";
  EXPECT_EQ(want, capture.log());
  EXPECT_EQ("", capture.results());
  EXPECT_EQ(want, capture.host_progress_text());
}

TEST(MessageKinds, HostErrorArrivesAsTwoFragments) {
  ChannelCapture capture(0, 2);
  msg_error("Bad %s.", "thing");
  ASSERT_EQ(2u, test_capture::host_progress.size());
  EXPECT_EQ("\n!! ", test_capture::host_progress[0]);
  EXPECT_EQ("Bad thing.", test_capture::host_progress[1]);
}

TEST(MessageKinds, HostResultAtDepthOneSkipsProgressSender) {
  ChannelCapture capture(1, 2);
  msg_result("r");
  EXPECT_EQ("\n .>> r", capture.host_result_text());
  EXPECT_TRUE(test_capture::host_progress.empty());
}

TEST(MessageKinds, AppendContinuesWithResultFlags) {
  ChannelCapture capture(1, 2);
  // An empty text leaves just the prefix, whose three blanks plus the one in " %d" make the four
  // before the 4.
  msg_output_more("%s", "");
  msg_append(" %d", 4);
  msg_append(" %d", 5);
  EXPECT_EQ("\n .    4 5", capture.results());
  // An append is routed by the depth at its own call, not by that of the line it continues.
  message_depth = 3;
  msg_append("gone");
  EXPECT_EQ("\n .    4 5", capture.log());
}

TEST(MessageKinds, ProgressReachesHostButNoFile) {
  expect_progress_sender_only(1, 2, [] { msg_progress("p"); }, "\n . * p");
}

TEST(HostSenders, LongFragmentArrivesWholeInPieces) {
  ChannelCapture capture(0, 2);
  // Pieces hold at most 1023 characters: 2500 splits into 1023, 1023 and 454, and the prefix makes
  // four fragments. The letters at 1022 and 1023 sit on either side of the first cut, so a lost or
  // repeated character would show.
  std::string text(2500, 'x');
  text[1022] = 'a';
  text[1023] = 'b';
  msg_notice("%s", text.c_str());
  ASSERT_EQ(4u, test_capture::host_progress.size());
  EXPECT_EQ(1023u, test_capture::host_progress[1].size());
  EXPECT_EQ('a', test_capture::host_progress[1].back());
  EXPECT_EQ('b', test_capture::host_progress[2].front());
  EXPECT_EQ("\n   " + text, capture.host_progress_text());
}

TEST(ConsoleRouting, RedirectedSplitsAlwaysToStderrAndDropsProgress) {
  ChannelCapture files(1, 2, RUN_MODE_CONSOLE);
  ConsoleCapture console;
  msg_step("s");
  msg_error("e");
  msg_result("r");
  msg_progress("p");
  msg_help_text("h");
  msg_step("t");
  console.stop();
  // Ordinary lines go to stdout and the always class to stderr, while the log keeps both in call
  // order.
  EXPECT_EQ("\n . o s\n .>> r\n . o t", console.out_text);
  EXPECT_EQ("\n!! e\n   h", console.err_text);
  EXPECT_EQ("\n . o s\n!! e\n .>> r\n   h\n . o t", files.log());
  EXPECT_EQ("\n .>> r", files.results());
}

TEST(ConsoleRouting, NoFilesOpenMeansConsoleOnly) {
  run_mode = RUN_MODE_CONSOLE;
  message_depth = 0;
  ConsoleCapture console;
  msg_error("before files");
  msg_step("step");
  console.stop();
  EXPECT_EQ("\n!! before files", console.err_text);
  EXPECT_EQ("\n o step", console.out_text);
}

// A log file that refuses every write: one report per failed fragment on the
// console, never in the failing file, and no report about the report.
TEST(WriteErrors, FailingLogIsReportedOnConsoleWithoutRecursion) {
  ChannelCapture capture(0, 2, RUN_MODE_CONSOLE);
  FILE* good_log = log_file;
  // Every write to /dev/full fails for lack of space. The good stream is kept aside and put back,
  // because the capture's destructor closes whatever log_file points to.
  log_file = fopen("/dev/full", "w");
  ASSERT_NE(nullptr, log_file);
  // Without buffering the error appears during the message instead of at fclose, after the console
  // text was taken.
  setvbuf(log_file, nullptr, _IONBF, 0);
  ConsoleCapture console;
  msg_help_text("x");
  console.stop();
  fclose(log_file);
  log_file = good_log;
  // Where the failure surfaces depends on the stream's buffering; strip the reports
  // and the line itself must remain.
  const std::string report = "\n!! Error writing log file.";
  std::string rest = console.err_text;
  int reports = 0;
  for (size_t at; (at = rest.find(report)) != std::string::npos; ++reports) {
    rest.erase(at, report.size());
  }
  // The line consists of two fragments, prefix and text, so at most two writes can fail.
  EXPECT_GE(reports, 1);
  EXPECT_LE(reports, 2);
  EXPECT_EQ("\n   x", rest);
}

TEST(WriteErrors, FailingResultsFileIsReported) {
  ChannelCapture capture(0, 2);
  FILE* good_results = results_file;
  results_file = fopen("/dev/full", "w");
  ASSERT_NE(nullptr, results_file);
  setvbuf(results_file, nullptr, _IONBF, 0);
  msg_result("r");
  fclose(results_file);
  results_file = good_results;
  EXPECT_NE(std::string::npos, capture.host_progress_text().find("\n!! Error writing result file."));
  // The report reaches the log, fragment by fragment as the writes fail.
  const std::string report = "\n!! Error writing result file.";
  std::string log = capture.log();
  int reports = 0;
  for (size_t at; (at = log.find(report)) != std::string::npos; ++reports) {
    // Reports may fall between the fragments of the line, so cutting them out joins it again.
    log.erase(at, report.size());
  }
  EXPECT_GE(reports, 1);
  EXPECT_EQ("\n>> r", log);
  EXPECT_EQ("\n>> r", capture.host_result_text());
}
