// Fuzz target: a whole project run. The input is a parameter file optionally
// followed by input files, each introduced by a line "%@<name>":
//
//   \begin_command ... \end_command
//   %@a.alg
//   <contents of a.alg>
//
// A first line "%<digit>" (a comment to the parameter reader) sets the verbosity.
// The files are written into the scratch directory and run_project runs the
// project "p" in host mode with no senders. A watchdog interrupts runs that take
// longer than a quarter of a second. Checked beyond the sanitizers: the run leaves
// no project file open and no file descriptor behind, and returns a status code.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "app/app.h"
#include "run/run.h"

namespace {

constexpr char kFileMarker[] = "\n%@";
constexpr size_t kMaxFiles = 4;
constexpr int kWatchdogMilliseconds = 250;

// Writes the parameter file and the input files; false when a name is unusable.
bool write_project(const std::string& text) {
  size_t cut = text.find(kFileMarker);
  std::string par = text.substr(0, cut == std::string::npos ? text.size() : cut + 1);
  if (!fuzz_write_file("p.par", reinterpret_cast<const uint8_t*>(par.data()), par.size())) {
    return false;
  }
  for (size_t files = 0; cut != std::string::npos && files < kMaxFiles; ++files) {
    size_t name_start = cut + strlen(kFileMarker);
    size_t name_end = text.find('\n', name_start);
    if (name_end == std::string::npos) return true;
    std::string name = text.substr(name_start, name_end - name_start);
    cut = text.find(kFileMarker, name_end);
    size_t body_end = cut == std::string::npos ? text.size() : cut + 1;
    std::string body = text.substr(name_end + 1, body_end - name_end - 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos ||
        name.rfind("p.", 0) == 0) {
      continue;
    }
    fuzz_write_file(name.c_str(), reinterpret_cast<const uint8_t*>(body.data()), body.size());
  }
  return true;
}

int32_t verbosity_of(const std::string& text) {
  if (text.size() >= 2 && text[0] == '%' && text[1] >= '0' && text[1] <= '9') return text[1] - '0';
  return 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  fuzz_clean_directory();
  std::string text = fuzz_confine_names(data, size);
  if (!write_project(text)) return 0;
  int descriptors = fuzz_open_descriptors();
  verbosity = verbosity_of(text);
  stop_flag.store(STOP_RUN);
  FuzzWatchdog* watchdog = fuzz_arm_watchdog(kWatchdogMilliseconds);
  StatusCode rc = run_project("p");
  fuzz_disarm_watchdog(watchdog);
  stop_flag.store(STOP_RUN);
  if (rc >= 0) fuzz_fail("run_project returned a non-negative value");
  if (log_file != nullptr || results_file != nullptr) fuzz_fail("project file left open");
  if (fuzz_open_descriptors() != descriptors) fuzz_fail("file descriptor left open");
  fuzz_clean_directory();
  return 0;
}
