// Algebras and congruences for the tct tests: the two-element algebras, cyclic
// groups, permutation groups, products of chains, M3, random small algebras, and
// every congruence of a small algebra found by brute force over all partitions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/builders.h"
#include "data/data.h"
#include "run/run.h"

namespace tct_test {

using test_builders::algebra_text;
using test_builders::binary;
using test_builders::make_algebra;
using test_builders::make_operation;
using test_builders::random_algebra;
using test_builders::unary;

inline int32_t meet(int32_t x, int32_t y) { return std::min(x, y); }
inline int32_t join(int32_t x, int32_t y) { return std::max(x, y); }

inline Algebra semilattice2() { return make_algebra(2, {binary(2, meet)}); }
inline Algebra lattice2() { return make_algebra(2, {binary(2, meet), binary(2, join)}); }
inline Algebra boolean2() {
  return make_algebra(
      2, {binary(2, meet), binary(2, join), unary(2, [](int32_t x) { return 1 - x; })});
}
inline Algebra z2() {
  return make_algebra(2, {binary(2, [](int32_t x, int32_t y) { return (x + y) % 2; })});
}
inline Algebra unary2() {
  return make_algebra(
      2, {unary(2, [](int32_t x) { return 1 - x; }), unary(2, [](int32_t) { return 0; })});
}

// Z_n as a group: addition, negation, zero.
inline Algebra cyclic_group(int32_t n) {
  return make_algebra(n,
                      {binary(n, [n](int32_t x, int32_t y) { return (x + y) % n; }),
                       unary(n, [n](int32_t x) { return (n - x) % n; }), make_operation(0, {0})});
}

// A group from its elements (permutations) closed under composition: the
// multiplication, the inverse and the identity.
inline Algebra permutation_group(const std::vector<std::vector<int32_t>>& elements) {
  const int32_t n = static_cast<int32_t>(elements.size());
  auto index_of = [&](const std::vector<int32_t>& p) {
    return static_cast<int32_t>(std::find(elements.begin(), elements.end(), p) - elements.begin());
  };
  const size_t k = elements[0].size();
  auto compose = [&](int32_t x, int32_t y) {
    std::vector<int32_t> r(k);
    for (size_t i = 0; i < k; ++i)
      r[i] = elements[static_cast<size_t>(x)]
                     [static_cast<size_t>(elements[static_cast<size_t>(y)][i])];
    return index_of(r);
  };
  auto inverse = [&](int32_t x) {
    std::vector<int32_t> r(k);
    for (size_t i = 0; i < k; ++i)
      r[static_cast<size_t>(elements[static_cast<size_t>(x)][i])] = static_cast<int32_t>(i);
    return index_of(r);
  };
  std::vector<int32_t> identity(k);
  for (size_t i = 0; i < k; ++i) identity[i] = static_cast<int32_t>(i);
  return make_algebra(
      n, {binary(n, compose), unary(n, inverse), make_operation(0, {index_of(identity)})});
}

inline int32_t parity(const std::vector<int32_t>& p) {
  int32_t inversions = 0;
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = i + 1; j < p.size(); ++j) inversions += p[i] > p[j];
  return inversions % 2;
}

// S_k (all permutations, lexicographic), or A_k when `even_only`.
inline Algebra symmetric_group(int32_t k, bool even_only) {
  std::vector<int32_t> p(static_cast<size_t>(k));
  for (int32_t i = 0; i < k; ++i) p[static_cast<size_t>(i)] = i;
  std::vector<std::vector<int32_t>> elements;
  do {
    if (!even_only || parity(p) == 0) elements.push_back(p);
  } while (std::next_permutation(p.begin(), p.end()));
  return permutation_group(elements);
}

// The lattice product of chains of the given lengths; element index is the
// mixed-radix number of its coordinates, first coordinate fastest.
inline Algebra chain_product(const std::vector<int32_t>& lengths) {
  int32_t n = 1;
  for (int32_t l : lengths) n *= l;
  auto coordinatewise = [&](bool take_max) {
    return binary(n, [&, take_max](int32_t x, int32_t y) {
      int32_t r = 0, weight = 1;
      for (int32_t l : lengths) {
        int32_t a = x % l, b = y % l;
        x /= l;
        y /= l;
        r += weight * (take_max ? std::max(a, b) : std::min(a, b));
        weight *= l;
      }
      return r;
    });
  };
  return make_algebra(n, {coordinatewise(false), coordinatewise(true)});
}

// M3: 0 bottom, 4 top, atoms 1, 2, 3.
inline Algebra m3() {
  auto m = [](int32_t x, int32_t y) {
    if (x == y) return x;
    if (x == 4) return y;
    if (y == 4) return x;
    return 0;
  };
  auto j = [](int32_t x, int32_t y) {
    if (x == y) return x;
    if (x == 0) return y;
    if (y == 0) return x;
    return 4;
  };
  return make_algebra(5, {binary(5, m), binary(5, j)});
}

// True when the partition (least-element form) is compatible with every operation.
inline bool is_congruence(const Algebra& a, const std::vector<int32_t>& p) {
  const int32_t n = a.size;
  for (const Operation& op : a.operations) {
    int64_t entries = static_cast<int64_t>(op.table.size());
    for (int64_t index = 0; index < entries; ++index) {
      int64_t weight = 1;
      for (int32_t w = 0; w < op.arity; ++w) {
        int32_t x = static_cast<int32_t>((index / weight) % n);
        int64_t moved = index + (p[static_cast<size_t>(x)] - x) * weight;
        if (p[static_cast<size_t>(op.table[static_cast<size_t>(index)])] !=
            p[static_cast<size_t>(op.table[static_cast<size_t>(moved)])])
          return false;
        weight *= n;
      }
    }
  }
  return true;
}

// Every congruence of a small algebra (n <= 9), zero congruence first.
inline ConList brute_congruences(const Algebra& a) {
  const int32_t n = a.size;
  ConList list;
  list.length = n;
  std::vector<int32_t> rgs(static_cast<size_t>(n), 0);
  for (;;) {
    std::vector<int32_t> p = rgs;
    to_least_elements(n, p.data());
    if (is_congruence(a, p)) {
      list.data.insert(list.data.end(), p.begin(), p.end());
      ++list.count;
    }
    // Next restricted growth string.
    int32_t i = n - 1;
    for (; i > 0; --i) {
      int32_t top = *std::max_element(rgs.begin(), rgs.begin() + i);
      if (rgs[static_cast<size_t>(i)] <= top) {
        ++rgs[static_cast<size_t>(i)];
        std::fill(rgs.begin() + i + 1, rgs.end(), 0);
        break;
      }
    }
    if (i == 0) break;
  }
  // The enumeration starts with the one partition; put the zero congruence first.
  std::vector<int32_t> zero(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) zero[static_cast<size_t>(x)] = x;
  int32_t z = find_vector(zero.data(), list);
  if (z > 0) {
    std::swap_ranges(list.data.begin(), list.data.begin() + n, list.data.begin() + z * n);
  }
  return list;
}

// A research algebra's congruences: rows of blank-separated block labels, one
// congruence per line, into `list` in least-element form.
inline bool read_cons(const std::string& path, int32_t n, ConList& list) {
  std::ifstream in(path);
  if (!in) return false;
  list.length = n;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<int32_t> p;
    int32_t v;
    while (fields >> v) p.push_back(v);
    if (p.empty()) continue;
    if (static_cast<int32_t>(p.size()) != n) return false;
    to_least_elements(n, p.data());
    list.data.insert(list.data.end(), p.begin(), p.end());
    ++list.count;
  }
  return true;
}

inline Partition partition_of(const ConList& list, int32_t k) {
  Partition p;
  p.size = list.length;
  p.entries.assign(vector_at(list, k), vector_at(list, k) + list.length);
  return p;
}

inline Partition zero_partition(int32_t n) {
  Partition p;
  p.size = n;
  for (int32_t x = 0; x < n; ++x) p.entries.push_back(x);
  return p;
}

inline Partition one_partition(int32_t n) {
  Partition p;
  p.size = n;
  p.entries.assign(static_cast<size_t>(n), 0);
  return p;
}

// Lines are written nowhere: deep sections, no files; `logged` selects whether
// they would reach the log (so the logged closures run) or not (quiet closures).
struct Silence {
  explicit Silence(bool logged) {
    saved_depth = message_depth;
    saved_verbosity = verbosity;
    saved_mode = run_mode;
    run_mode = RUN_MODE_HOST;  // errors go to the host senders, which are null
    host_result_sender = nullptr;
    host_progress_sender = nullptr;
    message_depth = 5;
    verbosity = logged ? 100 : 0;
    log_file = nullptr;
    results_file = nullptr;
  }
  ~Silence() {
    message_depth = saved_depth;
    verbosity = saved_verbosity;
    run_mode = saved_mode;
  }
  int32_t saved_mode;
  int32_t saved_depth;
  int32_t saved_verbosity;
};

}  // namespace tct_test
