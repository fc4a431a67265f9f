// The engine against the independent slow closure on random algebras (fixed seeds),
// with vector lengths and set sizes chosen so that every way the engine keys vectors
// is used: one 32-bit word, one 64-bit word, several words of small coordinates, and
// whole rows (large elements, or too many words). Long vectors repeat the columns of
// a short base vector, so the closure stays small while the engine works on the
// full length; equal columns do not change which vectors are equal, so the slow
// closure is run on the base columns and its rows are spread out again.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "closure/closure.h"
#include "closure_review/review_support.h"
#include "run/capture.h"

namespace {

using namespace closure_review;
using test_capture::ChannelCapture;

struct Shape {
  const char* name;
  int32_t n;
  std::vector<int32_t> arities;  // in list order; 0 is a nullary operation
  int32_t base;                  // distinct columns
  int32_t k;                     // full vector length
  int32_t most_generators;
};

const Shape kShapes[] = {
    {"one 32-bit word, ternary", 3, {3, 1, 0}, 3, 10, 2},
    {"one 32-bit word, nullary first", 4, {0, 1, 3}, 2, 16, 2},
    {"one 32-bit word, arity 4", 3, {4, 0}, 2, 7, 2},
    {"one 32-bit word, arity 9", 2, {9, 1}, 2, 5, 2},
    {"one 64-bit word", 4, {2, 0, 3}, 2, 17, 2},
    {"one 64-bit word, two constants", 5, {0, 2, 0, 1}, 2, 25, 2},
    {"two words", 3, {1, 3, 0}, 3, 40, 3},
    {"five words", 5, {2, 1}, 2, 100, 2},
    {"eight words of 8 bits", 200, {1, 0, 1}, 2, 64, 2},
    {"whole rows: 9-bit elements", 300, {1, 1, 0}, 2, 8, 3},
    {"whole rows: ten words", 3, {2, 0, 1}, 2, 300, 2},
    {"whole rows, ternary", 3, {3, 0, 1}, 2, 330, 2},
    {"whole rows: 10-bit elements", 1000, {1, 0, 1}, 1, 7, 3},
};

Rows random_generators(std::mt19937& random, const Shape& shape) {
  std::uniform_int_distribution<int32_t> value(0, shape.n - 1);
  std::uniform_int_distribution<int32_t> how_many(0, shape.most_generators);
  const int32_t g = how_many(random);
  std::set<Row> taken;
  Rows rows;
  for (int32_t tries = 0; static_cast<int32_t>(rows.size()) < g && tries < 100; ++tries) {
    Row v(static_cast<size_t>(shape.base));
    for (int32_t& x : v) x = value(random);
    if (taken.insert(v).second) rows.push_back(v);
  }
  return rows;
}

// Column m of a long vector repeats base column column_of[m]; every base column is used.
std::vector<int32_t> random_columns(std::mt19937& random, const Shape& shape) {
  std::uniform_int_distribution<int32_t> column(0, shape.base - 1);
  std::vector<int32_t> column_of(static_cast<size_t>(shape.k));
  for (int32_t m = 0; m < shape.k; ++m) {
    column_of[static_cast<size_t>(m)] = m < shape.base ? m : column(random);
  }
  std::shuffle(column_of.begin(), column_of.end(), random);
  return column_of;
}

std::string describe(const Algebra& algebra, const Rows& generators) {
  std::ostringstream text;
  text << "size " << algebra.size << ";";
  for (const Operation& op : algebra.operations) {
    text << " arity " << op.arity << ":";
    for (size_t i = 0; i < op.table.size() && i < 64; ++i) text << ' ' << op.table[i];
    text << ";";
  }
  text << " generators:";
  for (const Row& g : generators) {
    text << " (";
    for (int32_t x : g) text << x << ' ';
    text << ")";
  }
  return text.str();
}

struct OrderProbe {
  std::vector<int32_t> elements;
  bool records_right = true;
};

int32_t watch_order(const ClosureContext& context, void* user_data) {
  OrderProbe& probe = *static_cast<OrderProbe*>(user_data);
  probe.elements.push_back(context.element);
  // The generators are all in the list before the first call; a new vector is the
  // last one of the list when it is shown.
  const bool generator = context.structures->records.back().is_generator;
  if (context.structures->count != context.element + 1 ||
      (!generator && context.vectors->count != context.element + 1) ||
      context.structures->records.back().element != context.element) {
    probe.records_right = false;
  }
  return STATUS_SUCCESS;
}

TEST(ClosureReviewStores, EveryKeyingAgreesWithTheSlowClosure) {
  std::mt19937 random(20261222);
  for (const Shape& shape : kShapes) {
    for (int32_t round = 0; round < 6; ++round) {
      Algebra algebra = random_algebra(random, shape.n, shape.arities);
      Rows base_generators = random_generators(random, shape);
      std::vector<int32_t> column_of = random_columns(random, shape);
      Closure slow = closure_review::reference_closure(algebra, base_generators, shape.base);
      SCOPED_TRACE(testing::Message() << shape.name << ", round " << round << ": "
                                      << describe(algebra, base_generators) << " -> "
                                      << slow.rows.size() << " vectors");

      ChannelCapture capture(5, 0);
      VectorList list = make_list(shape.k, spread(base_generators, column_of));
      ArgumentStructureList structures;
      OrderProbe probe;
      ASSERT_EQ(STATUS_SUCCESS,
                generate_subpower(algebra, list, &structures, watch_order, &probe));
      EXPECT_EQ(spread(slow.rows, column_of), closure_review::rows_of(list));
      EXPECT_EQ(slow.made, closure_review::derivations_of(structures));
      ASSERT_EQ(list.count, structures.count);
      std::vector<int32_t> in_order(static_cast<size_t>(list.count));
      for (int32_t i = 0; i < list.count; ++i) in_order[static_cast<size_t>(i)] = i;
      EXPECT_EQ(in_order, probe.elements);
      EXPECT_TRUE(probe.records_right);
    }
  }
}

}  // namespace
