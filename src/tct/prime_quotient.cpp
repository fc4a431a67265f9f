// The type of a prime quotient found in the quotient algebra.
//
// When alpha -< beta is a cover in Con(A), typ_A(alpha, beta) equals
// typ_{A/alpha}(0, beta/alpha), and the subtrace search with its pattern closure
// gives that type for every subtrace it may start from: a subtrace lies in a
// trace; on a trace modulo alpha the polynomials are those of a G-set (no
// pattern: type 1), of a vector space (a one-snag, no meet or join: type 2), or,
// on a two-element trace, of a Boolean algebra (with a negation), a lattice
// (meet and join) or a semilattice (one of them); and every pattern of a binary
// polynomial on the subtrace is carried onto the trace by a polynomial. So for a
// cover the search may run in A/alpha, which is often far smaller, from its first
// subtrace there.
//
// The logged search in A must reach the same end, also in how it fails; this
// form answers only when the logged one cannot fail: both are congruences, beta
// covers alpha (every pair of alpha-blocks inside one beta-block generates beta
// with alpha), so some subtrace exists; and no closure of the logged search can
// outgrow the engine (A^2 always fits, A^4 inside the beta-blocks' fourth
// powers). Otherwise it answers 0 and the caller runs the logged search.
#include <algorithm>
#include <numeric>

#include "tct/quiet_closure.h"
#include "tct/tct.h"
#include "tct/tct_internal.h"

namespace {

// Union-find over the elements of the quotient algebra.
int32_t find_root(std::vector<int32_t>& parent, int32_t x) {
  while (parent[static_cast<size_t>(x)] != x) {
    const int32_t up = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
    parent[static_cast<size_t>(x)] = up;
    x = up;
  }
  return x;
}

}  // namespace

int32_t generated_congruence(const Algebra& algebra, int32_t u, int32_t v,
                             std::vector<int32_t>& parent) {
  const int32_t q = algebra.size;
  parent.resize(static_cast<size_t>(q));
  std::iota(parent.begin(), parent.end(), 0);
  int32_t blocks = q;
  std::vector<int32_t> pending = {u, v};
  auto merge = [&](int32_t x, int32_t y) {
    x = find_root(parent, x);
    y = find_root(parent, y);
    if (x == y) return false;
    parent[static_cast<size_t>(std::max(x, y))] = std::min(x, y);
    --blocks;
    return true;
  };
  merge(u, v);
  while (!pending.empty()) {
    const int32_t y = pending.back();
    pending.pop_back();
    const int32_t x = pending.back();
    pending.pop_back();
    for (const Operation& op : algebra.operations) {
      const int64_t entries = static_cast<int64_t>(op.table.size());
      int64_t weight = 1;
      for (int32_t w = 0; w < op.arity; ++w, weight *= q) {
        // Every index with argument w equal to x, paired with the same index with
        // y there: base runs over the indices whose argument w is 0.
        for (int64_t high = 0; high < entries; high += weight * q) {
          for (int64_t low = 0; low < weight; ++low) {
            const int64_t base = high + low;
            const int32_t s = op.table[static_cast<size_t>(base + x * weight)];
            const int32_t t = op.table[static_cast<size_t>(base + y * weight)];
            if (merge(s, t)) pending.insert(pending.end(), {s, t});
          }
        }
      }
    }
  }
  return blocks;
}

bool generates_pair(const Algebra& algebra, int32_t x, int32_t y, int32_t a, int32_t b) {
  std::vector<int32_t> parent;
  static_cast<void>(generated_congruence(algebra, x, y, parent));
  return find_root(parent, a) == find_root(parent, b);
}

namespace {

// Most translation steps the cover test may take before it gives up (the caller
// then runs the search in A).
constexpr double kCoverBudget = 4e7;

// True when 0 -< beta in Con(algebra), beta a congruence with `beta_blocks`
// blocks (least-element form): every pair inside one block generates beta. False
// also when the test would cost more than its budget.
bool zero_covered_by(const Algebra& algebra, const std::vector<int32_t>& beta,
                     int32_t beta_blocks) {
  const int32_t q = algebra.size;
  double per_pair = 0;
  for (const Operation& op : algebra.operations)
    per_pair += static_cast<double>(op.arity) * static_cast<double>(op.table.size());
  double pairs = 0;
  std::vector<int64_t> size(static_cast<size_t>(q), 0);
  for (int32_t x = 0; x < q; ++x) ++size[static_cast<size_t>(beta[static_cast<size_t>(x)])];
  for (int64_t s : size) pairs += 0.5 * static_cast<double>(s) * static_cast<double>(s - 1);
  if (pairs == 0 || pairs * per_pair > kCoverBudget) return false;
  std::vector<int32_t> parent;
  for (int32_t u = 0; u < q; ++u) {
    for (int32_t v = u + 1; v < q; ++v) {
      if (beta[static_cast<size_t>(u)] != beta[static_cast<size_t>(v)]) continue;
      if (generated_congruence(algebra, u, v, parent) != beta_blocks) return false;
      if (stop_requested()) return false;
    }
  }
  return true;
}

// True when the logged closures of the search in A cannot fail: every operation
// fits the engine, A^2 fits, and A^4 fits inside the beta-blocks, or the
// operations are at most unary, so that a binary polynomial is a constant or a
// unary one of one variable and there are at most n + 2n^2 tables.
bool logged_search_cannot_fail(const Algebra& algebra, const Partition& beta) {
  const int32_t n = algebra.size;
  bool unary = true;
  for (const Operation& op : algebra.operations) {
    if (op.arity > 9) return false;
    const int32_t entries = bounded_power(n, op.arity);
    if (entries < 0 || entries > MAX_TABLE) return false;
    unary = unary && op.arity <= 1;
  }
  const int64_t pairs = static_cast<int64_t>(n) * n;
  if (pairs > MAX_VECTORS) return false;
  if (unary && n + 2 * pairs <= MAX_VECTORS) return true;
  return logged_closures_fit(algebra, beta, 4);
}

}  // namespace

int32_t prime_quotient_type(const Algebra& algebra, const Partition& alpha,
                            const Partition& beta) {
  const int32_t n = algebra.size;
  if (n < 2 || !logged_search_cannot_fail(algebra, beta)) return 0;
  for (int32_t x = 0; x < n; ++x) {
    const size_t xs = static_cast<size_t>(x);
    if (beta.entries[static_cast<size_t>(alpha.entries[xs])] != beta.entries[xs]) return 0;
  }
  if (!is_compatible(algebra, alpha.entries) || !is_compatible(algebra, beta.entries)) return 0;
  // The quotient algebra on the alpha-blocks, numbered in the order of their least
  // elements, and beta/alpha on it in least-element form.
  std::vector<int32_t> block = alpha.entries;
  to_block_numbers(n, block.data());
  std::vector<int32_t> representative;
  for (int32_t x = 0; x < n; ++x) {
    if (block[static_cast<size_t>(x)] == static_cast<int32_t>(representative.size()))
      representative.push_back(x);
  }
  Algebra quotient;
  quotient.size = static_cast<int32_t>(representative.size());
  quotient.operations = quotient_operations(algebra, block, representative);
  Partition zero;
  zero.size = quotient.size;
  zero.entries.resize(static_cast<size_t>(quotient.size));
  std::iota(zero.entries.begin(), zero.entries.end(), 0);
  Partition upper;
  upper.size = quotient.size;
  int32_t upper_blocks = 0;
  for (int32_t u = 0; u < quotient.size; ++u) {
    const int32_t least = block[static_cast<size_t>(
        beta.entries[static_cast<size_t>(representative[static_cast<size_t>(u)])])];
    upper.entries.push_back(least);
    upper_blocks += least == u;
  }
  if (!zero_covered_by(quotient, upper.entries, upper_blocks)) return 0;
  int32_t first = 0;
  int32_t second = 0;
  int32_t negation = NO;
  if (quiet_subtrace(quotient, zero, upper, first, second, negation) != YES) return 0;
  const int32_t type = quiet_subtrace_type(quotient, zero, upper, first, second, negation);
  return type > 0 ? type : 0;
}
