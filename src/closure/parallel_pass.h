// One operation's part of a closure pass on several threads (private to the
// engine): the pass's tuples are cut into chunks that the pool's lanes evaluate
// while the calling thread merges their misses in tuple order, so the output is
// the same at any thread count (parallel_pass.cpp tells how).
#pragma once

#include <cstdint>

#include "closure/engine_run.h"

namespace closure_engine {

// The tuples of operation number `operation` (arity at least 1) over [0, high) that
// meet [low, high), on several threads. 0 when the part is not worth it or cannot be
// set up (the caller then runs it on one thread); otherwise -1, or the code that
// ends the run.
template <typename Store>
[[nodiscard]] StatusCode parallel_part(Run& run, Store& store, const Operation& op,
                                       int32_t operation, int32_t low, int32_t high);

}  // namespace closure_engine
