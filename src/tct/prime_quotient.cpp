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
// with alpha), so some subtrace exists; the closures in A^2 fit the engine; and
// the logged closure in A^4 cannot outgrow it on whatever subtrace the logged
// search finds. That holds when A^4 fits, or the beta-blocks' fourth powers do;
// for types 3 and 4 when that closure stops in its first pass (checked in the
// quotient for every pair of blocks a subtrace may lie over); for types 3 to 5
// when the tables lie in the blocks of a small congruence; and, with alpha zero
// (the quotient is A, its first subtrace the logged one), when that subtrace's
// tables are bounded. Otherwise it answers 0 and the caller runs the logged search.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "tct/tct.h"
#include "tct/tct_internal.h"

namespace {

// A partition being generated: the forest, its number of blocks, and the merged
// pairs still to be moved by the translations.
struct Generation {
  std::vector<int32_t>& parent;
  int32_t blocks;
  std::vector<int32_t> pending;

  Generation(std::vector<int32_t>& forest, int32_t n) : parent(forest), blocks(n) {
    parent.resize(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
  }
  // Merges the blocks of s and t; true (and the pair pending) when they differed.
  bool merge(int32_t s, int32_t t) {
    if (!unite(parent.data(), s, t)) return false;
    --blocks;
    pending.insert(pending.end(), {s, t});
    return true;
  }
  bool same(int32_t s, int32_t t) {
    return find_root(parent.data(), s) == find_root(parent.data(), t);
  }
};

// Translation steps of moving one pair: the entries of every operation's table
// with one argument fixed, over all positions.
int64_t steps_per_pair(const Algebra& algebra) {
  int64_t steps = 0;
  for (const Operation& op : algebra.operations)
    steps += op.arity * (static_cast<int64_t>(op.table.size()) / std::max(algebra.size, 1));
  return steps;
}

// Moves the next pending pair by every translation, merging the images.
// `visit(s, t)` sees every image pair first.
template <typename Visit>
void move_next(const Algebra& algebra, Generation& g, Visit&& visit) {
  const int32_t q = algebra.size;
  const int32_t y = g.pending.back();
  g.pending.pop_back();
  const int32_t x = g.pending.back();
  g.pending.pop_back();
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
          visit(s, t);
          g.merge(s, t);
        }
      }
    }
  }
}

void no_visit(int32_t, int32_t) {}

}  // namespace

int32_t generated_congruence(const Algebra& algebra, int32_t u, int32_t v,
                             std::vector<int32_t>& parent, int32_t floor) {
  Generation g(parent, algebra.size);
  g.merge(u, v);
  while (!g.pending.empty() && g.blocks > floor) move_next(algebra, g, no_visit);
  return g.blocks;
}

int32_t generates_pair_within(const Algebra& algebra, int32_t x, int32_t y, int32_t a, int32_t b,
                              std::vector<int32_t>& parent, int64_t& budget) {
  Generation g(parent, algebra.size);
  g.merge(x, y);
  const int64_t steps = steps_per_pair(algebra);
  while (!g.pending.empty()) {
    if (g.same(a, b)) return YES;
    move_next(algebra, g, no_visit);
    budget -= steps;
    if (budget < 0 && !g.pending.empty()) return 0;
  }
  return g.same(a, b) ? YES : NO;
}

std::vector<int32_t> forest_roots(const std::vector<int32_t>& parent) {
  std::vector<int32_t> root(parent.size());
  for (size_t z = 0; z < parent.size(); ++z) {
    int32_t r = static_cast<int32_t>(z);
    while (parent[static_cast<size_t>(r)] != r) r = parent[static_cast<size_t>(r)];
    root[z] = r;
  }
  return root;
}

namespace {

// Most translation steps the cover test may take before it gives up (the caller
// then runs the search in A).
constexpr double kCoverBudget = 4e7;

// The pairs known to generate beta, as bits of u * q + v (u < v).
struct CoverCheck {
  const Algebra* algebra = nullptr;
  int32_t beta_blocks = 0;
  std::vector<uint64_t> generates;
  std::vector<int32_t> parent;
  double steps_left = kCoverBudget;
};

bool known_to_generate(const CoverCheck& check, int32_t s, int32_t t) {
  const size_t q = static_cast<size_t>(check.algebra->size);
  const size_t key = static_cast<size_t>(std::min(s, t)) * q + static_cast<size_t>(std::max(s, t));
  return ((check.generates[key >> 6] >> (key & 63)) & 1) != 0;
}

// Whether Cg(u, v), which lies in beta, is beta: YES, NO, or 0 when the budget
// ran out. Every pair merged on the way is a polynomial image of (u, v), so its
// congruence lies in Cg(u, v): meeting a pair known to generate beta settles it.
int32_t generates_beta(CoverCheck& check, int32_t u, int32_t v) {
  const Algebra& algebra = *check.algebra;
  Generation g(check.parent, algebra.size);
  g.merge(u, v);
  const double steps = static_cast<double>(steps_per_pair(algebra));
  bool known = false;
  auto visit = [&](int32_t s, int32_t t) { known = known || (s != t && known_to_generate(check, s, t)); };
  while (!g.pending.empty()) {
    if (g.blocks == check.beta_blocks) return YES;
    move_next(algebra, g, visit);
    if (known) return YES;
    check.steps_left -= steps;
    if (check.steps_left < 0) return 0;
  }
  return g.blocks == check.beta_blocks ? YES : NO;
}

// True when 0 -< beta in Con(algebra), beta a congruence with `beta_blocks`
// blocks (least-element form): every pair inside one block generates beta. False
// also when the test would cost more than its budget.
bool zero_covered_by(const Algebra& algebra, const std::vector<int32_t>& beta,
                     int32_t beta_blocks) {
  const int32_t q = algebra.size;
  if (beta_blocks == q) return false;
  CoverCheck check;
  check.algebra = &algebra;
  check.beta_blocks = beta_blocks;
  check.generates.assign((static_cast<size_t>(q) * static_cast<size_t>(q) + 63) / 64, 0);
  for (int32_t u = 0; u < q; ++u) {
    for (int32_t v = u + 1; v < q; ++v) {
      if (beta[static_cast<size_t>(u)] != beta[static_cast<size_t>(v)]) continue;
      if (known_to_generate(check, u, v)) continue;
      if (generates_beta(check, u, v) != YES || stop_requested()) return false;
      const size_t key = static_cast<size_t>(u) * static_cast<size_t>(q) + static_cast<size_t>(v);
      check.generates[key >> 6] |= uint64_t{1} << (key & 63);
    }
  }
  return true;
}

// True when every operation fits the engine and so does A^2: then no closure of
// the logged subtrace search can outgrow it. `unary` tells whether the
// operations are at most unary.
bool logged_search_fits(const Algebra& algebra, bool& unary) {
  const int32_t n = algebra.size;
  unary = true;
  for (const Operation& op : algebra.operations) {
    if (op.arity > 9) return false;
    const int32_t entries = bounded_power(n, op.arity);
    if (entries < 0 || entries > MAX_TABLE) return false;
    unary = unary && op.arity <= 1;
  }
  return static_cast<int64_t>(n) * n <= MAX_VECTORS;
}

// True when the logged closure in A^4 of the binary polynomial tables on any
// pair inside one beta-block fits the engine: A^4 fits, or the beta-blocks'
// fourth powers do, or the operations are at most unary, so that a binary
// polynomial is a constant or a unary one of one variable (at most n + 2n^2
// tables).
bool tables_fit_a_priori(const Algebra& algebra, const Partition& beta, bool unary) {
  const int64_t n = algebra.size;
  if (unary && n + 2 * n * n <= MAX_VECTORS) return true;
  return logged_closures_fit(algebra, beta, 4);
}

// For types 3, 4 and 5 a trace is a two-element set {a, b} and the only trace
// of its minimal set U; every pair (x, y) of beta outside alpha is mapped by a
// polynomial onto U, outside alpha, so onto (a, b) or (b, a). Hence the congruence
// of any subtrace lies in Cg(x, y), and every table of a binary polynomial on the
// subtrace lies in one of its blocks. True when the blocks' fourth powers of
// Cg(x, y) sum to at most MAX_VECTORS.
bool tables_fit_in_congruence(const Algebra& algebra, int32_t x, int32_t y) {
  const int32_t n = algebra.size;
  std::vector<int32_t> parent;
  static_cast<void>(generated_congruence(algebra, x, y, parent));
  std::vector<int64_t> size(static_cast<size_t>(n), 0);
  for (int32_t r : forest_roots(parent)) ++size[static_cast<size_t>(r)];
  int64_t total = 0;
  for (int64_t s : size) {
    total += s * s * s * s;
    if (total > MAX_VECTORS) return false;
  }
  return true;
}

// Most argument tuples the first-pass test may try in the quotient.
constexpr double kFirstPassBudget = 2e6;

// The patterns that the first pass of the binary-polynomial closure on (u, v)
// shows in the quotient: every operation on every tuple of the generators (the
// constants, (u,u,v,v) and (u,v,u,v)). Entries are quotient elements, so the
// pattern tests compare them directly. True when the logged run on any subtrace
// lying over (u, v) stops there: for type 4 a meet and a join pattern both occur
// (a table with both comes with its mirror image, the middle entries exchanged,
// which is another table with both), for type 3 (a negation is found) one of them.
bool first_pass_stops(const Algebra& quotient, int32_t u, int32_t v, int32_t type) {
  const int32_t q = quotient.size;
  const int32_t g = q + 2;
  std::vector<int32_t> generators(static_cast<size_t>(4 * g));
  for (int32_t c = 0; c < q; ++c)
    for (int32_t m = 0; m < 4; ++m) generators[static_cast<size_t>(4 * c + m)] = c;
  const int32_t rows[2][4] = {{u, u, v, v}, {u, v, u, v}};
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t m = 0; m < 4; ++m) generators[static_cast<size_t>(4 * (q + r) + m)] = rows[r][m];
  bool meet = false;
  bool join = false;
  for (const Operation& op : quotient.operations) {
    if (op.arity == 0) continue;
    std::vector<int32_t> tuple(static_cast<size_t>(op.arity), 0);
    for (;;) {
      int32_t t[4];
      for (int32_t m = 0; m < 4; ++m) {
        int64_t index = 0;
        for (int32_t w = op.arity - 1; w >= 0; --w)
          index = index * q + generators[static_cast<size_t>(4 * tuple[static_cast<size_t>(w)] + m)];
        t[m] = op.table[static_cast<size_t>(index)];
      }
      meet = meet || (t[0] == t[1] && t[2] != t[3]) || (t[0] == t[2] && t[1] != t[3]);
      join = join || (t[0] != t[1] && t[2] == t[3]) || (t[0] != t[2] && t[1] == t[3]);
      if (type == 3 ? (meet || join) : (meet && join)) return true;
      int32_t w = 0;
      while (w < op.arity && ++tuple[static_cast<size_t>(w)] >= g) tuple[static_cast<size_t>(w++)] = 0;
      if (w >= op.arity) break;
    }
  }
  return false;
}

// True when, for a cover of type 3 or 4, the logged closure in A^4 stops in its
// first pass on whatever subtrace the logged search finds, and that pass cannot
// outgrow the engine: its records are the n + 2 generators and at most (n + 2)^r
// tables of each operation of arity r. A subtrace of A lies over a subtrace of
// the quotient (the images there are those of A, mapped onto the blocks), so the
// pairs of the quotient over which the first pass does not stop must all be no
// subtraces there. With alpha zero the quotient is A itself, and its first
// subtrace (first, second) is the one the logged search finds.
bool first_pass_decides(const Algebra& algebra, const Algebra& quotient, const Partition& zero,
                        const Partition& upper, int32_t type, int32_t first, int32_t second) {
  const double g = static_cast<double>(algebra.size) + 2;
  const double qg = static_cast<double>(quotient.size) + 2;
  double records = g;
  double work = 0;
  for (const Operation& op : algebra.operations) {
    records += op.arity == 0 ? 1 : std::pow(g, op.arity);
    work += op.arity == 0 ? 0 : std::pow(qg, op.arity);
  }
  if (records > MAX_VECTORS) return false;
  const int32_t q = quotient.size;
  if (q == algebra.size) return first_pass_stops(quotient, first, second, type);
  double pairs = 0;
  for (int32_t u = 0; u < q; ++u)
    for (int32_t v = u + 1; v < q; ++v)
      pairs += upper.entries[static_cast<size_t>(u)] == upper.entries[static_cast<size_t>(v)];
  if (2 * pairs * work > kFirstPassBudget) return false;
  std::vector<int32_t> undecided;
  for (int32_t u = 0; u < q; ++u) {
    for (int32_t v = u + 1; v < q; ++v) {
      if (upper.entries[static_cast<size_t>(u)] != upper.entries[static_cast<size_t>(v)]) continue;
      if (!first_pass_stops(quotient, u, v, type) || !first_pass_stops(quotient, v, u, type))
        undecided.insert(undecided.end(), {u, v});
    }
  }
  return no_subtrace_among(quotient, zero, upper, undecided);
}

}  // namespace

int32_t prime_quotient_type(const Algebra& algebra, const Partition& alpha,
                            const Partition& beta) {
  const int32_t n = algebra.size;
  bool unary = false;
  if (n < 2 || !logged_search_fits(algebra, unary)) return 0;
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
  // The logged closure in A^4 must fit (types 1, 2 and 5 need all of it) or stop
  // early enough. What needs no type is asked first, so that a cover that no route
  // settles costs no type computation here. With alpha zero the quotient is A
  // itself, numbered alike: its first subtrace is the one the logged search finds.
  const bool fits = tables_fit_a_priori(algebra, beta, unary) ||
                    (quotient.size == n && binary_tables_fit(quotient, first, second));
  bool in_congruence = false;
  bool may_stop = false;  // the first pass shows a meet or a join pattern
  if (!fits) {
    in_congruence = tables_fit_in_congruence(algebra, representative[static_cast<size_t>(first)],
                                             representative[static_cast<size_t>(second)]);
    may_stop = first_pass_decides(algebra, quotient, zero, upper, 3, first, second);
    if (!in_congruence && !may_stop) return 0;
  }
  const int32_t type = quiet_subtrace_type(quotient, zero, upper, first, second, negation);
  if (type <= 0) return 0;
  if (fits) return type;
  if (type == 3 && may_stop) return type;
  if (type == 4 && may_stop && first_pass_decides(algebra, quotient, zero, upper, 4, first, second))
    return type;
  if (type >= 3 && in_congruence) return type;
  return 0;
}
