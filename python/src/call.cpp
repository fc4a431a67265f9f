// The guarded call of the Python module: run lock, GIL release, worker thread,
// Ctrl-C watch, the capture of the library's console lines, and the log.
#include "call.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tesq_python {

PyObject* error_type = nullptr;
PyObject* warning_type = nullptr;

namespace {

// One computation at a time: the library's run globals exist once per process.
std::mutex run_mutex;

// How often the waiting thread looks for Ctrl-C.
constexpr auto kSignalPoll = std::chrono::milliseconds(20);
// A console line kept longer than this is cut: only error and warning lines are
// kept whole, and they are short.
constexpr size_t kLineCap = 1 << 16;

// ---------------------------------------------------------------------------
// The console lines of a run. Every line the library writes begins with a line
// feed, in a fragment of its own or leading the first fragment; the fragments up to
// the next line feed make up the line. An error line is "\n!! " and its text, a
// warning "\n ! WARNING: " and its text.
// ---------------------------------------------------------------------------
struct Capture {
  std::string line;        // the line being received
  std::string error_line;  // the first error line of the run
  std::string last_line;   // the last other line, without its markers
  std::vector<std::string> warnings;
};
Capture capture;

// The text of a line without its line feed, depth markers " ." and prefix.
std::string line_text(const std::string& line) {
  size_t at = line.empty() || line[0] != '\n' ? 0 : 1;
  while (line.compare(at, 2, " .") == 0) at += 2;
  static const char* const prefixes[] = {" o ", " < ", ">> ", " > ", " [ ", " ] ", " * ", "   "};
  for (const char* prefix : prefixes) {
    if (line.compare(at, strlen(prefix), prefix) == 0) {
      at += strlen(prefix);
      break;
    }
  }
  return line.substr(std::min(at, line.size()));
}

void finish_line() {
  const std::string& line = capture.line;
  static const std::string error_lead = "\n!! ";
  static const std::string warning_lead = "\n ! WARNING: ";
  if (line.compare(0, error_lead.size(), error_lead) == 0) {
    if (capture.error_line.empty()) capture.error_line = line.substr(error_lead.size());
  } else if (line.compare(0, warning_lead.size(), warning_lead) == 0) {
    capture.warnings.push_back(line.substr(warning_lead.size()));
  } else if (!line.empty()) {
    std::string text = line_text(line);
    if (!text.empty()) capture.last_line = std::move(text);
  }
  capture.line.clear();
}

void receive(const char* text) {
  try {
    if (text[0] == '\n') finish_line();
    if (capture.line.size() < kLineCap) capture.line.append(text);
  } catch (const std::bad_alloc&) {
    // The capture is a courtesy; a run short of memory reports that itself.
  }
}

// ---------------------------------------------------------------------------
// The log.
// ---------------------------------------------------------------------------
enum class LogKind { kOff, kCallable, kPath };
struct LogSetting {
  LogKind kind = LogKind::kOff;
  // kCallable: a strong reference, dropped (with the GIL held) when the log is set
  // again. A raw pointer, so that nothing touches Python when the process ends.
  PyObject* callable = nullptr;
  std::string path;  // kPath
  int32_t verbosity = 0;
};
LogSetting log_setting;

void replace_log(LogSetting setting) {
  PyObject* old = log_setting.callable;
  log_setting = std::move(setting);
  Py_XDECREF(old);
}

// Set when the log callable of the run under way has raised: the rest of the
// run's log is dropped.
bool run_log_failed = false;

// The write function of the stream that hands log text to the callable.
ssize_t write_to_callable(void* cookie, const char* data, size_t size) {
  auto* callable = static_cast<PyObject*>(cookie);
  py::gil_scoped_acquire gil;
  if (run_log_failed) return static_cast<ssize_t>(size);
  PyObject* text = PyUnicode_DecodeUTF8(data, static_cast<Py_ssize_t>(size), "replace");
  if (text == nullptr) {
    PyErr_Clear();
    return static_cast<ssize_t>(size);
  }
  PyObject* result = PyObject_CallOneArg(callable, text);
  Py_DECREF(text);
  if (result == nullptr) {
    // A failing log callable must not end the computation: its error is shown once
    // on the interpreter's standard error, and the rest of this run's log is dropped.
    PyErr_WriteUnraisable(callable);
    run_log_failed = true;
  } else {
    Py_DECREF(result);
  }
  return static_cast<ssize_t>(size);
}

// The callable of the log of the run under way (a strong reference), or null.
PyObject* run_log_callable = nullptr;

// True on the two threads of a run (the caller, while it holds the run lock, and
// the worker): a log callable that starts another computation would wait for the
// run that called it.
thread_local bool in_run = false;

// Opens the stream of the log for one run; null when the log is off. A path that
// cannot be opened raises tesq.Error before the run starts.
FILE* open_log() {
  if (log_setting.kind == LogKind::kPath) {
    FILE* file = fopen(log_setting.path.c_str(), "a");
    if (file == nullptr) raise_error("Cannot open log file " + log_setting.path + ".");
    return file;
  }
  if (log_setting.kind == LogKind::kCallable) {
    cookie_io_functions_t functions = {nullptr, write_to_callable, nullptr, nullptr};
    FILE* file = fopencookie(log_setting.callable, "w", functions);
    if (file == nullptr) throw std::bad_alloc();
    // The stream writes to the run's own reference (dropped in end_run): set_log from
    // another thread may drop the module's while the run still writes.
    run_log_callable = log_setting.callable;
    Py_INCREF(run_log_callable);
    run_log_failed = false;
    return file;
  }
  return nullptr;
}

// The default thread count: the one settled when the module was loaded.
int32_t process_threads = 0;
int32_t chosen_threads = 0;

// ---------------------------------------------------------------------------
// The worker: runs the body and says when it is done.
// ---------------------------------------------------------------------------
struct Worker {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  int32_t code = STATUS_SUCCESS;
  std::exception_ptr exception;
};

void run_body(Worker& worker, const std::function<int32_t()>& body) {
  const bool was_in_run = in_run;
  in_run = true;
  int32_t code = STATUS_FAILURE;
  std::exception_ptr exception;
  try {
    code = body();
  } catch (...) {
    exception = std::current_exception();
  }
  in_run = was_in_run;
  std::lock_guard<std::mutex> lock(worker.mutex);
  worker.code = code;
  worker.exception = exception;
  worker.done = true;
  worker.done_signal.notify_all();
}

// An exception raised by a signal handler while the run went on.
struct PendingError {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  bool set() const { return type != nullptr; }
};

// Waits for the worker with the GIL released. On the main thread it looks for
// Ctrl-C every kSignalPoll; a KeyboardInterrupt (or any exception a signal handler
// raised) asks the run to stop, and is kept to be raised once the run has ended.
void wait_for(Worker& worker, PendingError& pending) {
  while (true) {
    {
      py::gil_scoped_release released;
      std::unique_lock<std::mutex> lock(worker.mutex);
      if (worker.done_signal.wait_for(lock, kSignalPoll, [&] { return worker.done; })) return;
    }
    if (!pending.set() && PyErr_CheckSignals() != 0) {
      PyErr_Fetch(&pending.type, &pending.value, &pending.traceback);
      request_stop();
    }
  }
}

// Sets the run globals for one call; the log stream comes from open_log.
void begin_run(FILE* log, int32_t threads) {
  capture = Capture{};
  run_mode = RUN_MODE_HOST;
  host_progress_sender = receive;
  host_result_sender = receive;
  // Inside a command block, as the program runs the same computation: so the lines
  // stand at the depths of the program's log, and the computation takes the quiet
  // paths wherever the program's command would.
  message_depth = 1;
  verbosity = log != nullptr ? log_setting.verbosity : 0;
  log_file = log;
  results_file = nullptr;
  reset_project_file_errors();
  stop_flag.store(STOP_RUN, std::memory_order_relaxed);
  set_thread_count(threads > 0 ? threads : default_threads());
}

void end_run() {
  finish_line();
  if (log_file != nullptr) {
    fputc('\n', log_file);
    fclose(log_file);  // the last pieces reach the callable here, on this thread
    log_file = nullptr;
  }
  Py_XDECREF(run_log_callable);
  run_log_callable = nullptr;
  message_depth = 0;
  stop_flag.store(STOP_RUN, std::memory_order_relaxed);
}

void issue_warnings(const std::vector<std::string>& warnings) {
  for (const std::string& text : warnings) {
    if (PyErr_WarnEx(warning_type, text.c_str(), 1) != 0) throw py::error_already_set();
  }
}

[[noreturn]] void raise_failure(const Capture& seen) {
  std::string message = seen.error_line.empty() ? seen.last_line : seen.error_line;
  if (message.empty()) message = "The computation failed.";
  if (message.compare(0, 10, "Not enough") == 0) {
    PyErr_SetString(PyExc_MemoryError, message.c_str());
    throw py::error_already_set();
  }
  raise_error(message);
}

}  // namespace

void raise_error(const std::string& message) {
  PyErr_SetString(error_type, message.c_str());
  throw py::error_already_set();
}

void note_error_line(const char* text) {
  try {
    if (capture.error_line.empty()) capture.error_line = text;
  } catch (const std::bad_alloc&) {
  }
}

void request_stop() { stop_flag.store(STOP_REQUESTED, std::memory_order_relaxed); }

int32_t run_guarded(int32_t threads, const std::function<int32_t()>& body) {
  if (in_run) raise_error("A computation of tesq is under way; its log cannot start another.");
  std::unique_lock<std::mutex> run_lock(run_mutex, std::defer_lock);
  {
    py::gil_scoped_release released;
    run_lock.lock();
  }
  struct InRun {
    InRun() { in_run = true; }
    ~InRun() { in_run = false; }
  } marked;
  FILE* log = open_log();
  begin_run(log, threads);
  Worker worker;
  PendingError pending;
  std::thread thread;
  try {
    thread = std::thread(run_body, std::ref(worker), std::cref(body));
  } catch (const std::system_error&) {
    // No thread to be had: the run takes the calling thread, without the watch.
    py::gil_scoped_release released;
    run_body(worker, body);
  }
  if (thread.joinable()) {
    wait_for(worker, pending);
    thread.join();
  }
  end_run();
  Capture seen = std::move(capture);
  run_lock.unlock();
  if (pending.set()) {
    PyErr_Restore(pending.type, pending.value, pending.traceback);
    throw py::error_already_set();
  }
  if (worker.exception) std::rethrow_exception(worker.exception);
  issue_warnings(seen.warnings);
  if (worker.code == STATUS_INTERRUPTED) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  if (worker.code == STATUS_FAILURE) raise_failure(seen);
  return worker.code;
}

void set_log_callable(py::object callable, int32_t verbosity) {
  replace_log(LogSetting{LogKind::kCallable, callable.release().ptr(), {}, verbosity});
}

void set_log_path(const std::string& path, int32_t verbosity) {
  replace_log(LogSetting{LogKind::kPath, nullptr, path, verbosity});
}

void set_log_off() { replace_log(LogSetting{}); }

void set_default_threads(int32_t threads) { chosen_threads = threads; }

int32_t default_threads() {
  if (chosen_threads > 0) return chosen_threads;
  if (process_threads == 0) process_threads = thread_count();
  return process_threads;
}

}  // namespace tesq_python
