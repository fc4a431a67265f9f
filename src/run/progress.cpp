// Progress lines and time estimates for long computations.
//
// report_progress is called from inner loops: it reads the clock once, and unless
// ten seconds have passed since the caller's last report it returns at once. The
// line is a progress-kind message, so it reaches a terminal console or the host and
// never a file.
#include <cmath>

#include "run/run.h"

namespace {

constexpr double kReportInterval = 10.0;  // seconds between two lines
constexpr double kLongestDuration = 1e9;  // seconds; longer reads "several years."
constexpr int kDurationSize = 48;

time_t system_clock_seconds() { return time(nullptr); }

// format_hms, or the text for a duration that cannot be shown.
void duration_text(double seconds, char* out) {
  if (format_hms(seconds, out) != STATUS_SUCCESS) snprintf(out, kDurationSize, "several years.");
}

}  // namespace

time_t (*progress_clock)() = system_clock_seconds;

StatusCode format_hms(double seconds, char* out) {
  // The second test also refuses NaN and anything that truncates below zero.
  if (seconds > kLongestDuration || !(seconds > -1.0)) return STATUS_FAILURE;
  long s = static_cast<int32_t>(seconds);
  snprintf(out, kDurationSize, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return STATUS_SUCCESS;
}

void report_progress(time_t start, time_t& last_report, double fraction, const char* label) {
  time_t now = progress_clock();
  if (difftime(now, last_report) < kReportInterval) return;
  last_report = now;
  if (!(fraction > 0.0) || fraction > 1.0) {
    msg_progress("%s Cannot calculate times (%g%% completed?).", label, 100.0 * fraction);
    return;
  }
  double elapsed = difftime(now, start);
  double to_go = (1.0 - fraction) * elapsed / fraction;
  char elapsed_text[kDurationSize];
  char to_go_text[kDurationSize];
  duration_text(elapsed, elapsed_text);
  duration_text(to_go, to_go_text);
  msg_progress("%s Elapsed: %s. To go: %s (%g%% done)", label, elapsed_text, to_go_text,
               100.0 * fraction);
}
