// The ground every module stands on: the run globals, the status codes shared by
// every module, the nineteen message kinds and their routing, progress lines,
// threads, memory, signals and temporary files, and the parameter-file reader.
// It knows no command and no other module.
//
// Everything the program prints goes through the message kinds declared here. A
// kind fixes a prefix and a channel class; `message_depth` and `verbosity` decide
// which channels (log file, results file, console or host) a line reaches. A line
// whose flags resolve to no channel is never formatted.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "run/status.h"

// ---------------------------------------------------------------------------
// Run globals. They exist once per process; each run sets the ones it needs.
// ---------------------------------------------------------------------------
constexpr int LINE_BUFFER_SIZE = 300;

extern int32_t message_depth;       // nesting of message sections; 0 before every block
extern int32_t verbosity;           // log depth limit; default 2, not range-checked
extern int32_t run_mode;            // RUN_MODE_CONSOLE or RUN_MODE_HOST
extern std::atomic<int32_t> stop_flag;  // STOP_RUN or STOP_REQUESTED (written by the host)
extern int32_t param_line_number;   // last physical parameter-file line read
extern char line_buffer[LINE_BUFFER_SIZE];  // the current parameter-file line
extern FILE* log_file;              // log file of the run, or null
extern FILE* results_file;          // results file of the run, or null

// True when the host has asked the current run to stop.
inline bool stop_requested() {
  return stop_flag.load(std::memory_order_relaxed) == STOP_REQUESTED;
}

// Long loops whose steps cost only a few operations test the flag once every
// STEPS_PER_STOP_TEST steps, a few milliseconds of work even in a sanitizer build;
// a loop shorter than that never tests it, so small inputs behave as before.
constexpr int64_t STEPS_PER_STOP_TEST = int64_t{1} << 16;

// True when `done` steps (a positive multiple of STEPS_PER_STOP_TEST) have been
// taken and a stop has been requested.
inline bool stop_due(int64_t done) {
  return done > 0 && done % STEPS_PER_STOP_TEST == 0 && stop_requested();
}

// The same for loops whose steps differ in cost: each call adds the cost of a
// step, and the flag is tested once the costs since the last test reach
// STEPS_PER_STOP_TEST.
struct StopClock {
  int64_t since_test = 0;
  // Adds `cost`; true when a test fell due and a stop has been requested.
  bool advance(int64_t cost) {
    since_test += cost;
    if (since_test < STEPS_PER_STOP_TEST) return false;
    since_test = 0;
    return stop_requested();
  }
};

// ---------------------------------------------------------------------------
// Message channels.
// ---------------------------------------------------------------------------
constexpr int32_t CH_LOG = 1;        // the log file
constexpr int32_t CH_CONSOLE = 2;    // the console
constexpr int32_t CH_ALWAYS = 4;     // log file and console, at any depth
constexpr int32_t CH_PROGRESS = 8;   // console only, never a file
constexpr int32_t CH_RESULTS = 16;   // results file and console

// Flags of a log-class line at the current depth: CH_CONSOLE when the depth is at
// most 1, plus CH_LOG when it is at most `verbosity`.
int32_t log_class_flags();
// The same for result-class lines, with CH_RESULTS in place of CH_CONSOLE.
int32_t result_class_flags();
// Flags of a log-class line written at `depth` (for callers that test once whether
// a run of deep lines reaches any channel at all).
int32_t log_class_flags_at(int32_t depth);
int32_t result_class_flags_at(int32_t depth);
// True when a log-class or a result-class line written at `depth` reaches some
// channel. Every silent fast path asks this once for the depth of the lines its
// computation would write: when it is false, no line of the logged computation
// would be seen, so a quiet one may stand in. (Callers that skip only result lines
// ask result_class_flags_at, which can be 0 where this is true.)
bool lines_reach_channel(int32_t depth);

// The single writer: formats `format` afresh for every channel in `flags`, and
// returns at once, unformatted, when `flags` is 0. Each failed file write is
// reported as "Error writing log file." / "Error writing result file." on every
// channel but the failing file, so the report never feeds on itself.
void write_channels(int32_t flags, const char* format, va_list arguments);
void write_channels_f(int32_t flags, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Write failures of the log and results files. Each file's first failure is
// reported once ("Error writing log file." / "Error writing result file."), and
// from then on nothing more is written to it.
// Forgets earlier failures; for the start of a run.
void reset_project_file_errors();
// True when a write to the log or results file has failed during this run.
bool project_file_failed();
// Writes a line feed (when asked) to `file` (log_file or results_file, or null)
// and flushes it; false, after the one report, when this or an earlier write
// failed.
bool finish_project_file(FILE* file, bool final_line_feed);
// Flushes and closes `file` (log_file or results_file) and sets it to null; false,
// after the one report, when a write or the close failed.
bool close_project_file(FILE*& file);

void msg_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_help_title(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_help_item(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_help_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_begin(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_end(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_step(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_input(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_result(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_result_up(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_output(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_output_down(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_output_more(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_output_more_up(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_progress(const char* format, ...) __attribute__((format(printf, 1, 2)));
void msg_append(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Host mode: the console is replaced by two senders that the Java bridge installs.
// Each receives one formatted fragment of at most 1,023 bytes; a longer fragment
// arrives in consecutive pieces of at most 1,023 bytes, never ending inside a UTF-8
// character. Null senders drop the text.
using HostSender = void (*)(const char* text);
extern HostSender host_result_sender;    // fragments with CH_RESULTS
extern HostSender host_progress_sender;  // fragments with CH_ALWAYS, CH_PROGRESS or CH_CONSOLE

// ---------------------------------------------------------------------------
// Progress and time estimates.
// ---------------------------------------------------------------------------
// The clock that progress lines read; tests replace it to avoid waiting.
extern time_t (*progress_clock)();

// Writes one progress line for `label` unless fewer than ten seconds lie between
// `last_report` and now; updates `last_report` when it writes.
void report_progress(time_t start, time_t& last_report, double fraction, const char* label);
// Writes `seconds` as hh:mm:ss into `out` (at least 48 bytes) and returns -1, or
// returns -2 without writing when the duration is negative or above 1e9 seconds.
[[nodiscard]] StatusCode format_hms(double seconds, char* out);

// ---------------------------------------------------------------------------
// Threads. Work is shared out only where the output stays exactly what a single
// thread writes; all messages are still written by the thread that runs the project.
// ---------------------------------------------------------------------------
// The number of threads computations may use: the whole number from 1 to 1024 in
// the environment variable TESQ_THREADS, otherwise all hardware threads (at least
// 1). 1 runs everything on the calling thread. Settled on the first call and fixed
// for the process; a value that is not such a number is reported once with
// msg_warning and ignored.
int32_t thread_count();
// Fixes the count to `count` (clamped to 1..1024) from now on, TESQ_THREADS
// unread; for tests that compare thread counts within one process.
void set_thread_count(int32_t count);
// True on a worker thread of the pool. Work started there runs on that thread alone.
bool on_pool_thread();

// One lane of a fork-join job: called as body(data, lane), lane 0 on the caller.
using LaneBody = void (*)(void* data, int32_t lane);
// Runs body(data, lane) for lanes 0, 1, ..., up to lanes - 1 at once, lane 0 on the
// calling thread and the others on pool threads, and returns when every lane that
// ran has returned: the number of lanes that ran, from 1 to `lanes`. Fewer run when
// the pool is busy with another job, on a pool thread, or without threads to be
// had, so the lanes must share the job by claiming pieces of it, and lane 0 alone
// must be able to finish it. Lanes must not throw.
int32_t run_lanes(int32_t lanes, LaneBody body, void* data);

// One index of a parallel loop: body(data, index, lane), lane as for run_lanes.
using IndexBody = void (*)(void* data, int64_t index, int32_t lane);
// Calls body for every index in [0, count), each exactly once, on at most
// thread_count() lanes; returns when all calls have returned. Indices are claimed
// in increasing order, but calls on different lanes overlap and finish in any order.
void parallel_for(int64_t count, IndexBody body, void* data);

// Asks the system for the pages of [data, data + bytes) of fresh memory ahead of
// the writes that would fault them in one by one, on the pool's lanes; does
// nothing for less than a megabyte, or where the system cannot. Contents are not
// touched.
void make_present(void* data, size_t bytes);
// Makes room in `v` for `size` elements (growing its storage to `capacity`, at
// least `size`, when it must grow) and the storage up to `size` present, before
// the elements move in; may throw std::bad_alloc like reserve. Storage beyond
// `size` is left to come when written.
template <typename T>
void reserve_present(std::vector<T>& v, size_t size, size_t capacity = 0) {
  if (size > v.capacity()) {
    std::vector<T> fresh;
    fresh.reserve(std::max(size, capacity));
    make_present(fresh.data(), size * sizeof(T));
    fresh.insert(fresh.end(), v.begin(), v.end());
    v.swap(fresh);
  } else if (size > v.size()) {
    make_present(v.data() + v.size(), (size - v.size()) * sizeof(T));
  }
}
// reserve_present(v, size), then v.resize(size, value).
template <typename T>
void resize_present(std::vector<T>& v, size_t size, const T& value = T()) {
  reserve_present(v, size, size);
  v.resize(size, value);
}

// ---------------------------------------------------------------------------
// Parameter file.
// ---------------------------------------------------------------------------
// YES when `file` has no further character, NO otherwise; the position is kept.
int32_t param_at_end(FILE* file);
// Reads the next non-comment line into `buffer` without its line feed, counting
// every physical line in param_line_number. A carriage return right before the
// line feed is part of the line end; the rest of an overlong comment line is
// skipped with it. A last line without line feed is kept after a warning.
// -1 a line is in the buffer; -2 read error; -4 end of file; -8 line too long; each
// failure is reported.
[[nodiscard]] StatusCode read_param_line(char* buffer, int size, FILE* file);
// YES after removing a final line feed from `buffer`, NO when there is none.
int32_t strip_line_end(char* buffer);

// ---------------------------------------------------------------------------
// Signals and temporary files.
// ---------------------------------------------------------------------------
// Console program only: SIGINT, SIGTERM and SIGHUP (unless ignored when the
// program started) set stop_flag to STOP_REQUESTED; the second such signal
// removes the registered temporary files and ends the process with status 1.
// SIGPIPE and SIGXFSZ are ignored, so failed writes are reported by the writers.
void install_signal_handlers();
// How many of those signals have arrived; 0 in host mode.
int32_t stop_signals_received();

// Temporary files being filled by a writer, removed by remove_temporary_files
// (at a second stop signal, or when a run is interrupted). register_ returns false
// when the table is full or the path too long; the file then simply is not
// removed that way. A writer unregisters the path after renaming or removing it.
bool register_temporary_file(const char* path);
void unregister_temporary_file(const char* path);
// Async-signal-safe.
void remove_temporary_files();
