// Console entry point: tesq <project name> [verbosity].
//
// Prints the banner, takes the verbosity from the second argument (default 2),
// runs the project and exits with status 0 when the run succeeded, 1 otherwise.
#include <climits>
#include <cstdlib>

#include "run/run.h"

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

}  // namespace

int main(int argc, char** argv) {
  run_mode = RUN_MODE_CONSOLE;
  stop_flag.store(STOP_RUN);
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
