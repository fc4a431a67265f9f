// The start-up texts: the banner, the usage help, the parameter-file help and the
// list of commands. All are always-class lines, so they reach the console whether
// or not a project file is open.
#include "app/app.h"

void print_banner() {
  msg_help_text("     MORVANE");
  msg_help_text("       ---  batch version  ---");
}

void help_usage() {
  msg_help_title("HELP (usage).");
  msg_help_text("   tesq <project name> [verbosity]");
  msg_help_text("The parameter file is     <project name>.par,");
  msg_help_text("the log file name is      <project name>.log,");
  msg_help_text("the results file is       <project name>.dat.");
  msg_help_item("The program describes the parameter file format");
  msg_help_text("(just create an empty file, and put it to the command line).");
  msg_help_item("The optional verbosity argument is a positive integer.");
  // The 2 is written out here and tied to no constant, so a changed default verbosity has to be
  // changed in this call too.
  msg_help_text("The bigger it is, the more verbose the output (default=%d).", 2);
}

void help_parameter_file() {
  msg_help_title("HELP (parameter file format).");
  msg_help_text("   \\begin_command");
  msg_help_text("   <command name>");
  msg_help_text("   <lines of data>");
  msg_help_text("   \\end_command");
  msg_help_text("The program describes the data format for each command");
  msg_help_text("(just type something - anything - that is obviously wrong).");
  msg_help_text("There can be several commmand blocks in a parameter file.");
  // The help texts are printf-style formats, so %% prints a single percent sign.
  msg_help_text("Lines starting with %% are comments, and are ignored.");
}

void help_commands() {
  msg_help_title("HELP (commands). The list of commands currently available:");
  print_command_names(command_table());
}

// Prints the names two to a line and ends the list with a period. An empty span prints nothing,
// not even the period.
void print_command_names(std::span<const CommandEntry> commands) {
  for (size_t i = 0; i < commands.size(); i += 2) {
    // True on the final line for odd and even counts: with 5 names i runs 0, 2, 4 and only 4 + 2
    // >= 5 holds; with 4 names it is i = 2.
    const bool last = i + 2 >= commands.size();
    const char* end = last ? "." : "";
    if (i + 1 < commands.size()) {
      // The first name is padded to one less than the column width and the format adds a space, so
      // even a name that fills the column stays apart from the second.
      msg_help_text("%-*s %s%s", COMMAND_LIST_COLUMN - 1, commands[i].name, commands[i + 1].name,
                    end);
    } else {
      msg_help_text("%s%s", commands[i].name, end);
    }
  }
}
