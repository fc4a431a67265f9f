// A replacement of the global operator new for allocation-failure tests: once
// armed, exactly the fail_at-th allocation fails (throws std::bad_alloc, or
// returns null for a nothrow allocation). Header-only, for several test
// programs; include it from exactly one source file of a program, since it
// defines the replaceable allocation functions.
#pragma once

#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace failing_new {

// Counting and failing happen only while armed; counts are atomic because the
// computations under test may allocate on several threads.
inline std::atomic<bool> armed{false};
inline std::atomic<long> allocation_count{0};
inline long fail_at = 0;
// Set when the chosen allocation failed.
inline std::atomic<bool> fired{false};
// When set, the call stack of the failed allocation is kept, to name the place.
inline bool record_backtrace = false;
inline void* fired_at[24];
inline int fired_depth = 0;

// True when this allocation is the one to fail.
inline bool should_fail() {
  if (!armed.load(std::memory_order_relaxed)) return false;
  if (allocation_count.fetch_add(1) + 1 != fail_at) return false;
  fired = true;
  if (record_backtrace) fired_depth = backtrace(fired_at, 24);
  return true;
}

inline void* allocate(std::size_t size) {
  if (should_fail()) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

inline void* allocate_nothrow(std::size_t size) noexcept {
  if (should_fail()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

inline void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  if (should_fail()) throw std::bad_alloc();
  std::size_t a = static_cast<std::size_t>(alignment);
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace failing_new

void* operator new(std::size_t size) { return failing_new::allocate(size); }
void* operator new[](std::size_t size) { return failing_new::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return failing_new::allocate_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return failing_new::allocate_nothrow(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return failing_new::allocate_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return failing_new::allocate_aligned(size, a);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
