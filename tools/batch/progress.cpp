// The progress line on a terminal: rows done, rate, time left and failures,
// rewritten in place at most five times a second.
#include <cstdio>

#include "batch.h"

namespace {

// Rounds to the nearest second first, so 59.6 gives "1m00s"; from an hour on the seconds are
// dropped, and 3725 gives "1h02m".
std::string duration_text(double seconds) {
  char text[32];
  long s = static_cast<long>(seconds + 0.5);
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
  } else {
    std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
  }
  return text;
}

}  // namespace

// `force` skips the wait of 0.2 seconds between redraws. The rate is the average since the start,
// and the time left assumes it holds; with no row done yet it shows "?".
void progress_update(Progress& progress, bool force) {
  if (!progress.enabled) return;
  double now = now_seconds();
  if (!force && now - progress.last < 0.2) return;
  progress.last = now;
  double elapsed = now - progress.start;
  double rate = elapsed > 0 ? static_cast<double>(progress.done) / elapsed : 0;
  std::string left = rate > 0
                         ? duration_text(static_cast<double>(progress.total - progress.done) / rate)
                         : std::string("?");
  int width = 30;
  // Multiplying before dividing keeps the fraction: 7 of 20 rows fill 30 * 7 / 20 = 10 places. An
  // empty batch shows a full bar.
  int filled =
      progress.total > 0 ? static_cast<int>(width * progress.done / progress.total) : width;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(static_cast<size_t>(width), '.');
  std::fprintf(stderr, "\r[%s] %lld/%lld  %.1f/s  %s left  %lld failed\033[K", bar.c_str(),
               static_cast<long long>(progress.done), static_cast<long long>(progress.total), rate,
               left.c_str(), static_cast<long long>(progress.failed));
  std::fflush(stderr);
}

// Forced, so the last counts appear even right after a redraw.
void progress_finish(Progress& progress) {
  if (!progress.enabled) return;
  progress_update(progress, true);
  std::fputc('\n', stderr);
}
