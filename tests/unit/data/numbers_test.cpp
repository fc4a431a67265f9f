// Unit tests of the number helpers: bounded_power, read_delimited_number and
// append_text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/data.h"

namespace {

// Runs tables of inputs through the helpers and compares each result with a fixed expected value.
// The number reader takes its input from a temporary file, so a case can also check how far the
// call read: first the end-of-file flag, then the next character. A later test calls the reader
// repeatedly on one file, where each call has to start just where the last one stopped.
struct PowerCase {
  int32_t base, exponent, expected;
};

// Results up to 10000000 are returned and larger ones give -1: 3162^2 = 9998244 passes, 3163^2 =
// 10004569 does not. An exponent of zero or less gives 1 for the bases listed. 46341^2 no longer
// fits in 32 bits, so the limit has to be applied before the product can wrap.
constexpr PowerCase kPowerCases[] = {
    {5, 0, 1},
    {7, -3, 1},
    {0, 0, 1},
    {9999, 1, 9999},
    {10, 7, 10000000},
    {10, 8, -1},
    {3162, 2, 9998244},
    {3163, 2, -1},
    {2, 23, 8388608},
    {2, 24, -1},
    {0, 2, -1},
    {-2, 2, -1},
    {-1, 1, -1},
    {1, 1000000, 1},
    {1, 2147483647, 1},
    {-1, 2147483647, -1},
    {10000000, 1, 10000000},
    {10000001, 1, -1},
    {2147483647, 1, -1},
    {2147483647, 3, -1},
    {46341, 2, -1},
};

TEST(BoundedPower, LimitsAndSigns) {
  for (const PowerCase& c : kPowerCases) {
    SCOPED_TRACE(testing::Message() << c.base << "^" << c.exponent);
    EXPECT_EQ(c.expected, bounded_power(c.base, c.exponent));
  }
}

// A temporary file holding `contents`, positioned at its start.
FILE* file_with(const std::string& contents) {
  FILE* file = tmpfile();
  // Writing by size rather than as a C string keeps zero bytes, which one of the cases needs.
  fwrite(contents.data(), 1, contents.size(), file);
  rewind(file);
  return file;
}

struct NumberCase {
  const char* name;
  std::string contents;
  const char* delimiters;
  int32_t expected;
  bool at_end;  // feof after the call
  int next;     // the character read next, EOF for none
};

// A refused character is consumed, so "-3," leaves '3' next. The limit of 19 counts digits, not
// magnitude: twenty zeros are refused with the comma still unread, while 19 digits with leading
// zeros give 42.
const NumberCase kNumberCases[] = {
    {"white space before", " \n 12,x", ",", 12, false, 'x'},
    {"tabs and carriage returns", "\t\r\n7\n", "\n\r", 7, false, EOF},
    {"zero", "0,", ",", 0, false, EOF},
    {"leading zeros", "007,", ",", 7, false, EOF},
    {"blank before delimiter", "12 ,", ",", NUMBER_ERROR, false, ','},
    {"minus sign", "-3,", ",", NUMBER_ERROR, false, '3'},
    {"plus sign", "+3,", ",", NUMBER_ERROR, false, '3'},
    {"letter", "a,", ",", NUMBER_ERROR, false, ','},
    {"digits then end of file", "12", ",", NUMBER_ERROR, true, EOF},
    {"only white space", " \n\t ", ",", NUMBER_ERROR, true, EOF},
    {"empty file", "", ",", NUMBER_ERROR, true, EOF},
    {"wrong delimiter", "5;", ",", NUMBER_ERROR, false, EOF},
    {"line feed not in set", "5\n", ",", NUMBER_ERROR, false, EOF},
    {"blank delimiter", "5 6", "\n\r ", 5, false, '6'},
    {"carriage return delimiter", "5\r\n", "\n\r", 5, false, '\n'},
    {"zero byte is no delimiter", std::string("5\0", 2), ",", NUMBER_ERROR, false, EOF},
    {"largest 32-bit value", "2147483647,", ",", 2147483647, false, EOF},
    {"just above 32 bits saturates", "2147483648,", ",", INT32_MAX, false, EOF},
    {"above 2^32 saturates", "4294967297,", ",", INT32_MAX, false, EOF},
    {"19 digits saturate", "9999999999999999999,", ",", INT32_MAX, false, EOF},
    {"19 digits with leading zeros", "0000000000000000042,", ",", 42, false, EOF},
    {"20 digits", "12345678901234567890,", ",", NUMBER_ERROR, false, ','},
    {"20 zeros", "00000000000000000000,", ",", NUMBER_ERROR, false, ','},
};

TEST(ReadDelimitedNumber, Cases) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.name);
    FILE* file = file_with(c.contents);
    EXPECT_EQ(c.expected, read_delimited_number(file, c.delimiters));
    // This check comes before fgetc, which could set the end-of-file flag itself.
    EXPECT_EQ(c.at_end, feof(file) != 0);
    if (c.next != EOF) {
      EXPECT_EQ(c.next, fgetc(file));
    }
    fclose(file);
  }
}

TEST(ReadDelimitedNumber, ConsumesTheDelimiterOnly) {
  // The second call skips the blank before 4; the third skips the line feed left after "4,".
  FILE* file = file_with("3, 4,\n5\n");
  EXPECT_EQ(3, read_delimited_number(file, ","));
  EXPECT_EQ(4, read_delimited_number(file, ","));
  EXPECT_EQ(5, read_delimited_number(file, "\n\r"));
  EXPECT_EQ(NUMBER_ERROR, read_delimited_number(file, "\n\r"));
  EXPECT_NE(0, feof(file));
  fclose(file);
}

TEST(AppendText, GrowsFromEmptyAndIgnoresNull) {
  std::string text;
  EXPECT_EQ(STATUS_SUCCESS, append_text(text, "|0-1"));
  EXPECT_EQ(STATUS_SUCCESS, append_text(text, nullptr));
  EXPECT_EQ(STATUS_SUCCESS, append_text(text, ""));
  EXPECT_EQ(STATUS_SUCCESS, append_text(text, "|2|"));
  EXPECT_EQ("|0-1|2|", text);
}

}  // namespace
