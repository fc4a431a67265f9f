// The tool's algebra-file reader and text against tesq's own reader and writer:
// the same files accepted, the same algebras, the same bytes written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "test_support.h"

namespace {

using convert_test::ScratchDir;

// One input and the verdict expected from both readers. The text is written to a file, which
// read_alg_file and read_algebra then read in turn. A null message means that both must accept it
// and agree on the result; otherwise both must fail, and the wording is checked for read_alg_file
// alone.
struct AlgCase {
  const char* label;
  std::string text;
  const char* message;  // the error line after "tesq-convert: <path>: ", or null
};

// Builds the largest table the limit admits: 10 elements with arity 7 need 10^7 = 10000000 values,
// exactly the number named in the error for arity 8. The case using it shows that the limit itself
// is still accepted.
std::string ten_to_the_seventh_table() {
  std::string text = "10\n7\n";
  // The header takes 5 bytes and each value 2, so 20000005 bytes in all fit without the string
  // growing again.
  text.reserve(20000010);
  for (int k = 0; k < 10000000; ++k) text += "0\n";
  return text;
}

TEST(ReadAlgFile, AgreesWithTesqReader) {
  const AlgCase cases[] = {
      {"lattice", "2\n2\n0\n1\n1\n1\n2\n0\n0\n0\n1\n", nullptr},
      {"values several to a line", "3\n1\n2 0 1\n0\n2\n", nullptr},
      {"no operations", "1\n", nullptr},
      {"white space before numbers", "  2\n\n\t1\n 1\n0\n", nullptr},
      {"carriage returns", "2\r\n1\r\n1\r\n0\r\n", nullptr},
      {"dangling arity at the end", "2\n1\n1\n0\n2", nullptr},
      {"dangling white space", "2\n1\n1\n0\n  \n", nullptr},
      {"size followed by a blank", "2 \n1\n1\n0\n",
       "the size is not a number followed by a line end"},
      {"size 0", "0\n", "size 0 is out of range (1 to 9999)"},
      {"size 10000", "10000\n", "size 10000 is out of range (1 to 9999)"},
      {"value followed by a tab", "2\n1\n1\t0\n",
       "f0: value 1 of 2 is missing or not followed by a line end or blank"},
      {"value followed by a comma", "2\n1\n1,0\n",
       "f0: value 1 of 2 is missing or not followed by a line end or blank"},
      {"last value without line end", "2\n1\n1\n0",
       "f0: value 2 of 2 is missing or not followed by a line end or blank"},
      {"too few values", "2\n2\n1\n0\n",
       "f0: value 3 of 4 is missing or not followed by a line end or blank"},
      {"value equal to n", "2\n1\n1\n2\n", "f0: value 2 is out of range (0 to 1)"},
      {"arity 10", "2\n10\n", "f0: arity 10 is above 9"},
      {"arity 8 on 10 elements", "10\n8\n", "f0: 10^8 values are more than the limit of 10000000"},
      {"bad arity delimiter", "2\n1\n1\n0\n1 \n",
       "the arity of f1 is not a number followed by a line end"},
      {"arity 7 on 10 elements", ten_to_the_seventh_table(), nullptr},
  };
  for (const AlgCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir scratch;
    std::string path = scratch.file("in.alg");
    convert_test::write_text(path, c.text);
    Algebra ours;
    testing::internal::CaptureStderr();
    StatusCode rc = read_alg_file(path.c_str(), ours);
    std::string err = testing::internal::GetCapturedStderr();

    Algebra theirs;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    message_depth = 5;  // keep tesq's reader quiet apart from its error lines
    StatusCode tesq_rc = read_algebra(path.c_str(), theirs);
    // message_depth is a global that tesq's reader shares, so it goes back to 0 before the next
    // case.
    message_depth = 0;
    // The text from tesq's reader is dropped: the two tools word their errors differently, so only
    // the status codes are compared.
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(tesq_rc, rc);
    if (c.message == nullptr) {
      EXPECT_EQ(STATUS_SUCCESS, rc);
      EXPECT_EQ("", err);
      EXPECT_EQ(theirs.size, ours.size);
      // This has to be an ASSERT, because the loop below uses one index for both vectors.
      ASSERT_EQ(theirs.operations.size(), ours.operations.size());
      for (size_t k = 0; k < ours.operations.size(); ++k) {
        EXPECT_EQ(theirs.operations[k].arity, ours.operations[k].arity);
        EXPECT_EQ(theirs.operations[k].table, ours.operations[k].table);
      }
    } else {
      EXPECT_EQ(STATUS_FAILURE, rc);
      EXPECT_EQ("tesq-convert: " + path + ": " + c.message + "\n", err);
      // A failed read must not hand over the operations it had parsed before the bad value.
      EXPECT_TRUE(ours.operations.empty());
    }
  }
}

TEST(FormatAlgText, SameBytesAsTesqWriter) {
  Algebra algebra;
  algebra.size = 3;
  // A nullary operation still has a table of one value, here the constant 2.
  algebra.operations.push_back({0, {2}});
  // This is x - y mod 3 at index x + 3y: index 1 is f(1,0) = 1 and index 3 is f(0,1) = 2.
  algebra.operations.push_back({2, {0, 1, 2, 2, 0, 1, 1, 2, 0}});
  ScratchDir scratch;
  std::string path = scratch.file("out.alg");
  testing::internal::CaptureStdout();
  ASSERT_EQ(STATUS_SUCCESS, write_algebra(path.c_str(), algebra));
  testing::internal::GetCapturedStdout();
  // The layout is the size, then for each operation its arity and its values, one number to a
  // line. The literal pins the format itself; the next check ties it to tesq's writer.
  EXPECT_EQ("3\n0\n2\n2\n0\n1\n2\n2\n0\n1\n1\n2\n0\n", format_alg_text(algebra));
  EXPECT_EQ(convert_test::read_text(path), format_alg_text(algebra));
}

}  // namespace
