// The join-irreducible representation of a lattice of partitions (see
// lattice_index.h for the invariants).
#include "lattice/lattice_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "congruence/congruence.h"

namespace lattice_internal {

namespace {

// Slots of the hashed index of the pool's bitsets when it is set up, and its
// least size after growing: a power of two, since positions are masked, and room
// for the pools of small lattices without rebuilding it.
constexpr size_t kInitialGenSlots = 1024;

constexpr uint64_t kHashMix = 0x9E3779B97F4A7C15ull;

// The last mixing steps of the bitsets' hash.
inline uint64_t finish_hash(uint64_t h) {
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

uint64_t hash_words(const uint64_t* w, int32_t words) {
  uint64_t h = 0x243F6A8885A308D3ull;
  for (int32_t i = 0; i < words; ++i) h = (h ^ w[i]) * kHashMix;
  return finish_hash(h);
}

int32_t block_count(const int32_t* p, int32_t n) {
  int32_t blocks = 0;
  for (int32_t i = 0; i < n; ++i) blocks += p[i] == i;
  return blocks;
}

const int32_t* element(const JoinLattice& L, int32_t x) {
  return L.pool.data() + static_cast<size_t>(x) * static_cast<size_t>(L.n);
}

uint64_t* gen_of(JoinLattice& L, int32_t x) {
  return L.gen.data() + static_cast<size_t>(x) * static_cast<size_t>(L.words);
}
const uint64_t* gen_of(const JoinLattice& L, int32_t x) {
  return L.gen.data() + static_cast<size_t>(x) * static_cast<size_t>(L.words);
}

bool has_bit(const uint64_t* g, int32_t k) { return (g[k >> 6] >> (k & 63)) & 1u; }
void set_bit(uint64_t* g, int32_t k) { g[k >> 6] |= uint64_t{1} << (k & 63); }

int32_t count_bits(const uint64_t* g, int32_t words) {
  int32_t bits = 0;
  for (int32_t w = 0; w < words; ++w)
    for (uint64_t v = g[w]; v != 0; v &= v - 1) ++bits;
  return bits;
}

// J_k <= p: every pair of J_k lies in one block of p.
bool ji_below(const JoinLattice& L, int32_t k, const int32_t* p) {
  for (int32_t t = L.ji_pair_start[k]; t < L.ji_pair_start[k + 1]; t += 2)
    if (p[L.ji_pairs[t]] != p[L.ji_pairs[t + 1]]) return false;
  return true;
}

size_t gen_hash(const uint64_t* g, int32_t words) {
  return static_cast<size_t>(words == 1 ? finish_hash(g[0] * kHashMix) : hash_words(g, words));
}

bool same_words(const uint64_t* a, const uint64_t* b, int32_t words) {
  for (int32_t w = 0; w < words; ++w)
    if (a[w] != b[w]) return false;
  return true;
}

// Pool number of the element with bitset `g`, or -1.
int32_t find_gen(const JoinLattice& L, const uint64_t* g) {
  if (!L.direct.empty()) return L.direct[static_cast<size_t>(g[0])];
  size_t mask = L.gen_slot_element.size() - 1;
  size_t pos = gen_hash(g, L.words) & mask;
  while (true) {
    int32_t z = L.gen_slot_element[pos];
    if (z < 0) return -1;
    if (L.gen_slot_word[pos] == g[0] && (L.words == 1 || same_words(gen_of(L, z), g, L.words)))
      return z;
    pos = (pos + 1) & mask;
  }
}

void place_gen(JoinLattice& L, int32_t x) {
  const uint64_t* g = gen_of(L, x);
  size_t mask = L.gen_slot_element.size() - 1;
  size_t pos = gen_hash(g, L.words) & mask;
  while (L.gen_slot_element[pos] >= 0) pos = (pos + 1) & mask;
  L.gen_slot_element[pos] = x;
  L.gen_slot_word[pos] = g[0];
}

// Pool elements enter the bitset index in the order of their numbers, so a
// rebuild re-inserts elements 0 .. gen_used-1.
void insert_gen(JoinLattice& L, int32_t x) {
  if (!L.direct.empty()) {
    L.direct[static_cast<size_t>(gen_of(L, x)[0])] = x;
    return;
  }
  if (2 * static_cast<size_t>(L.gen_used + 1) > L.gen_slot_element.size()) {
    size_t size = std::max<size_t>(kInitialGenSlots, 2 * L.gen_slot_element.size());
    L.gen_slot_element.assign(size, -1);
    L.gen_slot_word.assign(size, 0);
    for (int32_t z = 0; z < L.gen_used; ++z) place_gen(L, z);
  }
  place_gen(L, x);
  ++L.gen_used;
}

// Appends the partition in L.scratch as a new pool element with the given
// bitset lower bound (its whole bitset when `exact`); returns its number.
int32_t add_pool_element(JoinLattice& L, const uint64_t* known_gen, bool exact = false) {
  int32_t y = static_cast<int32_t>(L.visible.size());
  L.pool.insert(L.pool.end(), L.scratch.begin(), L.scratch.end());
  index_insert(L.pool_index, L.pool.data(), y);
  L.visible.push_back(-1);
  L.gen.resize(L.gen.size() + static_cast<size_t>(L.words), 0);
  L.joins.resize(L.joins.size() + static_cast<size_t>(L.ji_count), -1);
  L.basis_start.push_back(0);
  L.basis_size.push_back(0);
  L.creator.push_back(-1);
  L.creator_ji.push_back(-1);
  uint64_t* g = gen_of(L, y);
  const int32_t* p = element(L, y);
  int32_t* row = L.joins.data() + static_cast<size_t>(y) * static_cast<size_t>(L.ji_count);
  for (int32_t k = 0; k < L.ji_count; ++k) {
    if ((known_gen != nullptr && has_bit(known_gen, k)) || (!exact && ji_below(L, k, p))) {
      set_bit(g, k);
      row[k] = y;
    }
  }
  L.ranks.push_back(count_bits(g, L.words));
  insert_gen(L, y);
  return y;
}

void set_basis(JoinLattice& L, int32_t x, const std::vector<int32_t>& items) {
  L.basis_start[x] = static_cast<int32_t>(L.basis.size());
  L.basis_size[x] = static_cast<int32_t>(items.size());
  L.basis.insert(L.basis.end(), items.begin(), items.end());
}

// The elements that are not the least of their block, as kNonLeastWords words
// (bit i mod 64 * kNonLeastWords). A partition below another has all its such
// elements among the other's, so its bits are among the other's: a test that
// rules out most pairs before the partitions themselves are compared.
constexpr int32_t kNonLeastWords = 4;

void non_least_bits(const int32_t* p, int32_t n, uint64_t* bits) {
  for (int32_t w = 0; w < kNonLeastWords; ++w) bits[w] = 0;
  for (int32_t i = 0; i < n; ++i)
    if (p[i] != i) bits[(i / 64) % kNonLeastWords] |= uint64_t{1} << (i & 63);
}

bool non_least_below(const uint64_t* h, const uint64_t* g) {
  uint64_t outside = 0;
  for (int32_t w = 0; w < kNonLeastWords; ++w) outside |= h[w] & ~g[w];
  return outside == 0;
}

// What the join-irreducibility tests of the first `count` pool elements share:
// their block counts and non_least_bits (kNonLeastWords each), and the elements
// ordered by block count, most blocks first, with finer[g] the number of them
// that have more blocks than g (only those can lie strictly below g).
struct IrreducibleTest {
  const JoinLattice* lattice = nullptr;
  std::vector<int32_t> blocks;
  std::vector<uint64_t> bits;
  std::vector<int32_t> order;
  std::vector<int32_t> finer;
};

void prepare_irreducible_test(const JoinLattice& L, int32_t count, IrreducibleTest& t) {
  int32_t n = L.n;
  t.lattice = &L;
  t.blocks.resize(static_cast<size_t>(count));
  t.bits.resize(kNonLeastWords * static_cast<size_t>(count));
  t.order.resize(static_cast<size_t>(count));
  t.finer.resize(static_cast<size_t>(count));
  for (int32_t x = 0; x < count; ++x) {
    t.blocks[x] = block_count(element(L, x), n);
    non_least_bits(element(L, x), n, t.bits.data() + kNonLeastWords * static_cast<size_t>(x));
    t.order[x] = x;
  }
  std::stable_sort(t.order.begin(), t.order.end(),
                   [&](int32_t a, int32_t b) { return t.blocks[a] > t.blocks[b]; });
  for (int32_t x = 0; x < count; ++x) {
    auto end = std::partition_point(t.order.begin(), t.order.end(),
                                    [&](int32_t h) { return t.blocks[h] > t.blocks[x]; });
    t.finer[x] = static_cast<int32_t>(end - t.order.begin());
  }
}

// True when pool element g differs from the join of the pool elements of the
// test strictly below it; `parent` is n entries of scratch.
bool is_join_irreducible(const IrreducibleTest& t, int32_t g, int32_t* parent) {
  const JoinLattice& L = *t.lattice;
  int32_t n = L.n;
  const int32_t* pg = element(L, g);
  const uint64_t* bits_g = t.bits.data() + kNonLeastWords * static_cast<size_t>(g);
  int32_t blocks_g = t.blocks[g];
  for (int32_t i = 0; i < n; ++i) parent[i] = i;
  int32_t joined = n;
  for (int32_t k = 0; k < t.finer[g] && joined > blocks_g; ++k) {
    if ((k & 255) == 255 && stop_requested()) break;  // the caller answers the stop
    int32_t h = t.order[k];
    if (!non_least_below(t.bits.data() + kNonLeastWords * static_cast<size_t>(h), bits_g))
      continue;
    const int32_t* ph = element(L, h);
    if (partition_leq(n, ph, pg) != YES) continue;
    for (int32_t i = 0; i < n; ++i)
      if (ph[i] != i && unite(parent, i, ph[i])) --joined;
  }
  return joined > blocks_g;
}

// The members tested on the pool's lanes, each lane with scratch of its own.
struct IrreducibleJob {
  const IrreducibleTest* test = nullptr;
  int32_t count = 0;
  std::vector<std::vector<int32_t>>* parents = nullptr;
  int8_t* irreducible = nullptr;
  std::atomic<int32_t> next{0};
};

void irreducible_lane(void* data, int32_t lane) {
  IrreducibleJob& job = *static_cast<IrreducibleJob*>(data);
  int32_t* parent = (*job.parents)[static_cast<size_t>(lane)].data();
  for (int32_t g = job.next.fetch_add(1); g < job.count && !stop_requested();
       g = job.next.fetch_add(1))
    job.irreducible[g] = is_join_irreducible(*job.test, g, parent);
}

// Finds the join-irreducible members among the first `count` pool elements: those
// that differ from the join of the pool elements strictly below them. Large sets
// are tested on the pool's lanes. Incomplete when the stop request was seen.
std::vector<int32_t> find_join_irreducibles(JoinLattice& L, int32_t count) {
  int32_t n = L.n;
  IrreducibleTest test;
  prepare_irreducible_test(L, count, test);
  std::vector<int8_t> irreducible(static_cast<size_t>(count), 0);
  int32_t lanes = thread_count();
  bool parallel = lanes > 1 && !on_pool_thread() &&
                  static_cast<double>(count) * count * n >= static_cast<double>(1 << 24);
  std::vector<std::vector<int32_t>> parents;
  if (parallel) {
    try {
      parents.assign(static_cast<size_t>(lanes), std::vector<int32_t>(static_cast<size_t>(n)));
    } catch (const std::bad_alloc&) {
      parallel = false;  // one thread needs no more than it has
    }
  }
  if (parallel) {
    IrreducibleJob job;
    job.test = &test;
    job.count = count;
    job.parents = &parents;
    job.irreducible = irreducible.data();
    run_lanes(std::min(lanes, count), irreducible_lane, &job);
  } else {
    for (int32_t g = 0; g < count && !stop_requested(); ++g)
      irreducible[g] = is_join_irreducible(test, g, L.parent.data());
  }
  std::vector<int32_t> result;
  for (int32_t g = 0; g < count; ++g)
    if (irreducible[g] != 0) result.push_back(g);
  return result;
}

}  // namespace

namespace {

// The distinct members of `list` become pool elements 0, 1, ...; a repeated
// member maps to its first copy.
void add_list_members(const ConList& list, JoinLattice& L) {
  int32_t n = list.length;
  for (int32_t i = 0; i < list.count; ++i) {
    const int32_t* v = vector_at(list, i);
    int32_t f = index_find(L.pool_index, L.pool.data(), v);
    if (f < 0) {
      f = static_cast<int32_t>(L.visible.size());
      L.pool.insert(L.pool.end(), v, v + n);
      index_insert(L.pool_index, L.pool.data(), f);
      L.visible.push_back(i);
    }
    L.visible_pool.push_back(f);
  }
}

// Records the join-irreducibles `ji` with their pairs, and the bitsets, rows and
// bitset index of the first `count` pool elements (incomplete after a stop
// request).
void index_members(JoinLattice& L, const std::vector<int32_t>& ji, int32_t count) {
  int32_t n = L.n;
  L.ji_count = static_cast<int32_t>(ji.size());
  L.words = std::max<int32_t>(1, (L.ji_count + 63) / 64);
  L.ji_element = ji;
  L.ji_pair_start.push_back(0);
  for (int32_t x : ji) {
    const int32_t* p = element(L, x);
    for (int32_t i = 0; i < n; ++i)
      if (p[i] != i) {
        L.ji_pairs.push_back(i);
        L.ji_pairs.push_back(p[i]);
      }
    L.ji_pair_start.push_back(static_cast<int32_t>(L.ji_pairs.size()));
  }
  size_t g = static_cast<size_t>(count);
  L.gen.assign(g * static_cast<size_t>(L.words), 0);
  L.joins.assign(g * static_cast<size_t>(L.ji_count), -1);
  L.basis_start.assign(g, 0);
  L.basis_size.assign(g, 0);
  L.creator.assign(g, -1);
  L.creator_ji.assign(g, -1);
  for (int32_t x = 0; x < count && !stop_requested(); ++x) {
    const int32_t* p = element(L, x);
    int32_t* row = L.joins.data() + static_cast<size_t>(x) * static_cast<size_t>(L.ji_count);
    for (int32_t k = 0; k < L.ji_count && ((k & 255) != 255 || !stop_requested()); ++k)
      if (ji_below(L, k, p)) {
        set_bit(gen_of(L, x), k);
        row[k] = x;
      }
  }
  L.ranks.resize(g);
  for (int32_t x = 0; x < count; ++x) L.ranks[x] = count_bits(gen_of(L, x), L.words);
  L.key.assign(static_cast<size_t>(L.words), 0);
  if (L.ji_count <= kDirectBits) {
    L.direct.assign(size_t{1} << L.ji_count, -1);
  } else {
    L.gen_slot_element.assign(kInitialGenSlots, -1);
    L.gen_slot_word.assign(kInitialGenSlots, 0);
  }
  for (int32_t x = 0; x < count; ++x) insert_gen(L, x);
  if (!L.direct.empty())
    for (int32_t f : L.visible_pool) L.visible_gen.push_back(gen_of(L, f)[0]);
}

int32_t rank_of(const JoinLattice& L, int32_t x) { return L.ranks[static_cast<size_t>(x)]; }

// Bases and creators of the first `count` pool elements, built up from the zero
// partition. Smaller bitsets first: everything met on the way up to a member is
// below it and so already has its basis. Incomplete after a stop request.
void build_bases(JoinLattice& L, const std::vector<int32_t>& ji, int32_t count) {
  for (int32_t k = 0; k < L.ji_count; ++k) set_basis(L, ji[k], {k});
  for (int32_t i = 0; i < L.n; ++i) L.scratch[i] = i;
  int32_t zero = index_find(L.pool_index, L.pool.data(), L.scratch.data());
  if (zero < 0) zero = add_pool_element(L, nullptr);
  L.zero = zero;
  for (int32_t k = 0; k < L.ji_count; ++k) {
    L.creator[ji[k]] = zero;
    L.creator_ji[ji[k]] = k;
  }
  std::vector<int32_t> order;
  for (int32_t x = 0; x < count; ++x)
    if (x != zero && L.basis_size[x] == 0) order.push_back(x);
  std::vector<int32_t> rank(static_cast<size_t>(count));
  for (int32_t x = 0; x < count; ++x) rank[x] = rank_of(L, x);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return rank[a] < rank[b]; });
  std::vector<int32_t> items;
  for (int32_t x : order) {
    if (stop_requested()) return;
    items.clear();
    int32_t r = zero;
    for (int32_t k = 0; k < L.ji_count && r != x; ++k) {
      if ((k & 255) == 255 && stop_requested()) return;
      if (!has_bit(gen_of(L, x), k)) continue;
      int32_t next = join_with_ji(L, r, k);
      if (next == r) continue;
      items.push_back(k);
      if (next == x) {
        L.creator[x] = r;
        L.creator_ji[x] = k;
      }
      r = next;
    }
    set_basis(L, x, items);
  }
}

}  // namespace

StatusCode build_join_lattice(const ConList& list, JoinLattice& L) {
  try {
    L = JoinLattice();
    L.n = list.length;
    L.parent.resize(static_cast<size_t>(L.n));
    L.scratch.resize(static_cast<size_t>(L.n));
    index_reset(L.pool_index, L.n);
    add_list_members(list, L);
    int32_t count = static_cast<int32_t>(L.visible.size());
    // Each step ends early on a stop request, which is answered here.
    std::vector<int32_t> ji = find_join_irreducibles(L, count);
    if (!stop_requested()) index_members(L, ji, count);
    if (!stop_requested()) build_bases(L, ji, count);
    if (!stop_requested()) return STATUS_SUCCESS;
    L = JoinLattice();
    return STATUS_INTERRUPTED;
  } catch (const std::bad_alloc&) {
    L = JoinLattice();
    return STATUS_FAILURE;
  }
}

int32_t join_with_ji(JoinLattice& L, int32_t x, int32_t k) {
  size_t slot = static_cast<size_t>(x) * static_cast<size_t>(L.ji_count) + static_cast<size_t>(k);
  int32_t known = L.joins[slot];
  if (known >= 0) return known;
  // An element whose bitset is gen(x) plus k is the join.
  {
    const uint64_t* gx = gen_of(L, x);
    for (int32_t w = 0; w < L.words; ++w) L.key[w] = gx[w];
    set_bit(L.key.data(), k);
    int32_t z = find_gen(L, L.key.data());
    if (z >= 0) {
      L.joins[slot] = z;
      return z;
    }
  }
  int32_t n = L.n;
  int32_t* parent = L.parent.data();
  std::memcpy(parent, element(L, x), sizeof(int32_t) * static_cast<size_t>(n));
  for (int32_t t = L.ji_pair_start[k]; t < L.ji_pair_start[k + 1]; t += 2)
    unite(parent, L.ji_pairs[t], L.ji_pairs[t + 1]);
  flatten(parent, n);
  std::memcpy(L.scratch.data(), parent, sizeof(int32_t) * static_cast<size_t>(n));
  int32_t y = index_find(L.pool_index, L.pool.data(), L.scratch.data());
  if (y < 0) {
    std::vector<uint64_t> lower(gen_of(L, x), gen_of(L, x) + L.words);
    set_bit(lower.data(), k);
    y = add_pool_element(L, lower.data());
    std::vector<int32_t> items(L.basis.begin() + L.basis_start[x],
                               L.basis.begin() + L.basis_start[x] + L.basis_size[x]);
    items.push_back(k);
    set_basis(L, y, items);
    L.creator[y] = x;
    L.creator_ji[y] = k;
  }
  L.joins[slot] = y;
  return y;
}

int32_t join_elements(JoinLattice& L, int32_t x, int32_t y) {
  const uint64_t* gx = gen_of(L, x);
  const uint64_t* gy = gen_of(L, y);
  for (int32_t w = 0; w < L.words; ++w) L.key[w] = gx[w] | gy[w];
  int32_t z = find_gen(L, L.key.data());
  if (z >= 0) return z;
  if (L.basis_size[x] < L.basis_size[y]) std::swap(x, y);
  int32_t start = L.basis_start[y];
  int32_t size = L.basis_size[y];
  int32_t r = x;
  for (int32_t t = 0; t < size; ++t)
    r = join_with_ji(L, r, L.basis[static_cast<size_t>(start + t)]);
  return r;
}

uint64_t direct_gen_of(const JoinLattice& L, const int32_t* p) {
  uint64_t g = 0;
  for (int32_t k = 0; k < L.ji_count; ++k)
    if (ji_below(L, k, p)) g |= uint64_t{1} << k;
  return g;
}

int32_t add_direct_element(JoinLattice& L, const int32_t* p, uint64_t gen) {
  std::memcpy(L.scratch.data(), p, sizeof(int32_t) * static_cast<size_t>(L.n));
  int32_t y = add_pool_element(L, &gen, true);
  std::vector<int32_t> items;
  for (int32_t k = 0; k < L.ji_count; ++k)
    if ((gen >> k) & 1u) items.push_back(k);
  set_basis(L, y, items);
  return y;
}

void make_visible(JoinLattice& L, int32_t x, int32_t number) {
  L.visible[x] = number;
  L.visible_pool.push_back(x);
  if (!L.direct.empty()) L.visible_gen.push_back(gen_of(L, x)[0]);
}

std::vector<int32_t> direct_numbers(const JoinLattice& L) {
  std::vector<int32_t> numbers(L.direct.size(), -1);
  for (size_t z = 0; z < L.visible.size(); ++z)
    if (L.visible[z] >= 0)
      numbers[static_cast<size_t>(gen_of(L, static_cast<int32_t>(z))[0])] = L.visible[z];
  return numbers;
}

int32_t meet_elements(JoinLattice& L, int32_t x, int32_t y) {
  const uint64_t* gx = gen_of(L, x);
  const uint64_t* gy = gen_of(L, y);
  for (int32_t w = 0; w < L.words; ++w) L.key[w] = gx[w] & gy[w];
  return find_gen(L, L.key.data());
}

bool is_subset(const uint64_t* a, const uint64_t* b, int32_t words) {
  for (int32_t w = 0; w < words; ++w)
    if ((a[w] & ~b[w]) != 0) return false;
  return true;
}

int32_t upper_cover_count(JoinLattice& L, int32_t x) {
  // The upper covers are the minimal joins x v J_k with J_k not below x. One of
  // the smallest bitsets is minimal; it is the only cover exactly when it lies
  // below every other candidate.
  int32_t least = -1;
  int32_t least_rank = 0;
  for (int32_t k = 0; k < L.ji_count; ++k) {
    if (has_bit(gen_of(L, x), k)) continue;
    int32_t c = join_with_ji(L, x, k);
    int32_t r = rank_of(L, c);
    if (least < 0 || r < least_rank) {
      least = c;
      least_rank = r;
    }
  }
  if (least < 0) return 0;
  for (int32_t k = 0; k < L.ji_count; ++k) {
    if (has_bit(gen_of(L, x), k)) continue;
    int32_t c = join_with_ji(L, x, k);
    if (!is_subset(gen_of(L, least), gen_of(L, c), L.words)) return 2;
  }
  return 1;
}

void upper_covers_of(JoinLattice& L, int32_t x, std::vector<int32_t>& covers) {
  // The minimal joins x v J_k with J_k not below x, the candidates taken by
  // growing bitset size: a candidate above no cover found so far is minimal,
  // since whatever lies strictly below it has a smaller bitset.
  covers.clear();
  std::vector<int32_t> candidates;
  for (int32_t k = 0; k < L.ji_count; ++k)
    if (!has_bit(gen_of(L, x), k)) candidates.push_back(join_with_ji(L, x, k));
  std::sort(candidates.begin(), candidates.end(), [&](int32_t a, int32_t b) {
    return rank_of(L, a) != rank_of(L, b) ? rank_of(L, a) < rank_of(L, b) : a < b;
  });
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (int32_t c : candidates) {
    bool above_a_cover = false;
    for (size_t t = 0; t < covers.size() && !above_a_cover; ++t)
      above_a_cover = is_subset(gen_of(L, covers[t]), gen_of(L, c), L.words);
    if (!above_a_cover) covers.push_back(c);
  }
}

namespace {

// x v J_k through the creators: with x = c v J_via, x v J_k = (c v J_k) v J_via.
// Both joins are looked up or resolved the same way, down to `depth` levels;
// below that (or for the zero) the partitions are joined.
int32_t resolve_join(JoinLattice& L, int32_t x, int32_t k, int32_t depth) {
  size_t J = static_cast<size_t>(L.ji_count);
  int32_t known = L.joins[static_cast<size_t>(x) * J + static_cast<size_t>(k)];
  if (known >= 0) return known;
  int32_t c = L.creator[x];
  if (c < 0 || depth == 0) return join_with_ji(L, x, k);
  int32_t via = L.creator_ji[x];
  int32_t y = resolve_join(L, c, k, depth - 1);
  int32_t z = resolve_join(L, y, via, depth - 1);
  L.joins[static_cast<size_t>(x) * J + static_cast<size_t>(k)] = z;
  return z;
}

}  // namespace

PoolResult complete_pool(JoinLattice& L, int32_t limit) {
  // Elements by the size of their bitsets: a creator comes before what it
  // creates, and x v J_k for J_k not below x has a larger bitset than x.
  size_t J = static_cast<size_t>(L.ji_count);
  std::vector<std::vector<int32_t>> by_rank(J + 1);
  for (int32_t x = 0; x < static_cast<int32_t>(L.visible.size()); ++x)
    by_rank[static_cast<size_t>(rank_of(L, x))].push_back(x);
  for (size_t r = 0; r <= J; ++r) {
    for (size_t t = 0; t < by_rank[r].size(); ++t) {
      if (stop_requested()) return POOL_STOPPED;
      int32_t x = by_rank[r][t];
      for (int32_t k = 0; k < L.ji_count; ++k) {
        if ((k & 63) == 63 && stop_requested()) return POOL_STOPPED;
        int32_t before = static_cast<int32_t>(L.visible.size());
        resolve_join(L, x, k, 6);
        for (int32_t y = before; y < static_cast<int32_t>(L.visible.size()); ++y)
          by_rank[static_cast<size_t>(rank_of(L, y))].push_back(y);
        if (static_cast<int32_t>(L.visible.size()) > limit) return POOL_TOO_BIG;
      }
    }
  }
  L.complete = true;
  return POOL_COMPLETE;
}

namespace {

// Pool numbers sorted by bitset size, smallest first (largest first when
// `down`).
std::vector<int32_t> by_rank(const JoinLattice& L, bool down) {
  int32_t p = static_cast<int32_t>(L.visible.size());
  std::vector<int32_t> order(static_cast<size_t>(p));
  for (int32_t x = 0; x < p; ++x) order[x] = x;
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return down ? rank_of(L, a) > rank_of(L, b) : rank_of(L, a) < rank_of(L, b);
  });
  return order;
}

// The steps (x, from[x], with[x] * p) for the elements of `order` but the first,
// which must list them by bitset size, smallest first (largest first when
// `down`). Elements of one size do not depend on each other; they are taken by
// `with`, so that neighbouring steps read the same column of the table.
void make_steps(const JoinLattice& L, std::vector<int32_t> order, bool down,
                const std::vector<int32_t>& from, const std::vector<int32_t>& with,
                const std::vector<int32_t>& number, std::vector<int32_t>& steps) {
  int32_t p = static_cast<int32_t>(order.size());
  std::stable_sort(order.begin() + 1, order.end(), [&](int32_t a, int32_t b) {
    int32_t ra = rank_of(L, a), rb = rank_of(L, b);
    if (ra != rb) return down ? ra > rb : ra < rb;
    return with[static_cast<size_t>(a)] < with[static_cast<size_t>(b)];
  });
  steps.clear();
  steps.reserve(3 * static_cast<size_t>(p));
  for (int32_t t = 1; t < p; ++t) {
    int32_t x = order[static_cast<size_t>(t)];
    steps.push_back(number[static_cast<size_t>(x)]);
    steps.push_back(number[static_cast<size_t>(from[static_cast<size_t>(x)])]);
    steps.push_back(with[static_cast<size_t>(x)] * p);
  }
}

// Applies the steps to a row whose first entry is set.
void run_steps(const std::vector<int32_t>& steps, const int32_t* table, int32_t* row) {
  const int32_t* s = steps.data();
  const int32_t* end = s + steps.size();
  for (; s != end; s += 3) row[s[0]] = table[s[2] + row[s[1]]];
}

}  // namespace

bool plan_joins(const JoinLattice& L, const std::vector<int32_t>& number, RowPlan& plan) {
  int32_t p = static_cast<int32_t>(L.visible.size());
  size_t J = static_cast<size_t>(L.ji_count);
  plan.size = p;
  plan.zero = number[static_cast<size_t>(L.zero)];
  plan.joins.assign(static_cast<size_t>(p) * J, 0);
  for (int32_t x = 0; x < p; ++x) {
    if (stop_requested()) return false;
    for (size_t k = 0; k < J; ++k)
      plan.joins[k * static_cast<size_t>(p) + static_cast<size_t>(number[x])] =
          number[static_cast<size_t>(L.joins[static_cast<size_t>(x) * J + k])];
  }
  // The zero is the only element of the smallest bitset.
  make_steps(L, by_rank(L, false), false, L.creator, L.creator_ji, number, plan.join_steps);
  return true;
}

bool plan_meets(JoinLattice& L, const std::vector<int32_t>& number, RowPlan& plan) {
  int32_t p = static_cast<int32_t>(L.visible.size());
  std::vector<int32_t> mi;
  for (int32_t x = 0; x < p; ++x) {
    if (stop_requested()) return false;
    if (upper_cover_count(L, x) == 1) mi.push_back(x);
  }
  size_t count = mi.size();
  // with_mi[x*count + k] = x ^ M_k, in pool numbers.
  std::vector<int32_t> with_mi(static_cast<size_t>(p) * count);
  for (int32_t x = 0; x < p; ++x) {
    if (stop_requested()) return false;
    for (size_t k = 0; k < count; ++k) {
      int32_t z = meet_elements(L, x, mi[k]);
      if (z < 0) return false;
      with_mi[static_cast<size_t>(x) * count + k] = z;
    }
  }
  std::vector<int32_t> order = by_rank(L, true);
  int32_t top = order[0];
  plan.top = number[static_cast<size_t>(top)];
  // y = above ^ M_k, found on the way down from the top through the
  // meet-irreducibles above y; pool numbers here, steps in plan numbers.
  std::vector<int32_t> above(static_cast<size_t>(p), -1), via(static_cast<size_t>(p), -1);
  for (int32_t y = 0; y < p; ++y) {
    if (stop_requested()) return false;
    int32_t r = top;
    for (size_t k = 0; k < count && r != y; ++k) {
      if (!is_subset(gen_of(L, y), gen_of(L, mi[k]), L.words)) continue;
      int32_t z = with_mi[static_cast<size_t>(r) * count + k];
      if (z == r) continue;
      if (z == y) {
        above[y] = r;
        via[y] = static_cast<int32_t>(k);
      }
      r = z;
    }
    if (y != top && above[y] < 0) return false;
  }
  plan.meets.assign(static_cast<size_t>(p) * count, 0);
  for (int32_t x = 0; x < p; ++x)
    for (size_t k = 0; k < count; ++k)
      plan.meets[k * static_cast<size_t>(p) + static_cast<size_t>(number[x])] =
          number[static_cast<size_t>(with_mi[static_cast<size_t>(x) * count + k])];
  // The top is the only element of the largest bitset.
  make_steps(L, std::move(order), true, above, via, number, plan.meet_steps);
  return true;
}

void plan_join_row(const RowPlan& plan, int32_t b, int32_t* row) {
  row[plan.zero] = b;
  run_steps(plan.join_steps, plan.joins.data(), row);
}

void plan_meet_row(const RowPlan& plan, int32_t b, int32_t* row) {
  row[plan.top] = b;
  run_steps(plan.meet_steps, plan.meets.data(), row);
}

}  // namespace lattice_internal
