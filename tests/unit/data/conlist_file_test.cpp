// Congruence-list files: the two-pass reader with its echo, least-element
// normalisation, length constraints, every error path and torture inputs; the
// writer's block-number layout; round trips; the congruences of the research
// algebras.
#include <fstream>
#include <random>
#include <sstream>

#include "data/brute_forms.h"
#include "data/file_test_support.h"

namespace {

using brute_forms::block_numbers;
using brute_forms::least_elements;
using file_test::DataFileTest;
using file_test::info2;
using file_test::input2;

// The refusal tests below expect this title directly after the error line, so it opens with its
// own line feed and carries no error text.
const char* const kFormatHelp = "\n?? HELP: Congruence-list file format (Vorlan's *.con, *.pri):";
// Bundles the reader and writer under test with the texts the shared helpers look for, so each
// test passes only its own contents and results. A change to a message in the reader or writer has
// to be matched here or in the cases below.
const file_test::ListFile<ConList> kFile{
    .read = read_conlist, .write = write_conlist, .extension = ".con",
    .longer = "Conlist file longer than expected.",
    .texts = {.what = "conlist file", .cannot_open = "Cannot open conlist file.",
              .description = "Congruence-list description:", .format_help = kFormatHelp,
              .end_line = "End of reading congruences."}};

// Adds nothing to the base fixture; it gives these tests a suite name of their own, while make,
// path, log and capture_ are inherited.
class ConListFileTest : public DataFileTest {};

TEST_F(ConListFileTest, EchoesCountAndPartitionsInLeastElementForm) {
  // In the second vector (2,2,0), label 2 first occurs at place 0 and label 0 at place 2, so the
  // stored form is (0,0,2) and the echo shows |0-1|2|. The raw labels never reach the record.
  expect_echo(kFile, {"two", "3,0\n,0,1,0\n,2,2,0\n", 0, 2, 3, {0, 1, 0, 0, 0, 2}, false},
              input2("The number of congruences is 2.") + info2("C  0: |0-2|1| ( 2 block(s))") +
                  info2("C  1: |0-1|2| ( 2 block(s))"));
}

TEST_F(ConListFileTest, LineOneOnlyWarnsAndSucceeds) {
  expect_echo(kFile, {"none", "4,0\n", 4, 0, 4, {}, false},
              input2("The number of congruences is 0.") +
                  "\n ! WARNING: No congruences in the file, is this OK?");
}

// The limit of each case is the length expected.
TEST_F(ConListFileTest, AcceptsLayoutVariants) {
  // A limit of 0 takes any length up to 9999, a positive one demands exactly that length, and a
  // negative one sets only a lower bound: -2 accepts 3, and -1 accepts 10000. In "last line
  // without line end" there are two line feeds, hence one congruence; the unfinished ",0,1,2" is
  // left out and the closing true marks that case.
  expect_accepted(kFile, {
      {"writer layout", "3,0\n,0,1,0\n,0,1,1\n", 0, 2, 3, {0, 1, 0, 0, 1, 1}, false},
      {"text after comma ignored", "3,anything, 7 at all\n,2,2,0\n", 0, 1, 3, {0, 0, 2}, false},
      {"nothing after comma", "2,\n,1,1\n", 2, 1, 2, {0, 0}, false},
      {"white space before entries", "3,0\n, 0,\t1,  0\n", 0, 1, 3, {0, 1, 0}, false},
      {"crlf", "3,0\r\n,0,0,1\r\n,1,0,1\r\n", 3, 2, 3, {0, 0, 2, 0, 1, 0}, false},
      {"last line without line end", "3,0\n,0,0,0\n,0,1,2", 0, 1, 3, {0, 0, 0}, true},
      {"one element", "1,0\n,0\n,0\n", 1, 2, 1, {0, 0}, false},
      {"at least two", "3,0\n,2,1,0\n", -2, 1, 3, {0, 1, 2}, false},
      {"above 9999 when at least", "10000,0\n", -1, 0, 10000, {}, false},
  });
}

TEST_F(ConListFileTest, RejectsBadFilesWithExactMessages) {
  expect_refused(kFile, {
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
  });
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
  // The count must be refused before it is echoed, and so before any of the empty lines is parsed.
  EXPECT_EQ(std::string::npos, text.find("The number of congruences is"));
}

TEST_F(ConListFileTest, HugeLengthDoesNotAllocateTheDeclaredSize) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer reserves a huge range of addresses for its shadow memory, so a process under
  // such a limit could not run with it.
  GTEST_SKIP() << "an address-space limit does not combine with the address sanitizer";
#endif
  // A million short lines under a length of two billion: 8e15 bytes if trusted.
  std::string contents = "2000000000,0\n";
  for (int i = 0; i < 1000000; ++i) contents += ",0\n";
  // The limit -1 lifts the upper bound of 9999, so the declared length gets past the header check.
  // The failure then has to come from the first vector, whose only entry ends in a line feed where
  // a comma is due.
  expect_refused_in_4gib(kFile, contents, -1, "Error reading congruences (bad delimiter?).");
}

TEST_F(ConListFileTest, MissingFileGivesDescriptionHelp) {
  ConList list;
  expect_missing_file(kFile.texts, [&](const char* p) { return read_conlist(p, list, 0); },
                      "absent.con", 9);
}

TEST_F(ConListFileTest, WriterUsesBlockNumbersAndKeepsTheList) {
  ConList list{2, 3, {0, 1, 0, 0, 1, 1}};
  expect_written(kFile, list, "3,0\n,0,1,0\n,0,1,1\n");
  EXPECT_EQ(file_test::step_line("congruence(s)", path("out.con")), log());

  // {0, 2}{1, 3} in least-element form is (0, 1, 0, 1); its block numbers are the same
  // here, while {0}{1, 2}{3} = (0, 1, 1, 3) becomes (0, 1, 1, 2).
  ConList more{2, 4, {0, 1, 0, 1, 0, 1, 1, 3}};
  expect_written(kFile, more, "4,0\n,0,1,0,1\n,0,1,1,2\n");
  // The writer renumbers on output only; the caller's list must stay in least-element form.
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1, 0, 1, 1, 3}), more.data);

  // An empty list still gets its header line, which is what the reader needs to recover the
  // length.
  expect_written(kFile, ConList{0, 5, {}}, "5,0\n");
}

TEST_F(ConListFileTest, WriteThenReadGivesTheSamePartitions) {
  std::mt19937 random(4242);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Drops the log of earlier rounds, so the warning count at the end of the loop covers this
    // round alone.
    capture_.reset();
    ConList list;
    list.length = 1 + static_cast<int32_t>(random() % 7);
    // At least one congruence is made each round, because an empty list would draw the warning
    // that this test counts as zero.
    list.count = 1 + static_cast<int32_t>(random() % 5);
    std::string text = std::to_string(list.length) + ",0\n";
    for (int32_t k = 0; k < list.count; ++k) {
      std::vector<int32_t> labels;
      for (int32_t i = 0; i < list.length; ++i) {
        labels.push_back(static_cast<int32_t>(random() % list.length));
      }
      // The record and the expected file text come from the same labels in two forms: (2,2,0) goes
      // into the list as (0,0,2) but into the file as 0,0,1.
      for (int32_t entry : least_elements(labels)) list.data.push_back(entry);
      for (int32_t entry : block_numbers(labels)) {
        text += ',';
        text += std::to_string(entry);
      }
      text += "\n";
    }
    // A fatal failure inside a helper only leaves the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(expect_round_trip(kFile, list, list.length));
    EXPECT_EQ(text, file_test::read_file(path("round.con")));
    EXPECT_EQ(0u, file_test::count_of(log(), "\n ! WARNING: "));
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
      // Labels stay below n because the reader refuses any entry outside [0, n - 1]. They are
      // written raw, unlike in the round trip, so the reader has to do the normalising itself.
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
  expect_writer_failures([&](const char* p) { return kFile.write(p, list); }, "congruence(s)",
                         "missing/x.con");
}

// Every congruence of each research algebra, turned into a congruence-list file,
// reads back as the same partitions and as many as facts.tsv lists.
TEST_F(ConListFileTest, SharedResearchCongruencesLoad) {
  const file_test::ResearchAlgebras research = file_test::research_algebras();
  if (research.folder.empty()) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
  ASSERT_TRUE(research.listed);
  verbosity = 1;
  int checked = 0;
  for (const file_test::ResearchFacts& row : research.rows) {
    SCOPED_TRACE(row.name);
    std::ifstream cons(research.folder + row.name + ".cons");
    ASSERT_TRUE(cons.good());
    std::string text = row.size + ",0\n";
    // Holds the vectors end to end, the same flat layout as list.data, so one comparison covers
    // all partitions and their order.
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
    // Passing the algebra's size as a positive limit also checks that the length in the header is
    // the one expected.
    ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), list, std::stoi(row.size)));
    EXPECT_EQ(std::stoi(row.congruences), list.count);
    EXPECT_EQ(expected, list.data);
    message_depth = 1;
    ++checked;
  }
  verbosity = 2;
  // Without this bound the test would pass on an empty or badly cut list of algebras, since the
  // loop would then check little or nothing.
  EXPECT_GT(checked, 400);
}

}  // namespace
