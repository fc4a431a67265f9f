// Censuses: numbering of the tables, and the least table of each isomorphism
// class checked against the known numbers of groupoids and against a brute-force
// closure of the classes.
#include <gtest/gtest.h>

#include <set>

#include "batch.h"

namespace {

CensusSpec spec(int32_t n, std::vector<int32_t> arities, bool iso) {
  CensusSpec s;
  s.size = n;
  s.arities = std::move(arities);
  s.up_to_isomorphism = iso;
  return s;
}

TEST(Census, TablesInLexicographicOrder) {
  CensusSpec s = spec(3, {2}, false);
  EXPECT_EQ(19683, census_count(s));
  EXPECT_EQ("000000000", census_name(s, 0));
  EXPECT_EQ("000000001", census_name(s, 1));
  EXPECT_EQ("000000010", census_name(s, 3));
  EXPECT_EQ("222222222", census_name(s, 19682));
  // The first value of the name is f(0,0), then f(1,0), f(2,0), f(0,1), ...: the
  // order of an algebra file.
  EXPECT_EQ("3\n2\n0\n0\n0\n0\n0\n0\n0\n1\n0\n", census_alg_text(s, 3));
  CensusSpec two = spec(2, {2, 1}, false);
  EXPECT_EQ(64, census_count(two));
  EXPECT_EQ("0000-01", census_name(two, 1));
  EXPECT_EQ("2\n2\n0\n0\n0\n1\n1\n1\n0\n", census_alg_text(two, 0b000110));
  EXPECT_EQ(-1, census_count(spec(4, {2}, false)));  // 4^16 is above the limit
}

// The known numbers of groupoids (magmas) up to isomorphism: 10 of order 2 and
// 3,330 of order 3; 1, 3 and 10 unary operations on 1, 2 and 3 elements.
TEST(Census, CountsUpToIsomorphism) {
  struct Case {
    int32_t n;
    std::vector<int32_t> arities;
    size_t classes;
  };
  const Case cases[] = {{1, {2}, 1}, {2, {2}, 10}, {3, {2}, 3330}, {2, {1}, 3},
                        {3, {1}, 7}, {2, {0}, 1},  {2, {1, 0}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " elements, " << c.arities.size() << " operation(s)");
    EXPECT_EQ(c.classes, census_numbers(spec(c.n, c.arities, true)).size());
  }
}

// Brute force: the orbit of every table under all permutations, computed by
// renaming the elements of the operation table directly; the kept tables must be
// exactly the least members of the orbits.
TEST(Census, LeastOfEachClassAgainstOrbits) {
  for (CensusSpec s : {spec(2, {2}, true), spec(3, {1, 1}, true), spec(3, {2}, true)}) {
    std::set<uint64_t> expected;
    std::set<uint64_t> seen;
    int32_t n = s.size;
    for (int64_t t = 0; t < census_count(s); ++t) {
      if (seen.count(static_cast<uint64_t>(t))) continue;
      std::vector<int32_t> values = census_values(s, static_cast<uint64_t>(t));
      std::vector<int32_t> perm(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) perm[static_cast<size_t>(i)] = i;
      uint64_t least = static_cast<uint64_t>(t);
      do {
        // image[p(x)...] = p(f(x...)): rename every argument and value.
        std::vector<int32_t> image(values.size());
        size_t offset = 0;
        for (int32_t arity : s.arities) {
          int64_t count = 1;
          for (int32_t i = 0; i < arity; ++i) count *= n;
          for (int64_t k = 0; k < count; ++k) {
            int64_t target = 0, weight = 1, rest = k;
            for (int32_t i = 0; i < arity; ++i, rest /= n, weight *= n) {
              target += weight * perm[static_cast<size_t>(rest % n)];
            }
            image[offset + static_cast<size_t>(target)] =
                perm[static_cast<size_t>(values[offset + static_cast<size_t>(k)])];
          }
          offset += static_cast<size_t>(count);
        }
        uint64_t number = 0;
        for (int32_t v : image)
          number = number * static_cast<uint64_t>(n) + static_cast<uint64_t>(v);
        seen.insert(number);
        least = std::min(least, number);
      } while (std::next_permutation(perm.begin(), perm.end()));
      expected.insert(least);
    }
    std::vector<uint64_t> kept = census_numbers(s);
    EXPECT_EQ(std::vector<uint64_t>(expected.begin(), expected.end()), kept);
  }
}

}  // namespace
