// Fresh memory made present before a thread fills it.
//
// The first write to each page of freshly allocated memory stops the writing
// thread while the system provides the page; on some machines (virtual ones
// especially) that costs microseconds per page, and a thread that fills
// megabytes alone spends most of its time there. The pages are asked for ahead,
// with madvise, on the pool's lanes, each lane its own stretch: the system then
// provides them on several threads at once, and the later writes run at memory
// speed. Nothing is read or written here; where the system cannot do this the
// pages simply come at the first write as before.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "run/run.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// Below this much the pages are left to come one at a time.
constexpr size_t kLeastBytes = size_t{1} << 20;
// Each lane claims stretches of this many bytes.
constexpr size_t kStretch = size_t{1} << 18;

struct Stretches {
  uintptr_t first = 0;  // page aligned
  uintptr_t end = 0;    // page aligned
};

void make_present_stretch(void* data, int64_t index, int32_t) {
  const Stretches& s = *static_cast<const Stretches*>(data);
  uintptr_t begin = s.first + static_cast<uintptr_t>(index) * kStretch;
  uintptr_t end = std::min(s.end, begin + kStretch);
  (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

void make_present(void* data, size_t bytes) {
  if (data == nullptr || bytes < kLeastBytes) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return;
  // Only the pages that lie wholly inside: the rest may belong to other memory.
  Stretches s;
  uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  s.first = (begin + page - 1) & ~(page - 1);
  s.end = (begin + bytes) & ~(page - 1);
  if (s.end <= s.first) return;
  int64_t count = static_cast<int64_t>((s.end - s.first + kStretch - 1) / kStretch);
  parallel_for(count, make_present_stretch, &s);
}
