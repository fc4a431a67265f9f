// Scratch directory, quiet channels and the stop watchdog of the fuzz targets.
#include "fuzz_support.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "run/run.h"

namespace {

bool set_up = false;
// In memory where the system offers it: every run writes and reads several files.
char scratch[] = "/dev/shm/tesq_fuzz_XXXXXX";
// mkdtemp writes the final name over the X characters, so both templates must be writable arrays,
// and scratch_used then points to the real directory name.
char scratch_fallback[] = "/tmp/tesq_fuzz_XXXXXX";
char* scratch_used = scratch;

// Leaves the scratch directory and removes it with whatever the last run left.
void remove_scratch() {
  // The order matters: cleaning works on the current directory, so it must come before the chdir,
  // and rmdir removes only an empty directory.
  fuzz_clean_directory();
  if (chdir("/") == 0) rmdir(scratch_used);
}

}  // namespace

void fuzz_setup() {
  if (set_up) return;
  set_up = true;
  if (mkdtemp(scratch) == nullptr) scratch_used = scratch_fallback;
  if (scratch_used == scratch_fallback && mkdtemp(scratch_fallback) == nullptr) {
    fuzz_fail("no scratch directory");
  }
  if (chdir(scratch_used) != 0) fuzz_fail("cannot enter the scratch directory");
  // Registered only once the process is inside the scratch directory. Any earlier, an exit would
  // delete the files of the directory the process was started in.
  atexit(remove_scratch);
  run_mode = RUN_MODE_HOST;
  host_result_sender = nullptr;
  host_progress_sender = nullptr;
  log_file = nullptr;
  results_file = nullptr;
  verbosity = 2;
  stop_flag.store(STOP_RUN);
}

bool fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
  FILE* file = fopen(name, "wb");
  if (file == nullptr) return false;
  // An empty input skips fwrite, so `data` is not used when `size` is 0.
  bool ok = size == 0 || fwrite(data, 1, size, file) == size;
  // fclose comes first in the condition so that the file is closed even after a short write. It
  // also reports errors that surface only when the buffer is flushed.
  return fclose(file) == 0 && ok;
}

void fuzz_clean_directory() {
  DIR* dir = opendir(".");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
      unlink(entry->d_name);
    }
  }
  closedir(dir);
}

std::string fuzz_confine_names(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text) {
    if (c == '/') c = '_';
  }
  return text;
}

// The count includes the entries "." and ".." and the descriptor opened for the listing itself.
// This excess is the same in every call, so compare two results rather than reading one as an
// exact number.
int fuzz_open_descriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

void fuzz_fail(const char* what) {
  fprintf(stderr, "fuzz invariant broken: %s\n", what);
  // abort does not run the atexit handlers, so remove_scratch is not called.
  abort();
}

struct FuzzWatchdog {
  std::mutex mutex;
  std::condition_variable wake;
  bool disarmed = false;
  std::thread thread;
};

FuzzWatchdog* fuzz_arm_watchdog(int milliseconds) {
  auto* watchdog = new FuzzWatchdog;
  watchdog->thread = std::thread([watchdog, milliseconds] {
    std::unique_lock<std::mutex> lock(watchdog->mutex);
    // The predicate covers early wake-ups and a disarm that happens before the wait begins. The
    // wait yields false only if the time ran out while still armed.
    if (!watchdog->wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [watchdog] { return watchdog->disarmed; })) {
      stop_flag.store(STOP_REQUESTED);
    }
  });
  return watchdog;
}

void fuzz_disarm_watchdog(FuzzWatchdog* watchdog) {
  {
    std::lock_guard<std::mutex> lock(watchdog->mutex);
    watchdog->disarmed = true;
  }
  watchdog->wake.notify_one();
  // The thread uses the mutex and the condition variable, so it must end before they are deleted.
  // After the join it can no longer set stop_flag, and the caller may reset the flag.
  watchdog->thread.join();
  delete watchdog;
}
