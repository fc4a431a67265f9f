// Algebra files: reader messages and echo, every error path, torture inputs,
// round trips through the writer, and the research algebras of the shared folder.
#include <random>
#include <sstream>

#include "data/file_test_support.h"

namespace {

using file_test::closing;
using file_test::count_of;
using file_test::DataFileTest;
using file_test::info2;
using file_test::input2;
using file_test::opening;
using file_test::read_file;
using file_test::step_line;

// Only the first line of the help, with its leading line feed, so that the tests can search for it
// or append it directly to an error line.
const char* const kFormatHelp = "\n?? HELP: Algebra file format (Vorlan's *.alg, *.lat):";
// The reader's fixed texts, handed to the shared helpers that build the expected opening and
// closing lines and check a missing file.
const file_test::ReaderTexts kTexts{.what = "algebra",
                                    .cannot_open = "Cannot open algebra file.",
                                    .description = "Algebra description:",
                                    .format_help = kFormatHelp,
                                    .end_line = "End of reading algebra."};

// The reader's opening line for the file `p` and its echo of the size and of the
// arity of f0.
std::string size_echo(const std::string& p, int32_t size, int32_t arity) {
  // Stops after the arity of f0, before its table, so a caller can append the table lines or, for
  // a failing file, whatever follows them.
  return opening(kTexts, p) + input2("Number of elements: " + std::to_string(size)) +
         input2("Reading f0. Arity is " + std::to_string(arity) + ".");
}

class AlgebraFileTest : public DataFileTest {};

// The file gives no number of operations: after the size come arity and table in turn until the
// data ends. For f0 = 0 1 1 1, row 0 shows table[0] and table[2], that is 0 1, and row 1 shows
// table[1] and table[3], that is 1 1.
TEST_F(AlgebraFileTest, EchoesSizeOperationsAndTables) {
  std::string p = make("a.alg", "2\n2\n0 1 1 1\n1\n1\n0\n");
  Algebra algebra;
  ASSERT_EQ(STATUS_SUCCESS, read_algebra(p.c_str(), algebra));
  EXPECT_EQ(1, message_depth);
  // Row i, column j of a binary table shows table[i + 2j].
  EXPECT_EQ(size_echo(p, 2, 2) + info2("      0  1 ") + info2("  0:  0  1 ") +
                info2("  1:  1  1 ") + input2("Reading f1. Arity is 1.") + info2("      0  1 ") +
                info2("   :  1  0 ") + closing(kTexts),
            log());
  ASSERT_EQ(2, algebra.size);
  ASSERT_EQ(2u, algebra.operations.size());
  EXPECT_EQ(2, algebra.operations[0].arity);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 1}), algebra.operations[0].table);
  EXPECT_EQ(1, algebra.operations[1].arity);
  EXPECT_EQ((std::vector<int32_t>{1, 0}), algebra.operations[1].table);
}

TEST_F(AlgebraFileTest, EchoesTernaryAndNullaryTables) {
  // f0 = the argument at the least significant index position: value k is k mod 2.
  // The echo's table i shows table[i + 2j + 4k], so table 0 is all 0 and table 1 all 1.
  std::string p = make("t.alg", "2\n3\n0 1 0 1 0 1 0 1\n0\n1\n");
  Algebra algebra;
  ASSERT_EQ(STATUS_SUCCESS, read_algebra(p.c_str(), algebra));
  // The number in each caption fixes the least significant index position: table 0 collects the
  // values at indices 0, 2, 4, 6 and table 1 those at 1, 3, 5, 7. A nullary operation has one
  // value and gets a value line in place of a table.
  EXPECT_EQ(size_echo(p, 2, 3) + info2("f0( , , 0)-table:") + info2("      0  1 ") +
                info2("  0:  0  0 ") + info2("  1:  0  0 ") + info2("f0( , , 1)-table:") +
                info2("      0  1 ") + info2("  0:  1  1 ") + info2("  1:  1  1 ") +
                input2("Reading f1. Arity is 0.") + info2("Value(s):  1 ") + closing(kTexts),
            log());
}

TEST_F(AlgebraFileTest, OnlySizeWarnsAndSucceeds) {
  std::string p = make("one.alg", "1\n");
  Algebra algebra;
  ASSERT_EQ(STATUS_SUCCESS, read_algebra(p.c_str(), algebra));
  EXPECT_EQ(1, algebra.size);
  EXPECT_TRUE(algebra.operations.empty());
  std::string text = log();
  size_t warning = text.find("\n ! WARNING: No operations defined in algebra.");
  ASSERT_NE(std::string::npos, warning);
  size_t help = text.find(kFormatHelp, warning);
  size_t end = text.find(closing(kTexts), warning);
  // Both searches start at the warning, so this also places the help after it. A missing help
  // gives npos and fails here, but a missing closing line would pass as the largest position,
  // hence the separate check that follows.
  EXPECT_LT(help, end);
  EXPECT_NE(std::string::npos, end);
}

// Inputs that are read successfully, with the arities and values they must give.
struct GoodCase {
  const char* name;
  const char* contents;
  int32_t size;
  std::vector<std::vector<int32_t>> tables;  // per operation: arity, then the values
};

TEST_F(AlgebraFileTest, AcceptsLayoutVariants) {
  // Line feed, carriage return or both may end a line, and blanks or empty lines may precede a
  // number. An arity whose digits run into the end of the file is dropped, even 12, which is out
  // of range; the operations before it stand. A last value needs a delimiter, but a single blank
  // will do. Arity nine on one element is a table of 1^9 = 1 value.
  const GoodCase cases[] = {
      {"lattice", "2\n2\n0\n1\n1\n1\n2\n0\n0\n0\n1\n", 2, {{2, 0, 1, 1, 1}, {2, 0, 0, 0, 1}}},
      {"crlf", "2\r\n2\r\n0\r\n1\r\n1\r\n1\r\n", 2, {{2, 0, 1, 1, 1}}},
      {"lone cr", "2\r2\r0 1 1 1\r", 2, {{2, 0, 1, 1, 1}}},
      {"blanks and empty lines", "\n  2\n\n\t1\n   1 0 \n\n", 2, {{1, 1, 0}}},
      {"dangling arity", "2\n1\n1 0\n2", 2, {{1, 1, 0}}},
      {"dangling arity digits", "2\n1\n1 0\n12", 2, {{1, 1, 0}}},
      {"trailing white space", "2\n1\n1 0\n \t\n\r\n", 2, {{1, 1, 0}}},
      {"last value then blank", "2\n1\n1 0 ", 2, {{1, 1, 0}}},
      {"two blanks between values", "2\n2\n0  1 1  1\n", 2, {{2, 0, 1, 1, 1}}},
      {"leading zeros", "0002\n01\n01\n00\n", 2, {{1, 1, 0}}},
      {"arity nine on one element", "1\n9\n0\n", 1, {{9, 0}}},
      {"nullary", "4\n0\n3\n", 4, {{0, 3}}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = make("good.alg", c.contents);
    Algebra algebra;
    ASSERT_EQ(STATUS_SUCCESS, read_algebra(p.c_str(), algebra));
    EXPECT_EQ(c.size, algebra.size);
    ASSERT_EQ(c.tables.size(), algebra.operations.size());
    for (size_t k = 0; k < c.tables.size(); ++k) {
      EXPECT_EQ(c.tables[k][0], algebra.operations[k].arity);
      // The first number of each expected row is the arity, so the values start one place later.
      EXPECT_EQ(std::vector<int32_t>(c.tables[k].begin() + 1, c.tables[k].end()),
                algebra.operations[k].table);
    }
    EXPECT_EQ(0u, count_of(log(), "\n!! "));
    message_depth = 1;
  }
}

struct BadCase {
  const char* name;
  // A std::string rather than a C string because some inputs hold zero bytes. Those are built with
  // an explicit length, 10 and 5 bytes, since construction from the bare literal would stop at the
  // first zero.
  std::string contents;
  const char* error;
};

// Every failure: the exact error line, directly followed by the format help, no
// closing line, and an empty record.
TEST_F(AlgebraFileTest, RejectsBadFilesWithExactMessages) {
  // The checks run in file order: size, arity, table size, then the values. On 10 elements arity 8
  // needs 100,000,000 values and is refused at once, while arity 7 needs exactly the permitted
  // 10,000,000 and fails only when the body runs out. Likewise 3163 squared is 10,004,569, just
  // over the limit, where 3162 squared would fit. A size too large for 32 bits is reported as
  // 2147483647, but twenty digits are refused as unreadable even when the value is 2.
  const BadCase cases[] = {
      {"zero bytes", "", "Error reading size of algebra (bad delimiter?)."},
      {"size without line end", "2", "Error reading size of algebra (bad delimiter?)."},
      {"blank after size", "2 \n1\n1 0\n", "Error reading size of algebra (bad delimiter?)."},
      {"comma after size", "2,\n", "Error reading size of algebra (bad delimiter?)."},
      {"negative size", "-2\n", "Error reading size of algebra (bad delimiter?)."},
      {"twenty digits", "00000000000000000002\n", "Error reading size of algebra (bad delimiter?)."},
      {"binary", std::string("\x7f" "ELF\x02\x01\x00\x00\xff\xfe", 10),
       "Error reading size of algebra (bad delimiter?)."},
      {"size zero", "0\n", "Illegal algebra size 0 (should be in [1, 9999])."},
      {"size too big", "10000\n", "Illegal algebra size 10000 (should be in [1, 9999])."},
      {"size beyond 32 bits", "99999999999\n",
       "Illegal algebra size 2147483647 (should be in [1, 9999])."},
      {"blank after arity", "2\n1 \n1 0\n", "Error reading arity of operation (bad delimiter?)."},
      {"letter arity", "3\nx\n", "Error reading arity of operation (bad delimiter?)."},
      {"binary after size", std::string("2\n\0\0\0", 5),
       "Error reading arity of operation (bad delimiter?)."},
      {"arity ten", "2\n10\n", "Illegal arity 10 (should be in [0, 9])."},
      {"too many values", "10\n8\n", "(Algebra size)^(arity) too big."},
      {"square of 3163", "3163\n2\n", "(Algebra size)^(arity) too big."},
      {"comma after value", "2\n2\n0 1 1,1\n", "Error reading value of operation (bad delimiter?)."},
      {"tab after value", "2\n2\n0 1\t1 1\n", "Error reading value of operation (bad delimiter?)."},
      {"value at end of file", "2\n2\n0 1 1 1", "Error reading value of operation (bad delimiter?)."},
      {"truncated table", "2\n2\n0 1\n", "Error reading value of operation (bad delimiter?)."},
      {"truncated second table", "2\n1\n1 0\n2\n0 1\n1",
       "Error reading value of operation (bad delimiter?)."},
      {"huge table, short body", "10\n7\n1\n2\n", "Error reading value of operation (bad delimiter?)."},
      {"value equal to size", "3\n1\n0 3 1\n", "Illegal operation value 3 (should be in [0, 2])."},
      {"value in second operation", "2\n1\n1 0\n2\n0 1 2 1\n",
       "Illegal operation value 2 (should be in [0, 1])."},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must show exactly one error, so the messages of the case before have to go first.
    capture_.reset();
    std::string p = make("bad.alg", c.contents);
    Algebra algebra;
    EXPECT_EQ(STATUS_FAILURE, read_algebra(p.c_str(), algebra));
    // The record must be empty even where the size, or a whole first operation, had been read
    // before the failure, so a caller cannot pick up half an algebra.
    EXPECT_EQ(0, algebra.size);
    EXPECT_TRUE(algebra.operations.empty());
    file_test::expect_single_error(log(), c.error, kFormatHelp, kTexts.end_line);
  }
}

// Arity 8 on 2 elements asks for 256 values and the file holds two. The table of f0 is already in
// the log by then, while f1 shows its arity line and no part of its table.
TEST_F(AlgebraFileTest, EchoStopsAtTheFailingOperation) {
  std::string p = make("a.alg", "2\n1\n1 0\n8\n0 1\n");
  Algebra algebra;
  ASSERT_EQ(STATUS_FAILURE, read_algebra(p.c_str(), algebra));
  std::string expected = size_echo(p, 2, 1) + info2("      0  1 ") + info2("   :  1  0 ") +
                         input2("Reading f1. Arity is 8.") +
                         "\n!! Error reading value of operation (bad delimiter?)." + kFormatHelp;
  // Only the front of the log is compared, because the format help goes on after its first line.
  EXPECT_EQ(expected, log().substr(0, expected.size()));
}

TEST_F(AlgebraFileTest, MissingFileGivesDescriptionHelp) {
  Algebra algebra;
  // The lambda gives read_algebra the one-argument form that the shared check expects, with the
  // record bound from outside.
  expect_missing_file(kTexts, [&](const char* p) { return read_algebra(p, algebra); },
                      "absent.alg", 7);
  EXPECT_EQ(2, message_depth);  // a failing reader leaves its section open
}

// On Linux a directory can be opened for reading although reads from it fail, so the refusal may
// come later than for a missing file. The test therefore asks for one error line and leaves its
// wording open.
TEST_F(AlgebraFileTest, DirectoryIsABadFileNotACrash) {
  Algebra algebra;
  EXPECT_EQ(STATUS_FAILURE, read_algebra(dir_.c_str(), algebra));
  EXPECT_TRUE(algebra.operations.empty());
  EXPECT_EQ(1u, count_of(log(), "\n!! "));
}

TEST_F(AlgebraFileTest, LargestTableIsAllowed) {
  // Arity 7 on 10 elements: exactly 10,000,000 values.
  std::string contents = "10\n7\n";
  // Ten million values of two bytes each plus the five bytes of the header make 20,000,005, so the
  // text grows without being moved.
  contents.reserve(20000010);
  for (int32_t k = 0; k < MAX_TABLE; ++k) {
    // The last digit of the index is a legal value on 10 elements and a single character. It also
    // makes the final entry predictable: index 9999999 must hold 9.
    contents += static_cast<char>('0' + k % 10);
    contents += '\n';
  }
  std::string p = make("big.alg", contents);
  verbosity = 1;  // keep the ten million echoed values out of the log
  Algebra algebra;
  ASSERT_EQ(STATUS_SUCCESS, read_algebra(p.c_str(), algebra));
  ASSERT_EQ(1u, algebra.operations.size());
  ASSERT_EQ(static_cast<size_t>(MAX_TABLE), algebra.operations[0].table.size());
  EXPECT_EQ(9, algebra.operations[0].table[9999999]);
  EXPECT_EQ(opening(kTexts, p) + closing(kTexts), log());
  // The verbosity is a global, and the echo tests need level 2 to see the tables.
  verbosity = 2;
}

// Random algebras with a fixed seed: the writer's text is the size, then per
// operation its arity and its values in index order, one number per line; reading
// it back gives the same record.
TEST_F(AlgebraFileTest, WriteThenReadGivesTheSameAlgebra) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Algebra algebra;
    // Sizes are 1 to 5 and arities 0 to 3, so a table has at most 125 values. A round may also
    // draw no operations; its file is then just the size, which the reader accepts with a warning.
    algebra.size = 1 + static_cast<int32_t>(random() % 5);
    std::ostringstream text;
    text << algebra.size << "\n";
    int32_t operations = static_cast<int32_t>(random() % 4);
    for (int32_t k = 0; k < operations; ++k) {
      Operation operation;
      operation.arity = static_cast<int32_t>(random() % 4);
      text << operation.arity << "\n";
      for (int32_t i = 0; i < bounded_power(algebra.size, operation.arity); ++i) {
        // The remainder keeps each value below the size, as the reader demands. The expected text
        // is built alongside the table, independently of the writer.
        operation.table.push_back(static_cast<int32_t>(random() % algebra.size));
        text << operation.table.back() << "\n";
      }
      algebra.operations.push_back(operation);
    }
    // Every round uses the same path, so the writer must replace the previous contents completely;
    // leftovers of a longer file would show in the text comparison.
    std::string p = path("round.alg");
    ASSERT_EQ(STATUS_SUCCESS, write_algebra(p.c_str(), algebra));
    EXPECT_EQ(text.str(), read_file(p));
    Algebra back;
    ASSERT_EQ(STATUS_SUCCESS, read_algebra(p.c_str(), back));
    EXPECT_EQ(algebra.size, back.size);
    ASSERT_EQ(algebra.operations.size(), back.operations.size());
    for (size_t k = 0; k < back.operations.size(); ++k) {
      EXPECT_EQ(algebra.operations[k].arity, back.operations[k].arity);
      EXPECT_EQ(algebra.operations[k].table, back.operations[k].table);
    }
    message_depth = 1;
  }
}

TEST_F(AlgebraFileTest, WriterStepLineAndNullaryLayout) {
  Algebra algebra{3, {Operation{0, {2}}}};
  std::string p = path("c.alg");
  ASSERT_EQ(STATUS_SUCCESS, write_algebra(p.c_str(), algebra));
  EXPECT_EQ("3\n0\n2\n", read_file(p));
  // A successful write logs its step line and nothing more, unlike the reader, which opens and
  // closes a section.
  EXPECT_EQ(step_line("algebra", p), log());
}

TEST_F(AlgebraFileTest, WriterFailures) {
  Algebra algebra{2, {Operation{1, {1, 0}}}};
  expect_writer_failures([&](const char* p) { return write_algebra(p, algebra); }, "algebra",
                         "no/such/dir/x.alg");

  capture_.reset();
  // The first operation is valid and the second would need 10^8 values. Its table can stay empty
  // because the size must be refused before any of its values are looked up.
  Algebra too_big{10, {Operation{1, std::vector<int32_t>(10, 0)}, Operation{8, {}}}};
  std::string p = path("big.alg");
  EXPECT_EQ(STATUS_FAILURE, write_algebra(p.c_str(), too_big));
  EXPECT_EQ(step_line("algebra", p) + "\n!! Cannot write algebra: (size)^(arity) too big.", log());
  EXPECT_TRUE(file_test::directory_entries(dir_).empty());  // no partial file left
}

// The research algebras load with the sizes and arities listed in facts.tsv, and
// writing them back reproduces each file byte for byte.
TEST_F(AlgebraFileTest, SharedResearchAlgebrasLoadAndRoundTrip) {
  // The folder comes from the environment, so without it the test is skipped. A folder whose list
  // cannot be had is a failure instead.
  const file_test::ResearchAlgebras research = file_test::research_algebras();
  if (research.folder.empty()) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  ASSERT_TRUE(research.listed);
  int checked = 0;
  // Keeps the echoed tables of several hundred algebras out of the log, which is searched for
  // error lines at the end.
  verbosity = 1;
  for (const file_test::ResearchFacts& row : research.rows) {
    SCOPED_TRACE(row.name);
    // Folder and name are joined without a separator, so the folder must already end in a slash.
    std::string file = research.folder + row.name + ".alg";
    Algebra algebra;
    ASSERT_EQ(STATUS_SUCCESS, read_algebra(file.c_str(), algebra));
    EXPECT_EQ(std::stoi(row.size), algebra.size);
    // Joins the arities with commas in file order, the form in which the list gives them: a binary
    // operation followed by a unary one reads "2,1".
    std::string read_arities;
    for (const Operation& operation : algebra.operations) {
      if (!read_arities.empty()) read_arities += ",";
      read_arities += std::to_string(operation.arity);
    }
    EXPECT_EQ(row.arities, read_arities);
    std::string copy = path("copy.alg");
    ASSERT_EQ(STATUS_SUCCESS, write_algebra(copy.c_str(), algebra));
    // Equality of the bytes also requires the shared files to be in the writer's own layout, one
    // number per line, since the reader accepts others that would come back changed.
    EXPECT_EQ(read_file(file), read_file(copy));
    message_depth = 1;
    ++checked;
  }
  verbosity = 2;
  // Guards against a list that is empty or cut short, with which the loop would pass without
  // checking much.
  EXPECT_GT(checked, 400);
  EXPECT_EQ(0u, count_of(log(), "\n!! "));
}

}  // namespace
