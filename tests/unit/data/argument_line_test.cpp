// read_argument_line: which line the reader sees, when the command's help follows
// a refusal, and that every code comes back unchanged.
#include <cstdio>
#include <string>

#include "data/core_test_support.h"
#include "data/data.h"

namespace {

using core_test::captured;
using core_test::command_help;
using core_test::ParameterFile;


// A reader that records the line it was given and answers with a fixed code.
struct FixedReader {
  StatusCode answer;
  std::string* seen;
  StatusCode operator()(const char* line) const {
    *seen = line;
    return answer;
  }
};

TEST(ArgumentLine, ReaderCodeIsPassedUpAndHelpFollowsEveryRefusalButAStop) {
  struct Case {
    StatusCode answer;
    bool help_shown;
  };
  // -2 is what the argument readers answer; -7 and -10 stand for any other code
  // a reader may give: it is refused like -2 and returned as it is.
  constexpr Case kCases[] = {{STATUS_SUCCESS, false},
                             {STATUS_FAILURE, true},
                             {STATUS_INTERRUPTED, false},
                             {NUMBER_ERROR, true},
                             {KEYWORD_MISMATCH, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    ParameterFile par("%% a comment\n\\algebra_file{a.alg}\nnext\n");
    param_line_number = 0;
    std::string seen;
    int helps = 0;
    StatusCode rc = STATUS_SUCCESS;
    const std::string log = captured([&] {
      rc = read_argument_line(par.file, FixedReader{c.answer, &seen}, [&] {
        ++helps;
        command_help();
      });
    });
    EXPECT_EQ(c.answer, rc);
    EXPECT_EQ("\\algebra_file{a.alg}", seen);  // comments skipped, no line feed
    EXPECT_EQ(2, param_line_number);
    EXPECT_EQ(c.help_shown ? 1 : 0, helps);
    EXPECT_EQ(c.help_shown ? "\n?? HELP (\\some_command)." : "", log);
  }
}

// A line that cannot be read is reported by the line reader alone: the reader is
// not run, no help follows, and the line reader's own code comes back.
TEST(ArgumentLine, LineReaderFailureSkipsReaderAndHelp) {
  struct Case {
    const char* name;
    std::string text;
    StatusCode expected;
  };
  const Case kCases[] = {
      {"end of file", "", STATUS_END_OF_FILE},
      {"only a comment", "%% nothing else\n", STATUS_END_OF_FILE},
      {"line too long", std::string(LINE_BUFFER_SIZE + 10, 'x') + "\n", STATUS_LINE_TOO_LONG},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ParameterFile par(c.text);
    bool reader_ran = false;
    int helps = 0;
    StatusCode rc = STATUS_SUCCESS;
    const std::string log = captured([&] {
      rc = read_argument_line(
          par.file,
          [&](const char*) {
            reader_ran = true;
            return STATUS_SUCCESS;
          },
          [&] { ++helps; });
    });
    EXPECT_EQ(c.expected, rc);
    EXPECT_FALSE(reader_ran);
    EXPECT_EQ(0, helps);
    EXPECT_EQ(std::string::npos, log.find("HELP")) << log;
  }
}

// With a real argument reader the refusal reads: the reader's error, the help of
// the description (naming the rejected line), then the command's help.
TEST(ArgumentLine, RealReaderRefusalThenDescriptionHelpThenCommandHelp) {
  ParameterFile par("%% a comment\n\\vectorlist_file{x}\n");
  param_line_number = 0;
  Algebra algebra;
  StatusCode rc = STATUS_SUCCESS;
  const std::string log = captured([&] {
    rc = read_argument_line(
        par.file, [&](const char* line) { return read_algebra_argument(line, algebra); },
        command_help);
  });
  EXPECT_EQ(STATUS_FAILURE, rc);
  param_line_number = 2;
  const std::string expected = "\n!! Algebra description expected." +
                               core_test::help_of(help_algebra_description) +
                               "\n?? HELP (\\some_command).";
  EXPECT_EQ(expected, log);
  release_operations(algebra);
}

}  // namespace
