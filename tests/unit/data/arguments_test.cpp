// Unit tests of the basic argument descriptions: the keyword and brace syntax,
// \algebra_file, \vectorlist_file, \output_file, \number and parse_number, with
// the exact error lines and the help that follows them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "data/core_test_support.h"
#include "data/data.h"

namespace {

using core_test::captured;
using core_test::failure_log;
using core_test::help_of;

// The expected value is one of three results: a match, a mismatch, or STATUS_FAILURE when the line
// has no usable opening brace.
struct KeywordCase {
  const char* line;
  const char* keyword;
  int32_t expected;
};

// The whole text before the first brace must equal the keyword, so a leading blank, a blank before
// the brace or another case is a mismatch. An empty keyword matches a line that begins with the
// brace. The closing brace plays no part here. A line break ends the search, so a brace on the
// next line does not count and the result is a failure.
const KeywordCase kKeywordCases[] = {
    {"\\algebra_file{a.alg}", "\\algebra_file", KEYWORD_MATCH},
    {"\\algebra_file{a.alg}trailing", "\\algebra_file", KEYWORD_MATCH},
    {"\\algebra_file{", "\\algebra_file", KEYWORD_MATCH},
    {" \\algebra_file{a.alg}", "\\algebra_file", KEYWORD_MISMATCH},
    {"\\algebra_file {a.alg}", "\\algebra_file", KEYWORD_MISMATCH},
    {"\\Algebra_file{a.alg}", "\\algebra_file", KEYWORD_MISMATCH},
    {"\\algebra{a.alg}", "\\algebra_file", KEYWORD_MISMATCH},
    {"\\algebra_files{a.alg}", "\\algebra_file", KEYWORD_MISMATCH},
    {"algebra_file{a.alg}", "\\algebra_file", KEYWORD_MISMATCH},
    {"{x}", "", KEYWORD_MATCH},
    {"\\algebra_file", "\\algebra_file", STATUS_FAILURE},
    {"", "\\algebra_file", STATUS_FAILURE},
    {"\\algebra_file\n{a}", "\\algebra_file", STATUS_FAILURE},
};

TEST(MatchKeyword, Cases) {
  for (const KeywordCase& c : kKeywordCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.expected, match_keyword(c.line, c.keyword));
  }
}

// The rest is the text directly after the closing brace, with blanks kept, so that a caller can go
// on parsing there.
struct ExtractCase {
  const char* line;
  const char* argument;  // null: no complete argument
  const char* rest;
};

// Braces are matched by depth. In \k{a{b}c{d{e}}f}g the depth goes 1, 2, 1, 2, 3, 2, 1, 0, and the
// argument ends where it reaches 0, which leaves g as the rest. A surplus closing brace stays in
// the rest, while a missing one, or a line break before it, means that there is no complete
// argument.
const ExtractCase kExtractCases[] = {
    {"\\algebra_file{a.alg}", "a.alg", ""},
    {"\\algebra_file{a.alg} and more", "a.alg", " and more"},
    {"\\algebra_file{ a b }", " a b ", ""},
    {"\\k{}", "", ""},
    {"\\k{a}}", "a", "}"},
    {"\\bin_rel{\\congruence{\\conlist_file{c.con}\\number{2}}}",
     "\\congruence{\\conlist_file{c.con}\\number{2}}", ""},
    {"\\conlist_file{c.con}\\number{2}", "c.con", "\\number{2}"},
    {"\\k{a{b}c{d{e}}f}g", "a{b}c{d{e}}f", "g"},
    {"\\k{a.alg", nullptr, nullptr},
    {"\\k{a{b}", nullptr, nullptr},
    {"\\k{a\n}", nullptr, nullptr},
    {"\\k", nullptr, nullptr},
    {"\\k\n{a}", nullptr, nullptr},
    {"", nullptr, nullptr},
};

TEST(ExtractArgument, NestedBracesAndRest) {
  for (const ExtractCase& c : kExtractCases) {
    SCOPED_TRACE(c.line);
    char buffer[LINE_BUFFER_SIZE];
    // The marker text makes the empty argument a real test: for \k{} the function has to store an
    // empty string, or the marker would still be there.
    std::strcpy(buffer, "untouched");
    const char* rest = extract_argument(c.line, buffer);
    if (c.argument == nullptr) {
      EXPECT_EQ(nullptr, rest);
      continue;
    }
    ASSERT_NE(nullptr, rest);
    EXPECT_STREQ(c.argument, buffer);
    EXPECT_STREQ(c.rest, rest);
    char small[4];
    // The terminating zero needs room too, so a buffer of 4 holds at most 3 characters: the
    // argument a fits and c.con does not.
    const bool fits = std::strlen(c.argument) < sizeof small;
    EXPECT_EQ(fits, extract_argument_sized(c.line, small, sizeof small) != nullptr);
  }
}

// The error text is the same for each of these lines, so a case consists of the line alone.
struct DescriptionCase {
  const char* line;
};

const DescriptionCase kBadAlgebraLines[] = {
    {" \\algebra_file{a.alg}"},   {"\\algebra_file {a.alg}"}, {"\\algebra_file{a.alg"},
    {"\\vectorlist_file{a.alg}"}, {"\\algebra_file"},         {""},
};

TEST(ReadAlgebraArgument, NotADescription) {
  // The help quotes this number, so it must be set before the expected help is captured in the
  // next statement.
  param_line_number = 17;
  const std::string expected =
      "\n!! Algebra description expected." + help_of(help_algebra_description);
  EXPECT_NE(std::string::npos, expected.find("Line 17 of the current parameter file."));
  for (const DescriptionCase& c : kBadAlgebraLines) {
    SCOPED_TRACE(c.line);
    Algebra algebra;
    EXPECT_EQ(expected, failure_log([&] { return read_algebra_argument(c.line, algebra); }));
    EXPECT_TRUE(algebra.operations.empty());
  }
}

TEST(ReadAlgebraArgument, ReadsTheNamedFile) {
  core_test::ScratchDir dir;
  const std::string path = dir.write("a.alg", "2\n2\n0 1 1 1\n");
  // The text after the closing brace must be ignored and must not become part of the file name.
  const std::string line = "\\algebra_file{" + path + "} any text after the brace";
  Algebra algebra;
  // Starting from failure means that the status check passes only if the call has really stored a
  // success.
  StatusCode rc = STATUS_FAILURE;
  const std::string log = captured([&] { rc = read_algebra_argument(line.c_str(), algebra); });
  ASSERT_EQ(STATUS_SUCCESS, rc) << log;
  EXPECT_EQ(2, algebra.size);
  ASSERT_EQ(size_t{1}, algebra.operations.size());
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 1}), algebra.operations[0].table);
  // Position 0 means that nothing is logged before the reader's own opening line.
  EXPECT_EQ(0u, log.find("\n [ Reading algebra `" + path + "'."));
  release_operations(algebra);
}

TEST(ReadAlgebraArgument, NameIsNotTrimmed) {
  core_test::ScratchDir dir;
  const std::string path = dir.write("a.alg", "2\n");
  // A blank after the brace becomes part of the name: " /tmp/.../a.alg" does not exist.
  const std::string line = "\\algebra_file{ " + path + "}";
  Algebra algebra;
  const std::string log = failure_log([&] { return read_algebra_argument(line.c_str(), algebra); });
  EXPECT_EQ(0u, log.find("\n [ Reading algebra ` " + path + "'.\n!! Cannot open algebra file."));
  EXPECT_TRUE(algebra.operations.empty());
}

TEST(ReadVectorListArgument, ReadsTheNamedFileWithItsBound) {
  core_test::ScratchDir dir;
  const std::string path = dir.write("g.p1", "2,2\n\n0, 1\n1, 2\n");
  // The header gives two vectors of length 2. The largest entry is 2, so the bound 3 accepts the
  // file and the bound 2 below refuses it.
  const std::string line = "\\vectorlist_file{" + path + "}";
  VectorList list;
  StatusCode rc = STATUS_FAILURE;
  captured([&] { rc = read_vector_list_argument(line.c_str(), list, 3); });
  ASSERT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ(2, list.count);
  // The vectors are stored one after the other in a single array, so (0, 1) and (1, 2) become 0 1
  // 1 2.
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 2}), list.data);
  release_vectors(list);

  VectorList refused;
  const std::string log =
      failure_log([&] { return read_vector_list_argument(line.c_str(), refused, 2); });
  EXPECT_NE(std::string::npos, log.find("\n!! Illegal vector entry 2 (should be in [0, 1])."));
  // The first vector, 0 1, is legal under the bound 2, yet a refused file leaves none of its
  // entries behind.
  EXPECT_TRUE(refused.data.empty());
}

TEST(ReadVectorListArgument, NotADescription) {
  const std::string expected =
      "\n!! Vectorlist description expected." + help_of(help_vectorlist_description);
  for (const char* line : {"\\vectorlist_file{g.p1", "\\vectorlistfile{g.p1}",
                           "\\algebra_file{g.p1}", " \\vectorlist_file{g.p1}"}) {
    SCOPED_TRACE(line);
    VectorList list;
    EXPECT_EQ(expected, failure_log([&] { return read_vector_list_argument(line, list, 3); }));
    EXPECT_TRUE(list.data.empty());
  }
}

TEST(ReadOutputFileArgument, EmptiesAndRemovesTheFile) {
  core_test::ScratchDir dir;
  const std::string path = dir.write("out.p1", "old contents\n");
  const std::string line = "\\output_file{" + path + "} ignored";
  char name[OUTPUT_NAME_SIZE];
  StatusCode rc = STATUS_FAILURE;
  EXPECT_EQ("\n < The output file is `" + path + "'.",
            captured([&] { rc = read_output_file_argument(line.c_str(), name); }));
  EXPECT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ(path, name);
  // Reading the argument is enough to destroy the old file; nothing has been written to it at this
  // point.
  EXPECT_FALSE(core_test::file_exists(path));

  // A file that does not exist yet is created and removed as well.
  const std::string fresh = dir.name_of("fresh.p1");
  const std::string fresh_line = "\\output_file{" + fresh + "}";
  captured([&] { rc = read_output_file_argument(fresh_line.c_str(), name); });
  EXPECT_EQ(STATUS_SUCCESS, rc);
  EXPECT_FALSE(core_test::file_exists(fresh));
}

TEST(ReadOutputFileArgument, Failures) {
  const std::string help = help_of(help_output_file_description);
  // The user has to be warned that the named file is lost, so the help must contain this sentence.
  EXPECT_NE(std::string::npos, help.find("The original contents of this file is destroyed."));
  char name[OUTPUT_NAME_SIZE];
  for (const char* line : {"\\output_file{out.p1", "\\outputfile{out.p1}", "\\output_file"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ("\n!! Output description expected." + help,
              failure_log([&] { return read_output_file_argument(line, name); }));
  }
  // The folder does not exist, so the description is well formed and the failure comes from
  // opening the file. The error then quotes the name, unlike the syntax errors above.
  const char* unwritable = "\\output_file{/nonexistent-tesq-dir/out.p1}";
  EXPECT_EQ("\n!! Cannot open output file `/nonexistent-tesq-dir/out.p1'." + help,
            failure_log([&] { return read_output_file_argument(unwritable, name); }));
}

// Both limits belong to the range. The help flag separates the two kinds of error: unreadable text
// is followed by the help, a number out of range is not.
struct NumberCase {
  const char* text;
  int32_t low, high;
  int32_t expected;   // when accepted
  const char* error;  // null when accepted
  bool with_help;     // the number help follows the error
};

// White space and one sign may come first, and reading stops at the first character that is not a
// decimal digit, so 0x10 gives 0. Values beyond 32 bits are clamped before the range check:
// 2147483648 is reported as 2147483647. The range [0, -1] is empty and refuses even 0. The text
// %d%s must appear unchanged in the message, which shows that it is not used as a format.
const NumberCase kNumberCases[] = {
    {" 12abc", 0, 199, 12, nullptr, false},
    {"+3", 0, 199, 3, nullptr, false},
    {"\t\n 7", 0, 199, 7, nullptr, false},
    {"-5", -10, 10, -5, nullptr, false},
    {"0x10", 0, 199, 0, nullptr, false},
    {"199", 0, 199, 199, nullptr, false},
    {"007", 0, 199, 7, nullptr, false},
    {"2147483647", 0, INT32_MAX, INT32_MAX, nullptr, false},
    {"200", 0, 199, 0, "Illegal number 200 (should be in [0, 199]).", false},
    {"-1", 0, 199, 0, "Illegal number -1 (should be in [0, 199]).", false},
    {"0", 0, -1, 0, "Illegal number 0 (should be in [0, -1]).", false},
    {"2147483648", 0, 199, 0, "Illegal number 2147483647 (should be in [0, 199]).", false},
    {"99999999999999999999999", 0, 199, 0, "Illegal number 2147483647 (should be in [0, 199]).",
     false},
    {"-2147483649", 0, 199, 0, "Illegal number -2147483648 (should be in [0, 199]).", false},
    {"-99999999999999999999", -5, 5, 0, "Illegal number -2147483648 (should be in [-5, 5]).",
     false},
    {"abc", 0, 199, 0, "Cannot read number `abc'.", true},
    {"", 0, 199, 0, "Cannot read number `'.", true},
    {"   ", 0, 199, 0, "Cannot read number `   '.", true},
    {"- 5", 0, 199, 0, "Cannot read number `- 5'.", true},
    {"+-5", 0, 199, 0, "Cannot read number `+-5'.", true},
    {"%d%s", 0, 199, 0, "Cannot read number `%d%s'.", true},
};

TEST(ParseNumber, ConversionAndRange) {
  const std::string help = help_of(help_number_description);
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.text);
    // This value lies outside the ranges of the failing cases, so finding it again after an error
    // proves that the output was not touched.
    int32_t number = -777;
    StatusCode rc = STATUS_SUCCESS;
    const std::string log = captured([&] { rc = parse_number(c.text, c.low, c.high, number); });
    if (c.error == nullptr) {
      EXPECT_EQ(STATUS_SUCCESS, rc);
      EXPECT_EQ(c.expected, number);
      EXPECT_EQ("\n < The number read is " + std::to_string(c.expected) + ".", log);
    } else {
      EXPECT_EQ(STATUS_FAILURE, rc);
      EXPECT_EQ(-777, number);
      EXPECT_EQ(std::string("\n!! ") + c.error + (c.with_help ? help : ""), log);
    }
  }
}

TEST(ReadNumberArgument, DescriptionAndText) {
  const std::string help = help_of(help_number_description);
  int32_t number = 0;
  StatusCode rc = STATUS_FAILURE;
  EXPECT_EQ("\n < The number read is 12.",
            captured([&] { rc = read_number_argument("\\number{ 12abc} rest", 0, 199, number); }));
  EXPECT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ(12, number);

  // The keyword, the brace directly after it and the closing brace are all required; each of these
  // lines breaks one of those rules.
  for (const char* line : {"\\number 12", "\\number{12", " \\number{12}", "\\numbers{12}"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ("\n!! Number description expected." + help,
              failure_log([&] { return read_number_argument(line, 0, 199, number); }));
  }
  // Empty braces form a complete description, so the error comes from the conversion of the text
  // and not from the syntax check.
  EXPECT_EQ("\n!! Cannot read number `'." + help,
            failure_log([&] { return read_number_argument("\\number{}", 0, 199, number); }));
  EXPECT_EQ("\n!! Illegal number 200 (should be in [0, 199]).",
            failure_log([&] { return read_number_argument("\\number{200}", 0, 199, number); }));
  // None of the failures above may change the 12 stored by the first call.
  EXPECT_EQ(12, number);
}

}  // namespace
