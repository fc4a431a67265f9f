// The order of a lattice as a bit matrix, its covers, heights and meet-irreducibles.
//
// Covers are found per element a: the strict up-set of a, visited in a linear
// extension (by the number of elements below), yields its minimal members one by
// one, since a member that is not minimal lies above a minimal one visited earlier.
#include <algorithm>
#include <new>

#include "draw.h"

namespace {

// Calls visit(b) for every b with a <= b, in ascending order.
template <typename Visit>
void for_each_above(const OrderBits& order, int32_t a, Visit visit) {
  const uint64_t* row = order.bits.data() + static_cast<size_t>(a) * order.words;
  for (int32_t w = 0; w < order.words; ++w) {
    uint64_t word = row[w];
    while (word != 0) {
      int32_t bit = __builtin_ctzll(word);
      visit(w * 64 + bit);
      word &= word - 1;
    }
  }
}

}  // namespace

bool make_order(OrderBits& order, int32_t m) {
  try {
    order.size = m;
    order.words = (m + 63) / 64;
    order.bits.assign(static_cast<size_t>(m) * order.words, 0);
  } catch (const std::bad_alloc&) {
    order = OrderBits{};
    return false;
  }
  return true;
}

StatusCode check_partial_order(const OrderBits& order, const std::string& path) {
  const int32_t m = order.size;
  for (int32_t a = 0; a < m; ++a) {
    if (!order_leq(order, a, a)) {
      draw_error(path, "not a lattice: C%d is not below itself", a);
      return STATUS_FAILURE;
    }
  }
  for (int32_t a = 0; a < m; ++a) {
    for (int32_t b = a + 1; b < m; ++b) {
      if (order_leq(order, a, b) && order_leq(order, b, a)) {
        draw_error(path, "not a lattice: C%d and C%d are below each other", a, b);
        return STATUS_FAILURE;
      }
    }
  }
  for (int32_t a = 0; a < m; ++a) {
    const uint64_t* row_a = order.bits.data() + static_cast<size_t>(a) * order.words;
    int32_t bad_b = -1, bad_c = -1;
    for_each_above(order, a, [&](int32_t b) {
      if (bad_b >= 0) return;
      const uint64_t* row_b = order.bits.data() + static_cast<size_t>(b) * order.words;
      for (int32_t w = 0; w < order.words; ++w) {
        uint64_t extra = row_b[w] & ~row_a[w];
        if (extra != 0) {
          bad_b = b;
          bad_c = w * 64 + __builtin_ctzll(extra);
          return;
        }
      }
    });
    if (bad_b >= 0) {
      draw_error(path, "not a lattice: C%d <= C%d <= C%d, but C%d is not below C%d", a, bad_b,
                 bad_c, a, bad_c);
      return STATUS_FAILURE;
    }
  }
  return STATUS_SUCCESS;
}

void build_covers(const OrderBits& order, HasseDiagram& diagram) {
  const int32_t m = order.size;
  std::vector<int32_t> below(m, 0);
  for (int32_t a = 0; a < m; ++a) for_each_above(order, a, [&](int32_t b) { ++below[b]; });
  std::vector<int32_t> extension(m);
  for (int32_t k = 0; k < m; ++k) extension[k] = k;
  std::stable_sort(extension.begin(), extension.end(),
                   [&](int32_t x, int32_t y) { return below[x] < below[y]; });
  std::vector<int32_t> place(m);
  for (int32_t k = 0; k < m; ++k) place[extension[k]] = k;

  diagram.upper.assign(m, {});
  diagram.edge_type.assign(m, {});
  std::vector<int32_t> above;
  for (int32_t a = 0; a < m; ++a) {
    above.clear();
    for_each_above(order, a, [&](int32_t b) {
      if (b != a) above.push_back(b);
    });
    std::sort(above.begin(), above.end(),
              [&](int32_t x, int32_t y) { return place[x] < place[y]; });
    std::vector<int32_t>& covers = diagram.upper[a];
    for (int32_t x : above) {
      bool minimal = std::none_of(covers.begin(), covers.end(),
                                  [&](int32_t y) { return order_leq(order, y, x); });
      if (minimal) covers.push_back(x);
    }
    std::sort(covers.begin(), covers.end());
    diagram.edge_type[a].assign(covers.size(), 0);
  }
  diagram.height.assign(m, 0);
  for (int32_t x : extension) {
    for (int32_t u : diagram.upper[x]) diagram.height[u] = std::max(diagram.height[u], diagram.height[x] + 1);
  }
}

bool is_meet_irreducible(const HasseDiagram& diagram, int32_t c) {
  return diagram.upper[c].size() <= 1;
}

std::string partition_text(const HasseDiagram& diagram, int32_t k) {
  if (diagram.set_size == 0) return "";
  const int32_t n = diagram.set_size;
  const int32_t* p = diagram.partitions.data() + static_cast<size_t>(k) * n;
  // Least-element form: p[i] is the least element of the block of i, so the blocks
  // in the order of their least elements are the roots in ascending order.
  std::vector<std::vector<int32_t>> blocks(n);
  for (int32_t i = 0; i < n; ++i) blocks[p[i]].push_back(i);
  std::string text = "|";
  for (int32_t root = 0; root < n; ++root) {
    if (blocks[root].empty()) continue;
    for (size_t j = 0; j < blocks[root].size(); ++j) {
      if (j > 0) text += '-';
      text += std::to_string(blocks[root][j]);
    }
    text += '|';
  }
  return text;
}
