// The state of one closure run and the steps that every way of keying vectors
// shares: the checkpoints before tuples (stop flag, tuple count, progress), room
// for a new row, and what follows once a new vector is in the list (its log lines,
// its record, the callback). Private to the closure engine.
#pragma once

#include <cstdint>
#include <ctime>
#include <new>
#include <vector>

#include "closure/closure.h"
#include "closure/vector_index.h"

namespace closure_engine {

constexpr const char* kProgressLabel = "Brellin's routine.";
constexpr int32_t kReportEvery = 2000;
constexpr int32_t kMaxArity = 9;
// Slots of the table that a parallel part first keeps its new vectors in (a power
// of two); it doubles whenever it is half full.
constexpr uint64_t kFoundTableSlots = 1024;

// A part of a pass (one operation's tuples) with fewer tuples runs on one thread:
// starting lanes would cost more than they save. Default 2^18.
extern double smallest_parallel_part;
// Tuples per chunk of a part, about 0.1 ms of work: small enough to share out
// evenly and to drop quickly, large enough that claiming and merging cost little.
// Default 2^15.
extern int64_t parallel_chunk_tuples;

// The state of one run; nothing in it is shared with any other run.
struct Run {
  const Algebra* algebra = nullptr;
  VectorList* vectors = nullptr;
  ArgumentStructureList* structures = nullptr;
  ElementCallback callback = nullptr;
  void* user_data = nullptr;
  int32_t n = 0;
  int32_t k = 0;
  int32_t capacity = 0;
  int32_t lanes = 1;  // threads a large part of a pass may use
  int32_t place[kMaxArity + 1] = {1};  // n^w for w below the largest arity
  std::vector<const int32_t*> bases;   // per coordinate: the table shifted by the row offset
  closure_index::VectorIndex index;
  int64_t tuples = 0;
  int32_t until_report = kReportEvery;
  double total = 0;
  int32_t total_count = 0;
  time_t start = 0;
  time_t last_report = 0;
};

// Writes a progress line when it is due, with the total recomputed for the current
// count when the list has grown.
void report(Run& run);

// The checkpoint before every tuple: the stop flag, then the tuple count and,
// every 2000 tuples, a progress report. False when the run must stop.
inline bool next_tuple(Run& run) {
  if (stop_requested()) return false;
  ++run.tuples;
  if (--run.until_report == 0) {
    run.until_report = kReportEvery;
    report(run);
  }
  return true;
}

// The checkpoints of one row without a counter per tuple: tuple t0 of the row
// [lo, hi) is number first + (t0 - lo) + 1 of the run, and the progress report
// falls on t0 == report_at.
struct RowClock {
  int64_t first;
  int32_t lo;
  int32_t report_at;
};

inline RowClock start_row(const Run& run, int32_t lo) {
  return {run.tuples, lo, lo + run.until_report - 1};
}

// Brings the run's counters to the state before tuple `next` of the row.
inline void settle(Run& run, const RowClock& clock, int32_t next) {
  run.tuples = clock.first + (next - clock.lo);
  run.until_report = clock.report_at - next + 1;
}

// The checkpoint before tuple t0 of a row. False when the run must stop.
inline bool row_checkpoint(Run& run, RowClock& clock, int32_t t0) {
  if (stop_requested()) {
    settle(run, clock, t0);
    return false;
  }
  if (t0 == clock.report_at) {
    settle(run, clock, t0 + 1);
    run.until_report = kReportEvery;
    report(run);
    clock.report_at += kReportEvery;
  }
  return true;
}

// Room for a store's working arrays: `per_vector()` reserves what holds one entry
// per vector of the list (a key or a hash), `per_row()` the arrays that rows are
// evaluated in; either may throw std::bad_alloc. -1, or -2 after reporting which
// could not be had. The same two messages for every way of keying vectors.
template <typename PerVector, typename PerRow>
[[nodiscard]] StatusCode reserve_working_arrays(PerVector per_vector, PerRow per_row) {
  try {
    per_vector();
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory. EC 0006");
    return STATUS_FAILURE;
  }
  try {
    per_row();
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory. EC 0007");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Room for row c in the list (its capacity checked), or false after reporting.
bool grow_rows(Run& run, int32_t c);
// The index could not take row c: the row is given back and the failure reported.
void index_full(Run& run, int32_t c);
// Once new vector c is in the list: its log lines, its record and the callback.
// -1 go on, -3 a callback stopped the run, -21 a nested run was interrupted, -2
// failure (reported).
[[nodiscard]] StatusCode announce_vector(Run& run, int32_t c, int32_t operation,
                                         int32_t arity, const int32_t* tuple);
// True while the calling thread is inside a callback of some run: a run started
// there keeps to that thread.
bool inside_callback();
// The callback on vector `element`: -1, -3, -21 as it answered, -2 for any other answer.
[[nodiscard]] StatusCode call_back(Run& run, int32_t element);
// Continues the current line with a vector or tuple; "()" when it is empty.
void print_tuple(int32_t length, const int32_t* v);

}  // namespace closure_engine
