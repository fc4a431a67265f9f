// Small algebras, relations and a log capture shared by the commutator tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commutator/commutator.h"

namespace fixtures {

// The group S3 on 0..5 with 0 the identity, 1, 2, 5 the transpositions and 3, 4
// the 3-cycles; table[x + 6y] is x*y.
inline const std::vector<int32_t> kS3 = {0, 1, 2, 3, 4, 5, 1, 0, 4, 5, 2, 3, 2, 3, 0, 1, 5, 4,
                                         3, 2, 5, 4, 0, 1, 4, 5, 1, 0, 3, 2, 5, 4, 3, 2, 1, 0};

inline Algebra binary_algebra(int32_t n, const std::vector<int32_t>& table) {
  Algebra a;
  a.size = n;
  Operation op;
  op.arity = 2;
  op.table = table;
  a.operations.push_back(op);
  return a;
}

inline Algebra s3_group() { return binary_algebra(6, kS3); }

inline Algebra cyclic_group(int32_t n) {
  std::vector<int32_t> t(static_cast<size_t>(n * n));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) t[static_cast<size_t>(x + n * y)] = (x + y) % n;
  return binary_algebra(n, t);
}

// The two-element lattice: f0 join, f1 meet.
inline Algebra two_element_lattice() {
  Algebra a = binary_algebra(2, {0, 1, 1, 1});
  Operation meet;
  meet.arity = 2;
  meet.table = {0, 0, 0, 1};
  a.operations.push_back(meet);
  return a;
}

// f(x, x) = x + 1 (up to n - 1) and f(x, y) = max(x, y) otherwise: from (0,0,0,0) the
// closure is the chain V_k = f(V_(k-1), V_(k-1)) = (k,k,k,k), whose terms double in
// length at every step.
inline Algebra squaring_chain(int32_t n) {
  std::vector<int32_t> table(static_cast<size_t>(n * n));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x)
      table[static_cast<size_t>(x + n * y)] = x == y ? std::min(x + 1, n - 1) : std::max(x, y);
  return binary_algebra(n, table);
}

inline VectorList vectors(int32_t length, std::initializer_list<std::vector<int32_t>> rows) {
  VectorList list;
  list.length = length;
  for (const std::vector<int32_t>& r : rows) {
    for (int32_t e : r) list.data.push_back(e);
    ++list.count;
  }
  return list;
}

// Every pair (i, j) of an n-element set, in lexicographic order.
inline VectorList all_pairs(int32_t n) {
  VectorList list;
  list.length = 2;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      list.data.push_back(i);
      list.data.push_back(j);
      ++list.count;
    }
  return list;
}

// A random binary operation on 2 or 3 elements: first the size, then the table
// entries in index order, each drawn from `random`.
inline Algebra random_groupoid(std::mt19937& random) {
  const int32_t n = 2 + static_cast<int32_t>(random() % 2);
  std::vector<int32_t> table(static_cast<size_t>(n * n));
  for (int32_t& v : table) v = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
  return binary_algebra(n, table);
}

// A random binary relation on n elements: the pairs (i, j) in lexicographic order,
// each kept with chance 1/`odds` (one draw from `random` per pair); with
// `reflexive` every diagonal pair is kept without a draw.
inline VectorList random_relation(std::mt19937& random, int32_t n, bool reflexive,
                                  uint32_t odds) {
  VectorList r;
  r.length = 2;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if ((reflexive && i == j) || random() % odds == 0) {
        r.data.push_back(i);
        r.data.push_back(j);
        ++r.count;
      }
  return r;
}

inline std::vector<int32_t> zero_partition(int32_t n) {
  std::vector<int32_t> p(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) p[static_cast<size_t>(i)] = i;
  return p;
}

inline std::vector<int32_t> one_partition(int32_t n) {
  return std::vector<int32_t>(static_cast<size_t>(n), 0);
}

inline std::vector<int32_t> row(const VectorList& list, int32_t k) {
  const int32_t* v = vector_at(list, k);
  return std::vector<int32_t>(v, v + list.length);
}

// The subuniverse of A^k spanned by `generators`, by a plain fixed-point
// iteration over sets (binary and unary operations only).
inline std::set<std::vector<int32_t>> naive_closure(const Algebra& a, const VectorList& gens) {
  std::set<std::vector<int32_t>> s;
  for (int32_t i = 0; i < gens.count; ++i) s.insert(row(gens, i));
  const size_t k = static_cast<size_t>(gens.length);
  for (bool grown = true; grown;) {
    grown = false;
    std::vector<std::vector<int32_t>> now(s.begin(), s.end());
    for (const Operation& op : a.operations) {
      for (const auto& x : now) {
        for (const auto& y : now) {
          std::vector<int32_t> z(k);
          for (size_t m = 0; m < k; ++m) {
            z[m] = op.arity == 1 ? op.table[static_cast<size_t>(x[m])]
                                 : op.table[static_cast<size_t>(x[m] + a.size * y[m])];
          }
          grown |= s.insert(z).second;
          if (op.arity == 1) break;
        }
      }
    }
  }
  return s;
}

// Sends every log-class and result-class line to a temporary log file only: the
// depth is set beyond the console levels and the verbosity above it.
class LogCapture {
 public:
  LogCapture() {
    saved_log_ = log_file;
    saved_results_ = results_file;
    saved_depth_ = message_depth;
    saved_verbosity_ = verbosity;
    file_ = std::tmpfile();
    log_file = file_;
    results_file = nullptr;
    message_depth = 3;
    verbosity = 100;
  }
  ~LogCapture() {
    log_file = saved_log_;
    results_file = saved_results_;
    message_depth = saved_depth_;
    verbosity = saved_verbosity_;
    if (file_ != nullptr) std::fclose(file_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Everything written so far.
  std::string text() const {
    std::fflush(file_);
    std::string out;
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) out.push_back(static_cast<char>(c));
    return out;
  }
  // The lines written so far with their depth markers and prefixes removed.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const std::string t = text();
    size_t start = 0;
    while (start <= t.size()) {
      size_t end = t.find('\n', start);
      if (end == std::string::npos) end = t.size();
      std::string line = t.substr(start, end - start);
      size_t p = 0;
      while (line.compare(p, 2, " .") == 0) p += 2;
      line = line.substr(p);
      if (line.size() >= 3) line = line.substr(3);
      else line.clear();
      if (end != start) out.push_back(line);
      start = end + 1;
    }
    return out;
  }

 private:
  FILE* file_ = nullptr;
  FILE* saved_log_ = nullptr;
  FILE* saved_results_ = nullptr;
  int32_t saved_depth_ = 0;
  int32_t saved_verbosity_ = 0;
};

// True when `needle` occurs among `lines` as a whole line.
inline bool has_line(const std::vector<std::string>& lines, const std::string& needle) {
  for (const std::string& l : lines)
    if (l == needle) return true;
  return false;
}

}  // namespace fixtures
