// Allocation failures inside the congruence computations. This program replaces
// the global operator new so that, once armed, exactly the k-th allocation throws
// std::bad_alloc (a nothrow allocation returns null). Each computation is run
// once unarmed for its result and its allocation count, then once for every k:
// no exception may leave it, a failure must name its memory shortage, and a
// success must give the unarmed result, except that a lattice may be dropped
// with its own message.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "lattice/lattice_internal.h"
#include "congruence_test_support.h"
#include "failing_new.h"

namespace {

using namespace cong_test;
using namespace lattice_internal;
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

std::string vector_text(const int32_t* v, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += std::to_string(v[i]) + ",";
  return s;
}

std::string conlist_text(const ConList& list) {
  return std::to_string(list.count) + ":" + vector_text(list.data.data(), list.data.size());
}

std::string lattice_text(const Algebra& lattice) {
  std::string s = std::to_string(lattice.size) + "/";
  for (const Operation& op : lattice.operations)
    s += std::to_string(op.arity) + ":" + vector_text(op.table.data(), op.table.size()) + "/";
  return s;
}

// The first error line of a log, or "".
std::string first_error(const std::string& log) {
  size_t at = log.find("\n!! ");
  if (at == std::string::npos) return "";
  size_t end = log.find('\n', at + 1);
  return log.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
}

bool is_memory_message(const std::string& line) {
  return line.starts_with("Not enough memory") || line.starts_with("Not enough continuous memory");
}

// Runs `compute` (which arms the failing allocation once its inputs are set up
// and disarms it when its computation is done) at the verbosity with every allocation failing in turn and
// checks each outcome; returns the first error line of every failed run, so that
// a test can ask for the messages it expects to see among them.
// `also_failing` names one more failure that a shortage may cause (the open of an
// output file).
std::set<std::string> fail_each_allocation(const Computation& compute, int32_t verbosity_level,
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

Algebra set_without_operations(int32_t n) {
  Algebra a;
  a.size = n;
  return a;
}

Outcome generate(const Algebra& a, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  Outcome o;
  VectorList list = pair_list(pairs);
  std::vector<int32_t> result;
  armed = true;
  o.rc = generate_congruence(a, list, result);
  armed = false;
  if (o.rc == STATUS_SUCCESS) o.result = vector_text(result.data(), result.size());
  return o;
}

// Cg(X) on both paths (union-find when the engine's lines would not be seen, the
// closure engine at verbosity 4): every shortage is one of the generation's own.
TEST(MemoryFailure, CongruenceGeneration) {
  Algebra group = cyclic_group(6);
  Algebra chain = chain_lattice(4);
  for (int32_t v : {0, 4}) {
    SCOPED_TRACE(testing::Message() << "verbosity " << v);
    std::set<std::string> dropped;
    std::set<std::string> seen = fail_each_allocation(
        [&] { return generate(group, {{0, 2}, {3, 3}}); }, v, dropped);
    std::set<std::string> more = fail_each_allocation(
        [&] { return generate(chain, {{1, 2}}); }, v, dropped);
    seen.insert(more.begin(), more.end());
    EXPECT_TRUE(dropped.empty());
    if (v == 4) {
      EXPECT_TRUE(seen.contains("Not enough memory to store congruence."));
    }
    std::set<std::string> p = fail_each_allocation(
        [&] {
          Outcome o;
          std::vector<int32_t> result;
          armed = true;
          o.rc = principal_congruence(group, 1, 4, result);
          armed = false;
          if (o.rc == STATUS_SUCCESS) o.result = vector_text(result.data(), result.size());
          return o;
        },
        v, dropped);
    EXPECT_TRUE(p.contains("Not enough memory to compute principal congruence."));
  }
}

// close_under_joins with a lattice record, from an empty list: the principal
// congruences, the joins and the tabulated lattice. A shortage while the lattice
// is built drops it with "Not enough memory to store lattice join." or "... meet."
// and keeps the congruences; one while a new join is stored names the join.
TEST(MemoryFailure, CloseUnderJoins) {
  struct Case {
    const char* name;
    Algebra algebra;
    int32_t verbosity;
  };
  const Case kCases[] = {{"4-element set", set_without_operations(4), 0},
                         {"4-element set, verbose", set_without_operations(4), 3},
                         {"N5", n5_lattice(), 2},
                         {"2x3 chains", chain_product({2, 3}), 0}};
  std::set<std::string> failures, dropped;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> seen = fail_each_allocation(
        [&] {
          Outcome o;
          ConList list;
          Algebra lattice;
          armed = true;
          o.rc = close_under_joins(c.algebra, &lattice, list);
          armed = false;
          o.result = conlist_text(list);
          o.lattice_dropped = lattice.operations.empty();
          if (!o.lattice_dropped) o.lattice = lattice_text(lattice);
          return o;
        },
        c.verbosity, dropped);
    failures.insert(seen.begin(), seen.end());
  }
  EXPECT_TRUE(failures.contains("Not enough memory to store join congruence."));
  EXPECT_TRUE(failures.contains("Not enough memory to store join_table."));
  EXPECT_TRUE(dropped.contains("Not enough memory to store lattice join."));
  EXPECT_TRUE(dropped.contains("Not enough memory to store lattice meet."));
  for (const std::string& m : dropped) {
    SCOPED_TRACE(m);
    EXPECT_TRUE(m == "Not enough memory to store lattice join." ||
                m == "Not enough memory to store lattice meet." ||
                m == "Not enough memory to store meet congruence.");
  }
}

// The command's way to the lattice file: the compact writer straight from the
// join representation, or the tabulated lattice when the meet lines are logged.
// A shortage while the file is written drops the lattice (no file is left) with
// its memory message; the run goes on.
TEST(MemoryFailure, LatticeFileDropped) {
  char dir[] = "/tmp/lattice_memory_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  std::string path = std::string(dir) + "/l.alg";
  Algebra set4 = set_without_operations(4);
  std::set<std::string> dropped;
  for (int32_t v : {0, 3}) {
    SCOPED_TRACE(testing::Message() << "verbosity " << v);
    fail_each_allocation(
        [&] {
          std::remove(path.c_str());
          Outcome o;
          ConList list;
          Algebra lattice;
          JoinLattice representation;
          bool compact = false;
          armed = true;
          o.rc = all_principal_congruences(set4, list);
          if (o.rc == STATUS_SUCCESS)
            o.rc = close_under_joins_with(set4, &lattice, list, true, &representation, &compact);
          if (o.rc != STATUS_SUCCESS) {
            armed = false;
            return o;
          }
          if (compact) {
            o.rc = write_compact_lattice(path.c_str(), representation, list.count);
          } else if (!lattice.operations.empty()) {
            o.rc = write_lattice(path.c_str(), lattice);
          }
          armed = false;
          if (o.rc != STATUS_SUCCESS) return o;
          FILE* f = std::fopen(path.c_str(), "rb");
          o.lattice_dropped = f == nullptr;
          if (f != nullptr) {
            int ch;
            while ((ch = std::fgetc(f)) != EOF) o.lattice.push_back(static_cast<char>(ch));
            std::fclose(f);
          }
          return o;
        },
        v, dropped, "Cannot open output file.");
  }
  std::remove(path.c_str());
  EXPECT_EQ(0, rmdir(dir));
  EXPECT_TRUE(dropped.contains("Not enough memory to store lattice join."));
}

}  // namespace
