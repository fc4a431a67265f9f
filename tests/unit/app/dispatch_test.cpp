// The dispatcher: an unknown name lists the commands, a missing name line fails, and
// every name of the command table reaches its own handler.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "run/capture.h"

using test_capture::ChannelCapture;
using test_capture::file_with;

// Drives the dispatcher with names close to real commands, to show that matching is exact and that
// a failed match is answered with the list of commands.
TEST(DispatchCommand, UnknownNameListsCommands) {
  ChannelCapture capture(0, 2);
  param_line_number = 0;
  // The first name has a trailing space, the second differs in the case of one letter, the third
  // is an empty line and the fourth is a known name with one more character. A lookup that trimmed
  // blanks, ignored case or compared prefixes would accept one of them.
  const char* kNames[] = {"\\generate_subalgebra ", "\\Generate_subalgebra", "", "\\centrality2"};
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    // One capture serves all four names, so the recorded text is emptied here. Otherwise the
    // message for the first name would still stand at offset 0 when the second is checked.
    test_capture::host_progress.clear();
    FILE* file = file_with(std::string(name) + "\n");
    EXPECT_EQ(STATUS_FAILURE, dispatch_command(file));
    std::string text = capture.host_progress_text();
    EXPECT_EQ(0u, text.find(std::string("\n!! Unrecognized command `") + name + "'."));
    EXPECT_NE(std::string::npos, text.find("\n?? HELP (commands)."));
    // This name closes the table in the last test, so finding it shows that the help text gets
    // that far.
    EXPECT_NE(std::string::npos, text.find("\\find_wexl_germ."));
    fclose(file);
  }
}

TEST(DispatchCommand, EofAfterBeginGivesFailure) {
  ChannelCapture capture(0, 2);
  param_line_number = 1;
  FILE* file = file_with("");
  EXPECT_EQ(STATUS_FAILURE, dispatch_command(file));
  fclose(file);
  EXPECT_EQ("\n!! Unexpected EOF after line 1 of the parameter file.", capture.log());
}

// Every name of the table reaches its own handler, which opens its section with its
// title before it reads an argument.
TEST(DispatchCommand, EveryNameReachesItsHandler) {
  struct Case { const char* name; const char* title; };
  // The titles differ from row to row, so a name wired to another command's handler shows up as
  // the wrong title.
  constexpr Case kCases[] = {
      {"\\generate_subalgebra", "Generating a subpower."},
      {"\\create_direct_product", "Creating a direct product."},
      {"\\create_factor_algebra", "Creating factor algebra."},
      {"\\create_subproduct_algebra", "Creating an algebra in a subproduct."},
      {"\\product_congruence", "Creating a product congruence."},
      {"\\find_congruence_number", "Looking for a congruence number."},
      {"\\generate_congruence", "Generating a congruence."},
      {"\\compute_congruence_lattice", "Computing a congruence lattice."},
      {"\\centrality", "Checking centrality C(left, right, cong)."},
      {"\\weak_centrality", "Checking weak centrality CW(left, right, cong)."},
      {"\\strong_centrality", "Checking strong centrality C*(left, right, cong)."},
      {"\\rectangular_centrality", "Checking rectangulation CR(left, right, cong)."},
      {"\\compute_R(L,R)", "Computing R(left, right) modulo cong."},
      {"\\compute_min_sets", "Computing minimal sets for a quotient."},
      {"\\unary_polynomials", "Computing unary polynomials."},
      {"\\compute_type", "Computing the type of a quotient."},
      {"\\label_congruence_lattice", "Labeling a congruence lattice."},
      {"\\find_wexl_germ", "Looking for wexl-germs."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(0, 2);
    param_line_number = 0;
    // The file holds the name line alone. Each handler therefore runs out of input at its
    // arguments, after its title and before any computation.
    FILE* file = file_with(std::string(c.name) + "\n");
    StatusCode rc = dispatch_command(file);
    fclose(file);
    EXPECT_NE(STATUS_SUCCESS, rc);  // the arguments are missing
    std::string log = capture.log();
    EXPECT_EQ(std::string::npos, log.find("Unrecognized command"));
    // Offset 0 demands that nothing is logged ahead of the section title.
    EXPECT_EQ(0u, log.find(std::string("\n [ ") + c.title)) << log;
  }
}
