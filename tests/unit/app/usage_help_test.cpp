// The printed list of commands: two names a line in table order, the second name in
// its column, a final "." after the last name whether it ends a pair or stands alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "run/capture.h"

namespace {

StatusCode no_handler(FILE*) { return STATUS_FAILURE; }
void no_help() {}

std::string printed(const std::vector<const char*>& names) {
  std::vector<CommandEntry> table;
  for (const char* name : names) table.push_back({name, no_handler, no_help});
  test_capture::ChannelCapture capture(0, 2);
  print_command_names(table);
  return capture.log();
}

TEST(CommandList, PairsColumnAndFinalStop) {
  const std::string col27(27, 'a');  // the longest first name that keeps the column
  const std::string col30(30, 'b');
  const std::string pad(COMMAND_LIST_COLUMN - 4, ' ');  // after a four-letter first name
  struct Case {
    std::vector<const char*> names;
    std::string expected;
  };
  const Case kCases[] = {
      {{}, ""},
      {{"\\one"}, "\n   \\one."},
      {{"\\one", "\\two"}, "\n   \\one" + pad + "\\two."},
      {{"\\one", "\\two", "\\three"}, "\n   \\one" + pad + "\\two\n   \\three."},
      {{col27.c_str(), "\\x"}, "\n   " + col27 + " \\x."},
      {{col30.c_str(), "\\x"}, "\n   " + col30 + " \\x."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.expected, printed(c.names));
  }
}

}  // namespace
