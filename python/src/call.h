// The one way a computation of the Python module runs: under the run lock (the
// library's run globals exist once per process), with the GIL released, on a
// worker thread while the calling thread watches for Ctrl-C, and with every
// console line of the library caught, so that a failure becomes a Python
// exception carrying the program's own error line.
//
// What a call sees of the run globals: host mode with the module's two senders,
// message depth 0, a clear stop flag, the log file and verbosity chosen with
// set_log (no log and verbosity 0 by default, so that every quiet fast path of the
// library is taken), no results file, and the thread count of the call.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <string>

#include "run/run.h"

namespace tesq_python {

namespace py = pybind11;

// The exception type tesq.Error, created when the module is initialised.
extern PyObject* error_type;
// The warning category tesq.TesqWarning.
extern PyObject* warning_type;

// Runs `body` as one computation with `threads` threads (0: the module's default)
// and returns its code when that is neither STATUS_FAILURE nor STATUS_INTERRUPTED.
// Raises (py::error_already_set) KeyboardInterrupt when the run was stopped (by
// Ctrl-C in the interpreter or stop() from any thread), MemoryError when the
// library ran out of memory, and tesq.Error with the first error line of the run
// otherwise; a C++ exception of `body` (std::bad_alloc included) is rethrown on
// the calling thread. Warnings of the run become Python warnings afterwards.
// `body` must not touch Python objects: it runs without the GIL.
int32_t run_guarded(int32_t threads, const std::function<int32_t()>& body);

// Asks the computation under way to stop; any thread, any time.
void request_stop();

// The log: off (target None), a Python callable receiving text pieces, or a file
// appended to (`path`). Lines down to `verbosity` reach it.
void set_log_callable(py::object callable, int32_t verbosity);
void set_log_path(const std::string& path, int32_t verbosity);
void set_log_off();

// The default thread count of later calls; 0 restores the count the process
// started with (TESQ_THREADS, else every hardware thread).
void set_default_threads(int32_t threads);
int32_t default_threads();

// Records `text` as an error line of the run under way, as if the library had
// written it (for the tools' readers, which report on their own).
void note_error_line(const char* text);

// Raises tesq.Error with `message` (for failures the module finds itself).
[[noreturn]] void raise_error(const std::string& message);

}  // namespace tesq_python
