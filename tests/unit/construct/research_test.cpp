// The constructions on the research algebras of the shared collection, each with
// the list of all its congruences: for a congruence theta the map x -> block of x
// must be a homomorphism onto A/theta; for congruences theta, psi the product
// congruence theta x psi on A x A must be a congruence, with |A/theta| * |A/psi|
// blocks. Every check is mathematics, not a recorded output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>

#include "construct/construct.h"
#include "construct/fixtures.h"
#include "run/capture.h"

using test_capture::ChannelCapture;

namespace {

std::string algebra_folder() {
  const char* research = std::getenv("TESQ_RESEARCH_DIR");
  return research == nullptr ? std::string() : std::string(research);
}

std::vector<std::string> algebra_names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".alg") == 0) {
      names.push_back(name.substr(0, name.size() - 4));
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The congruences of a .cons file: one block-number vector per line.
std::vector<std::vector<int32_t>> read_congruences(const std::string& path) {
  std::vector<std::vector<int32_t>> congruences;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<int32_t> entries;
    int32_t v;
    while (fields >> v) entries.push_back(v);
    if (!entries.empty()) congruences.push_back(entries);
  }
  return congruences;
}

int64_t largest_table(const Algebra& algebra, int32_t n) {
  int64_t largest = 0;
  for (const Operation& operation : algebra.operations) {
    largest = std::max(largest, construct_test::table_size(n, operation.arity));
  }
  return largest;
}

// True when block[f(x)] = F(block[x]) for every operation and tuple: theta is
// compatible and F is the factor.
bool factor_map_is_homomorphism(const Algebra& a, const std::vector<int32_t>& block,
                                const Algebra& f) {
  for (size_t j = 0; j < a.operations.size(); ++j) {
    const int32_t r = a.operations[j].arity;
    for (int64_t t = 0; t < construct_test::table_size(a.size, r); ++t) {
      std::vector<int32_t> blocks;
      for (int32_t x : construct_test::tuple_of(t, a.size, r)) {
        blocks.push_back(block[static_cast<size_t>(x)]);
      }
      int32_t image = block[static_cast<size_t>(a.operations[j].table[static_cast<size_t>(t)])];
      if (image != construct_test::evaluate(f.operations[j], f.size, blocks)) return false;
    }
  }
  return true;
}

int32_t block_count(const std::vector<int32_t>& block) {
  return 1 + *std::max_element(block.begin(), block.end());
}

// Reads each research algebra of `folder` and calls check(name, a), each inside a
// channel capture of its own; stops at the first fatal failure.
template <class Check>
void for_each_research_algebra(const std::string& folder, Check check) {
  for (const std::string& name : algebra_names(folder)) {
    ChannelCapture capture(9, 0);
    Algebra a;
    ASSERT_EQ(STATUS_SUCCESS, read_algebra((folder + "/" + name + ".alg").c_str(), a)) << name;
    check(name, a);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

TEST(ResearchAlgebras, FactorsByEveryCongruence) {
  const std::string folder = algebra_folder();
  if (folder.empty()) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  int checked = 0;
  auto check = [&](const std::string& name, const Algebra& a) {
    std::vector<std::vector<int32_t>> congruences = read_congruences(folder + "/" + name + ".cons");
    if (largest_table(a, a.size) * static_cast<int64_t>(congruences.size()) > 4000000) return;
    for (const std::vector<int32_t>& theta : congruences) {
      SCOPED_TRACE(name);
      ASSERT_EQ(static_cast<size_t>(a.size), theta.size());
      Algebra f;
      ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(a, theta.data(), f));
      ASSERT_EQ(block_count(theta), f.size);
      ASSERT_TRUE(factor_map_is_homomorphism(a, theta, f));
      ++checked;
    }
  };
  ASSERT_NO_FATAL_FAILURE(for_each_research_algebra(folder, check));
  EXPECT_GT(checked, 1000);
}

TEST(ResearchAlgebras, ProductCongruencesOfTheSquare) {
  const std::string folder = algebra_folder();
  if (folder.empty()) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  int checked = 0;
  auto check = [&](const std::string& name, const Algebra& a) {
    if (a.size > 12 || largest_table(a, a.size * a.size) > 30000) return;
    std::vector<std::vector<int32_t>> congruences = read_congruences(folder + "/" + name + ".cons");
    std::vector<Algebra> components = {a, a};
    VectorList universe;
    universe.length = 2;
    Algebra square;
    ASSERT_EQ(STATUS_SUCCESS, build_product_algebra(components, universe, square)) << name;
    // The first and the last congruence of the sorted list, and one from the middle.
    std::vector<size_t> picks = {0, congruences.size() / 2, congruences.size() - 1};
    for (size_t p : picks) {
      for (size_t q : picks) {
        SCOPED_TRACE(name);
        std::vector<Partition> thetas(2);
        for (int32_t i = 0; i < 2; ++i) {
          thetas[static_cast<size_t>(i)] =
              construct_test::make_partition(congruences[i == 0 ? p : q]);
          to_least_elements(a.size, thetas[static_cast<size_t>(i)].entries.data());
        }
        std::vector<int32_t> product;
        ASSERT_EQ(STATUS_SUCCESS, product_congruence(universe, thetas.data(), product));
        std::vector<int32_t> block = product;
        to_block_numbers(square.size, block.data());
        ASSERT_EQ(block_count(congruences[p]) * block_count(congruences[q]), block_count(block));
        Algebra f;
        ASSERT_EQ(STATUS_SUCCESS, build_factor_algebra(square, product.data(), f));
        ASSERT_TRUE(factor_map_is_homomorphism(square, block, f));
        ++checked;
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(for_each_research_algebra(folder, check));
  EXPECT_GT(checked, 500);
}
