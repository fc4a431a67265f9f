// The steps of a closure run that every way of keying vectors shares.
#include <algorithm>
#include <new>

#include "closure/engine_run.h"

namespace closure_engine {

double smallest_parallel_part = 1 << 18;
int64_t parallel_chunk_tuples = 1 << 15;

namespace {

// Callbacks of runs on this thread that have not yet returned.
thread_local int32_t callback_depth = 0;

// The log lines of new vector c; nothing is formatted when they reach no channel.
void log_new_vector(const Run& run, int32_t c, int32_t operation, int32_t arity,
                    const int32_t* tuple) {
  if (result_class_flags() == 0) return;
  msg_output("V%5d: ", c);
  print_tuple(run.k, vector_at(*run.vectors, c));
  msg_output_more("        = f%d", operation);
  print_tuple(arity, tuple);
}

}  // namespace

void report(Run& run) {
  const int32_t count = run.vectors->count;
  if (count != run.total_count) {
    run.total = tuple_total(*run.algebra, count);
    run.total_count = count;
  }
  double fraction = run.total > 0 ? static_cast<double>(run.tuples) / run.total : 0.0;
  report_progress(run.start, run.last_report, fraction, kProgressLabel);
}

void print_tuple(int32_t length, const int32_t* v) {
  if (length == 0) {
    msg_append("()");
  } else {
    print_vector(length, v);
  }
}

// -1 go on, -3 stop early, -21 a nested run was interrupted, -2 anything else.
StatusCode call_back(Run& run, int32_t element) {
  if (run.callback == nullptr) return STATUS_SUCCESS;
  ClosureContext context{run.algebra, run.vectors, run.structures, element};
  ++callback_depth;
  int32_t answer = run.callback(context, run.user_data);
  --callback_depth;
  if (answer == STATUS_SUCCESS || answer == STATUS_STOPPED_EARLY ||
      answer == STATUS_INTERRUPTED) {
    return answer;
  }
  return STATUS_FAILURE;
}

// What follows once new vector c is in the list: its lines, its record, the callback.
StatusCode announce_vector(Run& run, int32_t c, int32_t operation, int32_t arity,
                           const int32_t* tuple) {
  log_new_vector(run, c, operation, arity, tuple);
  if (append_argument_structure(*run.structures, operation, arity, tuple, c) !=
      STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  return call_back(run, c);
}

bool inside_callback() { return callback_depth > 0; }

// Room for row c in the list, or false after reporting.
bool grow_rows(Run& run, int32_t c) {
  if (c >= run.capacity) {
    msg_error("No room for generated elements. EC 0011");
    return false;
  }
  try {
    closure_index::reserve_more(run.vectors->data, static_cast<size_t>(run.k));
    run.vectors->data.resize(static_cast<size_t>(c + 1) * static_cast<size_t>(run.k));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough continuous memory. EC 0012");
    msg_notice("Number of tuples=%d", c);
    return false;
  }
  return true;
}

// The index could not take row c: the row is given back and the failure reported.
void index_full(Run& run, int32_t c) {
  run.vectors->data.resize(static_cast<size_t>(c) * static_cast<size_t>(run.k));
  msg_error("Not enough memory. EC 0013");
  msg_notice("Number of tuples=%d", c);
}

}  // namespace closure_engine

void set_parallel_part_sizes(double smallest_part, int64_t chunk_tuples) {
  closure_engine::smallest_parallel_part = smallest_part;
  // Chunk offsets are counted in 32 bits.
  closure_engine::parallel_chunk_tuples = std::clamp<int64_t>(chunk_tuples, 1, int64_t{1} << 30);
}
