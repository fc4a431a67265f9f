// Signals of the console program. SIGINT, SIGTERM and SIGHUP ask the run to stop,
// exactly as the Java host's stop does: the run ends at its next checkpoint with
// "Calculation interrupted." after flushing its files. A second one ends the
// process at once (status 1) after removing the temporary files of the writers.
// SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file-size limit shows as
// a failed write, which the writers report, instead of killing the process.
//
// Only the console entry point installs these handlers; the library loaded by a
// Java host leaves the host's signals alone.
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "run/run.h"

namespace {

std::atomic<int32_t> stop_signals{0};

// Async-signal-safe: atomic stores, unlink(2) and _exit(2) only.
void on_stop_signal(int) {
  int32_t count = stop_signals.fetch_add(1) + 1;
  stop_flag.store(STOP_REQUESTED, std::memory_order_relaxed);
  if (count >= 2) {
    remove_temporary_files();
    _exit(1);
  }
}

// Installs `handler` for `number` unless the signal is ignored already: a run
// started under nohup keeps ignoring hangups.
void catch_unless_ignored(int number, void (*handler)(int)) {
  struct sigaction current;
  if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes go on instead of failing with EINTR
  sigaction(number, &action, nullptr);
}

void ignore(int number) {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

}  // namespace

void install_signal_handlers() {
  catch_unless_ignored(SIGINT, on_stop_signal);
  catch_unless_ignored(SIGTERM, on_stop_signal);
  catch_unless_ignored(SIGHUP, on_stop_signal);
  ignore(SIGPIPE);
  ignore(SIGXFSZ);
}

int32_t stop_signals_received() { return stop_signals.load(std::memory_order_relaxed); }
