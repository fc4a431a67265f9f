// Unit tests of the congruence and relation arguments: \conlist_file,
// \congruence, the combined form and \bin_rel, with the exact error lines and the
// help that follows them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/core_test_support.h"
#include "data/data.h"

namespace {

using core_test::captured;
using core_test::failure_log;
using core_test::help_of;
using core_test::ScratchDir;

// The text after the last file-reader section: the lines this module writes.
std::string tail_after(const std::string& log, const std::string& marker) {
  // The search runs from the end, so that the last section counts if the marker occurs more than
  // once. Without a marker the whole log is returned, and a failed comparison then shows
  // everything that was written.
  const size_t at = log.rfind(marker);
  return at == std::string::npos ? log : log.substr(at + marker.size());
}

// These closing texts of the two readers are the markers for tail_after; they must match the log
// exactly, or nothing is cut off.
const char kEndOfCongruences[] = "End of reading congruences.";
const char kEndOfVectors[] = "End of reading vectors.";

// A file of three congruences on 3 elements: {0,1}{2}, the zero and the one.
const char kThreeCongruences[] = "3,0\n,0,0,1\n,0,1,2\n,2,2,2\n";

// Empty entries mean that the call must fail; no separate flag is kept.
struct ConstantCase {
  const char* text;
  int32_t expected;
  std::vector<int32_t> entries;
  const char* message;  // the whole log
};

// The sign of the expected size is ignored here, so 4 and -4 both give a set of 4 elements, while
// 0 means that there is no set to work on. The magnitude is checked against 9999. That of INT_MIN
// does not fit in 32 bits and is reported as 2147483647. In the entries each element carries the
// least member of its block, so the zero congruence is 0 1 2 3 and the one congruence is all 0.
const ConstantCase kConstantCases[] = {
    {"\\zero_congruence{}",
     4,
     {0, 1, 2, 3},
     "\n < The congruence is the zero_congruence on a 4 element set."},
    {"\\zero_congruence{}",
     -4,
     {0, 1, 2, 3},
     "\n < The congruence is the zero_congruence on a 4 element set."},
    {"\\zero_congruence{ignored text}",
     2,
     {0, 1},
     "\n < The congruence is the zero_congruence on a 2 element set."},
    {"\\one_congruence{}",
     3,
     {0, 0, 0},
     "\n < The congruence is the one_congruence on a 3 element set."},
    {"\\one_congruence{}",
     -1,
     {0},
     "\n < The congruence is the one_congruence on a 1 element set."},
    {"\\zero_congruence{}", 0, {}, "\n!! Must have a set to create the zero congruence on."},
    {"\\one_congruence{}", 0, {}, "\n!! Must have a set to create the one congruence on."},
    {"\\zero_congruence{}",
     -10000,
     {},
     "\n!! Illegal algebra size 10000 (should be in [0, 9999])."},
    {"\\one_congruence{}",
     INT_MIN,
     {},
     "\n!! Illegal algebra size 2147483647 (should be in [0, 9999])."},
};

TEST(ParseCongruence, ZeroAndOne) {
  for (const ConstantCase& c : kConstantCases) {
    // The same text occurs with several sizes, so the trace needs both to identify a case.
    SCOPED_TRACE(testing::Message() << c.text << " on " << c.expected);
    Partition partition;
    StatusCode rc = STATUS_SUCCESS;
    EXPECT_EQ(c.message, captured([&] { rc = parse_congruence(c.text, partition, c.expected); }));
    EXPECT_EQ(c.entries.empty() ? STATUS_FAILURE : STATUS_SUCCESS, rc);
    EXPECT_EQ(c.entries, partition.entries);
    // The size is compared just for successful cases; for failures the empty entries are what
    // counts.
    if (!c.entries.empty()) {
      EXPECT_EQ(static_cast<int32_t>(c.entries.size()), partition.size);
    }
  }
}

TEST(ParseCongruence, UnknownTexts) {
  const std::string help = help_of(help_congruence_argument);
  // These texts lack the exact keyword or its opening brace. Even \conlist_file without a brace
  // falls into this group and gets the general error.
  for (const char* text : {"\\zero_congruence", "\\one_congruence", "\\zero{}", "",
                           " \\zero_congruence{}", "\\conlist_file"}) {
    SCOPED_TRACE(text);
    Partition partition;
    EXPECT_EQ("\n!! Congruence argument expected." + help,
              failure_log([&] { return parse_congruence(text, partition, 3); }));
    EXPECT_TRUE(partition.entries.empty());
  }
  // Once the keyword and its opening brace are recognized, a missing closing brace gives the more
  // specific conlist error, still with the help for congruence arguments.
  Partition partition;
  EXPECT_EQ("\n!! Conlist argument expected." + help,
            captured([&] { (void)parse_congruence("\\conlist_file{c.con", partition, 3); }));
}

TEST(ReadCongruenceArgument, Description) {
  Partition partition;
  StatusCode rc = STATUS_FAILURE;
  EXPECT_EQ("\n < The congruence is the one_congruence on a 2 element set.", captured([&] {
              // The argument contains braces of its own, so the outer one ends at the matching
              // brace, and the x after it is ignored.
              rc = read_congruence_argument("\\congruence{\\one_congruence{}} x", partition, 2);
            }));
  EXPECT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ((std::vector<int32_t>{0, 0}), partition.entries);

  // An error in the outer \congruence syntax prints the help for the description; an error inside
  // the braces prints the help for the argument, as the last check of this test shows.
  const std::string help = help_of(help_congruence_description);
  for (const char* line : {"\\congruence{\\one_congruence{}", "\\congruences{\\one_congruence{}}",
                           "\\congruence", "\\conlist_file{c.con}"}) {
    SCOPED_TRACE(line);
    Partition empty;
    EXPECT_EQ("\n!! Congruence description expected." + help,
              failure_log([&] { return read_congruence_argument(line, empty, 2); }));
    EXPECT_TRUE(empty.entries.empty());
  }
  // Inside the braces the congruence argument is parsed.
  EXPECT_EQ("\n!! Congruence argument expected." + help_of(help_congruence_argument), captured([&] {
              rc = read_congruence_argument("\\congruence{\\zero_congruence}", partition, 2);
            }));
}

TEST(ReadConlistArgument, NotADescription) {
  const std::string help = help_of(help_conlist_description);
  // The three lines lack the closing brace, the right keyword and any brace at all, and all of
  // them get the same error.
  for (const char* line : {"\\conlist_file{c.con", "\\con_list_file{c.con}", "\\conlist_file"}) {
    SCOPED_TRACE(line);
    ConList list;
    EXPECT_EQ("\n!! Conlist description expected." + help,
              failure_log([&] { return read_conlist_argument(line, list, 3); }));
    EXPECT_TRUE(list.data.empty());
  }
}

TEST(ReadCongruenceOrConlistArgument, Failures) {
  const std::string congruence_help = help_of(help_congruence_description);
  const std::string conlist_help = help_of(help_conlist_description);
  struct Case {
    const char* line;
    std::string log;
  };
  // A recognized keyword without its closing brace gets the error and the help of its own kind. If
  // neither keyword fits, both helps follow, the one for congruences first.
  const Case cases[] = {
      {"\\conlist_file{c.con", "\n!! Conlist argument expected." + conlist_help},
      {"\\congruence{\\one_congruence{}", "\n!! Congruence argument expected." + congruence_help},
      {"\\bin_rel{x}",
       "\n!! Congruence or conlist description expected." + congruence_help + conlist_help},
      {"no braces",
       "\n!! Congruence or conlist description expected." + congruence_help + conlist_help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Both outputs start with old data, so the checks below prove that a failure clears them and
    // does not merely leave them alone.
    Partition partition{5, {0, 1, 2, 3, 4}};
    ConList list{1, 2, {0, 0}};
    EXPECT_EQ(c.log, failure_log([&] {
                return read_congruence_or_conlist_argument(c.line, partition, list, 3);
              }));
    EXPECT_TRUE(partition.entries.empty());
    EXPECT_TRUE(list.data.empty());
  }
}

TEST(ReadCongruenceOrConlistArgument, CongruenceFillsOnlyThePartition) {
  // Both outputs are filled in advance. The partition must be replaced and the list emptied, so
  // that a caller can tell from the non-empty one which kind was read.
  Partition partition{2, {0, 0}};
  ConList list{1, 2, {0, 0}};
  StatusCode rc = STATUS_FAILURE;
  captured([&] {
    rc = read_congruence_or_conlist_argument("\\congruence{\\zero_congruence{}}", partition, list,
                                             -3);
  });
  ASSERT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), partition.entries);
  EXPECT_TRUE(list.data.empty());
  EXPECT_EQ(0, list.count);
}

TEST(ReadCongruenceOrConlistArgument, ConlistFillsOnlyTheList) {
  ScratchDir dir;
  const std::string path = dir.write("c.con", kThreeCongruences);
  const std::string line = "\\conlist_file{" + path + "}";
  // The old partition must be gone after a conlist is read, the mirror image of the test above.
  Partition partition{2, {0, 0}};
  ConList list;
  StatusCode rc = STATUS_FAILURE;
  captured([&] { rc = read_congruence_or_conlist_argument(line.c_str(), partition, list, 3); });
  ASSERT_EQ(STATUS_SUCCESS, rc);
  EXPECT_TRUE(partition.entries.empty());
  EXPECT_EQ(3, list.count);
  EXPECT_EQ(3, list.length);
  // The file numbers the blocks freely, but the list stores the least element of each block. The
  // row 0,0,1 becomes 0 0 2 because element 2 is alone in its block, and 2,2,2 becomes 0 0 0.
  EXPECT_EQ((std::vector<int32_t>{0, 0, 2, 0, 1, 2, 0, 0, 0}), list.data);
}

TEST(ParseCongruence, MemberOfAConlistFile) {
  ScratchDir dir;
  const std::string path = dir.write("c.con", kThreeCongruences);
  struct Case {
    std::string suffix;
    int32_t expected;
    int32_t number;
    std::vector<int32_t> entries;
  };
  // The file has length 3, and the expected sizes 3, -2 and 0 all accept it, whereas a positive
  // size that differs is refused in a later test. Numbers count from 0. Text after the digits is
  // ignored, both inside the braces and behind them.
  const Case cases[] = {{"\\number{0}", 3, 0, {0, 0, 2}},
                        {"\\number{2}", 3, 2, {0, 0, 0}},
                        {"\\number{ 1 trailing}", -2, 1, {0, 1, 2}},
                        {"\\number{1}more", 0, 1, {0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    const std::string text = "\\conlist_file{" + path + "}" + c.suffix;
    Partition partition;
    StatusCode rc = STATUS_FAILURE;
    const std::string log =
        captured([&] { rc = parse_congruence(text.c_str(), partition, c.expected); });
    ASSERT_EQ(STATUS_SUCCESS, rc) << log;
    EXPECT_EQ(3, partition.size);
    EXPECT_EQ(c.entries, partition.entries);
    const std::string number = std::to_string(c.number);
    // The lines of the file reader are cut off, which leaves the number first and then the name of
    // the chosen congruence.
    EXPECT_EQ(
        "\n < The number read is " + number + ".\n < The congruence is congruence C" + number + ".",
        tail_after(log, kEndOfCongruences));
  }
}

TEST(ParseCongruence, NumberAfterTheFileName) {
  ScratchDir dir;
  const std::string three = dir.write("c.con", kThreeCongruences);
  // This file has a header but no congruences, so the legal numbers form the empty range [0, -1]
  // and even 0 is refused.
  const std::string none = dir.write("none.con", "3,0\n");
  const std::string help = help_of(help_congruence_argument);
  const std::string number_help = help_of(help_number_description);
  struct Case {
    std::string text;
    std::string tail;
  };
  // The number must follow the file name without a blank. A wrong keyword and a missing closing
  // brace give different errors. Helps add up from the inside out: for x the number help comes
  // first and the congruence help second, while a number out of range has no help of its own and
  // gets the congruence help alone.
  const Case cases[] = {
      {"\\conlist_file{" + three + "} \\number{1}", "\n!! Number description expected." + help},
      {"\\conlist_file{" + three + "}", "\n!! Number description expected." + help},
      {"\\conlist_file{" + three + "}\\numbr{1}", "\n!! Number description expected." + help},
      {"\\conlist_file{" + three + "}\\number{1", "\n!! Number argument expected." + help},
      {"\\conlist_file{" + three + "}\\number{3}",
       "\n!! Illegal number 3 (should be in [0, 2])." + help},
      {"\\conlist_file{" + three + "}\\number{-1}",
       "\n!! Illegal number -1 (should be in [0, 2])." + help},
      {"\\conlist_file{" + three + "}\\number{x}",
       "\n!! Cannot read number `x'." + number_help + help},
      {"\\conlist_file{" + none + "}\\number{0}",
       "\n!! Illegal number 0 (should be in [0, -1])." + help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Partition partition;
    const std::string log =
        failure_log([&] { return parse_congruence(c.text.c_str(), partition, 3); });
    // The file was read completely before the number failed, yet none of its congruences may reach
    // the partition.
    EXPECT_TRUE(partition.entries.empty());
    EXPECT_EQ(c.tail, tail_after(log, kEndOfCongruences));
  }
}

TEST(ParseCongruence, FileOfTheWrongSizeIsRefusedByTheReader) {
  ScratchDir dir;
  const std::string path = dir.write("c.con", kThreeCongruences);
  const std::string text = "\\conlist_file{" + path + "}\\number{0}";
  Partition partition;
  // The expected size 4 is positive, so the length 3 of the file must equal it and does not.
  const std::string log = failure_log([&] { return parse_congruence(text.c_str(), partition, 4); });
  EXPECT_TRUE(partition.entries.empty());
  EXPECT_NE(std::string::npos, log.find("Illegal length 3 of congruences (should be 4)."));
  // The refusal of the file ends the work, so no error such as the missing number description may
  // follow it.
  EXPECT_EQ(std::string::npos, log.find("Number"));
}

// The first two entries of each vector are copied in list order, so the list must hold vectors of
// length 2 or more. An empty list gives no rows.
std::vector<std::vector<int32_t>> pairs_of(const VectorList& list) {
  std::vector<std::vector<int32_t>> rows;
  for (int32_t k = 0; k < list.count; ++k)
    rows.push_back({vector_at(list, k)[0], vector_at(list, k)[1]});
  return rows;
}

TEST(ReadBinRelArgument, OneCongruenceGivesAllPairs) {
  VectorList list;
  StatusCode rc = STATUS_FAILURE;
  EXPECT_EQ(
      "\n < The congruence is the one_congruence on a 3 element set."
      "\n < The binrel is this congruence.",
      captured([&] {
        // One block of 3 elements gives 3 * 3 = 9 ordered pairs, including each element with
        // itself, sorted by first and then by second entry.
        rc = read_bin_rel_argument("\\bin_rel{\\congruence{\\one_congruence{}}}", list, 3);
      }));
  ASSERT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{
                {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}),
            pairs_of(list));
}

TEST(ReadBinRelArgument, CongruenceFromAFile) {
  ScratchDir dir;
  const std::string path = dir.write("c.con", kThreeCongruences);
  // Three levels of braces are nested here, and each parser has to take exactly its own level for
  // the file name and the number to arrive intact.
  const std::string line = "\\bin_rel{\\congruence{\\conlist_file{" + path + "}\\number{0}}}";
  VectorList list;
  StatusCode rc = STATUS_FAILURE;
  const std::string log = captured([&] { rc = read_bin_rel_argument(line.c_str(), list, 3); });
  ASSERT_EQ(STATUS_SUCCESS, rc) << log;
  // The blocks {0,1} and {2} give 2 * 2 + 1 * 1 = 5 pairs. Both (0, 1) and (1, 0) appear because
  // the relation is symmetric.
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 2}}),
            pairs_of(list));
  EXPECT_EQ(
      "\n < The number read is 0.\n < The congruence is congruence C0."
      "\n < The binrel is this congruence.",
      tail_after(log, kEndOfCongruences));
}

TEST(ReadBinRelArgument, PairsFromAVectorListFile) {
  ScratchDir dir;
  // The three files separate the outcomes: legal pairs, legal entries in vectors of the wrong
  // length, and pairs with the entry 3, which is too large for 3 elements.
  const std::string pairs = dir.write("p.p1", "2,2\n\n0, 1\n2, 0\n");
  const std::string triples = dir.write("t.p1", "1,3\n\n0, 1, 2\n");
  const std::string too_big = dir.write("b.p1", "1,2\n\n0, 3\n");
  const std::string help = help_of(help_bin_rel_argument);

  VectorList list;
  StatusCode rc = STATUS_FAILURE;
  std::string line = "\\bin_rel{\\vectorlist_file{" + pairs + "}}";
  std::string log = captured([&] { rc = read_bin_rel_argument(line.c_str(), list, 3); });
  ASSERT_EQ(STATUS_SUCCESS, rc) << log;
  // Pairs from a file are taken as they stand and in their order; no reflexive or symmetric pairs
  // are added.
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1}, {2, 0}}), pairs_of(list));
  EXPECT_EQ("\n < The binrel is the set of these pairs.", tail_after(log, kEndOfVectors));

  VectorList long_vectors;
  line = "\\bin_rel{\\vectorlist_file{" + triples + "}}";
  // The entries are within the bound, so the reader finishes normally and the length is refused
  // afterwards. That is why the error stands behind the reader's closing line.
  log = failure_log([&] { return read_bin_rel_argument(line.c_str(), long_vectors, 3); });
  EXPECT_EQ("\n!! The length of these vectors must be 2, and not 3." + help,
            tail_after(log, kEndOfVectors));
  release_vectors(long_vectors);

  VectorList refused;
  line = "\\bin_rel{\\vectorlist_file{" + too_big + "}}";
  // Here the reader itself refuses the entry, because the size 3 is passed on as the bound, and
  // the list stays empty.
  log = failure_log([&] { return read_bin_rel_argument(line.c_str(), refused, 3); });
  EXPECT_NE(std::string::npos, log.find("Illegal vector entry 3 (should be in [0, 2])."));
  EXPECT_TRUE(refused.data.empty());
}

TEST(ParseBinRel, Failures) {
  const std::string bin_rel_help = help_of(help_bin_rel_argument);
  struct Case {
    const char* text;
    std::string log;
  };
  // The unclosed forms fail on their braces, before any file name or congruence is looked at. A
  // bare \conlist_file is no relation, since it names a whole list and not one congruence. The
  // last two errors come from the congruence parser and stand as it wrote them, without the
  // relation help.
  const Case cases[] = {
      {"\\congruence{\\one_congruence{}", "\n!! Congruence argument expected." + bin_rel_help},
      {"\\vectorlist_file{p.p1", "\n!! Vectorlist file argument expected." + bin_rel_help},
      {"\\conlist_file{c.con}", "\n!! Binary relation argument expected." + bin_rel_help},
      {"", "\n!! Binary relation argument expected." + bin_rel_help},
      {"\\congruence{\\zero_congruence}",
       "\n!! Congruence argument expected." + help_of(help_congruence_argument)},
      {"\\congruence{\\zero_congruence{}}",
       "\n!! Must have a set to create the zero congruence on."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VectorList list;
    // The size 0 says that there is no set, which is what makes the well-formed zero congruence in
    // the last case fail.
    EXPECT_EQ(c.log, failure_log([&] { return parse_bin_rel(c.text, list, 0); }));
    EXPECT_TRUE(list.data.empty());
  }
  const std::string help = help_of(help_bin_rel_description);
  // The lines have a misspelled keyword, no closing brace and no brace at all. They fail in the
  // outer syntax, so the help for the description appears instead of the one for the argument.
  for (const char* line :
       {"\\binrel{\\congruence{\\one_congruence{}}}", "\\bin_rel{", "\\bin_rel"}) {
    SCOPED_TRACE(line);
    VectorList list;
    EXPECT_EQ("\n!! Binary relation description expected." + help,
              captured([&] { (void)read_bin_rel_argument(line, list, 3); }));
  }
}

}  // namespace
