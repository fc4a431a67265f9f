// Labelling the covers of a congruence lattice by their types, and the command
// \label_congruence_lattice.
//
// Each cover Cc -< Cd is moved up to a cover whose lower end is meet-irreducible
// (it has exactly one upper cover); only those covers are typed, each once, and
// every other cover copies the type of the one it was moved to. For a list
// without repeated partitions the order is held as bitsets of strict up-sets,
// built from one bitset per pair of elements (the congruences that hold the
// pair), so ordering thousands of congruences costs no m x m x n comparison and
// the move-up is a scan over machine words. A list with repeats is ordered by
// order_partitions, whose codes then decide.
//
// The up-sets, the covers and every row's move are computed in ranges on the
// pool's lanes when there are threads to share (each range into places of its
// own), and the covers the loop will type are typed ahead where no line inside a
// type computation shows (types_ahead.cpp). The loop itself, with every line it
// writes, the counters and the stop test, runs on the calling thread in row order.
#include <algorithm>
#include <atomic>
#include <new>
#include <unordered_map>

#include "tct/tct.h"
#include "tct/tct_internal.h"

namespace {

// The order of a congruence list.
struct LatticeOrder {
  int32_t m = 0;
  size_t words = 0;
  std::vector<uint64_t> above;    // row i: the k with Ci < Ck
  std::vector<int32_t> matrix;    // order_partitions codes (lists with repeats only)
  const ConList* list = nullptr;  // the congruences ordered
  bool coded = false;             // true: use `matrix`
};

const uint64_t* above_row(const LatticeOrder& order, int32_t i) {
  return order.above.data() + static_cast<size_t>(i) * order.words;
}

bool test_bit(const uint64_t* row, int32_t k) { return ((row[k >> 6] >> (k & 63)) & 1) != 0; }

bool has_repeats(const ConList& list) {
  std::vector<int32_t> index(static_cast<size_t>(list.count));
  for (int32_t i = 0; i < list.count; ++i) index[static_cast<size_t>(i)] = i;
  const int32_t n = list.length;
  auto less = [&](int32_t x, int32_t y) {
    return std::lexicographical_compare(vector_at(list, x), vector_at(list, x) + n,
                                        vector_at(list, y), vector_at(list, y) + n);
  };
  std::sort(index.begin(), index.end(), less);
  for (size_t i = 1; i < index.size(); ++i) {
    if (!less(index[i - 1], index[i])) return true;
  }
  return false;
}

// Pieces of work over [0, count): body(data, begin, end) for consecutive ranges of
// at most `block` indices. On the pool's lanes when there is more than one range
// and more than one thread (and not already on a pool thread), otherwise on this
// thread. The bodies only compute into places of their own and must not throw:
// one that runs out of memory sets `failed`.
struct RangeJob {
  void (*body)(RangeJob& job, int64_t begin, int64_t end) = nullptr;
  int64_t count = 0;
  int64_t block = 0;
  void* data = nullptr;
  std::atomic<bool> failed{false};
};

void run_range(void* data, int64_t index, int32_t) {
  RangeJob& job = *static_cast<RangeJob*>(data);
  const int64_t begin = index * job.block;
  job.body(job, begin, std::min(job.count, begin + job.block));
}

// Runs the job; throws std::bad_alloc on this thread when a body ran out of memory.
void run_ranges(RangeJob& job) {
  const int64_t ranges = (job.count + job.block - 1) / job.block;
  if (ranges > 1 && thread_count() > 1 && !on_pool_thread()) {
    parallel_for(ranges, run_range, &job);
  } else if (job.count > 0) {
    job.body(job, 0, job.count);
  }
  if (job.failed.load()) throw std::bad_alloc();
}

// Largest pair bitsets (in 64-bit words) that build_up_sets keeps; beyond it the
// up-sets are found by comparing the partitions pair by pair.
constexpr size_t kPairBitsetWords = size_t{1} << 25;

// Fills order.above by comparing every two partitions (for lists whose pair
// bitsets would not fit).
void build_up_sets_directly(const ConList& list, LatticeOrder& order) {
  const int32_t m = list.count;
  const int32_t n = list.length;
  order.above.assign(static_cast<size_t>(m) * order.words, 0);
  for (int32_t i = 0; i < m; ++i) {
    const int32_t* p = vector_at(list, i);
    uint64_t* row = order.above.data() + static_cast<size_t>(i) * order.words;
    for (int32_t j = 0; j < m; ++j) {
      if (j == i) continue;
      const int32_t* q = vector_at(list, j);
      bool below = true;
      for (int32_t x = 0; x < n && below; ++x) below = q[p[x]] == q[x];
      if (below) row[j >> 6] |= uint64_t{1} << (j & 63);
    }
  }
}

// Most pairs of elements numbered through a table rather than a hash map.
constexpr int64_t kDensePairs = int64_t{1} << 22;

// About this much work (words or entries compared) makes one range of a job.
constexpr int64_t kRangeWords = int64_t{1} << 18;

// How many items of `cost_per_item` words make one range; an empty list (no
// congruences, hence no words) costs nothing per item.
int64_t items_per_range(int64_t cost_per_item) {
  return kRangeWords / std::max<int64_t>(1, cost_per_item);
}

// What the ranges of build_up_sets read and write.
struct UpSetWork {
  const ConList* list;
  LatticeOrder* order;
  const std::vector<int64_t>* pairs;  // (least element) * n + element
  const std::vector<int32_t>* columns;
  std::vector<uint64_t>* holders;  // per pair: the congruences that hold it
  std::vector<int32_t> pair_of;    // per congruence and element: its pair, or -1
  std::vector<int32_t> holder_count;  // per pair: how many congruences hold it (long rows)
};

void holder_rows(RangeJob& job, int64_t begin, int64_t end) {
  const UpSetWork& work = *static_cast<const UpSetWork*>(job.data);
  const int32_t n = work.list->length;
  const size_t ms = static_cast<size_t>(work.list->count);
  const size_t words = work.order->words;
  for (int64_t e = begin; e < end; ++e) {
    const int64_t pair = (*work.pairs)[static_cast<size_t>(e)];
    const int32_t* cy = work.columns->data() + static_cast<size_t>(pair / n) * ms;
    const int32_t* cx = work.columns->data() + static_cast<size_t>(pair % n) * ms;
    uint64_t* row = work.holders->data() + static_cast<size_t>(e) * words;
    for (size_t w = 0; w < words; ++w) {
      const size_t last = std::min(ms, 64 * w + 64);
      uint64_t bits = 0;
      for (size_t j = 64 * w; j < last; ++j)
        bits |= static_cast<uint64_t>(cx[j] == cy[j]) << (j - 64 * w);
      row[w] = bits;
    }
  }
}

// Longest rows (in words) met by the plain word loop.
constexpr size_t kDenseRowWords = 256;

// Row i of the up-sets for long rows: the pairs of Ci, the rarest first, meet only
// the words of the row that are not yet zero.
void sparse_up_set_rows(RangeJob& job, int64_t begin, int64_t end) {
  const UpSetWork& work = *static_cast<const UpSetWork*>(job.data);
  const int32_t m = work.list->count;
  const int32_t n = work.list->length;
  const size_t words = work.order->words;
  std::vector<size_t> live;  // the words of the row that are not yet zero
  std::vector<int32_t> own;  // the pairs of the row, the rarest first
  try {
    live.reserve(words);
    own.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    job.failed.store(true);
    return;
  }
  for (int64_t i = begin; i < end; ++i) {
    uint64_t* row = work.order->above.data() + static_cast<size_t>(i) * words;
    std::fill(row, row + words, ~uint64_t{0});
    if (m % 64 != 0) row[words - 1] = (uint64_t{1} << (m % 64)) - 1;
    live.resize(words);
    for (size_t w = 0; w < words; ++w) live[w] = w;
    // The rarest pairs first: the row then empties its words soonest.
    const int32_t* pair_of = work.pair_of.data() + static_cast<size_t>(i) * n;
    own.clear();
    for (int32_t x = 0; x < n; ++x)
      if (pair_of[x] >= 0) own.push_back(pair_of[x]);
    std::sort(own.begin(), own.end(), [&](int32_t a, int32_t b) {
      return work.holder_count[static_cast<size_t>(a)] < work.holder_count[static_cast<size_t>(b)];
    });
    for (size_t e = 0; e < own.size() && !live.empty(); ++e) {
      const uint64_t* h = work.holders->data() + static_cast<size_t>(own[e]) * words;
      size_t kept = 0;
      for (size_t w : live) {
        row[w] &= h[w];
        if (row[w] != 0) live[kept++] = w;
      }
      live.resize(kept);
    }
    row[i >> 6] &= ~(uint64_t{1} << (i & 63));
  }
}

// Row i of the up-sets: the congruences that hold every pair of Ci. The row
// holds at least Ci itself, so it never empties early; a plain word loop over the
// whole row (which the compiler vectorizes) beats tracking its non-zero words
// while rows are short.
void up_set_rows(RangeJob& job, int64_t begin, int64_t end) {
  if (static_cast<const UpSetWork*>(job.data)->order->words > kDenseRowWords) {
    sparse_up_set_rows(job, begin, end);
    return;
  }
  const UpSetWork& work = *static_cast<const UpSetWork*>(job.data);
  const int32_t m = work.list->count;
  const int32_t n = work.list->length;
  const size_t words = work.order->words;
  for (int64_t i = begin; i < end; ++i) {
    uint64_t* row = work.order->above.data() + static_cast<size_t>(i) * words;
    std::fill(row, row + words, ~uint64_t{0});
    if (m % 64 != 0) row[words - 1] = (uint64_t{1} << (m % 64)) - 1;
    const int32_t* pair_of = work.pair_of.data() + static_cast<size_t>(i) * n;
    for (int32_t x = 0; x < n; ++x) {
      if (pair_of[x] < 0) continue;
      const uint64_t* h = work.holders->data() + static_cast<size_t>(pair_of[x]) * words;
      for (size_t w = 0; w < words; ++w) row[w] &= h[w];
    }
    row[i >> 6] &= ~(uint64_t{1} << (i & 63));
  }
}

// Fills order.above: Ci <= Cj exactly when every pair (Ci[x], x) lies in Cj
// (partitions in least-element form).
void build_up_sets(const ConList& list, LatticeOrder& order) {
  const int32_t m = list.count;
  const int32_t n = list.length;
  order.m = m;
  order.words = (static_cast<size_t>(m) + 63) / 64;
  // Pairs that occur as (least element of the block, element), numbered, and the
  // number of every such pair of every congruence. A table over all n x n pairs
  // numbers them where it is small, a hash map otherwise.
  std::vector<int32_t> pair_of(static_cast<size_t>(m) * static_cast<size_t>(n), -1);
  std::vector<int64_t> pairs;
  const bool dense = static_cast<int64_t>(n) * n <= kDensePairs;
  std::vector<int32_t> dense_number(dense ? static_cast<size_t>(n) * static_cast<size_t>(n) : 0,
                                    -1);
  std::unordered_map<int64_t, int32_t> pair_number;
  for (int32_t i = 0; i < m; ++i) {
    const int32_t* p = vector_at(list, i);
    int32_t* numbers = pair_of.data() + static_cast<size_t>(i) * static_cast<size_t>(n);
    for (int32_t x = 0; x < n; ++x) {
      if (p[x] == x) continue;
      const int64_t key = static_cast<int64_t>(p[x]) * n + x;
      const int32_t next = static_cast<int32_t>(pairs.size());
      int32_t number = next;
      if (dense) {
        int32_t& slot = dense_number[static_cast<size_t>(key)];
        if (slot < 0) slot = next;
        number = slot;
      } else {
        number = pair_number.emplace(key, next).first->second;
      }
      if (number == next) pairs.push_back(key);
      numbers[x] = number;
    }
  }
  if (pairs.size() * order.words > kPairBitsetWords) {
    build_up_sets_directly(list, order);
    return;
  }
  // Column x holds entry x of every congruence, so a pair compares two contiguous
  // columns.
  const size_t ms = static_cast<size_t>(m);
  std::vector<int32_t> columns(static_cast<size_t>(n) * ms);
  for (int32_t j = 0; j < m; ++j) {
    const int32_t* q = vector_at(list, j);
    for (int32_t x = 0; x < n; ++x)
      columns[static_cast<size_t>(x) * ms + static_cast<size_t>(j)] = q[x];
  }
  std::vector<uint64_t> holders(pairs.size() * order.words, 0);
  UpSetWork work{&list, &order, &pairs, &columns, &holders, std::move(pair_of), {}};
  RangeJob holder_job;
  holder_job.body = holder_rows;
  holder_job.count = static_cast<int64_t>(pairs.size());
  holder_job.block = std::max<int64_t>(1, items_per_range(static_cast<int64_t>(ms)));
  holder_job.data = &work;
  run_ranges(holder_job);
  if (order.words > kDenseRowWords) work.holder_count.resize(pairs.size());
  for (size_t e = 0; e < work.holder_count.size(); ++e) {
    int32_t count = 0;
    for (size_t w = 0; w < order.words; ++w)
      count += __builtin_popcountll(holders[e * order.words + w]);
    work.holder_count[e] = count;
  }
  order.above.assign(static_cast<size_t>(m) * order.words, 0);
  RangeJob row_job;
  row_job.body = up_set_rows;
  row_job.count = m;
  row_job.block = std::max<int64_t>(1, items_per_range(static_cast<int64_t>(order.words) * n));
  row_job.data = &work;
  run_ranges(row_job);
}

// What the ranges of collect_covers read and write.
struct CoverWork {
  const LatticeOrder* order;
  std::vector<int32_t> blocks;              // number of blocks of each congruence
  std::vector<std::vector<int32_t>> found;  // per range, its (i, j) pairs
};

// The covers of the rows of one range. The congruences above Ci are visited from
// the finest (most blocks) on: one that is above none of the covers found so far
// is itself a cover, since everything strictly between Ci and it has more blocks
// and was visited before.
void cover_rows(RangeJob& job, int64_t begin, int64_t end) {
  CoverWork& work = *static_cast<CoverWork*>(job.data);
  const LatticeOrder& order = *work.order;
  const size_t n = static_cast<size_t>(order.list->length);
  try {
    std::vector<int32_t>& out = work.found[static_cast<size_t>(begin / job.block)];
    std::vector<uint64_t> higher(order.words);
    std::vector<int32_t> above;
    std::vector<int32_t> sorted;
    std::vector<int32_t> start(n + 2);
    std::vector<int32_t> found;
    for (int64_t i = begin; i < end; ++i) {
      const uint64_t* up = above_row(order, static_cast<int32_t>(i));
      above.clear();
      for (size_t w = 0; w < order.words; ++w) {
        for (uint64_t bits = up[w]; bits != 0; bits &= bits - 1) {
          above.push_back(static_cast<int32_t>(w * 64) + __builtin_ctzll(bits));
        }
      }
      // From the most blocks down, in index order within a number of blocks (a
      // counting sort: `above` is in index order).
      std::fill(start.begin(), start.end(), 0);
      for (int32_t k : above) ++start[n - static_cast<size_t>(work.blocks[static_cast<size_t>(k)]) + 1];
      for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
      sorted.resize(above.size());
      for (int32_t k : above)
        sorted[static_cast<size_t>(start[n - static_cast<size_t>(work.blocks[static_cast<size_t>(k)])]++)] = k;
      std::fill(higher.begin(), higher.end(), 0);
      found.clear();
      for (int32_t k : sorted) {
        if (test_bit(higher.data(), k)) continue;
        found.push_back(k);
        const uint64_t* upk = above_row(order, k);
        for (size_t w = 0; w < order.words; ++w) higher[w] |= upk[w];
      }
      std::sort(found.begin(), found.end());
      for (int32_t j : found) out.insert(out.end(), {static_cast<int32_t>(i), j});
    }
  } catch (const std::bad_alloc&) {
    job.failed.store(true);
  }
}

// Ci -< Cj for the upper covers j of every i, in ascending order of j, into
// `covers` as (i, j) pairs.
void collect_covers(const LatticeOrder& order, std::vector<int32_t>& covers) {
  const int32_t m = order.m;
  if (order.coded) {
    for (int32_t i = 0; i < m; ++i) {
      for (int32_t j = 0; j < m; ++j) {
        if (order.matrix[static_cast<size_t>(i) + static_cast<size_t>(m) * j] == ORDER_COVERED) {
          covers.push_back(i);
          covers.push_back(j);
        }
      }
    }
    return;
  }
  CoverWork work{&order, {}, {}};
  work.blocks.assign(static_cast<size_t>(m), 0);
  for (int32_t i = 0; i < m; ++i) {
    const int32_t* p = order.list->data.data() + static_cast<size_t>(i) * order.list->length;
    for (int32_t x = 0; x < order.list->length; ++x)
      work.blocks[static_cast<size_t>(i)] += p[x] == x;
  }
  RangeJob job;
  job.body = cover_rows;
  job.count = m;
  job.block = std::max<int64_t>(16, items_per_range(static_cast<int64_t>(order.words) * 16));
  job.data = &work;
  work.found.resize(static_cast<size_t>((job.count + job.block - 1) / job.block));
  run_ranges(job);
  for (const std::vector<int32_t>& part : work.found)
    covers.insert(covers.end(), part.begin(), part.end());
}

// meet_irreducible_cover on the bitset order: `cover_count[i]` and `first_cover[i]`
// give the number of upper covers of Ci and the first of them.
StatusCode move_up(const LatticeOrder& order, const std::vector<int32_t>& cover_count,
                   const std::vector<int32_t>& first_cover, int32_t c, int32_t d, int32_t& lower,
                   int32_t& upper) {
  lower = c;
  const uint64_t* up_d = above_row(order, d);
  const size_t d_word = static_cast<size_t>(d) >> 6;
  const uint64_t d_bit = uint64_t{1} << (d & 63);
  // Find, from position `from` on, the first Ck above C(lower) that is neither Cd
  // nor above it; move there and go on after it.
  for (int32_t from = 0; from < order.m;) {
    const uint64_t* up = above_row(order, lower);
    int32_t next = -1;
    for (size_t w = static_cast<size_t>(from) >> 6; w < order.words; ++w) {
      uint64_t candidates = up[w] & ~up_d[w];
      if (w == d_word) candidates &= ~d_bit;
      if (w == (static_cast<size_t>(from) >> 6)) candidates &= ~uint64_t{0} << (from & 63);
      if (candidates != 0) {
        next = static_cast<int32_t>(w * 64) + __builtin_ctzll(candidates);
        break;
      }
    }
    if (next < 0) break;
    lower = next;
    from = next + 1;
  }
  if (cover_count[static_cast<size_t>(lower)] != 1) return STATUS_FAILURE;
  upper = first_cover[static_cast<size_t>(lower)];
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode meet_irreducible_cover(int32_t m, const int32_t* order, int32_t c, int32_t d,
                                  int32_t& lower, int32_t& upper) {
  auto below = [&](int32_t i, int32_t j) {
    const int32_t code = order[static_cast<size_t>(i) + static_cast<size_t>(m) * j];
    return code == ORDER_COVERED || code == ORDER_BELOW;
  };
  lower = c;
  for (int32_t k = 0; k < m; ++k) {
    const bool d_equal = order[static_cast<size_t>(d) + static_cast<size_t>(m) * k] == ORDER_EQUAL;
    if (below(lower, k) && !d_equal && !below(d, k)) lower = k;
  }
  int32_t found = 0;
  for (int32_t k = 0; k < m; ++k) {
    if (order[static_cast<size_t>(lower) + static_cast<size_t>(m) * k] != ORDER_COVERED) continue;
    if (++found == 2) return STATUS_FAILURE;
    upper = k;
  }
  return found == 1 ? STATUS_SUCCESS : STATUS_FAILURE;
}

std::string type_set_text(const int32_t counters[5]) {
  std::string text;
  for (int32_t t = 1; t <= 5; ++t) {
    if (counters[t - 1] <= 0) continue;
    text += text.empty() ? "{" : ",";
    text += static_cast<char>('0' + t);
  }
  return text.empty() ? std::string("empty") : text + "}";
}

namespace {

// The order of `list`, its covers as (i, j) pairs by i, then j, and for every
// congruence its number of upper covers and the first one. -1; -2 after
// reporting; -21 when a stop request ends the ordering of a list with repeats.
StatusCode order_and_covers(const ConList& list, LatticeOrder& order, std::vector<int32_t>& covers,
                            std::vector<int32_t>& cover_count, std::vector<int32_t>& first_cover,
                            bool force_codes = false) {
  try {
    order.m = list.count;
    order.list = &list;
    order.coded = force_codes || has_repeats(list);
    if (order.coded) {
      StatusCode rc = order_partitions(list, order.matrix);
      if (rc != STATUS_SUCCESS) return rc;
    } else {
      build_up_sets(list, order);
    }
    collect_covers(order, covers);
    cover_count.assign(static_cast<size_t>(list.count), 0);
    first_cover.assign(static_cast<size_t>(list.count), -1);
    for (size_t e = 0; e < covers.size(); e += 2) {
      const size_t i = static_cast<size_t>(covers[e]);
      if (cover_count[i]++ == 0) first_cover[i] = covers[e + 1];
    }
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to order partitions.");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// The row (lower, upper) of the label list, found by bisection (the rows are
// sorted by lower, then upper index), or -1.
int32_t find_label_row(const TypeLabelList& labels, int32_t lower, int32_t upper) {
  int32_t lo = 0;
  int32_t hi = labels.count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t* row = vector_at(labels, mid);
    if (row[0] < lower || (row[0] == lower && row[1] < upper)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < labels.count && vector_at(labels, lo)[0] == lower && vector_at(labels, lo)[1] == upper) {
    return lo;
  }
  return -1;
}

// A label list given up on failure: no rows, so no stale count outlives its data.
void discard_labels(TypeLabelList& labels) {
  release_vectors(labels);
  labels.count = 0;
}

// The order with what the labelling derives from it.
struct Covers {
  LatticeOrder order;
  std::vector<int32_t> pairs;  // (i, j) per cover, by i, then j
  std::vector<int32_t> count;  // number of upper covers of each congruence
  std::vector<int32_t> first;  // the first upper cover of each congruence, or -1
};

StatusCode moved_cover(const Covers& covers, int32_t c, int32_t d, int32_t& lower, int32_t& upper) {
  const LatticeOrder& order = covers.order;
  return order.coded ? meet_irreducible_cover(order.m, order.matrix.data(), c, d, lower, upper)
                     : move_up(order, covers.count, covers.first, c, d, lower, upper);
}

// Where every row of the label list moves up to: per row its cover (lower,
// upper), or -1, -1 when the move fails, and the row s of that cover, or -1.
struct MoveWork {
  const Covers* covers;
  const TypeLabelList* labels;
  std::vector<int32_t> moves;  // lower, upper, s per row
};

void move_rows(RangeJob& job, int64_t begin, int64_t end) {
  MoveWork& work = *static_cast<MoveWork*>(job.data);
  for (int64_t r = begin; r < end; ++r) {
    const int32_t* row = vector_at(*work.labels, static_cast<int32_t>(r));
    int32_t* move = work.moves.data() + 3 * static_cast<size_t>(r);
    if (moved_cover(*work.covers, row[0], row[1], move[0], move[1]) != STATUS_SUCCESS) {
      move[0] = move[1] = move[2] = -1;
      continue;
    }
    move[2] = find_label_row(*work.labels, move[0], move[1]);
  }
}

// The moves of every row of `labels`. Throws std::bad_alloc.
std::vector<int32_t> moves_of(const Covers& covers, const TypeLabelList& labels) {
  MoveWork work{&covers, &labels, {}};
  work.moves.resize(3 * static_cast<size_t>(labels.count));
  RangeJob job;
  job.body = move_rows;
  job.count = labels.count;
  job.block =
      std::max<int64_t>(64, kRangeWords / static_cast<int64_t>(covers.order.words + 1) / 16);
  job.data = &work;
  run_ranges(job);
  return std::move(work.moves);
}

// Types row r of the label list (and the row it moves up to), whose move is
// moves[3r..3r+2]; `ahead` holds, per row, a type found ahead of the loop or 0 (or
// is empty). -1, -2 or -21.
StatusCode label_cover(const Algebra& algebra, const ConList& congruences,
                       const std::vector<int32_t>& moves, const std::vector<int32_t>& ahead,
                       TypeLabelList& labels, int32_t r, int32_t counters[5]) {
  const int32_t c = vector_at(labels, r)[0];
  const int32_t d = vector_at(labels, r)[1];
  const int32_t lower = moves[3 * static_cast<size_t>(r)];
  const int32_t upper = moves[3 * static_cast<size_t>(r) + 1];
  if (lower < 0) {
    msg_error("No meet-irred for C%d-<C%d, is this a prime quotient?", c, d);
    return STATUS_FAILURE;
  }
  msg_output("A meet-irreducible covering to C%d-<C%d is C%d-<C%d.", c, d, lower, upper);
  const int32_t s = moves[3 * static_cast<size_t>(r) + 2];
  if (s < 0) {
    msg_error("Internal error: missing cover.");
    msg_notice("C%d-<C%d is missing.", lower, upper);
    return STATUS_FAILURE;
  }
  int32_t type = vector_at(labels, s)[2];
  if (type == 0) {
    const int32_t known = ahead.empty() ? 0 : ahead[static_cast<size_t>(s)];
    type = known > 0 ? replay_quotient_type(known)
                     : compute_quotient_type(algebra, congruence_at(congruences, lower),
                                             congruence_at(congruences, upper));
    if (type < 0) return type;
    vector_at(labels, s)[2] = type;
    ++counters[type - 1];
    msg_output("typ(C%d, C%d)=%d.", lower, upper, type);
  }
  if (s != r) {
    vector_at(labels, r)[2] = type;
    ++counters[type - 1];
    msg_output("typ(C%d, C%d)=%d.", c, d, type);
  }
  return STATUS_SUCCESS;
}

// The rows the labelling loop will type, in the order it types them, with their
// types found ahead on the pool's lanes where that pays: one entry per label row,
// 0 where the loop computes the type itself. Only the rows reached before the first
// cover the loop fails on count. Empty when nothing was found ahead, also when
// memory runs out: the loop then types every row itself.
std::vector<int32_t> types_found_ahead(const Algebra& algebra, const ConList& congruences,
                                       const std::vector<int32_t>& moves,
                                       const TypeLabelList& labels, time_t start,
                                       time_t& last_report) {
  std::vector<int32_t> ahead;
  if (!types_ahead_pay(algebra, static_cast<size_t>(labels.count))) return ahead;
  try {
    std::vector<char> planned(static_cast<size_t>(labels.count), 0);
    std::vector<int32_t> rows;
    std::vector<int32_t> pairs;
    for (int32_t r = 0; r < labels.count; ++r) {
      const int32_t* move = moves.data() + 3 * static_cast<size_t>(r);
      const int32_t s = move[2];
      if (s < 0) break;  // the loop fails on this row
      if (planned[static_cast<size_t>(s)] != 0) continue;
      planned[static_cast<size_t>(s)] = 1;
      rows.push_back(s);
      pairs.insert(pairs.end(), {move[0], move[1]});
    }
    std::vector<int32_t> types(rows.size(), 0);
    type_covers_ahead(algebra, congruences, pairs, types, start, last_report);
    if (std::all_of(types.begin(), types.end(), [](int32_t t) { return t == 0; })) return ahead;
    ahead.assign(static_cast<size_t>(labels.count), 0);
    for (size_t i = 0; i < rows.size(); ++i) ahead[static_cast<size_t>(rows[i])] = types[i];
  } catch (const std::bad_alloc&) {
    ahead.clear();
  }
  return ahead;
}

}  // namespace

Partition congruence_at(const ConList& list, int32_t k) {
  Partition p;
  p.size = list.length;
  p.entries.assign(vector_at(list, k), vector_at(list, k) + list.length);
  return p;
}

StatusCode moved_covers(const ConList& list, bool by_codes, std::vector<int32_t>& result) {
  Covers covers;
  StatusCode rc =
      order_and_covers(list, covers.order, covers.pairs, covers.count, covers.first, by_codes);
  if (rc != STATUS_SUCCESS) return rc;
  for (size_t e = 0; e < covers.pairs.size(); e += 2) {
    int32_t lower = -1;
    int32_t upper = -1;
    rc = moved_cover(covers, covers.pairs[e], covers.pairs[e + 1], lower, upper);
    if (rc != STATUS_SUCCESS) lower = upper = -1;
    result.insert(result.end(), {covers.pairs[e], covers.pairs[e + 1], lower, upper});
  }
  return STATUS_SUCCESS;
}

StatusCode label_congruence_lattice(const Algebra& algebra, const ConList& congruences,
                                    TypeLabelList& labels) {
  const time_t start = progress_clock();
  time_t last_report = start;
  msg_begin("Computing labels.");
  labels.count = 0;
  labels.length = 3;
  labels.data.clear();
  int32_t counters[5] = {0, 0, 0, 0, 0};
  Covers covers;
  StatusCode rc =
      order_and_covers(congruences, covers.order, covers.pairs, covers.count, covers.first);
  if (rc != STATUS_SUCCESS) return rc;
  // The covers are distinct pairs, so they are appended without a duplicate search.
  for (size_t e = 0; e < covers.pairs.size(); e += 2) {
    const int32_t row[3] = {covers.pairs[e], covers.pairs[e + 1], 0};
    if (append_vector(row, labels) != STATUS_SUCCESS) {
      discard_labels(labels);
      return STATUS_FAILURE;
    }
  }
  std::vector<int32_t> moves;
  try {
    moves = moves_of(covers, labels);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store type.");
    discard_labels(labels);
    return STATUS_FAILURE;
  }
  const std::vector<int32_t> ahead =
      types_found_ahead(algebra, congruences, moves, labels, start, last_report);
  const ClosureMemoryScope memory(algebra, &congruences);
  for (int32_t r = 0; r < labels.count; ++r) {
    try {
      rc = label_cover(algebra, congruences, moves, ahead, labels, r, counters);
    } catch (const std::bad_alloc&) {
      msg_error("Not enough memory to store type.");
      rc = STATUS_FAILURE;
    }
    if (rc == STATUS_SUCCESS && stop_requested()) rc = STATUS_INTERRUPTED;
    if (rc != STATUS_SUCCESS) {
      discard_labels(labels);
      return rc;
    }
    report_progress(start, last_report, static_cast<double>(r + 1) / labels.count,
                    "Computing labels.");
  }
  msg_end("End of computing labels.");
  msg_output("The type set is %s.", type_set_text(counters).c_str());
  return STATUS_SUCCESS;
}

namespace {

// Reads the three argument lines; on failure the reason and the help are written.
StatusCode read_label_arguments(FILE* parameter_file, Algebra& algebra, ConList& congruences,
                                char* output_name) {
  StatusCode rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_algebra_argument(line, algebra); },
      help_label_congruence_lattice);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_argument_line(
      parameter_file,
      [&](const char* line) { return read_conlist_argument(line, congruences, algebra.size); },
      help_label_congruence_lattice);
  if (rc != STATUS_SUCCESS) return rc;
  return read_argument_line(
      parameter_file, [&](const char* line) { return read_output_file_argument(line, output_name); },
      [] {
        help_label_congruence_lattice();
        help_type_file_format();
      });
}

}  // namespace

void help_label_congruence_lattice() {
  msg_help_title("HELP (\\label_congruence_lattice).");
  msg_help_text("Compute the types of all prime quotients.");
  help_arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence lattice of A.");
  msg_help_text("   WARNING: it is not checked if this is indeed Con(A)!");
  msg_help_text("3: resulting labels (a type file, that is, triplets ,a,b,t");
  msg_help_text("   where Ca-<Cb, and typ<Ca,Cb>=t).");
}

StatusCode command_label_congruence_lattice(FILE* parameter_file) {
  msg_begin("Labeling a congruence lattice.");
  Algebra algebra;
  ConList congruences;
  TypeLabelList labels;
  char output_name[OUTPUT_NAME_SIZE] = {0};
  StatusCode rc = read_label_arguments(parameter_file, algebra, congruences, output_name);
  if (rc == STATUS_SUCCESS) rc = label_congruence_lattice(algebra, congruences, labels);
  if (rc == STATUS_SUCCESS) rc = write_type_labels(output_name, labels);
  release_operations(algebra);
  release_conlist(congruences);
  release_vectors(labels);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of labeling a congruence lattice.");
  return STATUS_SUCCESS;
}
