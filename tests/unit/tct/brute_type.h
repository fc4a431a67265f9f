// The type of a prime quotient alpha -< beta computed from the definitions of tame
// congruence theory, with nothing of the program's own search: every unary
// polynomial as a table, the <alpha,beta>-minimal sets as the minimal images of
// those that do not collapse beta into alpha, every trace N of every minimal set,
// and the binary polynomials that map N x N into N, read modulo alpha. The type is
// that of the minimal algebra they induce on N/alpha; every trace must give the
// same one.
//
// The binary polynomials on a trace come by two routes that must agree: the
// definition itself (the closure in A^(N x N) of the projections and the
// constants, kept while it is small), and through an idempotent polynomial onto
// the minimal set, which needs the closure on one point of each alpha-class only.
//
// Vectors are rows over {0..n-1} of a fixed length m, keyed by their base-n number,
// so a closure runs only when n^m fits in 63 bits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/data.h"

namespace brute_type {

// Rows of one length, stored one after the other.
struct Rows {
  int32_t length = 0;
  std::vector<int32_t> data;
  size_t count() const { return length == 0 ? 0 : data.size() / static_cast<size_t>(length); }
  const int32_t* row(size_t i) const { return data.data() + i * static_cast<size_t>(length); }
};

// n^m, or 0 when it does not fit in 63 bits.
inline uint64_t key_range(int32_t n, int32_t m) {
  uint64_t r = 1;
  for (int32_t i = 0; i < m; ++i) {
    if (r > (uint64_t{1} << 62) / static_cast<uint64_t>(n)) return 0;
    r *= static_cast<uint64_t>(n);
  }
  return r;
}

// The keys of the rows found so far: a flag per key when there are at most 2^26
// keys, a hash set beyond.
struct Seen {
  uint64_t range = 0;
  std::vector<uint8_t> dense;
  std::unordered_set<uint64_t> sparse;
  explicit Seen(uint64_t keys) : range(keys) {
    if (keys <= (uint64_t{1} << 26)) dense.assign(static_cast<size_t>(keys), 0);
  }
  // True when `key` is new.
  bool insert(uint64_t key) {
    if (dense.empty()) return sparse.insert(key).second;
    uint8_t& flag = dense[static_cast<size_t>(key)];
    if (flag != 0) return false;
    flag = 1;
    return true;
  }
};

// Adds `v` unless it is there already; sets `full` instead when that would pass
// `cap` rows.
inline void add_row(int32_t n, const std::vector<int32_t>& v, size_t cap, Seen& seen, Rows& rows,
                    bool& full) {
  uint64_t key = 0;
  for (int32_t x : v) key = key * static_cast<uint64_t>(n) + static_cast<uint64_t>(x);
  if (!seen.insert(key)) return;
  if (rows.count() >= cap) {
    full = true;
    return;
  }
  rows.data.insert(rows.data.end(), v.begin(), v.end());
}

// The closure can grow no further once it holds all n^m rows.
inline bool whole_power(const Seen& seen, const Rows& rows) { return rows.count() == seen.range; }

// partial[c] = the sum over the places w >= 1 of row(index[w])[c] * n^w: the part
// of the table entry at coordinate c that stays while only place 0 moves.
inline void upper_entries(int32_t n, const Rows& rows, const std::vector<size_t>& index,
                          std::vector<size_t>& partial) {
  std::fill(partial.begin(), partial.end(), 0);
  size_t weight = static_cast<size_t>(n);
  for (size_t w = 1; w < index.size(); ++w) {
    const int32_t* row = rows.row(index[w]);
    for (size_t c = 0; c < partial.size(); ++c) partial[c] += static_cast<size_t>(row[c]) * weight;
    weight *= static_cast<size_t>(n);
  }
}

// Applies `op` coordinate-wise to every tuple of rows that takes at least one row
// from [lo, hi) (the first such place is `fresh`: the places before it take rows
// from [0, lo), those after it from [0, hi)), adding the new results.
inline void apply_round(int32_t n, const Operation& op, size_t lo, size_t hi, size_t cap,
                        Seen& seen, Rows& rows, bool& full) {
  const size_t r = static_cast<size_t>(op.arity), m = static_cast<size_t>(rows.length);
  std::vector<int32_t> v(m);
  std::vector<size_t> partial(m);
  for (size_t fresh = 0; fresh < r; ++fresh) {
    if (fresh > 0 && lo == 0) break;
    std::vector<size_t> from(r), to(r);
    for (size_t w = 0; w < r; ++w) {
      from[w] = w == fresh ? lo : 0;
      to[w] = w < fresh ? lo : hi;
    }
    std::vector<size_t> index = from;
    upper_entries(n, rows, index, partial);
    for (;;) {
      const int32_t* row0 = rows.row(index[0]);
      uint64_t key = 0;
      for (size_t c = 0; c < m; ++c) {
        v[c] = op.table[static_cast<size_t>(row0[c]) + partial[c]];
        key = key * static_cast<uint64_t>(n) + static_cast<uint64_t>(v[c]);
      }
      if (seen.insert(key)) {
        if (rows.count() >= cap) {
          full = true;
          return;
        }
        rows.data.insert(rows.data.end(), v.begin(), v.end());
        if (whole_power(seen, rows)) return;
      }
      size_t w = 0;
      for (; w < r; ++w) {
        if (++index[w] < to[w]) break;
        index[w] = from[w];
      }
      if (w == r) break;
      if (w > 0) upper_entries(n, rows, index, partial);
    }
  }
}

// The subuniverse of A^m generated by `generators`, the operations applied
// coordinate-wise, into `out`. False when it has more than `cap` rows or n^m does
// not fit in a key.
inline bool close_rows(const Algebra& a, const Rows& generators, size_t cap, Rows& out) {
  out = Rows{generators.length, {}};
  const uint64_t range = key_range(a.size, generators.length);
  if (range == 0) return false;
  Seen seen(range);
  bool full = false;
  for (size_t i = 0; i < generators.count(); ++i) {
    std::vector<int32_t> v(generators.row(i), generators.row(i) + generators.length);
    add_row(a.size, v, cap, seen, out, full);
  }
  size_t lo = 0, hi = out.count();
  while (lo < hi && !full) {
    for (const Operation& op : a.operations) {
      if (op.arity > 0) apply_round(a.size, op, lo, hi, cap, seen, out, full);
      if (full) return false;
      if (whole_power(seen, out)) return true;
    }
    lo = hi;
    hi = out.count();
  }
  return !full;
}

// Pol_1(A): the closure in A^n of the identity and the constants.
inline bool unary_polynomials(const Algebra& a, size_t cap, Rows& out) {
  const int32_t n = a.size;
  Rows generators{n, {}};
  for (int32_t x = 0; x < n; ++x) generators.data.push_back(x);
  for (int32_t c = 0; c < n; ++c) generators.data.insert(generators.data.end(), n, c);
  return close_rows(a, generators, cap, out);
}

inline bool related(const Partition& p, int32_t x, int32_t y) {
  return p.entries[static_cast<size_t>(x)] == p.entries[static_cast<size_t>(y)];
}

// True when f sends some beta-pair to a pair outside alpha.
inline bool separates(const int32_t* f, int32_t n, const Partition& alpha, const Partition& beta) {
  for (int32_t x = 0; x < n; ++x)
    for (int32_t y = x + 1; y < n; ++y)
      if (related(beta, x, y) && !related(alpha, f[x], f[y])) return true;
  return false;
}

// M_A(alpha, beta) as sets of elements (ascending): the images f(A) of the unary
// polynomials f with f(beta) not inside alpha that hold no smaller such image.
inline std::vector<std::vector<int32_t>> minimal_sets(const Rows& unary, const Partition& alpha,
                                                      const Partition& beta) {
  const int32_t n = unary.length;
  std::set<std::vector<int32_t>> images;
  for (size_t i = 0; i < unary.count(); ++i) {
    const int32_t* f = unary.row(i);
    if (!separates(f, n, alpha, beta)) continue;
    std::vector<int32_t> image(f, f + n);
    std::sort(image.begin(), image.end());
    image.erase(std::unique(image.begin(), image.end()), image.end());
    images.insert(image);
  }
  std::vector<std::vector<int32_t>> minimal;
  for (const std::vector<int32_t>& u : images) {
    bool has_smaller = false;
    for (const std::vector<int32_t>& v : images)
      has_smaller = has_smaller || (v.size() < u.size() &&
                                    std::includes(u.begin(), u.end(), v.begin(), v.end()));
    if (!has_smaller) minimal.push_back(u);
  }
  return minimal;
}

// The traces of U: its beta-blocks (ascending) that meet at least two alpha-blocks.
inline std::vector<std::vector<int32_t>> traces_of(const std::vector<int32_t>& U,
                                                   const Partition& alpha, const Partition& beta) {
  std::vector<std::vector<int32_t>> traces;
  std::vector<bool> used(U.size(), false);
  for (size_t i = 0; i < U.size(); ++i) {
    if (used[i]) continue;
    std::vector<int32_t> block;
    bool two_classes = false;
    for (size_t j = i; j < U.size(); ++j) {
      if (!related(beta, U[i], U[j])) continue;
      used[j] = true;
      block.push_back(U[j]);
      two_classes = two_classes || !related(alpha, U[i], U[j]);
    }
    if (two_classes) traces.push_back(block);
  }
  return traces;
}

// What a trace N induces modulo alpha: k = |N/alpha| classes numbered in order of
// their first element in N, and the distinct tables of the unary (k entries) and
// binary (k*k entries, index i + k*j) polynomials that map N (N x N) into N.
struct Induced {
  int32_t k = 0;
  std::vector<int32_t> number;  // class number of each element of A in N, -1 outside N
  std::vector<int32_t> first;   // the first element of N in each class
  std::set<std::vector<int32_t>> unary, binary;
};

inline Induced classes_of(int32_t n, const std::vector<int32_t>& N, const Partition& alpha) {
  Induced s;
  s.number.assign(static_cast<size_t>(n), -1);
  for (int32_t x : N) {
    int32_t& c = s.number[static_cast<size_t>(x)];
    for (size_t j = 0; j < s.first.size() && c < 0; ++j)
      if (related(alpha, x, s.first[j])) c = static_cast<int32_t>(j);
    if (c < 0) {
      c = s.k++;
      s.first.push_back(x);
    }
  }
  return s;
}

// The table modulo alpha of a polynomial with `values` at points whose classes (or
// pairs of classes) are `cell_of_point`; empty when a value leaves N. `problem` is
// set when the table is not well defined on the classes.
inline std::vector<int32_t> table_mod_alpha(const int32_t* values,
                                            const std::vector<int32_t>& cell_of_point,
                                            const Induced& s, size_t cells, std::string& problem) {
  std::vector<int32_t> table(cells, -1);
  for (size_t p = 0; p < cell_of_point.size(); ++p) {
    const int32_t c = s.number[static_cast<size_t>(values[p])];
    if (c < 0) return {};
    int32_t& t = table[static_cast<size_t>(cell_of_point[p])];
    if (t >= 0 && t != c) problem = "a polynomial does not respect alpha on N";
    t = c;
  }
  return table;
}

// The unary tables: the unary polynomials restricted to N.
inline void induced_unary(const Rows& unary, const std::vector<int32_t>& N, Induced& s,
                          std::string& problem) {
  std::vector<int32_t> cells, values(N.size());
  for (int32_t x : N) cells.push_back(s.number[static_cast<size_t>(x)]);
  for (size_t f = 0; f < unary.count(); ++f) {
    for (size_t i = 0; i < N.size(); ++i) values[i] = unary.row(f)[N[i]];
    std::vector<int32_t> t = table_mod_alpha(values.data(), cells, s, static_cast<size_t>(s.k), problem);
    if (!t.empty()) s.unary.insert(t);
  }
}

// The rows of the projections x, y and the constants on the points (points[i],
// points[j]) at i + |points|*j.
inline Rows binary_generators(int32_t n, const std::vector<int32_t>& points) {
  const size_t s = points.size();
  Rows generators{static_cast<int32_t>(s * s), {}};
  for (size_t j = 0; j < s; ++j)
    for (size_t i = 0; i < s; ++i) generators.data.push_back(points[i]);
  for (size_t j = 0; j < s; ++j)
    for (size_t i = 0; i < s; ++i) generators.data.push_back(points[j]);
  for (int32_t c = 0; c < n; ++c) generators.data.insert(generators.data.end(), s * s, c);
  return generators;
}

// The binary tables by the definition: the closure in A^(N x N), keeping the
// polynomials that map N x N into N. False when the closure passes `cap`.
inline bool literal_binary(const Algebra& a, const std::vector<int32_t>& N, size_t cap,
                           std::set<std::vector<int32_t>>& tables, const Induced& s,
                           std::string& problem) {
  Rows binary;
  if (!close_rows(a, binary_generators(a.size, N), cap, binary)) return false;
  const size_t m = N.size(), k = static_cast<size_t>(s.k);
  std::vector<int32_t> cells(m * m);
  for (size_t j = 0; j < m; ++j)
    for (size_t i = 0; i < m; ++i)
      cells[i + m * j] = static_cast<int32_t>(static_cast<size_t>(s.number[static_cast<size_t>(N[i])]) +
                                              k * static_cast<size_t>(s.number[static_cast<size_t>(N[j])]));
  for (size_t p = 0; p < binary.count(); ++p) {
    std::vector<int32_t> t = table_mod_alpha(binary.row(p), cells, s, k * k, problem);
    if (!t.empty()) tables.insert(t);
  }
  return true;
}

// An idempotent unary polynomial with image U, or nullptr.
inline const int32_t* idempotent_onto(const Rows& unary, const std::vector<int32_t>& U) {
  for (size_t f = 0; f < unary.count(); ++f) {
    const int32_t* e = unary.row(f);
    bool onto = true;
    for (int32_t x = 0; x < unary.length && onto; ++x)
      onto = e[e[x]] == e[x] && std::binary_search(U.begin(), U.end(), e[x]);
    for (int32_t u : U) onto = onto && e[u] == u;
    if (onto) return e;
  }
  return nullptr;
}

// The binary tables through an idempotent e with e(A) = U, on one point of each
// class: for a binary polynomial p whose value e(p(x0, x0)) at a point x0 of N is
// beta-related to x0, e(p(x, y)) lies in N for all x, y in N; and every polynomial
// q with q(N x N) in N is such an e(p), with p = q. So these are the tables of
// e(p) modulo alpha, p ranging over the closure in A^(R x R), R the classes' first
// elements. False when that closure passes `cap`.
inline bool reduced_binary(const Algebra& a, const int32_t* e, const Partition& beta, size_t cap,
                           std::set<std::vector<int32_t>>& tables, const Induced& s,
                           std::string& problem) {
  Rows binary;
  if (!close_rows(a, binary_generators(a.size, s.first), cap, binary)) return false;
  const size_t cells = static_cast<size_t>(s.k * s.k);
  for (size_t p = 0; p < binary.count(); ++p) {
    const int32_t* v = binary.row(p);
    if (!related(beta, e[v[0]], s.first[0])) continue;
    std::vector<int32_t> t(cells);
    for (size_t c = 0; c < cells; ++c) {
      t[c] = s.number[static_cast<size_t>(e[v[c]])];
      if (t[c] < 0) problem = "e(p) leaves the trace";
    }
    tables.insert(t);
  }
  return true;
}

// True when the k x k table depends on its first (`first`) or second argument.
inline bool depends_on(const std::vector<int32_t>& t, int32_t k, bool first) {
  for (int32_t u = 0; u < k; ++u)
    for (int32_t x = 0; x < k; ++x)
      for (int32_t y = 0; y < k; ++y) {
        const int32_t p = first ? x + k * u : u + k * x;
        const int32_t q = first ? y + k * u : u + k * y;
        if (t[static_cast<size_t>(p)] != t[static_cast<size_t>(q)]) return true;
      }
  return false;
}

// The type of the induced minimal algebra. On two classes {0, 1} the binary tables
// (entries at (0,0), (1,0), (0,1), (1,1)) that depend on both arguments tell the
// clone apart: none (1), only x+y and x+y+1 (2), min and max (4), only one of
// them (5), anything else (3). On more classes: 2 when a table depends on both
// arguments, else 1.
inline int32_t type_of_induced(const Induced& s) {
  const std::vector<int32_t> meet = {0, 0, 0, 1}, join = {0, 1, 1, 1};
  const std::vector<int32_t> sum = {0, 1, 1, 0}, sum1 = {1, 0, 0, 1};
  bool has_meet = false, has_join = false, has_sum = false, has_other = false;
  for (const std::vector<int32_t>& t : s.binary) {
    if (!depends_on(t, s.k, true) || !depends_on(t, s.k, false)) continue;
    if (s.k > 2) return 2;
    has_meet = has_meet || t == meet;
    has_join = has_join || t == join;
    has_sum = has_sum || t == sum || t == sum1;
    has_other = has_other || (t != meet && t != join && t != sum && t != sum1);
  }
  if (has_other || (has_sum && (has_meet || has_join))) return 3;
  if (has_sum) return 2;
  if (has_meet && has_join) return 4;
  if (has_meet || has_join) return 5;
  return 1;
}

// Every unary table is a permutation of the classes or a constant.
inline bool is_minimal(const Induced& s) {
  for (const std::vector<int32_t>& t : s.unary) {
    std::vector<int32_t> image = t;
    std::sort(image.begin(), image.end());
    const auto distinct = std::unique(image.begin(), image.end()) - image.begin();
    if (distinct != 1 && distinct != s.k) return false;
  }
  return true;
}

struct Answer {
  int32_t type = 0;     // 1..5; 0 when a closure passed its cap
  int32_t traces = 0;   // traces typed, over every minimal set
  int32_t literal = 0;  // of which the binary tables were also found by the definition
  std::string problem;  // empty unless the theory's promises fail on this input
};

// The promises of the theory for one trace's induced algebra of type t.
inline void check_induced(const Induced& s, int32_t t, std::string& problem) {
  if (!is_minimal(s)) problem = "a trace whose induced algebra is not minimal";
  if (t > 2 && s.k != 2) problem = "type 3, 4 or 5 on more than two classes";
  // The Boolean and the affine clones on two classes hold the negation, the
  // lattice and semilattice clones do not.
  if (s.k == 2 && t > 1 && (t <= 3) != (s.unary.count({1, 0}) == 1))
    problem = "the negation does not fit the type";
}

// The type of alpha -< beta from the definitions, over every trace of every
// minimal set. The binary tables come through an idempotent onto the minimal set,
// and also by the definition itself when that closure stays within `literal_cap`
// rows; the two must agree. `unary_cap` and `reduced_cap` bound the other closures.
inline Answer brute_force_type(const Algebra& a, const Partition& alpha, const Partition& beta,
                               size_t unary_cap, size_t reduced_cap, size_t literal_cap) {
  Answer answer;
  Rows unary;
  if (!unary_polynomials(a, unary_cap, unary)) return answer;
  const std::vector<std::vector<int32_t>> sets = minimal_sets(unary, alpha, beta);
  if (sets.empty()) answer.problem = "no unary polynomial separates beta from alpha";
  int32_t type = 0;
  for (const std::vector<int32_t>& U : sets) {
    if (U.size() != sets[0].size()) answer.problem = "minimal sets of different sizes";
    const int32_t* e = idempotent_onto(unary, U);
    if (e == nullptr) {
      answer.problem = "no idempotent polynomial onto a minimal set";
      continue;
    }
    const std::vector<std::vector<int32_t>> traces = traces_of(U, alpha, beta);
    if (traces.empty()) answer.problem = "a minimal set without a trace";
    for (const std::vector<int32_t>& N : traces) {
      Induced s = classes_of(a.size, N, alpha);
      induced_unary(unary, N, s, answer.problem);
      if (!reduced_binary(a, e, beta, reduced_cap, s.binary, s, answer.problem)) return Answer{};
      std::set<std::vector<int32_t>> literal;
      if (literal_binary(a, N, literal_cap, literal, s, answer.problem)) {
        if (literal != s.binary) answer.problem = "the two routes give different binary tables";
        ++answer.literal;
      }
      const int32_t t = type_of_induced(s);
      check_induced(s, t, answer.problem);
      if (type != 0 && t != type) answer.problem = "traces of different types";
      type = t;
      ++answer.traces;
    }
  }
  answer.type = type;
  return answer;
}

}  // namespace brute_type
