// The temporary files that writers are filling right now, kept where a signal
// handler can remove them: a fixed table of pre-formatted paths, claimed and
// released with atomic state changes, so that removing them needs nothing but
// unlink(2), which is async-signal-safe.
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "run/run.h"

namespace {

constexpr int kSlots = 32;
constexpr size_t kPathSize = 4352;  // PATH_MAX and the longest temporary-file suffix

enum SlotState : int32_t { kFree = 0, kFilling = 1, kHeld = 2, kReleasing = 3 };

struct Slot {
  std::atomic<int32_t> state{kFree};
  char path[kPathSize];
};

static_assert(std::atomic<int32_t>::is_always_lock_free, "signal handlers need lock-free atomics");

Slot slots[kSlots];

}  // namespace

bool register_temporary_file(const char* path) {
  size_t length = strlen(path);
  if (length >= kPathSize) return false;
  for (Slot& slot : slots) {
    int32_t expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    memcpy(slot.path, path, length + 1);
    slot.state.store(kHeld, std::memory_order_release);
    return true;
  }
  return false;
}

void unregister_temporary_file(const char* path) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != kHeld || strcmp(slot.path, path) != 0) {
      continue;
    }
    int32_t expected = kHeld;
    if (slot.state.compare_exchange_strong(expected, kReleasing)) slot.state.store(kFree);
    return;
  }
}

void remove_temporary_files() {
  for (Slot& slot : slots) {
    int32_t expected = kHeld;
    if (!slot.state.compare_exchange_strong(expected, kReleasing)) continue;
    unlink(slot.path);
    slot.state.store(kFree);
  }
}
