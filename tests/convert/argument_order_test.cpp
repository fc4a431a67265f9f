// The argument-order conversion checked against brute force: on random small
// algebras (fixed seed), the .ua value sequence is built by enumerating argument
// tuples directly (last argument fastest) and evaluating the table by its index
// rule; the reader must recover the table from it and the writer must produce it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "convert.h"
#include "test_support.h"

namespace {

// The values of `operation` for every tuple in lexicographic order.
std::vector<int32_t> lexicographic_values(int32_t n, const Operation& operation) {
  int64_t count = 1;
  for (int32_t i = 0; i < operation.arity; ++i) count *= n;
  std::vector<int32_t> values;
  for (int64_t k = 0; k < count; ++k) {
    std::vector<int64_t> args(static_cast<size_t>(operation.arity));
    int64_t rest = k;
    for (int32_t i = operation.arity - 1; i >= 0; --i) {
      args[i] = rest % n;
      rest /= n;
    }
    int64_t index = 0, weight = 1;
    for (int32_t i = 0; i < operation.arity; ++i, weight *= n) index += args[i] * weight;
    values.push_back(operation.table[static_cast<size_t>(index)]);
  }
  return values;
}

Algebra random_algebra(std::mt19937& random) {
  Algebra algebra;
  algebra.size = static_cast<int32_t>(random() % 4) + 1;
  int operations = static_cast<int>(random() % 4);
  for (int k = 0; k < operations; ++k) {
    Operation operation;
    operation.arity = static_cast<int32_t>(random() % 4);
    int64_t count = 1;
    for (int32_t i = 0; i < operation.arity; ++i) count *= algebra.size;
    for (int64_t v = 0; v < count; ++v) {
      operation.table.push_back(static_cast<int32_t>(random() % algebra.size));
    }
    algebra.operations.push_back(operation);
  }
  return algebra;
}

// A .ua text with the rows made from the brute-force sequence; every r attribute
// is "[9]" to show that it is not read.
std::string brute_force_ua(const Algebra& algebra) {
  std::string text = "<algebra><basicAlgebra><cardinality>" + std::to_string(algebra.size) +
                     "</cardinality><operations>\n";
  for (const Operation& operation : algebra.operations) {
    text += "<op><opSymbol><arity>" + std::to_string(operation.arity) +
            "</arity></opSymbol><opTable><intArray>";
    std::vector<int32_t> values = lexicographic_values(algebra.size, operation);
    size_t row_length = operation.arity == 0 ? 1 : static_cast<size_t>(algebra.size);
    for (size_t k = 0; k < values.size(); ++k) {
      if (k % row_length == 0) text += "<row r=\"[9]\">";
      text += std::to_string(values[k]);
      text += (k + 1) % row_length == 0 ? "</row>\n" : " , ";
    }
    text += "</intArray></opTable></op>\n";
  }
  return text + "</operations></basicAlgebra></algebra>\n";
}

// Every value inside <row> elements of `text`, in order.
std::vector<int32_t> row_values(const std::string& text) {
  std::vector<int32_t> values;
  for (size_t at = text.find("<row"); at != std::string::npos; at = text.find("<row", at)) {
    size_t begin = text.find('>', at) + 1;
    size_t end = text.find("</row>", begin);
    std::string row = text.substr(begin, end - begin);
    for (size_t k = 0; k < row.size();) {
      size_t comma = row.find(',', k);
      if (comma == std::string::npos) comma = row.size();
      values.push_back(std::stoi(row.substr(k, comma - k)));
      k = comma + 1;
    }
    at = end;
  }
  return values;
}

TEST(ArgumentOrder, RandomAlgebrasAgainstBruteForce) {
  std::mt19937 random(20261222);
  convert_test::ScratchDir scratch;
  for (int round = 0; round < 300; ++round) {
    Algebra algebra = random_algebra(random);
    SCOPED_TRACE(format_alg_text(algebra));
    std::string path = scratch.file("random.ua");
    convert_test::write_text(path, brute_force_ua(algebra));
    std::vector<NamedAlgebra> algebras;
    ASSERT_EQ(STATUS_SUCCESS, read_ua_file(path.c_str(), algebras));
    ASSERT_EQ(1u, algebras.size());
    EXPECT_EQ(format_alg_text(algebra), format_alg_text(algebras[0].algebra));

    std::vector<int32_t> expected;
    for (const Operation& operation : algebra.operations) {
      std::vector<int32_t> values = lexicographic_values(algebra.size, operation);
      expected.insert(expected.end(), values.begin(), values.end());
    }
    EXPECT_EQ(expected, row_values(format_ua_text("random", algebra)));
  }
}

}  // namespace
