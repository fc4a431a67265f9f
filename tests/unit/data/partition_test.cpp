// Unit tests of the partition helpers: the two normal forms, the text form, the
// zero and one partitions and the list of pairs.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "data/brute_forms.h"
#include "data/data.h"
#include "run/capture.h"

namespace {

using test_capture::ChannelCapture;

using brute_forms::block_numbers;
using brute_forms::least_elements;

// Checks partitions stored as label arrays, where elements with equal labels share a block. Fixed
// tables pin down the two normal forms and the text. Random labels are then compared with slow
// reference versions, and large arrays test running time and the response to a stop request. The
// last tests build the zero and one partitions and expand partitions into lists of pairs, where a
// capture object collects the error lines for comparison.
struct FormCase {
  const char* name;
  std::vector<int32_t> labels, least, blocks;
};

// Only equality of labels matters, not their values. In the first case the blocks are {0, 1, 3}
// and {2, 4}, so the least elements are 0 and 2 and the block numbers 0 and 1. The third case
// separates the two forms: its third block starts at element 3, which gives 3 in one form and 2 in
// the other.
const FormCase kFormCases[] = {
    {"arbitrary labels", {7, 7, -1, 7, -1}, {0, 0, 2, 0, 2}, {0, 0, 1, 0, 1}},
    {"already least elements", {0, 0, 2, 0, 2}, {0, 0, 2, 0, 2}, {0, 0, 1, 0, 1}},
    {"block numbers", {0, 1, 1, 2, 0}, {0, 1, 1, 3, 0}, {0, 1, 1, 2, 0}},
    {"zero partition", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"reversed labels", {3, 2, 1, 0}, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"one partition", {5, 5, 5}, {0, 0, 0}, {0, 0, 0}},
    {"single element", {-9}, {0}, {0}},
    {"extreme labels", {INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0}, {0, 1, 0, 1, 4}, {0, 1, 0, 1, 2}},
    {"labels beyond n", {40000, 3, 40000, 3}, {0, 1, 0, 1}, {0, 1, 0, 1}},
};

TEST(PartitionForms, Cases) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.name);
    // Both helpers overwrite their argument, so each one gets its own copy of the labels.
    std::vector<int32_t> least = c.labels, blocks = c.labels;
    to_least_elements(static_cast<int32_t>(least.size()), least.data());
    to_block_numbers(static_cast<int32_t>(blocks.size()), blocks.data());
    EXPECT_EQ(c.least, least);
    EXPECT_EQ(c.blocks, blocks);
  }
  to_least_elements(0, nullptr);  // nothing to do
  to_block_numbers(0, nullptr);
}

// Narrow labels take the table, wide ones the scan; both must agree with the
// definitions.
TEST(PartitionForms, AgreeWithBruteForceOnRandomLabels) {
  // The fixed seed repeats the same labels on every run, so a reported round can be reproduced.
  std::mt19937 random(2024);
  for (int round = 0; round < 400; ++round) {
    const int32_t n = 1 + static_cast<int32_t>(random() % 40);
    // This is an upper bound on the number of blocks: two values may coincide, and a value may
    // never be drawn.
    const int32_t blocks = 1 + static_cast<int32_t>(random() % n);
    std::vector<int32_t> values(static_cast<size_t>(blocks));
    for (int32_t& value : values) {
      // Even rounds draw from -20 to 29, so small negative labels occur; odd rounds use the whole
      // 32-bit range.
      value = (round % 2 == 0) ? static_cast<int32_t>(random() % 50) - 20
                               : static_cast<int32_t>(random());
    }
    std::vector<int32_t> labels(static_cast<size_t>(n));
    for (int32_t& label : labels) label = values[random() % values.size()];
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<int32_t> least = labels, numbered = labels;
    to_least_elements(n, least.data());
    to_block_numbers(n, numbered.data());
    ASSERT_EQ(least_elements(labels), least);
    ASSERT_EQ(block_numbers(labels), numbered);
  }
}

TEST(PartitionForms, LargeSetWithNarrowLabels) {
  const int32_t n = 20000;  // more elements than the relabelling table, labels below 10000
  std::vector<int32_t> labels(n);
  // Neighbours share a label and the labels fall from 9999 to 0: elements 0 and 1 get 9999,
  // elements 2 and 3 get 9998. The least element of the block of i is therefore i - (i % 2).
  for (int32_t i = 0; i < n; ++i) labels[i] = (n - 1 - i) / 2;
  std::vector<int32_t> least = labels;
  to_least_elements(n, least.data());
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(i - (i % 2), least[i]) << i;
}

// Sets above 9999 elements (congruence-list files of any length are read when at
// least a given length is asked for) carry labels too wide for the table: they must
// still take near-linear time, not one scan of the prefix per element.
TEST(PartitionForms, LargeSetWithWideLabelsIsFast) {
  const int32_t n = 200000;
  std::vector<int32_t> pairs(n), distinct(n);
  for (int32_t i = 0; i < n; ++i) {
    // The factor 3 raises the largest label to 3 * 99999 = 299997 while elements 2k and 2k + 1
    // stay paired.
    pairs[i] = 3 * ((n - 1 - i) / 2);
    // With all labels different, a scan of the prefix for each element would need about 2 * 10^10
    // comparisons, far more than the time limit below allows.
    distinct[i] = n - 1 - i;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<int32_t> least = pairs, numbered = pairs, zero = distinct;
  to_least_elements(n, least.data());
  to_block_numbers(n, numbered.data());
  to_least_elements(n, zero.data());
  std::string text;
  // The raw descending labels are passed here, so the formatter has to find the blocks itself;
  // there are n of them.
  EXPECT_EQ(n, format_partition(n, distinct.data(), text));
  // The time is taken before the checking loop, so the assertions do not count towards the limit.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(i - (i % 2), least[i]) << i;
    ASSERT_EQ(i / 2, numbered[i]) << i;
    ASSERT_EQ(i, zero[i]) << i;
  }
  EXPECT_EQ("|0|1|2|", text.substr(0, 7));
  EXPECT_LT(seconds, 2.0);
}

struct TextCase {
  std::vector<int32_t> labels;
  const char* text;
  int32_t blocks;
};

// Blocks are listed by their least element, not by label. In the last case label 1 comes first
// because it holds elements 0, 2 and 5, followed by label 0 with 1, 3 and 6.
const TextCase kTextCases[] = {
    {{0, 0, 0}, "|0-1-2|", 1},
    {{0, 1, 2}, "|0|1|2|", 3},
    {{0, 1, 0, 3, 3}, "|0-2|1|3-4|", 3},
    {{9, 4, 9, -2, -2}, "|0-2|1|3-4|", 3},
    {{0}, "|0|", 1},
    {{1, 0, 1, 0, 2, 1, 0, 2, 3, 4, 5, 11}, "|0-2-5|1-3-6|4-7|8|9|10|11|", 7},
};

TEST(FormatPartition, TextAndBlockCount) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    // The old content must be replaced, not extended.
    std::string text = "old";
    EXPECT_EQ(c.blocks,
              format_partition(static_cast<int32_t>(c.labels.size()), c.labels.data(), text));
    EXPECT_EQ(c.text, text);
  }
  std::string empty;
  // With no elements there are no blocks, and the text is the single opening bar.
  EXPECT_EQ(0, format_partition(0, nullptr, empty));
  EXPECT_EQ("|", empty);
}

// A partition of 200,000 elements (a product congruence may have 10,000,000) is
// cut short by a stop request with -21; one of a set of at most 9999 elements is
// always formatted in full.
TEST(FormatPartition, StopRequestCutsOnlyAHugePartitionShort) {
  std::vector<int32_t> huge(200000);
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = static_cast<int32_t>(i % 3);
  std::vector<int32_t> largest_set(9999, 0);
  std::string huge_text, set_text;
  // The flag is global, so it is raised only around the two calls and put back before the results
  // are checked; left raised, it would reach later tests.
  stop_flag.store(STOP_REQUESTED);
  const int32_t huge_rc = format_partition(200000, huge.data(), huge_text);
  const int32_t set_rc = format_partition(9999, largest_set.data(), set_text);
  stop_flag.store(STOP_RUN);
  EXPECT_EQ(STATUS_INTERRUPTED, huge_rc);
  // All 9999 labels are 0, so a complete result is one block, and its text must still end with the
  // closing bar.
  EXPECT_EQ(1, set_rc);
  EXPECT_EQ(0u, set_text.find("|0-1-2-"));
  EXPECT_EQ('|', set_text.back());
}

TEST(ZeroAndOnePartition, EntriesAndSizeLimits) {
  Partition zero{4, {}};
  ASSERT_EQ(STATUS_SUCCESS, make_zero_partition(zero));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), zero.entries);
  Partition one{3, {}};
  ASSERT_EQ(STATUS_SUCCESS, make_one_partition(one));
  EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), one.entries);
  Partition nothing{0, {}};
  EXPECT_EQ(STATUS_SUCCESS, make_zero_partition(nothing));
  EXPECT_TRUE(nothing.entries.empty());
  Partition largest{MAX_SET_SIZE, {}};
  EXPECT_EQ(STATUS_SUCCESS, make_one_partition(largest));
  EXPECT_EQ(size_t{MAX_SET_SIZE}, largest.entries.size());

  // These are the nearest sizes outside the accepted range on either side.
  for (int32_t size : {10000, -1}) {
    SCOPED_TRACE(size);
    ChannelCapture capture(0, 9);
    Partition zero_bad{size, {}}, one_bad{size, {}};
    EXPECT_EQ(STATUS_FAILURE, make_zero_partition(zero_bad));
    EXPECT_EQ(STATUS_FAILURE, make_one_partition(one_bad));
    EXPECT_TRUE(zero_bad.entries.empty());
    EXPECT_TRUE(one_bad.entries.empty());
    const std::string line =
        "\n!! Illegal algebra size " + std::to_string(size) + " (should be in [0, 9999]).";
    // Both functions report the same line, so the log holds it twice.
    EXPECT_EQ(line + line, capture.log());
  }
}

// Copies the flat list into rows so that it can be compared with the expected pairs by ==.
std::vector<std::vector<int32_t>> pairs_of(const VectorList& list) {
  std::vector<std::vector<int32_t>> rows;
  for (int32_t k = 0; k < list.count; ++k)
    rows.push_back({vector_at(list, k)[0], vector_at(list, k)[1]});
  return rows;
}

// Every pair (i, j) with equal entries, in lexicographic order.
std::vector<std::vector<int32_t>> brute_pairs(const std::vector<int32_t>& entries) {
  std::vector<std::vector<int32_t>> rows;
  // The pairs include (i, i) and both orders of i and j, so a block of b elements contributes b *
  // b rows.
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = 0; j < entries.size(); ++j)
      if (entries[i] == entries[j])
        rows.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j)});
  return rows;
}

TEST(PartitionToPairs, OneCongruenceOnThreeElements) {
  VectorList list;
  ASSERT_EQ(STATUS_SUCCESS, partition_to_pairs(list, Partition{3, {0, 0, 0}}));
  EXPECT_EQ(2, list.length);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{
                {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}),
            pairs_of(list));
}

TEST(PartitionToPairs, AgreesWithBruteForce) {
  std::mt19937 random(77);
  for (int round = 0; round < 100; ++round) {
    // The size runs from 0 to 11, so the empty partition can occur too.
    const int32_t n = static_cast<int32_t>(random() % 12);
    std::vector<int32_t> entries(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) entries[i] = static_cast<int32_t>(random() % (i + 1));
    // The drawn entries need not be in normal form. For example {0, 0, 1} becomes {0, 0, 2},
    // because label 1 first appears at element 2.
    to_least_elements(n, entries.data());
    SCOPED_TRACE(testing::Message() << "round " << round);
    VectorList list{5, 9, {1, 2, 3}};  // replaced, whatever it held
    ASSERT_EQ(STATUS_SUCCESS, partition_to_pairs(list, Partition{n, entries}));
    EXPECT_EQ(2, list.length);
    EXPECT_EQ(list.data.size(), static_cast<size_t>(list.count) * 2);
    ASSERT_EQ(brute_pairs(entries), pairs_of(list));
  }
}

TEST(PartitionToPairs, TooManyPairsIsTheListLimit) {
  ChannelCapture capture(0, 9);
  VectorList list;
  // The size itself is legal for a partition; only the number of pairs is too large. 3162 elements
  // would give 9998244 pairs, which is within the limit.
  Partition one{3163, {}};  // 3163^2 = 10,004,569 pairs
  ASSERT_EQ(STATUS_SUCCESS, make_one_partition(one));
  EXPECT_EQ(STATUS_FAILURE, partition_to_pairs(list, one));
  EXPECT_EQ(0, list.count);
  EXPECT_TRUE(list.data.empty());
  // The message names the first count beyond the limit, not the full number of pairs.
  EXPECT_EQ("\n!! Illegal number 10000000 of vectors (should be in [0, 9999999]).", capture.log());
}

}  // namespace
