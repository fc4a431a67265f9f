// Shared plumbing of the fuzz targets: a private scratch directory, quiet run
// globals, writing fuzz data to files, and a watchdog that asks a run to stop.
//
// Every target works inside its own scratch directory (in /dev/shm when there is
// one, else /tmp; the process changes into it once and removes it at exit), so
// relative file names in fuzzed parameter lines can only reach files there. Texts that name files have their '/' bytes replaced first, which keeps
// absolute and parent paths out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Creates the scratch directory, changes into it and silences every message
// channel (host mode with no senders, no project files open). Call once per
// process; later calls do nothing.
void fuzz_setup();

// Writes `size` bytes to the file `name` of the scratch directory; false when the
// file cannot be written.
bool fuzz_write_file(const char* name, const uint8_t* data, size_t size);

// Removes every file of the scratch directory (the run may have left output files
// under fuzzed names).
void fuzz_clean_directory();

// The bytes as a text with every '/' replaced by '_'.
std::string fuzz_confine_names(const uint8_t* data, size_t size);

// The number of open file descriptors of the process (from /proc/self/fd), or -1.
int fuzz_open_descriptors();

// Aborts the process with `what` on stderr: a broken invariant is a finding.
[[noreturn]] void fuzz_fail(const char* what);

// Sets stop_flag to STOP_REQUESTED after `milliseconds` unless disarmed first,
// so runs that would compute for long are interrupted. One per run.
struct FuzzWatchdog;
FuzzWatchdog* fuzz_arm_watchdog(int milliseconds);
void fuzz_disarm_watchdog(FuzzWatchdog* watchdog);
