// Console entry point: tesq <project name> [verbosity], and tesq --help, -h or
// --version on their own.
//
// Prints the banner, takes the verbosity from the second argument (default 2),
// runs the project and exits with status 0 when the run succeeded, 1 otherwise.
// Only a command line of exactly one argument --help, -h or --version asks for the
// help or the version; with a verbosity behind it (tesq -h 3) the argument is a
// project name as before, and so is ./-h. TESQ_VERSION and TESQ_GUIDE_PATH come
// from CMakeLists.txt (the project version, the guide under the install prefix).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"

namespace {

constexpr int32_t kDefaultVerbosity = 2;

// Converts like a "%d" scan: leading blanks, optional sign, digits, and anything
// behind the digits ignored. Values beyond 32 bits are clamped. False when no
// integer starts the text.
bool scan_verbosity(const char* text, int32_t& value) {
  char* end = nullptr;
  long converted = strtol(text, &end, 10);
  if (end == text) return false;
  if (converted > INT32_MAX) converted = INT32_MAX;
  if (converted < INT32_MIN) converted = INT32_MIN;
  value = static_cast<int32_t>(converted);
  return true;
}

// tesq --help: the banner, the usage help, and where the guide and the manual page
// are. Help that was asked for is the program's output, so all of it goes to
// standard output, also when that is redirected (the console sends help texts to
// standard error then): standard error is made a copy of standard output first.
void print_help() {
  fflush(stdout);
  dup2(STDOUT_FILENO, STDERR_FILENO);
  print_banner();
  help_usage();
  msg_help_item("tesq --help (or -h) prints this help, tesq --version the version.");
  msg_help_item("The user's guide is %s", TESQ_GUIDE_PATH);
  msg_help_text("(docs/guide.md in the sources); the manual page: man tesq.");
  write_channels_f(CH_ALWAYS, "\n");
}

}  // namespace

int main(int argc, char** argv) {
  run_mode = RUN_MODE_CONSOLE;
  stop_flag.store(STOP_RUN);
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    printf("tesq %s\n", TESQ_VERSION);
    return 0;
  }
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    print_help();
    return 0;
  }
  install_signal_handlers();
  print_banner();
  if (argc != 2 && argc != 3) {
    help_usage();
    return 1;
  }
  verbosity = kDefaultVerbosity;
  if (argc == 3 && !scan_verbosity(argv[2], verbosity)) {
    msg_error("Wrong number for verbosity level, set to %d.", kDefaultVerbosity);
    verbosity = kDefaultVerbosity;
  }
  return run_project(argv[1]) == STATUS_SUCCESS ? 0 : 1;
}
