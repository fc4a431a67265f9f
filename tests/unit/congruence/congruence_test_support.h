// Shared fixtures of the congruence tests: small algebras built in code, a log
// capture, and brute-force congruence computations to compare against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/builders.h"
#include "congruence/congruence.h"

namespace cong_test {

using Binary = std::function<int32_t(int32_t, int32_t)>;
using Unary = std::function<int32_t(int32_t)>;

// Stores f(x, y) at index x + n * y, so the first argument varies fastest: with n = 3, f(2, 1)
// lands at index 5. is_congruence relies on this layout when it steps through argument positions.
inline Operation binary_operation(int32_t n, const Binary& f) {
  Operation op;
  op.arity = 2;
  op.table.resize(static_cast<size_t>(n) * n);
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) op.table[x + static_cast<size_t>(n) * y] = f(x, y);
  return op;
}

inline Operation unary_operation(int32_t n, const Unary& f) {
  Operation op;
  op.arity = 1;
  op.table.resize(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) op.table[x] = f(x);
  return op;
}

// Addition alone is enough: in a finite cyclic group -x is (n - 1) * x, so inverse and zero
// operations would not change the congruences.
inline Algebra cyclic_group(int32_t n) {
  Algebra a;
  a.size = n;
  a.operations.push_back(binary_operation(n, [n](int32_t x, int32_t y) { return (x + y) % n; }));
  return a;
}

inline Algebra chain_lattice(int32_t k) {
  Algebra a;
  a.size = k;
  a.operations.push_back(binary_operation(k, [](int32_t x, int32_t y) { return std::max(x, y); }));
  a.operations.push_back(binary_operation(k, [](int32_t x, int32_t y) { return std::min(x, y); }));
  return a;
}

// A lattice given by its order: leq[x][y]; join and meet computed from it.
inline Algebra lattice_from_order(const std::vector<std::vector<bool>>& leq) {
  int32_t n = static_cast<int32_t>(leq.size());
  // Scans all elements for common bounds and keeps the tightest so far: the least for a join, the
  // greatest for a meet. A pair without a common bound yields -1, which is no element, so leq has
  // to describe a lattice.
  auto bound = [&](int32_t x, int32_t y, bool upper) {
    int32_t best = -1;
    for (int32_t z = 0; z < n; ++z) {
      bool ok = upper ? (leq[x][z] && leq[y][z]) : (leq[z][x] && leq[z][y]);
      if (!ok) continue;
      if (best < 0 || (upper ? leq[z][best] : leq[best][z])) best = z;
    }
    return best;
  };
  Algebra a;
  a.size = n;
  a.operations.push_back(
      binary_operation(n, [&](int32_t x, int32_t y) { return bound(x, y, true); }));
  a.operations.push_back(
      binary_operation(n, [&](int32_t x, int32_t y) { return bound(x, y, false); }));
  return a;
}

// M3: 0 < 1, 2, 3 < 4.  N5: 0 < 1 < 2 < 4, 0 < 3 < 4.
inline Algebra m3_lattice() {
  std::vector<std::vector<bool>> leq(5, std::vector<bool>(5, false));
  for (int32_t x = 0; x < 5; ++x) leq[x][x] = leq[0][x] = leq[x][4] = true;
  return lattice_from_order(leq);
}

inline Algebra n5_lattice() {
  std::vector<std::vector<bool>> leq(5, std::vector<bool>(5, false));
  for (int32_t x = 0; x < 5; ++x) leq[x][x] = leq[0][x] = leq[x][4] = true;
  // The one relation added to the bounds 0 and 4. The order stays transitive, since 0 <= 2 and 1
  // <= 4 are already set.
  leq[1][2] = true;
  return lattice_from_order(leq);
}

// Direct product of lattices given by their chain lengths, elements in mixed radix
// with the first factor fastest.
inline Algebra chain_product(const std::vector<int32_t>& lengths) {
  int32_t n = 1;
  for (int32_t k : lengths) n *= k;
  // For lengths {3, 4}, element 7 splits into (1, 2), and compose returns 2 * 3 + 1 = 7.
  auto digits = [&](int32_t x) {
    std::vector<int32_t> d;
    for (int32_t k : lengths) {
      d.push_back(x % k);
      x /= k;
    }
    return d;
  };
  auto compose = [&](const std::vector<int32_t>& d) {
    int32_t x = 0;
    for (size_t i = lengths.size(); i-- > 0;) x = x * lengths[i] + d[i];
    return x;
  };
  auto coordinatewise = [&](bool join) {
    // join is captured by value because it is a parameter of the enclosing lambda and gone once
    // that returns. The references to digits and compose hold because binary_operation fills its
    // table before chain_product returns.
    return [&, join](int32_t x, int32_t y) {
      std::vector<int32_t> a = digits(x), b = digits(y);
      for (size_t i = 0; i < a.size(); ++i)
        a[i] = join ? std::max(a[i], b[i]) : std::min(a[i], b[i]);
      return compose(a);
    };
  };
  Algebra a;
  a.size = n;
  a.operations.push_back(binary_operation(n, coordinatewise(true)));
  a.operations.push_back(binary_operation(n, coordinatewise(false)));
  return a;
}

inline Algebra random_algebra(std::mt19937& rng, int32_t n, int32_t ops, int32_t max_arity) {
  Algebra a;
  a.size = n;
  std::uniform_int_distribution<int32_t> value(0, n - 1);
  std::uniform_int_distribution<int32_t> arity(0, max_arity);
  for (int32_t k = 0; k < ops; ++k) {
    Operation op;
    op.arity = arity(rng);
    // n to the power of the arity; a constant (arity 0) keeps the single cell.
    int32_t cells = 1;
    for (int32_t r = 0; r < op.arity; ++r) cells *= n;
    op.table.resize(static_cast<size_t>(cells));
    for (int32_t& v : op.table) v = value(rng);
    a.operations.push_back(op);
  }
  return a;
}

// The algebra in file format, so a failing case can become a fixture.
using test_builders::algebra_text;

// Every partition of {0..n-1} in least-element form.
inline std::vector<std::vector<int32_t>> all_partitions(int32_t n) {
  std::vector<std::vector<int32_t>> result;
  std::vector<int32_t> labels(static_cast<size_t>(n), 0);
  // Element i joins one of the blocks used so far or opens the next one, so each partition is
  // produced exactly once: n = 3 gives 5 of them.
  std::function<void(int32_t, int32_t)> extend = [&](int32_t i, int32_t blocks) {
    if (i == n) {
      std::vector<int32_t> p(labels);
      // Works on a copy, since the recursion still needs labels. Labels 0,0,1 become 0,0,2.
      to_least_elements(n, p.data());
      result.push_back(p);
      return;
    }
    for (int32_t b = 0; b <= blocks; ++b) {
      labels[i] = b;
      extend(i + 1, std::max(blocks, b + 1));
    }
  };
  if (n > 0) extend(0, 0);
  return result;
}

// True when every operation maps related tuples to related values.
inline bool is_congruence(const Algebra& a, const std::vector<int32_t>& p) {
  int32_t n = a.size;
  for (const Operation& op : a.operations) {
    // A constant has no argument to vary, so it respects every partition.
    if (op.arity == 0) continue;
    // Change one argument position at a time to a related value.
    int32_t cells = static_cast<int32_t>(op.table.size());
    // place is n^k, the table stride of argument k. With n = 3, k = 1 and index 5, x is 1, and y =
    // 2 leads to index 8. Varying single positions suffices because the partition is transitive.
    int32_t place = 1;
    for (int32_t k = 0; k < op.arity; ++k, place *= n)
      for (int32_t index = 0; index < cells; ++index) {
        int32_t x = (index / place) % n;
        for (int32_t y = 0; y < n; ++y)
          if (p[x] == p[y] && p[op.table[index]] != p[op.table[index + (y - x) * place]])
            return false;
      }
  }
  return true;
}

inline std::set<std::vector<int32_t>> brute_force_congruences(const Algebra& a) {
  std::set<std::vector<int32_t>> result;
  for (const std::vector<int32_t>& p : all_partitions(a.size))
    if (is_congruence(a, p)) result.insert(p);
  return result;
}

// Cg(X) by the naive fixed point: the least congruence containing X, found as the
// meet of all congruences that contain X (brute force, tiny n only).
inline std::vector<int32_t> brute_force_cg(const Algebra& a,
                                           const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  // The least congruence refines all others that contain the pairs, so it alone has the most
  // blocks. The one-block partition always qualifies, so best stays empty only for an algebra of
  // size 0.
  std::vector<int32_t> best;
  int32_t best_blocks = -1;
  for (const std::vector<int32_t>& p : brute_force_congruences(a)) {
    bool contains = true;
    for (auto [x, y] : pairs) contains = contains && p[x] == p[y];
    if (!contains) continue;
    int32_t blocks = 0;
    // In least-element form exactly one element per block is its own label.
    for (int32_t i = 0; i < a.size; ++i) blocks += p[i] == i;
    if (blocks > best_blocks) {
      best_blocks = blocks;
      best = p;
    }
  }
  return best;
}

// Log capture: host mode with no senders, the log in a temporary file.
struct LogCapture {
  // Sets process-wide globals, including stop_flag, so a test that wants a stop must request it
  // after constructing the capture.
  explicit LogCapture(int32_t verbosity_level, int32_t depth = 0) {
    log_file = tmpfile();
    results_file = nullptr;
    run_mode = RUN_MODE_HOST;
    host_result_sender = nullptr;
    host_progress_sender = nullptr;
    verbosity = verbosity_level;
    message_depth = depth;
    stop_flag = STOP_RUN;
  }
  // verbosity, message_depth and stop_flag keep their last values; the next capture sets them
  // again.
  ~LogCapture() {
    fclose(log_file);
    log_file = nullptr;
    run_mode = RUN_MODE_CONSOLE;
  }
  // Reads from the start and leaves the position at the end, so later lines are appended and
  // another call returns the whole log again.
  std::string text() {
    fflush(log_file);
    rewind(log_file);
    std::string s;
    int c;
    while ((c = fgetc(log_file)) != EOF) s.push_back(static_cast<char>(c));
    return s;
  }
};

// Drops order and duplicates, so a repeated vector shows only in list.count.
inline std::set<std::vector<int32_t>> as_set(const ConList& list) {
  std::set<std::vector<int32_t>> s;
  for (int32_t k = 0; k < list.count; ++k) {
    const int32_t* v = vector_at(list, k);
    s.insert(std::vector<int32_t>(v, v + list.length));
  }
  return s;
}

// Keeps order and duplicates, which the repeated-generator test needs. length is 2 even without
// pairs.
inline VectorList pair_list(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  VectorList list;
  list.length = 2;
  for (auto [x, y] : pairs) {
    list.data.push_back(x);
    list.data.push_back(y);
  }
  list.count = static_cast<int32_t>(pairs.size());
  return list;
}

// Depth and verbosity at which the closure engine's lines reach no channel (the
// union-find path runs), and at which they reach the log (the engine runs).
constexpr int32_t kCgDeep = 5;

// Cg(pairs) on the union-find path or through the closure engine; empty when the
// generation failed (its code in *rc_out when given).
inline std::vector<int32_t> generate_cg(const Algebra& a,
                                        const std::vector<std::pair<int32_t, int32_t>>& pairs,
                                        bool with_engine, StatusCode* rc_out = nullptr) {
  LogCapture capture(with_engine ? 20 : 0, kCgDeep);
  VectorList list = pair_list(pairs);
  std::vector<int32_t> result;
  StatusCode rc = generate_congruence(a, list, result);
  if (rc_out != nullptr) *rc_out = rc;
  return rc == STATUS_SUCCESS ? result : std::vector<int32_t>();
}

}  // namespace cong_test
