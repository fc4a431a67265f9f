// Congruence-list files: the two-pass reader with its echo, least-element
// normalisation, length constraints, every error path and torture inputs; the
// writer's block-number layout; round trips; the congruences of the research
// algebras.
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "data/brute_forms.h"
#include "data/file_test_support.h"

namespace {

using brute_forms::block_numbers;
using brute_forms::least_elements;
using file_test::count_of;
using file_test::DataFileTest;
using file_test::info2;
using file_test::input2;
using file_test::read_file;

const char* const kFormatHelp = "\n?? HELP: Congruence-list file format (Vorlan's *.con, *.pri):";


class ConListFileTest : public DataFileTest {};

TEST_F(ConListFileTest, EchoesCountAndPartitionsInLeastElementForm) {
  std::string p = make("c.con", "3,0\n,0,1,0\n,2,2,0\n");
  ConList list;
  ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), list, 0));
  std::string expected = "\n . [ Reading conlist file `" + p + "'." +
                         input2("The number of congruences is 2.") +
                         info2("C  0: |0-2|1| ( 2 block(s))") +
                         info2("C  1: |0-1|2| ( 2 block(s))") +
                         "\n . ] End of reading congruences.";
  EXPECT_EQ(expected, log());
  EXPECT_EQ(1, message_depth);
  EXPECT_EQ(2, list.count);
  EXPECT_EQ(3, list.length);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 0, 0, 2}), list.data);
}

TEST_F(ConListFileTest, LineOneOnlyWarnsAndSucceeds) {
  std::string p = make("c.con", "4,0\n");
  ConList list;
  ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), list, 4));
  std::string expected = "\n . [ Reading conlist file `" + p + "'." +
                         input2("The number of congruences is 0.") +
                         "\n ! WARNING: No congruences in the file, is this OK?" +
                         "\n . ] End of reading congruences.";
  EXPECT_EQ(expected, log());
  EXPECT_EQ(0, list.count);
  EXPECT_EQ(4, list.length);
}

struct GoodCase {
  const char* name;
  const char* contents;
  int32_t expected;
  int32_t count, length;
  std::vector<int32_t> data;
  bool longer;  // "Conlist file longer than expected."
};

TEST_F(ConListFileTest, AcceptsLayoutVariants) {
  const GoodCase cases[] = {
      {"writer layout", "3,0\n,0,1,0\n,0,1,1\n", 0, 2, 3, {0, 1, 0, 0, 1, 1}, false},
      {"text after comma ignored", "3,anything, 7 at all\n,2,2,0\n", 0, 1, 3, {0, 0, 2}, false},
      {"nothing after comma", "2,\n,1,1\n", 2, 1, 2, {0, 0}, false},
      {"white space before entries", "3,0\n, 0,\t1,  0\n", 0, 1, 3, {0, 1, 0}, false},
      {"crlf", "3,0\r\n,0,0,1\r\n,1,0,1\r\n", 3, 2, 3, {0, 0, 2, 0, 1, 0}, false},
      {"last line without line end", "3,0\n,0,0,0\n,0,1,2", 0, 1, 3, {0, 0, 0}, true},
      {"one element", "1,0\n,0\n,0\n", 1, 2, 1, {0, 0}, false},
      {"at least two", "3,0\n,2,1,0\n", -2, 1, 3, {0, 1, 2}, false},
      {"above 9999 when at least", "10000,0\n", -1, 0, 10000, {}, false},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    capture_.reset();
    std::string p = make("good.con", c.contents);
    ConList list;
    ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), list, c.expected));
    EXPECT_EQ(c.count, list.count);
    EXPECT_EQ(c.length, list.length);
    EXPECT_EQ(c.data, list.data);
    std::string text = log();
    EXPECT_EQ(0u, count_of(text, "\n!! "));
    EXPECT_EQ(c.longer ? 1u : 0u, count_of(text, "\n ! WARNING: Conlist file longer than expected."));
  }
}

struct BadCase {
  const char* name;
  std::string contents;
  int32_t expected;
  const char* error;
};

TEST_F(ConListFileTest, RejectsBadFilesWithExactMessages) {
  const BadCase cases[] = {
      {"zero bytes", "", 0, "Error reading length of con-vectors (bad delimiter?)."},
      {"length without comma", "3\n,0,0,0\n", 0, "Error reading length of con-vectors (bad delimiter?)."},
      {"binary", std::string("\xff\xfe\0\0", 4), 0,
       "Error reading length of con-vectors (bad delimiter?)."},
      {"length zero", "0,0\n", 0, "Illegal length 0 of congruences (should be in [1, 9999])."},
      {"length above 9999", "10000,0\n", 0, "Illegal length 10000 of congruences (should be in [1, 9999])."},
      {"length not the expected", "4,0\n,0,0,0,0\n", 3, "Illegal length 4 of congruences (should be 3)."},
      {"length below the least", "4,0\n", -5, "Illegal length 4 of congruences (should be at least 5)."},
      {"line one without line end", "3,0", 0, "Unexpected EOF when reading congruence-file."},
      {"empty line at end", "3,0\n,0,0,0\n\n", 0, "Line 3 of the conlist file must start with `,'."},
      // The second pass skips the first physical line, which here is empty.
      {"empty line before line 1", "\n3,0\n,0,0,0\n", 0, "Line 2 of the conlist file must start with `,'."},
      {"no leading comma", "3,0\n0,0,0\n", 0, "Line 2 of the conlist file must start with `,'."},
      {"blank before leading comma", "3,0\n ,0,0,0\n", 0, "Line 2 of the conlist file must start with `,'."},
      {"continued line", "3,0\n, 0,\t1,\n 0\n", 0, "Line 3 of the conlist file must start with `,'."},
      {"binary body", std::string("3,0\n\x01\x02\n", 7), 0,
       "Line 2 of the conlist file must start with `,'."},
      {"entry out of range", "3,0\n,0,0,3\n", 0, "Illegal entry 3 of a congruence (should be in [0, 2])."},
      {"entry out of range later", "2,0\n,0,1\n,2,0\n", 0,
       "Illegal entry 2 of a congruence (should be in [0, 1])."},
      {"too few entries", "3,0\n,0,0\n", 0, "Error reading congruences (bad delimiter?)."},
      {"blank before comma", "3,0\n, 5 , 1\n", 0, "Error reading congruences (bad delimiter?)."},
      {"comma after last entry", "3,0\n,0,0,0,\n", 0, "Error reading congruence vectors (bad delimiter?)."},
      {"blank after last entry", "3,0\n,0,0,0 \n", 0, "Error reading congruence vectors (bad delimiter?)."},
      {"huge length, short body", "2000000000,0\n,0,0\n", -1, "Error reading congruences (bad delimiter?)."},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    capture_.reset();
    std::string p = make("bad.con", c.contents);
    ConList list;
    EXPECT_EQ(STATUS_FAILURE, read_conlist(p.c_str(), list, c.expected));
    EXPECT_EQ(0, list.count);
    EXPECT_TRUE(list.data.empty());
    file_test::expect_single_error(log(), c.error, kFormatHelp, "End of reading congruences.");
  }
}

TEST_F(ConListFileTest, TenMillionLinesAreTooMany) {
  std::string contents = "1,0\n" + std::string(10000000, '\n');
  std::string p = make("many.con", contents);
  ConList list;
  EXPECT_EQ(STATUS_FAILURE, read_conlist(p.c_str(), list, 0));
  std::string text = log();
  EXPECT_NE(std::string::npos,
            text.find(std::string("\n!! Illegal number 10000000 of congruences (should be in [0, "
                                  "9999999]).") + kFormatHelp));
  EXPECT_EQ(std::string::npos, text.find("The number of congruences is"));
}

TEST_F(ConListFileTest, HugeLengthDoesNotAllocateTheDeclaredSize) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "an address-space limit does not combine with the address sanitizer";
#endif
  // A million short lines under a length of two billion: 8e15 bytes if trusted.
  std::string contents = "2000000000,0\n";
  for (int i = 0; i < 1000000; ++i) contents += ",0\n";
  std::string p = make("wide.con", contents);
  rlimit old_limit;
  ASSERT_EQ(0, getrlimit(RLIMIT_AS, &old_limit));
  rlimit limit = old_limit;
  limit.rlim_cur = rlim_t{4} << 30;
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limit));
  ConList list;
  StatusCode rc = read_conlist(p.c_str(), list, -1);
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &old_limit));
  EXPECT_EQ(STATUS_FAILURE, rc);
  EXPECT_NE(std::string::npos,
            log().find("\n!! Error reading congruences (bad delimiter?)."));
}

TEST_F(ConListFileTest, MissingFileGivesDescriptionHelp) {
  param_line_number = 9;
  std::string p = path("absent.con");
  ConList list;
  EXPECT_EQ(STATUS_FAILURE, read_conlist(p.c_str(), list, 0));
  std::string expected = "\n . [ Reading conlist file `" + p + "'." +
                         "\n!! Cannot open conlist file."
                         "\n   Line 9 of the current parameter file."
                         "\n?? HELP: Congruence-list description:";
  EXPECT_EQ(expected, log().substr(0, expected.size()));
}

TEST_F(ConListFileTest, WriterUsesBlockNumbersAndKeepsTheList) {
  ConList list{2, 3, {0, 1, 0, 0, 1, 1}};
  std::string p = path("out.con");
  ASSERT_EQ(STATUS_SUCCESS, write_conlist(p.c_str(), list));
  EXPECT_EQ("3,0\n,0,1,0\n,0,1,1\n", read_file(p));
  EXPECT_EQ("\n . o Writing congruence(s) to `" + p + "'.", log());

  // {0, 2}{1, 3} in least-element form is (0, 1, 0, 1); its block numbers are the same
  // here, while {0}{1, 2}{3} = (0, 1, 1, 3) becomes (0, 1, 1, 2).
  ConList more{2, 4, {0, 1, 0, 1, 0, 1, 1, 3}};
  ASSERT_EQ(STATUS_SUCCESS, write_conlist(p.c_str(), more));
  EXPECT_EQ("4,0\n,0,1,0,1\n,0,1,1,2\n", read_file(p));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1, 0, 1, 1, 3}), more.data);

  ConList empty{0, 5, {}};
  ASSERT_EQ(STATUS_SUCCESS, write_conlist(p.c_str(), empty));
  EXPECT_EQ("5,0\n", read_file(p));
}

TEST_F(ConListFileTest, WriteThenReadGivesTheSamePartitions) {
  std::mt19937 random(4242);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    capture_.reset();
    ConList list;
    list.length = 1 + static_cast<int32_t>(random() % 7);
    list.count = 1 + static_cast<int32_t>(random() % 5);
    std::string text = std::to_string(list.length) + ",0\n";
    for (int32_t k = 0; k < list.count; ++k) {
      std::vector<int32_t> labels;
      for (int32_t i = 0; i < list.length; ++i) {
        labels.push_back(static_cast<int32_t>(random() % list.length));
      }
      for (int32_t entry : least_elements(labels)) list.data.push_back(entry);
      for (int32_t entry : block_numbers(labels)) {
        text += ',';
        text += std::to_string(entry);
      }
      text += "\n";
    }
    std::string p = path("round.con");
    ASSERT_EQ(STATUS_SUCCESS, write_conlist(p.c_str(), list));
    EXPECT_EQ(text, read_file(p));
    ConList back;
    ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), back, list.length));
    EXPECT_EQ(list.count, back.count);
    EXPECT_EQ(list.length, back.length);
    EXPECT_EQ(list.data, back.data);
    EXPECT_EQ(0u, count_of(log(), "\n ! WARNING: "));
  }
}

TEST_F(ConListFileTest, ArbitraryLabelsAreNormalised) {
  std::mt19937 random(99);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    capture_.reset();
    int32_t n = 1 + static_cast<int32_t>(random() % 8);
    std::vector<int32_t> labels;
    std::string text = std::to_string(n) + ",0\n";
    for (int32_t i = 0; i < n; ++i) {
      labels.push_back(static_cast<int32_t>(random() % n));
      text += ',';
      text += std::to_string(labels.back());
    }
    std::string p = make("labels.con", text + "\n");
    ConList list;
    ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), list, 0));
    EXPECT_EQ(least_elements(labels), list.data);
  }
}

TEST_F(ConListFileTest, WriterFailures) {
  ConList list{1, 2, {0, 0}};
  std::string nowhere = path("missing/x.con");
  EXPECT_EQ(STATUS_FAILURE, write_conlist(nowhere.c_str(), list));
  EXPECT_EQ("\n . o Writing congruence(s) to `" + nowhere + "'.\n!! Cannot open output file.", log());
  capture_.reset();
  EXPECT_EQ(STATUS_FAILURE, write_conlist("/dev/full", list));
  EXPECT_EQ("\n . o Writing congruence(s) to `/dev/full'.\n!! Error writing file.", log());
}

// Every congruence of each research algebra, turned into a congruence-list file,
// reads back as the same partitions and as many as facts.tsv lists.
TEST_F(ConListFileTest, SharedResearchCongruencesLoad) {
  const char* shared = std::getenv("TESQ_SHARED_DIR");
  if (shared == nullptr) GTEST_SKIP() << "TESQ_SHARED_DIR is not set";
  std::string folder = std::string(shared) + "/algebras/";
  std::ifstream facts(folder + "facts.tsv");
  ASSERT_TRUE(facts.good());
  std::string line;
  std::getline(facts, line);
  verbosity = 1;
  int checked = 0;
  while (std::getline(facts, line)) {
    std::istringstream fields(line);
    std::string name, size, arities, congruences;
    std::getline(fields, name, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, arities, '\t');
    std::getline(fields, congruences, '\t');
    SCOPED_TRACE(name);
    std::ifstream cons(folder + name + ".cons");
    ASSERT_TRUE(cons.good());
    std::string text = size + ",0\n";
    std::vector<int32_t> expected;
    std::string vector_line;
    while (std::getline(cons, vector_line)) {
      std::istringstream entries(vector_line);
      std::vector<int32_t> labels;
      int32_t entry;
      while (entries >> entry) {
        labels.push_back(entry);
        text += ',';
        text += std::to_string(entry);
      }
      text += "\n";
      for (int32_t e : least_elements(labels)) expected.push_back(e);
    }
    std::string p = make("research.con", text);
    ConList list;
    ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), list, std::stoi(size)));
    EXPECT_EQ(std::stoi(congruences), list.count);
    EXPECT_EQ(expected, list.data);
    message_depth = 1;
    ++checked;
  }
  verbosity = 2;
  EXPECT_GT(checked, 400);
}

}  // namespace
