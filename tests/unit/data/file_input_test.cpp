// Buffered input of the data files: the delimited number reader, the end-of-file
// indicator it leaves, line-end folding (also where CR and LF fall into different
// buffer fills), and the two passes of the congruence-list reader on large input.
#include <random>

#include "data/file_input.h"
#include "data/file_test_support.h"

namespace {

using file_test::DataFileTest;

class InputFileTest : public DataFileTest {};

struct NumberCase {
  const char* name;
  std::string contents;
  uint32_t delimiters;
  int32_t expected;
  bool at_end;  // the end-of-file indicator afterwards
  int next;     // the character read next (EOF when none)
};

TEST_F(InputFileTest, DelimitedNumbers) {
  const NumberCase cases[] = {
      {"white space then comma", " \n \t12,x", DELIMIT_COMMA, 12, false, 'x'},
      {"blank before comma", "12 ,", DELIMIT_COMMA, NUMBER_ERROR, false, ','},
      {"minus sign", "-12,", DELIMIT_COMMA, NUMBER_ERROR, false, '1'},
      {"plus sign", "+3\n", DELIMIT_LINE_END, NUMBER_ERROR, false, '3'},
      {"digits at end of file", "12", DELIMIT_COMMA, NUMBER_ERROR, true, EOF},
      {"only white space", " \n\r\n ", DELIMIT_LINE_END, NUMBER_ERROR, true, EOF},
      {"empty", "", DELIMIT_LINE_END, NUMBER_ERROR, true, EOF},
      {"line feed", "7\n8", DELIMIT_LINE_END, 7, false, '8'},
      {"cr lf folds", "7\r\n8", DELIMIT_LINE_END, 7, false, '8'},
      {"lone cr", "7\r8", DELIMIT_LINE_END, 7, false, '8'},
      {"cr at end of file", "7\r", DELIMIT_LINE_END, 7, true, EOF},
      {"blank delimiter", "5 6", DELIMIT_BLANK, 5, false, '6'},
      {"wrong delimiter", "5,6", DELIMIT_BLANK | DELIMIT_LINE_END, NUMBER_ERROR, false, '6'},
      {"tab is no delimiter", "5\t", DELIMIT_BLANK | DELIMIT_LINE_END | DELIMIT_COMMA,
       NUMBER_ERROR, false, EOF},
      {"nul is no delimiter", std::string("5\0", 2), DELIMIT_COMMA, NUMBER_ERROR, false, EOF},
      {"nineteen digits saturate", "1234567890123456789,", DELIMIT_COMMA, INT32_MAX, false, EOF},
      {"just above 32 bits", "2147483648,", DELIMIT_COMMA, INT32_MAX, false, EOF},
      {"largest 32-bit value", "2147483647,", DELIMIT_COMMA, INT32_MAX, false, EOF},
      {"twenty digits", "00000000000000000001,", DELIMIT_COMMA, NUMBER_ERROR, false, ','},
      {"nineteen zeros and one", "0000000000000000001,", DELIMIT_COMMA, 1, false, EOF},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = make("n.txt", c.contents);
    InputFile in;
    ASSERT_EQ(STATUS_SUCCESS, open_input(p.c_str(), in));
    EXPECT_EQ(c.expected, read_file_number(in, c.delimiters));
    EXPECT_EQ(c.at_end, in.at_end);
    EXPECT_EQ(c.next, next_char(in));
  }
}

TEST_F(InputFileTest, OffsetsSeekAndRemainingBytes) {
  std::string p = make("s.txt", "ab\r\ncd\n");
  InputFile in;
  ASSERT_EQ(STATUS_SUCCESS, open_input(p.c_str(), in));
  EXPECT_EQ(7, remaining_input_bytes(in));
  EXPECT_EQ('a', next_char(in));
  EXPECT_EQ('b', next_char(in));
  EXPECT_EQ('\n', next_char(in));
  EXPECT_EQ(4, input_offset(in));
  EXPECT_EQ(3, remaining_input_bytes(in));
  EXPECT_EQ(1, count_line_feeds(in));
  EXPECT_FALSE(has_more_input(in));
  EXPECT_TRUE(in.at_end);
  ASSERT_TRUE(seek_input(in, 0));
  EXPECT_FALSE(in.at_end);
  EXPECT_EQ(2, count_line_feeds(in));  // one folded CR LF, one plain line feed
  ASSERT_TRUE(seek_input(in, 0));
  EXPECT_FALSE(in.at_end);
  EXPECT_TRUE(skip_line(in));
  EXPECT_EQ('c', next_char(in));
  EXPECT_TRUE(skip_line(in));
  EXPECT_FALSE(skip_line(in));
}

TEST_F(InputFileTest, DeviceHasNoKnownSize) {
  InputFile in;
  ASSERT_EQ(STATUS_SUCCESS, open_input("/dev/null", in));
  EXPECT_EQ(-1, remaining_input_bytes(in));
  EXPECT_EQ(NUMBER_ERROR, read_file_number(in, DELIMIT_COMMA));
  EXPECT_TRUE(in.at_end);
}

// Line k of the body starts at byte 5 + 4k, its CR at 7 + 4k; for k = 65534 that is
// the last byte of the first buffer fill (2^18 - 1), and its LF opens the next.
TEST_F(InputFileTest, CrLfAcrossBufferFillsReadsAsOneLineFeed) {
  std::string contents = "1,0\r\n";
  const int32_t lines = 70000;
  for (int32_t k = 0; k < lines; ++k) contents += ",0\r\n";
  ASSERT_EQ('\r', contents[(1u << 18) - 1]);
  std::string p = make("crlf.con", contents);
  verbosity = 1;
  ConList list;
  ASSERT_EQ(STATUS_SUCCESS, read_conlist(p.c_str(), list, 1));
  EXPECT_EQ(lines, list.count);
  EXPECT_EQ(std::string::npos, log().find("WARNING"));
  verbosity = 2;
}

// Each vector line is "k, k\n" padded with leading blanks; the body runs over
// several buffer fills and every vector must come back intact.
TEST_F(InputFileTest, LongVectorListReadsAcrossBufferFills) {
  const int32_t count = 200000;
  std::string contents = std::to_string(count) + ",2\n\n";
  for (int32_t k = 0; k < count; ++k) {
    contents += std::string(static_cast<size_t>(k % 3), ' ') + std::to_string(k % 9999) + ", " +
                std::to_string((k * 7) % 9999) + "\n";
  }
  std::string p = make("long.p1", contents);
  verbosity = 1;
  VectorList list;
  ASSERT_EQ(STATUS_SUCCESS, read_vector_list(p.c_str(), list, 9999));
  ASSERT_EQ(count, list.count);
  for (int32_t k = 0; k < count; ++k) {
    ASSERT_EQ(k % 9999, vector_at(list, k)[0]) << k;
    ASSERT_EQ((k * 7) % 9999, vector_at(list, k)[1]) << k;
  }
  verbosity = 2;
}

}  // namespace

namespace {

// Mutations of valid files: bytes replaced by characters that matter to the
// parsers, inserted, deleted, and the file cut short. Every reader must answer
// success with a consistent record or failure with an empty one.
std::string mutate(std::string text, std::mt19937& random) {
  static const char kBytes[] = "0123456789,,\n\n\r  \t-x\xff";
  int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    size_t at = random() % text.size();
    char byte = kBytes[random() % (sizeof kBytes - 1)];
    switch (random() % 4) {
      case 0: text[at] = byte; break;
      case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
      case 2: text.erase(at, 1); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

TEST_F(InputFileTest, MutatedFilesNeverBreakTheReaders) {
  const std::string algebra_text = "3\n2\n0 1 2 1 1 2 2 2 2\n1\n2\n0\n1\n0\n1\n";
  const std::string vectors_text = "3,3\n\n0, 1, 2\n2, 2, 0\n1, 0, 1\n";
  const std::string conlist_text = "4,0\n,0,1,2,3\n,0,0,1,1\n,2,2,2,2\n";
  std::mt19937 random(31337);
  verbosity = 1;
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    capture_.reset();
    std::string p = make("m.txt", mutate(algebra_text, random));
    Algebra algebra;
    StatusCode rc = read_algebra(p.c_str(), algebra);
    ASSERT_TRUE(rc == STATUS_SUCCESS || rc == STATUS_FAILURE);
    if (rc == STATUS_FAILURE) {
      EXPECT_TRUE(algebra.operations.empty());
    } else {
      for (const Operation& operation : algebra.operations) {
        ASSERT_EQ(static_cast<size_t>(bounded_power(algebra.size, operation.arity)),
                  operation.table.size());
        for (int32_t value : operation.table) ASSERT_TRUE(value >= 0 && value < algebra.size);
      }
    }

    p = make("m.txt", mutate(vectors_text, random));
    VectorList list;
    rc = read_vector_list(p.c_str(), list, 3);
    ASSERT_TRUE(rc == STATUS_SUCCESS || rc == STATUS_FAILURE);
    if (rc == STATUS_FAILURE) {
      EXPECT_TRUE(list.data.empty());
    } else {
      ASSERT_EQ(static_cast<size_t>(list.count) * static_cast<size_t>(list.length), list.data.size());
      for (int32_t entry : list.data) ASSERT_TRUE(entry >= 0 && entry < 3);
    }

    p = make("m.txt", mutate(conlist_text, random));
    ConList congruences;
    rc = read_conlist(p.c_str(), congruences, 0);
    ASSERT_TRUE(rc == STATUS_SUCCESS || rc == STATUS_FAILURE);
    if (rc == STATUS_FAILURE) {
      EXPECT_TRUE(congruences.data.empty());
    } else {
      ASSERT_EQ(static_cast<size_t>(congruences.count) * static_cast<size_t>(congruences.length),
                congruences.data.size());
      for (int32_t k = 0; k < congruences.count; ++k) {
        const int32_t* v = vector_at(congruences, k);
        for (int32_t i = 0; i < congruences.length; ++i) {
          ASSERT_TRUE(v[i] <= i && v[v[i]] == v[i]);  // least-element form
        }
      }
    }
  }
  verbosity = 2;
}

// A stop request made while a reader runs ends a big file with -21, without an
// error line, the record left empty; a file shorter than one stretch between two
// tests of the flag is read in full.
TEST_F(InputFileTest, StopRequestEndsReadingABigFile) {
  std::string table = "1000\n2\n";
  for (int i = 0; i < 1000000; ++i) table += "1 ";
  std::string vectors = "200000,5\n\n";
  for (int i = 0; i < 200000; ++i) vectors += "1,2,3,4,0\n";
  std::string congruences = "1000,0\n";
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 1000; ++j) congruences += ",0";
    congruences += "\n";
  }
  const std::string a = make("a.alg", table);
  const std::string v = make("v.p1", vectors);
  const std::string c = make("c.con", congruences);
  const std::string small = make("small.p1", "1,1\n\n0\n");
  Algebra algebra;
  VectorList list;
  ConList conlist;
  VectorList small_list;
  stop_flag.store(STOP_REQUESTED);
  const StatusCode algebra_rc = read_algebra(a.c_str(), algebra);
  const StatusCode list_rc = read_vector_list(v.c_str(), list, 5);
  const StatusCode conlist_rc = read_conlist(c.c_str(), conlist, 0);
  const StatusCode small_rc = read_vector_list(small.c_str(), small_list, 1);
  stop_flag.store(STOP_RUN);
  EXPECT_EQ(STATUS_INTERRUPTED, algebra_rc);
  EXPECT_EQ(STATUS_INTERRUPTED, list_rc);
  EXPECT_EQ(STATUS_INTERRUPTED, conlist_rc);
  EXPECT_TRUE(algebra.operations.empty());
  EXPECT_EQ(0, list.count);
  EXPECT_EQ(0, conlist.count);
  EXPECT_EQ(STATUS_SUCCESS, small_rc);
  EXPECT_EQ(1, small_list.count);
  EXPECT_EQ(0u, file_test::count_of(log(), "\n!! ")) << log();
}

}  // namespace
