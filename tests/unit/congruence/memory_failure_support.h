// The harness of the allocation-failure tests: each computation is run once
// unarmed for its result and its allocation count, then once for every k with
// exactly the k-th allocation failing: no exception may leave it, a failure must
// name its memory shortage, and a success must give the unarmed result, except
// that a lattice may be dropped with its own message. It includes failing_new.h,
// which replaces the global operator new, so a test program includes it from
// exactly one source file.
#pragma once

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <string>

#include "congruence/congruence_test_support.h"
#include "failing_new.h"

namespace memory_failure {

using namespace cong_test;
using namespace failing_new;

// What one run of a computation left: its code, texts standing for its result
// and for the lattice it builds (compared with the unarmed run), and whether that
// lattice was dropped.
struct Outcome {
  StatusCode rc = STATUS_SUCCESS;
  std::string result;
  std::string lattice;
  bool lattice_dropped = false;
};

using Computation = std::function<Outcome()>;

inline std::string vector_text(const int32_t* v, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += std::to_string(v[i]) + ",";
  return s;
}

inline std::string conlist_text(const ConList& list) {
  return std::to_string(list.count) + ":" + vector_text(list.data.data(), list.data.size());
}

inline std::string lattice_text(const Algebra& lattice) {
  std::string s = std::to_string(lattice.size) + "/";
  for (const Operation& op : lattice.operations)
    s += std::to_string(op.arity) + ":" + vector_text(op.table.data(), op.table.size()) + "/";
  return s;
}

// The first error line of a log, or "".
inline std::string first_error(const std::string& log) {
  size_t at = log.find("\n!! ");
  if (at == std::string::npos) return "";
  size_t end = log.find('\n', at + 1);
  return log.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
}

inline bool is_memory_message(const std::string& line) {
  return line.starts_with("Not enough memory") || line.starts_with("Not enough continuous memory");
}

// Runs `compute` (which arms the failing allocation once its inputs are set up
// and disarms it when its computation is done) at the verbosity with every
// allocation failing in turn and checks each outcome; returns the first error line of every failed run, so that
// a test can ask for the messages it expects to see among them.
// `also_failing` names one more failure that a shortage may cause (the open of an
// output file).
inline std::set<std::string> fail_each_allocation(const Computation& compute, int32_t verbosity_level,
                                           std::set<std::string>& dropped_messages,
                                           const std::string& also_failing = "") {
  std::set<std::string> messages;
  Outcome reference;
  long total = 0;
  {
    LogCapture capture(verbosity_level, 0);
    allocation_count = 0;
    fail_at = 0;
    reference = compute();
    armed = false;
    total = allocation_count;
  }
  EXPECT_EQ(STATUS_SUCCESS, reference.rc);
  EXPECT_FALSE(reference.lattice_dropped);
  EXPECT_GT(total, 0);
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << total);
    LogCapture capture(verbosity_level, 0);
    allocation_count = 0;
    fail_at = k;
    fired = false;
    Outcome got;
    bool escaped = false;
    try {
      got = compute();
    } catch (const std::bad_alloc&) {
      escaped = true;
    }
    armed = false;
    std::string log = capture.text();
    std::string error = first_error(log);
    EXPECT_FALSE(escaped) << log;
    if (escaped || !fired) continue;
    if (got.rc != STATUS_SUCCESS) {
      EXPECT_EQ(STATUS_FAILURE, got.rc) << log;
      EXPECT_TRUE(is_memory_message(error) || (!also_failing.empty() && error == also_failing))
          << log;
      messages.insert(error);
    } else if (got.lattice_dropped) {
      EXPECT_EQ(reference.result, got.result) << log;
      EXPECT_TRUE(is_memory_message(error)) << log;
      dropped_messages.insert(error);
    } else {
      // A failed allocation that only cost a faster path, or the form of a
      // printed partition, changes nothing else.
      EXPECT_EQ(reference.result, got.result) << log;
      EXPECT_EQ(reference.lattice, got.lattice) << log;
    }
  }
  return messages;
}

inline Algebra set_without_operations(int32_t n) {
  Algebra a;
  a.size = n;
  return a;
}

}  // namespace memory_failure
