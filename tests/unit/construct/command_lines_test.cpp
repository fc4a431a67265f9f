// The argument lines of the construction commands: the universe line, the output
// line, and the codes the four handlers pass up when a line cannot be read.
#include <cstdio>
#include <string>

#include "construct/command_lines.h"
#include "construct/construct.h"
#include "data/core_test_support.h"

namespace {

using core_test::captured;
using core_test::command_help;
using core_test::ParameterFile;

void format_help() { msg_help_title("HELP: some format."); }

// A vector-list file of one vector of `length` zeros.
std::string zero_vector_file(int32_t length) {
  std::string text = "1," + std::to_string(length) + "\n\n0";
  for (int32_t i = 1; i < length; ++i) text += ", 0";
  return text + "\n";
}

TEST(UniverseLine, ComponentBoundAndRefusals) {
  core_test::ScratchDir dir;
  struct Case {
    const char* name;
    std::string line;
    StatusCode expected;
    const char* log_start;  // what the log begins with
    bool help_shown;
  };
  const std::string at_bound = dir.write("at.p1", zero_vector_file(MAX_COMPONENTS));
  const std::string over_bound = dir.write("over.p1", zero_vector_file(MAX_COMPONENTS + 1));
  const Case kCases[] = {
      {"at the bound", "\\vectorlist_file{" + at_bound + "}", STATUS_SUCCESS, "", false},
      {"over the bound", "\\vectorlist_file{" + over_bound + "}", STATUS_FAILURE,
       "\n!! Illegal number 200 of components (should be at most 199).", false},
      {"not a vector list", "\\number{3}", STATUS_FAILURE,
       "\n!! Vectorlist description expected.", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ParameterFile par(c.line + "\n");
    VectorList universe;
    StatusCode rc = STATUS_SUCCESS;
    // At depth 2 the reader's own lines stay out of the log; errors and help reach it.
    test_capture::ChannelCapture capture(2, 0);
    rc = read_universe_line(par.file, universe, command_help);
    const std::string log = capture.log();
    EXPECT_EQ(c.expected, rc);
    EXPECT_EQ(0u, log.find(c.log_start)) << log;
    EXPECT_EQ(c.help_shown, log.find("HELP (\\some_command).") != std::string::npos) << log;
    release_vectors(universe);
  }
}

// A refused output line: the reader's error and help, then the notice with the
// count, the command's help and the file-format help, in that order.
TEST(OutputLine, RefusalShowsNoticeCommandHelpThenFormatHelp) {
  ParameterFile par("\\number{1}\n");
  char name[OUTPUT_NAME_SIZE] = {0};
  StatusCode rc = STATUS_SUCCESS;
  const std::string log = captured([&] {
    rc = read_output_line(par.file, name, "%d lines needed.", 3, command_help, format_help);
  });
  EXPECT_EQ(STATUS_FAILURE, rc);
  const size_t notice = log.find("3 lines needed.");
  const size_t help = log.find("HELP (\\some_command).");
  const size_t format = log.find("HELP: some format.");
  ASSERT_NE(std::string::npos, notice) << log;
  EXPECT_LT(log.find("HELP: Output file description:"), notice) << log;
  EXPECT_LT(notice, help) << log;
  EXPECT_LT(help, format) << log;
}

// Every construction handler passes the line reader's own code up: a parameter file
// that ends before the first argument line gives STATUS_END_OF_FILE, with no help.
TEST(ConstructCommands, LineReaderCodeIsPassedUp) {
  struct Case {
    const char* name;
    StatusCode (*handler)(FILE*);
  };
  constexpr Case kCases[] = {
      {"direct product", command_create_direct_product},
      {"subproduct", command_create_subproduct_algebra},
      {"factor", command_create_factor_algebra},
      {"product congruence", command_product_congruence},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char* text : {"", "%% only a comment\n"}) {
      ParameterFile par(text);
      StatusCode rc = STATUS_SUCCESS;
      const std::string log = captured([&] { rc = c.handler(par.file); });
      EXPECT_EQ(STATUS_END_OF_FILE, rc);
      EXPECT_EQ(std::string::npos, log.find("HELP")) << log;
    }
  }
}

}  // namespace
