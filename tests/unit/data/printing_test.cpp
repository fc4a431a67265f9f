// Unit tests of the printers: vectors, sets, partitions and operation tables, the
// exact bytes they add to the log and the fragments the host receives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/data.h"
#include "run/capture.h"

namespace {

using test_capture::ChannelCapture;

// Runs each printer under a capture object built from a message depth, a verbosity and, where
// given, a run mode, then compares what was written. Most tests look at the log alone; one also
// checks the separate pieces handed to the host. Printers continue the current line, so the output
// of consecutive calls is compared as one string. Tables are the exception, since they start new
// lines through the message prefix that info() rebuilds.
struct VectorCase {
  std::vector<int32_t> entries;
  const char* vector_text;
  const char* set_text;
};

// Entries are padded to two columns, and wider ones such as -3 or 123 simply take more room. The
// empty case still prints both brackets.
const VectorCase kVectorCases[] = {
    {{5}, "( 5)", "{ 5}"},
    {{0, 1, 12}, "( 0, 1,12)", "{ 0, 1,12}"},
    {{-3, 123, 9999}, "(-3,123,9999)", "{-3,123,9999}"},
    {{}, "()", "{}"},
};

TEST(PrintVector, ContinuesTheLine) {
  for (const VectorCase& c : kVectorCases) {
    SCOPED_TRACE(c.vector_text);
    for (int32_t mode : {RUN_MODE_HOST, RUN_MODE_CONSOLE}) {
      ChannelCapture capture(2, 2, mode);  // depth 2: the log only
      print_vector(static_cast<int32_t>(c.entries.size()), c.entries.data());
      print_set(static_cast<int32_t>(c.entries.size()), c.entries.data());
      // No line feed or blank may come between the two calls.
      EXPECT_EQ(std::string(c.vector_text) + c.set_text, capture.log());
    }
  }
}

TEST(PrintVector, HostReceivesOneFragmentPerPiece) {
  ChannelCapture capture(0, 2, RUN_MODE_HOST);
  const int32_t v[] = {0, 1, 12};
  print_vector(3, v);
  // The opening bracket is a piece of its own, while the closing one travels with the last entry.
  EXPECT_EQ((std::vector<std::string>{"(", " 0,", " 1,", "12)"}), test_capture::host_results);
  EXPECT_TRUE(test_capture::host_progress.empty());
  EXPECT_EQ("( 0, 1,12)", capture.results());
}

TEST(PrintVector, NothingBelowTheVerbosity) {
  // Depth 3 lies beyond verbosity 2, so all four printers must stay silent in every channel.
  ChannelCapture capture(3, 2, RUN_MODE_HOST);
  const int32_t v[] = {1, 2};
  print_vector(2, v);
  print_set(2, v);
  print_partition(2, v);
  print_operation_table(2, 2, 0, 1, v);
  EXPECT_EQ("", capture.log());
  EXPECT_EQ("", capture.results());
  EXPECT_TRUE(test_capture::host_results.empty());
  EXPECT_TRUE(test_capture::host_progress.empty());
}

TEST(PrintPartition, TextAndBlockCount) {
  ChannelCapture capture(2, 2, RUN_MODE_CONSOLE);
  const int32_t three_blocks[] = {0, 1, 0, 3, 3};
  print_partition(5, three_blocks);
  std::vector<int32_t> zero(12);
  for (int32_t i = 0; i < 12; ++i) zero[i] = i;
  print_partition(12, zero.data());
  // The block count is padded to two columns as well, hence "( 3" but "(12".
  EXPECT_EQ("|0-2|1|3-4| ( 3 block(s))|0|1|2|3|4|5|6|7|8|9|10|11| (12 block(s))", capture.log());
}

// What msg_info writes at depth 0: a line feed, its three blanks and the text.
std::string info(const std::string& text) { return "\n   " + text; }

struct TableCase {
  const char* name;
  int32_t n, number, arity;
  std::vector<int32_t> table;
  std::string expected;
};

// The binary and ternary entries equal their own index, so the output shows which position was
// read. In the ternary case with heading value k, row i and column j show table[k + 2*i + 4*j]:
// for k = 1, row 1 gives 3 and 7. Arity four has no grid and is listed like the nullary value.
const TableCase kTableCases[] = {
    {"nullary on four elements", 4, 0, 0, {2}, info("Value(s): ") + " 2 "},
    {"unary", 3, 1, 1, {2, 0, 1}, info("     ") + " 0  1  2 " + info("   : ") + " 2  0  1 "},
    // Row i, column j shows table[i + n*j]: the first argument picks the row.
    {"binary",
     2,
     2,
     2,
     {0, 1, 2, 3},
     info("     ") + " 0  1 " + info("  0: ") + " 0  2 " + info("  1: ") + " 1  3 "},
    {"ternary",
     2,
     5,
     3,
     {0, 1, 2, 3, 4, 5, 6, 7},
     info("f5( , , 0)-table:") + info("     ") + " 0  1 " + info("  0: ") + " 0  4 " +
         info("  1: ") + " 2  6 " + info("f5( , , 1)-table:") + info("     ") + " 0  1 " +
         info("  0: ") + " 1  5 " + info("  1: ") + " 3  7 "},
    {"arity four",
     2,
     3,
     4,
     {0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0},
     info("Value(s): ") + " 0  1  1  0  1  0  0  1  1  0  0  1  0  1  1  0 "},
    {"wide values",
     12,
     0,
     1,
     {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
     info("     ") + " 0  1  2  3  4  5  6  7  8  9 10 11 " + info("   : ") +
         "11 10  9  8  7  6  5  4  3  2  1  0 "},
};

TEST(PrintOperationTable, Layouts) {
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(0, 2, RUN_MODE_HOST);
    print_operation_table(static_cast<int32_t>(c.table.size()), c.n, c.number, c.arity,
                          c.table.data());
    EXPECT_EQ(c.expected, capture.log());
  }
}

// A row longer than one gathered fragment gives the same bytes in console mode as
// the piece-by-piece host mode, and the same as the value-by-value layout.
TEST(PrintOperationTable, LongRowsKeepTheirBytes) {
  std::vector<int32_t> table(2500);
  // At depth 2 the line start carries two dots before the text.
  std::string expected = "\n . .   Value(s): ";
  for (size_t k = 0; k < table.size(); ++k) {
    // The values run from 0 to 999, so pieces of three and of four bytes are mixed and a row
    // cannot be cut at a fixed multiple.
    table[k] = static_cast<int32_t>((k * 37) % 1000);
    char piece[16];
    snprintf(piece, sizeof piece, "%2d ", table[k]);
    expected += piece;
  }
  for (int32_t mode : {RUN_MODE_CONSOLE, RUN_MODE_HOST}) {
    SCOPED_TRACE(mode);
    ChannelCapture capture(2, 2, mode);
    // The length argument decides how much is printed: 2500 values, although n = 1000 and arity 5
    // would describe far more.
    print_operation_table(static_cast<int32_t>(table.size()), 1000, 0, 5, table.data());
    EXPECT_EQ(expected, capture.log());
  }
}

}  // namespace
