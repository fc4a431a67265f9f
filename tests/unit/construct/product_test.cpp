// Products of similar algebras: tables checked element by element, the universe
// order, the similarity check, closedness, the size limit, first-match numbering,
// and a cross-check against a naive product on random small algebras.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "construct/construct.h"
#include "construct/fixtures.h"
#include "run/capture.h"

using construct_test::make_algebra;
using construct_test::make_list;
using construct_test::make_operation;
using construct_test::row_of;
using test_capture::ChannelCapture;

namespace {

// A = ({0,1}; not, and), B = ({0,1,2}; successor mod 3, max).
std::vector<Algebra> two_components() {
  // Both components list the unary operation first and the binary one second. The product pairs
  // operations by position, so this order and the arities must match between them.
  std::vector<Algebra> components;
  components.push_back(
      make_algebra(2, {make_operation(1, {1, 0}), make_operation(2, {0, 0, 0, 1})}));
  // The max table is indexed by x + 3y: the entry for x = 1, y = 2 is at index 7 and holds 2.
  components.push_back(make_algebra(
      3, {make_operation(1, {1, 2, 0}), make_operation(2, {0, 1, 2, 1, 1, 2, 2, 2, 2})}));
  return components;
}

bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// build_product_algebra of `components` with the vector length 1, expected to
// fail: the log it leaves.
std::string refused_product_log(const std::vector<Algebra>& components) {
  // Only the vector length is set, so the list of vectors starts empty. EXPECT rather than ASSERT
  // is used because a fatal assertion cannot return from a function that returns a value.
  ChannelCapture capture(1, 2);
  VectorList universe;
  universe.length = 1;
  Algebra product;
  EXPECT_EQ(STATUS_FAILURE, build_product_algebra(components, universe, product));
  return capture.log();
}

}  // namespace

TEST(BuildProductAlgebra, TwoComponentsElementByElement) {
  ChannelCapture capture(1, 2);
  std::vector<Algebra> components = two_components();
  VectorList universe;
  // With only the length set, the call fills the list with the whole product, here 2 * 3 = 6
  // vectors. The tests that pass a filled list get the algebra on just those vectors.
  universe.length = 2;
  Algebra product;
  ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, universe, product));
  ASSERT_EQ(6, universe.count);
  const std::vector<std::vector<int32_t>> order = {{0, 0}, {0, 1}, {0, 2},
                                                   {1, 0}, {1, 1}, {1, 2}};
  // The last coordinate varies fastest, so (a, b) is element 3a + b. The expected tables below are
  // written in this numbering.
  for (int32_t e = 0; e < 6; ++e) EXPECT_EQ(order[static_cast<size_t>(e)], row_of(universe, e));
  EXPECT_EQ(6, product.size);
  ASSERT_EQ(2u, product.operations.size());
  // (a, b) -> (1 - a, b + 1 mod 3).
  EXPECT_EQ(1, product.operations[0].arity);
  // For example (0,0) goes to (1,1), which is element 4, and (1,2) goes to (0,0), which is element
  // 0.
  EXPECT_EQ((std::vector<int32_t>{4, 5, 3, 1, 2, 0}), product.operations[0].table);
  // (a, b) * (c, d) = (a and c, max(b, d)); index x + 6y, listed by y.
  EXPECT_EQ(2, product.operations[1].arity);
  // For example x = (1,1) is element 4 and y = (1,0) is element 3. Their value is (1 and 1, max(1,
  // 0)) = (1,1), so index 4 + 6 * 3 = 22 holds 4.
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1, 2,  // y = (0,0)
                                  1, 1, 2, 1, 1, 2,  // y = (0,1)
                                  2, 2, 2, 2, 2, 2,  // y = (0,2)
                                  0, 1, 2, 3, 4, 5,  // y = (1,0)
                                  1, 1, 2, 4, 4, 5,  // y = (1,1)
                                  2, 2, 2, 5, 5, 5}),
            product.operations[1].table);
}

TEST(BuildProductAlgebra, ThreeComponentsWithUnaryAndNullary) {
  ChannelCapture capture(1, 2);
  std::vector<Algebra> components;
  components.push_back(make_algebra(2, {make_operation(1, {1, 0}), make_operation(0, {1})}));
  components.push_back(make_algebra(3, {make_operation(1, {1, 2, 0}), make_operation(0, {2})}));
  components.push_back(make_algebra(2, {make_operation(1, {0, 1}), make_operation(0, {0})}));
  VectorList universe;
  universe.length = 3;
  Algebra product;
  ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, universe, product));
  ASSERT_EQ(12, universe.count);
  // Three coordinates show that the order is lexicographic throughout: the third steps first, then
  // the second, and the last row holds the largest entry of each component.
  EXPECT_EQ((std::vector<int32_t>{0, 0, 1}), row_of(universe, 1));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0}), row_of(universe, 2));
  EXPECT_EQ((std::vector<int32_t>{1, 2, 1}), row_of(universe, 11));
  ASSERT_EQ(2u, product.operations.size());
  // Element 6a + 2b + c -> (1 - a, b + 1 mod 3, c).
  EXPECT_EQ((std::vector<int32_t>{8, 9, 10, 11, 6, 7, 2, 3, 4, 5, 0, 1}),
            product.operations[0].table);
  // The constant is the vector of the constants, (1, 2, 0) = element 10.
  EXPECT_EQ(0, product.operations[1].arity);
  EXPECT_EQ((std::vector<int32_t>{10}), product.operations[1].table);
}

TEST(BuildProductAlgebra, OneComponentIsACopy) {
  ChannelCapture capture(1, 2);
  std::vector<Algebra> components;
  // The binary table is 2(x + y) mod 3, for example 2 * (2 + 2) mod 3 = 2 at index 2 + 3 * 2 = 8.
  components.push_back(make_algebra(
      3, {make_operation(2, {0, 2, 1, 2, 1, 0, 1, 0, 2}), make_operation(0, {1})}));
  VectorList universe;
  universe.length = 1;
  Algebra product;
  ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, universe, product));
  ASSERT_EQ(3, universe.count);
  for (int32_t e = 0; e < 3; ++e) EXPECT_EQ(std::vector<int32_t>{e}, row_of(universe, e));
  EXPECT_EQ(3, product.size);
  ASSERT_EQ(2u, product.operations.size());
  // With one component the vector (e) has number e, so translating values into element numbers
  // changes nothing and the tables must come out equal.
  EXPECT_EQ(components[0].operations[0].table, product.operations[0].table);
  EXPECT_EQ(components[0].operations[1].table, product.operations[1].table);
}

TEST(BuildProductAlgebra, ClosedSubsetNumbersByFirstPlace) {
  ChannelCapture capture(1, 2);
  // not x identity: (0,0) and (1,0) swap. The list repeats (0,0) at the end; values
  // equal to it must name its first place, 0.
  std::vector<Algebra> components;
  components.push_back(make_algebra(2, {make_operation(1, {1, 0})}));
  components.push_back(make_algebra(3, {make_operation(1, {0, 1, 2})}));
  VectorList universe = make_list(2, {{0, 0}, {1, 0}, {0, 0}});
  Algebra product;
  ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, universe, product));
  // The size is the length of the list, not the number of distinct vectors, so the repeated (0,0)
  // counts as an element with table entries of its own.
  EXPECT_EQ(3, product.size);
  // Elements 0 and 2 are both (0,0) and go to (1,0), which is at place 1. Element 1 goes to (0,0),
  // found at places 0 and 2, and must be given as 0.
  EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), product.operations[0].table);
}

TEST(BuildProductAlgebra, SubsetNotClosedIsRefused) {
  struct Case {
    const char* name;
    size_t kept_operation;  // 0 the unary, 1 the binary operations
    std::vector<std::vector<int32_t>> rows;
  };
  const Case kCases[] = {
      // (1,1) -> (0,2) is missing.
      {"unary leaves the set", 0, {{0, 0}, {1, 1}}},
      // Closed under (1,1)*(0,2) = (0,2), but (0,0)*(1,1) = (0,1) is missing.
      {"binary leaves the set", 1, {{0, 0}, {1, 1}, {0, 2}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(1, 2);
    std::vector<Algebra> components = two_components();
    for (Algebra& a : components) {
      // Each component keeps just the operation under test, so a refusal can only come from that
      // one. Both keep the same position, which leaves them similar.
      Operation kept = a.operations[c.kept_operation];
      a.operations = {kept};
    }
    VectorList universe = make_list(2, c.rows);
    Algebra product;
    EXPECT_EQ(STATUS_FAILURE, build_product_algebra(components, universe, product));
    // A refused product must not leave a partly filled operation behind, even when the first
    // tuples had values inside the set.
    EXPECT_TRUE(product.operations.empty());
    EXPECT_EQ("\n!! The given set of vectors is not a subuniverse.", capture.log());
  }
}

TEST(BuildProductAlgebra, MissingConstantIsRefused) {
  ChannelCapture capture(1, 2);
  std::vector<Algebra> components;
  components.push_back(make_algebra(2, {make_operation(0, {1})}));
  components.push_back(make_algebra(2, {make_operation(0, {0})}));
  // The constant of the product is (1,0), which this list lacks. A nullary operation has no
  // arguments, but its value must still lie in the set.
  VectorList universe = make_list(2, {{0, 0}, {1, 1}});
  Algebra product;
  EXPECT_EQ(STATUS_FAILURE, build_product_algebra(components, universe, product));
  EXPECT_TRUE(contains(capture.log(), "The given set of vectors is not a subuniverse."));
  // Here (1,0) is at place 1, so the constant becomes 1. The same product object is used again
  // after the refusal, and the earlier failure must not affect it.
  VectorList closed = make_list(2, {{0, 0}, {1, 0}});
  ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, closed, product));
  EXPECT_EQ((std::vector<int32_t>{1}), product.operations[0].table);
}

TEST(BuildProductAlgebra, DissimilarComponentsAreRefused) {
  struct Case {
    const char* name;
    std::vector<int32_t> first, second;  // arities of the two components
  };
  const Case kCases[] = {
      {"second has more operations", {1}, {1, 2}},
      {"first has more operations", {1, 2}, {1}},
      {"arity differs", {1, 2}, {1, 1}},
      {"only the second has operations", {}, {0}},
  };
  std::mt19937 random(7);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(1, 2);
    std::vector<Algebra> components;
    // Both components have two elements, so the cases differ only in the arities. What the random
    // tables hold does not matter for the expected refusal.
    components.push_back(construct_test::random_algebra(random, 2, c.first));
    components.push_back(construct_test::random_algebra(random, 2, c.second));
    VectorList universe;
    universe.length = 2;
    Algebra product;
    EXPECT_EQ(STATUS_FAILURE, build_product_algebra(components, universe, product));
    EXPECT_TRUE(product.operations.empty());
    EXPECT_TRUE(contains(capture.log(), "\n!! Algebras must be similar to form product."));
  }
}

TEST(BuildProductAlgebra, NoOperationsGiveAnAlgebraWithout) {
  ChannelCapture capture(1, 2);
  std::vector<Algebra> components = {make_algebra(2, {}), make_algebra(3, {})};
  VectorList universe;
  universe.length = 2;
  Algebra product;
  ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, universe, product));
  // The size comes from the number of vectors, 2 * 3 = 6, so it must be set even though there is
  // no operation to compute.
  EXPECT_EQ(6, product.size);
  EXPECT_TRUE(product.operations.empty());
}

TEST(BuildProductAlgebra, SizeLimit) {
  struct Case {
    std::vector<int32_t> sizes;
    StatusCode expected;
    const char* message;
  };
  // The first two cases lie on either side of the limit: 99 * 101 = 9999 is the largest size
  // allowed, and 100 * 100 = 10000 is one too many.
  const Case kCases[] = {
      {{99, 101}, STATUS_SUCCESS, ""},
      {{100, 100}, STATUS_FAILURE, "\n!! Illegal size 10000 of product (should be in [0, 9999])."},
      // Beyond the vector limit the enumeration refuses before the size test.
      {{9999, 9999},
       STATUS_FAILURE,
       "\n!! Illegal number 99980001 of vectors (should be in [0, 9999999])."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.sizes[0] << " x " << c.sizes[1]);
    ChannelCapture capture(1, 2);
    std::vector<Algebra> components;
    // A nullary operation has a single table entry at any size, so the table limit cannot
    // interfere. A binary one on 9999 elements would exceed 10,000,000 entries.
    for (int32_t s : c.sizes) components.push_back(make_algebra(s, {make_operation(0, {0})}));
    VectorList universe;
    universe.length = 2;
    Algebra product;
    StatusCode rc = build_product_algebra(components, universe, product);
    EXPECT_EQ(c.expected, rc);
    // The literal 9999 below fits because the first case is the only one that succeeds. The
    // message of a case is compared only when the product is refused.
    if (rc == STATUS_SUCCESS) {
      EXPECT_EQ(9999, product.size);
      EXPECT_EQ((std::vector<int32_t>{0}), product.operations[0].table);
    } else {
      EXPECT_EQ(c.message, capture.log());
      EXPECT_TRUE(product.operations.empty());
    }
  }
}

TEST(BuildProductAlgebra, TableTooBig) {
  // 3163 elements: the square exceeds 10,000,000.
  std::vector<Algebra> components = {make_algebra(3163, {make_operation(2, {})})};
  // 3163 is the least size that goes over: 3162^2 = 9,998,244 but 3163^2 = 10,004,569. The size
  // itself is below 9999, so the table is what gets refused. The component gets its full table, so
  // its own data has the right length.
  components[0].operations[0].table.assign(3163u * 3163u, 0);
  EXPECT_EQ("\n!! (Algebra size)^(arity) too big.", refused_product_log(components));
}

TEST(BuildProductAlgebra, NoComponentsAreRefused) {
  EXPECT_EQ("\n!! A product needs at least one component.", refused_product_log({}));
}

// The naive product: every value vector computed coordinate by coordinate and
// found by a linear search.
TEST(BuildProductAlgebra, AgreesWithNaiveProductOnRandomAlgebras) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 200; ++round) {
    ChannelCapture capture(3, 0);
    const int32_t k = 1 + round % 3;
    // Three components have at most 3 elements each, which keeps the product at 27 elements before
    // repeats. With sizes up to 4 it could reach 64, and a ternary table would need 64^3 = 262,144
    // entries.
    std::uniform_int_distribution<int32_t> pick(1, k == 3 ? 3 : 4);
    std::vector<int32_t> arities;
    // The arities rotate with the round: round 2 gives 2, 3, 0 and round 3 gives 3, 0, 1, 2. All
    // components get the same list, since they must be similar.
    for (int32_t j = 0; j < 1 + round % 4; ++j) arities.push_back((round + j) % 4);
    std::vector<Algebra> components;
    for (int32_t i = 0; i < k; ++i) {
      components.push_back(construct_test::random_algebra(random, pick(random), arities));
    }
    // The whole product, in a shuffled order with some vectors repeated.
    VectorList whole;
    whole.length = k;
    std::vector<int32_t> sizes;
    for (const Algebra& a : components) sizes.push_back(a.size);
    ASSERT_EQ(STATUS_SUCCESS, enumerate_product(whole, sizes.data()));
    std::vector<int32_t> order(static_cast<size_t>(whole.count));
    for (int32_t e = 0; e < whole.count; ++e) order[static_cast<size_t>(e)] = e;
    std::shuffle(order.begin(), order.end(), random);
    // Up to three more copies of the first vector go to the end. Values equal to it must still be
    // numbered 0, its first place.
    for (int32_t extra = 0; extra < round % 4; ++extra) order.push_back(order[0]);
    VectorList universe;
    universe.length = k;
    for (int32_t e : order) {
      const int32_t* v = vector_at(whole, e);
      universe.data.insert(universe.data.end(), v, v + k);
      // The count must grow with the data, since the list holds count * length entries. Being
      // filled, the list is taken in this shuffled order and not enumerated afresh.
      ++universe.count;
    }
    Algebra product;
    ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, universe, product));
    std::string fixture;
    for (const Algebra& a : components) fixture += construct_test::algebra_text(a) + "--\n";
    SCOPED_TRACE(fixture);
    // This count includes the repeated vectors, so the tables have n^r entries and the tuples hold
    // places in the shuffled list.
    const int32_t n = universe.count;
    for (size_t j = 0; j < arities.size(); ++j) {
      const int32_t r = arities[j];
      // For a constant the table size is 1 and the tuple is empty, so the loop runs once and
      // compares the vector of the component constants.
      for (int64_t t = 0; t < construct_test::table_size(n, r); ++t) {
        std::vector<int32_t> tuple = construct_test::tuple_of(t, n, r);
        std::vector<int32_t> value(static_cast<size_t>(k));
        for (int32_t i = 0; i < k; ++i) {
          std::vector<int32_t> arguments;
          // The tuple holds product elements; component i sees only coordinate i of each, and its
          // table is then read with its own size, not with n.
          for (int32_t x : tuple) arguments.push_back(vector_at(universe, x)[i]);
          value[static_cast<size_t>(i)] = construct_test::evaluate(
              components[static_cast<size_t>(i)].operations[j], sizes[static_cast<size_t>(i)],
              arguments);
        }
        // The list contains the whole product, so every value vector is found. The linear search
        // gives the first match, which is the numbering the product must use for repeated vectors.
        ASSERT_EQ(find_vector(value.data(), universe),
                  product.operations[j].table[static_cast<size_t>(t)])
            << "operation " << j << " entry " << t;
      }
    }
  }
}
