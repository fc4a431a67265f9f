// The parameter-file line reader: comments, line lengths, missing line ends, EOF.
#include <gtest/gtest.h>

#include <string>

#include "run/run.h"
#include "run/capture.h"

using test_capture::ChannelCapture;
using test_capture::file_with;

namespace {

// Feeds exact byte strings through temporary files to the line reader, the end test and the
// line-end stripper. A read is judged by four things: its status, the text left in the shared
// line_buffer, the global param_line_number and the captured log. ParamFile sets up the log and
// the line count before the first read, and successive read_one calls then move through the same
// file.
struct ReadResult {
  StatusCode rc;
  std::string line;
};

// The text is copied out of the shared buffer, so a later read cannot change an earlier result.
// Where a read is expected to fail, the tests do not compare the line.
ReadResult read_one(FILE* file) {
  StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, file);
  return {rc, line_buffer};
}

// A parameter file holding `text`, read with the channels captured (at depth 0,
// verbosity 2) and the line count set to `line`; closed at the end of the scope.
struct ParamFile {
  ChannelCapture capture{0, 2};
  FILE* file;
  explicit ParamFile(const std::string& text, int32_t line = 0) : file(file_with(text)) {
    param_line_number = line;
  }
  // This body runs before the members are destroyed, so the file is closed while the log is still
  // captured.
  ~ParamFile() { fclose(file); }
  // A copy would close the same FILE a second time.
  ParamFile(const ParamFile&) = delete;
  ParamFile& operator=(const ParamFile&) = delete;
  std::string log() const { return capture.log(); }
};

}  // namespace

TEST(ReadParamLine, LineLengthLimit) {
  struct Case { int length; bool line_feed; StatusCode rc; const char* message; };
  // 298 characters is the longest line accepted and 299 the shortest refused, with or without a
  // line feed. A missing line feed only brings a warning at 298; at 299 the length error stands
  // alone.
  const Case kCases[] = {
      {298, true, STATUS_SUCCESS, ""},
      {299, true, STATUS_LINE_TOO_LONG, "\n!! Line 1 too long in parameter file."},
      {400, true, STATUS_LINE_TOO_LONG, "\n!! Line 1 too long in parameter file."},
      {298, false, STATUS_SUCCESS,
       "\n ! WARNING: Line 1 in the parameter file is not terminated by <RETURN>."},
      {299, false, STATUS_LINE_TOO_LONG, "\n!! Line 1 too long in parameter file."},
      {0, true, STATUS_SUCCESS, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.length << (c.line_feed ? " with" : " without") << " LF");
    std::string line(c.length, 'a');
    // Built anew for each case, so the log starts empty and the count at 0.
    ParamFile f(line + (c.line_feed ? "\n" : ""));
    ReadResult r = read_one(f.file);
    EXPECT_EQ(c.rc, r.rc);
    if (c.rc == STATUS_SUCCESS) {
      EXPECT_EQ(line, r.line);
    }
    EXPECT_EQ(c.message, f.log());
    // A refused line counts as well.
    EXPECT_EQ(1, param_line_number);
  }
}

TEST(ReadParamLine, CommentsAreSkippedAndCounted) {
  ParamFile f("% one\n%\n  % not a comment\n%x\nlast\n");
  ReadResult first = read_one(f.file);
  EXPECT_EQ(STATUS_SUCCESS, first.rc);
  EXPECT_EQ("  % not a comment", first.line);
  EXPECT_EQ(3, param_line_number);
  ReadResult second = read_one(f.file);
  EXPECT_EQ("last", second.line);
  EXPECT_EQ(5, param_line_number);
  ReadResult third = read_one(f.file);
  EXPECT_EQ(STATUS_END_OF_FILE, third.rc);
  EXPECT_EQ(6, param_line_number);
  EXPECT_EQ("\n!! Unexpected EOF after line 5 of the parameter file.", f.log());
}

TEST(ReadParamLine, OnlyCommentsEndsWithEofAfterLastLine) {
  ParamFile f("% a\n% b\n%c");
  EXPECT_EQ(STATUS_END_OF_FILE, read_one(f.file).rc);
  EXPECT_EQ("\n!! Unexpected EOF after line 3 of the parameter file.", f.log());
}

// The tail of an overlong comment line is dropped with it, not read as a line.
TEST(ReadParamLine, OverlongCommentIsSkippedWhole) {
  ParamFile f("%" + std::string(700, 'c') + "\nnext\n");
  ReadResult r = read_one(f.file);
  EXPECT_EQ(STATUS_SUCCESS, r.rc);
  EXPECT_EQ("next", r.line);
  EXPECT_EQ(2, param_line_number);
  EXPECT_EQ("", f.log());
}

TEST(ReadParamLine, BlanksStayAndEmptyLinesAreLines) {
  ParamFile f(" \\begin_command \n\n\t\n");
  EXPECT_EQ(" \\begin_command ", read_one(f.file).line);
  EXPECT_EQ("", read_one(f.file).line);
  EXPECT_EQ("\t", read_one(f.file).line);
}

// A carriage return directly before the line feed belongs to the line end; a
// lone one stays in the line.
TEST(ReadParamLine, CarriageReturnBeforeLineFeed) {
  // The third line has 299 characters before its line feed but is accepted, because the carriage
  // return does not count towards the limit. The final "end" has no line feed, so its carriage
  // return stays.
  ParamFile f("a\r\nb\rc\r\n" + std::string(298, 'x') + "\r\nend\r");
  EXPECT_EQ("a", read_one(f.file).line);
  EXPECT_EQ("b\rc", read_one(f.file).line);
  ReadResult full = read_one(f.file);
  EXPECT_EQ(STATUS_SUCCESS, full.rc);
  EXPECT_EQ(std::string(298, 'x'), full.line);
  ReadResult last = read_one(f.file);
  EXPECT_EQ(STATUS_SUCCESS, last.rc);
  EXPECT_EQ("end\r", last.line);
}

TEST(ParamAtEnd, KeepsPositionAndSeesSingleLineFeed) {
  ParamFile f("\n");
  EXPECT_EQ(NO, param_at_end(f.file));
  // Asked twice to show that the test consumes nothing: had it taken the line feed, the read below
  // would meet the end of the file instead of an empty line.
  EXPECT_EQ(NO, param_at_end(f.file));
  ReadResult r = read_one(f.file);
  EXPECT_EQ(STATUS_SUCCESS, r.rc);
  EXPECT_EQ("", r.line);
  EXPECT_EQ(YES, param_at_end(f.file));
  FILE* empty = file_with("");
  EXPECT_EQ(YES, param_at_end(empty));
  fclose(empty);
}

TEST(ReadParamLine, ReadErrorIsReported) {
  ChannelCapture capture(0, 2);
  param_line_number = 4;
  FILE* file = fopen("/dev/null", "w");  // open for writing only: every read fails
  ASSERT_NE(nullptr, file);
  // A read error is not the end of the file, so the answer is NO and the next read reports the
  // failure.
  EXPECT_EQ(NO, param_at_end(file));
  EXPECT_EQ(STATUS_FAILURE, read_one(file).rc);
  EXPECT_EQ("\n!! Error reading line 5 of the parameter file.", capture.log());
  fclose(file);
}

TEST(StripLineEnd, OnlyAFinalLineFeed) {
  // At most one line feed goes: "a\n\n" becomes "a\n" with YES, while "a\nb" stays whole with NO.
  struct Case { const char* in; int32_t answer; const char* out; };
  constexpr Case kCases[] = {
      {"abc\n", YES, "abc"}, {"abc", NO, "abc"}, {"\n", YES, ""},
      {"", NO, ""},          {"a\nb", NO, "a\nb"}, {"a\n\n", YES, "a\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    char buffer[16];
    // The function edits its argument in place, so each literal is first copied into a writable
    // buffer.
    snprintf(buffer, sizeof buffer, "%s", c.in);
    EXPECT_EQ(c.answer, strip_line_end(buffer));
    EXPECT_STREQ(c.out, buffer);
  }
}

