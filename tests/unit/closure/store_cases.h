// Random cases for one way of keying vectors: the engine against the reference
// closure on random algebras (fixed seed), with vector lengths and set sizes chosen
// so that the store under test is the one the engine picks. Long vectors repeat the
// columns of a short base vector, so the closure stays small while the engine works
// on the full length; equal columns do not change which vectors are equal, so the
// reference closure is run on the base columns and its rows are spread out again.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"

namespace closure_test {

// A family of random cases: n elements, the operations' arities, base vectors of
// `base` columns spread to length k, and up to `most_generators` generators.
struct StoreShape {
  const char* name;
  int32_t n;
  std::vector<int32_t> arities;  // in list order; 0 is a nullary operation
  int32_t base;                  // distinct columns
  int32_t k;                     // full vector length
  int32_t most_generators;
};

// Up to shape.most_generators distinct random base vectors.
inline Rows random_base_generators(std::mt19937& random, const StoreShape& shape) {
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
inline std::vector<int32_t> random_columns(std::mt19937& random, const StoreShape& shape) {
  std::uniform_int_distribution<int32_t> column(0, shape.base - 1);
  std::vector<int32_t> column_of(static_cast<size_t>(shape.k));
  for (int32_t m = 0; m < shape.k; ++m) {
    column_of[static_cast<size_t>(m)] = m < shape.base ? m : column(random);
  }
  std::shuffle(column_of.begin(), column_of.end(), random);
  return column_of;
}

// What the callback saw: the elements in the order shown, and whether each came with
// its record in place.
struct OrderProbe {
  std::vector<int32_t> elements;
  bool records_right = true;
};

inline int32_t watch_order(const ClosureContext& context, void* user_data) {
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

// Six rounds of every shape: the vectors, the records and the callback calls (every
// vector once, in order, with its record in place) equal the reference closure's.
template <size_t N>
void expect_shapes_agree(const StoreShape (&shapes)[N], uint32_t seed) {
  std::mt19937 random(seed);
  for (const StoreShape& shape : shapes) {
    for (int32_t round = 0; round < 6; ++round) {
      Algebra algebra = random_algebra(random, shape.n, shape.arities);
      Rows base_generators = random_base_generators(random, shape);
      std::vector<int32_t> column_of = random_columns(random, shape);
      Closure slow = reference_closure(algebra, base_generators, shape.base);
      SCOPED_TRACE(testing::Message() << shape.name << ", round " << round << ": "
                                      << describe(algebra, base_generators) << " -> "
                                      << slow.rows.size() << " vectors");

      test_capture::ChannelCapture capture(5, 0);
      VectorList list = make_list(shape.k, spread(base_generators, column_of));
      ArgumentStructureList structures;
      OrderProbe probe;
      ASSERT_EQ(STATUS_SUCCESS,
                generate_subpower(algebra, list, &structures, watch_order, &probe));
      EXPECT_EQ(spread(slow.rows, column_of), rows_of(list));
      EXPECT_EQ(slow.derivations, derivations_of(structures));
      ASSERT_EQ(list.count, structures.count);
      std::vector<int32_t> in_order(static_cast<size_t>(list.count));
      for (int32_t i = 0; i < list.count; ++i) in_order[static_cast<size_t>(i)] = i;
      EXPECT_EQ(in_order, probe.elements);
      EXPECT_TRUE(probe.records_right);
    }
  }
}

}  // namespace closure_test
