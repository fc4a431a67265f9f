// The types of a labelling's covers computed ahead of its loop, on the pool's lanes.
//
// The lanes only compute, with the quiet type computation, which writes nothing and
// runs no engine (so no engine run starts inside a lane and the pool is never asked
// for a nested job). Everything that writes stays with the labelling loop on the
// calling thread: it walks the covers in their own order and, for a cover typed
// here, writes what the type computation writes at that depth when everything
// deeper is hidden; a cover left at 0 (failure, stop, a closure too large for the
// quiet form) it computes itself, so failures are reported in the order and with
// the words of the single-threaded run.
#include <algorithm>
#include <atomic>
#include <new>

#include "tct/tct.h"
#include "tct/tct_internal.h"

namespace {

// Below this estimated work (covers x n^2 x operation table entries) the
// fork-join costs more than it saves.
constexpr double kMinWork = 2e5;

struct AheadJob {
  const Algebra* algebra = nullptr;
  const ConList* congruences = nullptr;
  const std::vector<int32_t>* pairs = nullptr;
  int32_t* types = nullptr;
  int32_t count = 0;
  std::atomic<int32_t> done{0};
  time_t start = 0;
  time_t* last_report = nullptr;
};

int32_t quiet_cover_type(const AheadJob& job, int32_t i) {
  try {
    const int32_t lower = (*job.pairs)[2 * static_cast<size_t>(i)];
    const int32_t upper = (*job.pairs)[2 * static_cast<size_t>(i) + 1];
    return quiet_quotient_type(*job.algebra, congruence_at(*job.congruences, lower),
                               congruence_at(*job.congruences, upper));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void ahead_cover(void* data, int64_t index, int32_t lane) {
  AheadJob& job = *static_cast<AheadJob*>(data);
  if (stop_requested()) return;  // the loop sees the flag at its next cover
  const int32_t i = static_cast<int32_t>(index);
  job.types[i] = quiet_cover_type(job, i);
  const int32_t done = job.done.fetch_add(1) + 1;
  // Lane 0 is the calling thread, the only one that may write a line.
  if (lane == 0) {
    report_progress(job.start, *job.last_report, static_cast<double>(done) / job.count,
                    "Computing labels.");
  }
}

// Rough cost of one type computation: n^2 pairs, each closing over the tables.
double cover_work(const Algebra& algebra) {
  double entries = 0;
  for (const Operation& op : algebra.operations) entries += static_cast<double>(op.table.size());
  const double n = algebra.size;
  return n * n * std::max(entries, 1.0);
}

}  // namespace

bool types_ahead_pay(const Algebra& algebra, size_t covers) {
  if (covers < 2 || thread_count() < 2 || on_pool_thread()) return false;
  // The type computation opens its sections at the current depth; everything in
  // them stands one level deeper and must reach no channel.
  const int32_t inside = message_depth + 1;
  if (lines_reach_channel(inside)) return false;
  return static_cast<double>(covers) * cover_work(algebra) >= kMinWork;
}

void type_covers_ahead(const Algebra& algebra, const ConList& congruences,
                       const std::vector<int32_t>& pairs, std::vector<int32_t>& types, time_t start,
                       time_t& last_report) {
  const size_t covers = pairs.size() / 2;
  if (!types_ahead_pay(algebra, covers)) return;
  AheadJob job;
  job.algebra = &algebra;
  job.congruences = &congruences;
  job.pairs = &pairs;
  job.types = types.data();
  job.count = static_cast<int32_t>(covers);
  job.start = start;
  job.last_report = &last_report;
  parallel_for(job.count, ahead_cover, &job);
}
