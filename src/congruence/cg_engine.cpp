// Union-find congruence generation: the translation tables of an algebra and the
// propagation of merged pairs through them.
//
// A block is a cyclic list of its members with one label shared by all; merging
// relabels the smaller block, so a block lookup is one array read.
#include "congruence/cg_engine.h"

#include <new>

namespace congruence_internal {

namespace {

// Rows copied for cache-friendly access are limited to this many entries in all.
constexpr int64_t kCopyBudget = 1 << 24;

bool is_commutative_binary(const Operation& op, int32_t n) {
  if (op.arity != 2) return false;
  for (int32_t x = 0; x < n; ++x)
    for (int32_t y = x + 1; y < n; ++y)
      if (op.table[x + static_cast<size_t>(n) * y] != op.table[y + static_cast<size_t>(n) * x])
        return false;
  return true;
}

// Translation of `op` at position k: x_k = a, the other arguments enumerated
// with the lower positions inside the higher ones.
CgTranslation strided_translation(const Operation& op, int32_t n, int32_t k) {
  int64_t low = 1;  // n^k
  for (int32_t w = 0; w < k; ++w) low *= n;
  int64_t high = 1;  // n^(r-1-k)
  for (int32_t w = k + 1; w < op.arity; ++w) high *= n;
  CgTranslation t;
  t.base = op.table.data();
  t.row_stride = low;
  t.inner = low;
  t.outer = high;
  t.outer_step = low * n;
  return t;
}

// The same translation with its rows copied one after another.
CgTranslation copied_translation(const CgTranslation& s, int32_t n, std::vector<int32_t>& rows) {
  int64_t length = s.inner * s.outer;
  rows.resize(static_cast<size_t>(length * n));
  for (int32_t a = 0; a < n; ++a) {
    int32_t* out = rows.data() + a * length;
    const int32_t* row = s.base + a * s.row_stride;
    for (int64_t h = 0; h < s.outer; ++h)
      for (int64_t l = 0; l < s.inner; ++l) *out++ = row[h * s.outer_step + l];
  }
  CgTranslation t;
  t.base = rows.data();
  t.row_stride = length;
  t.inner = length;
  t.outer = 1;
  t.outer_step = 0;
  return t;
}

void reset_blocks(CgEngine& e) {
  for (int32_t i = 0; i < e.n; ++i) {
    e.label[i] = i;
    e.next_member[i] = i;
    e.block_size[i] = 1;
  }
  e.blocks = e.n;
  e.queue.clear();
  e.absorbed_count = 0;
}

// True when the pair (a, b) lies in a known congruence merged whole.
bool inside_absorbed(const CgEngine& e, int32_t a, int32_t b) {
  for (int32_t i = 0; i < e.absorbed_count; ++i)
    if (e.absorbed[i][a] == e.absorbed[i][b]) return true;
  return false;
}

// Merges the blocks of x and y (known to differ).
void unite_blocks(CgEngine& e, int32_t x, int32_t y) {
  int32_t big = e.label[x];
  int32_t small = e.label[y];
  if (e.block_size[big] < e.block_size[small]) std::swap(big, small);
  int32_t m = small;
  do {
    e.label[m] = big;
    m = e.next_member[m];
  } while (m != small);
  std::swap(e.next_member[big], e.next_member[small]);
  e.block_size[big] += e.block_size[small];
  --e.blocks;
}

// Merges the blocks of x and y (known to differ): with the whole of Cg(x,y) when
// it is known, otherwise by queueing the pair for the translations.
void merge(CgEngine& e, int32_t x, int32_t y) {
  if (e.known_pair != nullptr) {
    int32_t u = x < y ? x : y;
    int32_t v = x < y ? y : x;
    int32_t k = (*e.known_pair)[static_cast<size_t>(u) * static_cast<size_t>(e.n) + v];
    if (k >= 0) {
      const int32_t* psi = vector_at(*e.known_list, k);
      for (int32_t i = 0; i < e.n && e.blocks > 1; ++i)
        if (psi[i] != i && e.label[i] != e.label[psi[i]]) unite_blocks(e, i, psi[i]);
      if (e.absorbed_count < CgEngine::kMaxAbsorbed) e.absorbed[e.absorbed_count++] = psi;
      return;
    }
  }
  unite_blocks(e, x, y);
  e.queue.push_back(x);
  e.queue.push_back(y);
}

void push_through(CgEngine& e, const CgTranslation& t, int32_t a, int32_t b) {
  const int32_t* ra = t.base + a * t.row_stride;
  const int32_t* rb = t.base + b * t.row_stride;
  int32_t* label = e.label.data();
  for (int64_t h = 0; h < t.outer; ++h) {
    const int32_t* pa = ra + h * t.outer_step;
    const int32_t* pb = rb + h * t.outer_step;
    for (int64_t l = 0; l < t.inner; ++l) {
      int32_t x = pa[l];
      int32_t y = pb[l];
      if (label[x] != label[y]) {
        merge(e, x, y);
        if (e.blocks == 1) return;
      }
    }
  }
}

}  // namespace

bool prepare_cg_engine(const Algebra& algebra, CgEngine& engine) {
  try {
    CgEngine e;
    e.n = algebra.size;
    e.has_operations = !algebra.operations.empty();
    int64_t copied = 0;
    for (const Operation& op : algebra.operations) {
      if (op.arity == 0) continue;
      bool symmetric = is_commutative_binary(op, e.n);
      for (int32_t k = 0; k < op.arity; ++k) {
        if (symmetric && k == 0) continue;  // position 1 gives the same translations
        CgTranslation t = strided_translation(op, e.n, k);
        if (t.outer > 1 && t.inner < 8 && copied + t.inner * t.outer * e.n <= kCopyBudget) {
          copied += t.inner * t.outer * e.n;
          e.owned_rows.emplace_back();
          t = copied_translation(t, e.n, e.owned_rows.back());
        }
        e.translations.push_back(t);
      }
    }
    size_t n = static_cast<size_t>(e.n);
    e.label.resize(n);
    e.next_member.resize(n);
    e.block_size.resize(n);
    e.first_seen.resize(n);
    e.queue.reserve(2 * n);
    engine = std::move(e);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool cg_fast_path_allowed(const Algebra& algebra, int32_t pair_count) {
  // Called inside the section "Generating the congruence.": the engine's own
  // section line stands at the current depth and its other lines one deeper; none
  // of them may reach a channel.
  if (lines_reach_channel(message_depth)) return false;
  int64_t n = algebra.size;
  if (n < 1 || n * n + 1 > MAX_TABLE) return false;
  if (static_cast<int64_t>(pair_count) + n > n * n) return false;
  for (const Operation& op : algebra.operations)
    if (op.arity > 9) return false;
  return true;
}

StatusCode cg_generate(CgEngine& e, const int32_t* pairs, int32_t pair_count, int32_t* result) {
  if (e.has_operations && stop_requested()) return STATUS_INTERRUPTED;
  reset_blocks(e);
  for (int32_t p = 0; p < pair_count && e.blocks > 1; ++p) {
    int32_t x = pairs[2 * p];
    int32_t y = pairs[2 * p + 1];
    if (e.label[x] != e.label[y]) merge(e, x, y);
  }
  for (size_t head = 0; head < e.queue.size() && e.blocks > 1; head += 2) {
    if (stop_requested()) return STATUS_INTERRUPTED;
    int32_t a = e.queue[head];
    int32_t b = e.queue[head + 1];
    if (inside_absorbed(e, a, b)) continue;
    for (const CgTranslation& t : e.translations) {
      push_through(e, t, a, b);
      if (e.blocks == 1) break;
    }
  }
  for (int32_t i = 0; i < e.n; ++i) e.first_seen[i] = -1;
  for (int32_t i = 0; i < e.n; ++i) {
    int32_t& least = e.first_seen[e.label[i]];
    if (least < 0) least = i;
    result[i] = least;
  }
  return STATUS_SUCCESS;
}

}  // namespace congruence_internal
