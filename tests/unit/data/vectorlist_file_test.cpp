// Vector-list files: reader echo and warnings, every error path, torture inputs,
// the writer's layout and failures, and round trips.
#include <random>

#include "data/file_test_support.h"

namespace {

using file_test::count_of;
using file_test::DataFileTest;
using file_test::info2;
using file_test::step_line;

// Checks reading and writing of vector-list files: a "count,length" header, an empty line, then
// one line of comma-separated entries per vector. kFile bundles the reader, the writer, the
// extension and the message texts, and the fixture's expect_ helpers take it with case tables. A
// reading case gives a name, the file's bytes, the exclusive entry bound, and then either the
// expected list or the expected error. Round trips and failure tests cover the writer.
const file_test::ListFile<VectorList> kFile{
    .read = read_vector_list, .write = write_vector_list, .extension = ".p1",
    .longer = "Vectorlist file longer than expected.",
    .texts = {.what = "vectorlist file", .cannot_open = "Cannot open vectorlist file.",
              .description = "Vector-list description:",
              .format_help = "\n?? HELP: Vectorlist file format (Vorlan's *.p1):",
              .end_line = "End of reading vectors."}};

// The reader's echo of the header.
std::string header_echo(int32_t count, int32_t length) {
  return file_test::input2("Number of vectors: " + std::to_string(count)) +
         info2("Length of vectors: " + std::to_string(length));
}

class VectorListFileTest : public DataFileTest {};

TEST_F(VectorListFileTest, EchoesHeaderAndEveryVector) {
  // The bound 3 admits entries 0 to 2. Every vector is echoed with its index padded to four
  // characters.
  expect_echo(kFile, {"two", "2,3\n\n0, 1, 2\n2, 2, 0\n", 3, 2, 3, {0, 1, 2, 2, 2, 0}, false},
              header_echo(2, 3) + info2("V    0: ( 0, 1, 2)") + info2("V    1: ( 2, 2, 0)"));
}

TEST_F(VectorListFileTest, EmptyListWarnsAndIgnoresTheRest) {
  // With a count of zero the body is not looked at, so the garbage brings neither an entry error
  // nor the warning about a longer file.
  expect_echo(kFile, {"none", "0,5\n\ngarbage, 12x\n\n\n", 3, 0, 5, {}, false},
              header_echo(0, 5) + "\n ! WARNING: No vectors in vectorlist file, is this OK?");
}

// The limit of each case is the bound of the entries.
TEST_F(VectorListFileTest, AcceptsLayoutVariants) {
  // After a comma the reader skips blanks, tabs and line ends, so one vector may span several
  // lines. A carriage return alone also ends a vector. Repeated vectors are kept as they are. The
  // last field is true where something follows the final vector; such a file is still accepted.
  expect_accepted(kFile, {
      {"writer layout", "2,3\n\n0, 1, 2\n2, 2, 0\n", 3, 2, 3, {0, 1, 2, 2, 2, 0}, false},
      {"no blanks", "1,3\n\n0,1,2\n", 3, 1, 3, {0, 1, 2}, false},
      {"continued line", "1,3\n\n0,\n 1,\n\t2\n", 3, 1, 3, {0, 1, 2}, false},
      {"crlf", "2,2\r\n\r\n1, 0\r\n0, 1\r\n", 2, 2, 2, {1, 0, 0, 1}, false},
      {"lone cr after entry", "1,2\n\n1, 0\r", 2, 1, 2, {1, 0}, false},
      {"repeated vectors", "2,1\n\n4\n4\n", 5, 2, 1, {4, 4}, false},
      {"extra empty line", "1,1\n\n0\n\n", 1, 1, 1, {0}, true},
      {"extra text", "1,1\n\n0\n1\n", 1, 1, 1, {0}, true},
      {"extra crlf line", "1,1\r\n\r\n0\r\n\r\n", 1, 1, 1, {0}, true},
      {"wide bound", "1,2\n\n9999, 0\n", 10000, 1, 2, {9999, 0}, false},
  });
}

TEST_F(VectorListFileTest, RejectsBadFilesWithExactMessages) {
  // Checks follow the file's order: count, length, empty second line, entries. A delimiter must
  // come directly after its number, so "2 ,3" fails, and the last entry needs a line end even at
  // the end of the file. A count of 5000000000 is held at 2147483647 before the range check. The
  // binary strings pass their length explicitly, because the first one begins with a zero byte and
  // would otherwise be empty.
  expect_refused(kFile, {
      {"zero bytes", "", 3, "Error reading number of vectors (bad delimiter?)."},
      {"blank before comma", "2 ,3\n\n", 3, "Error reading number of vectors (bad delimiter?)."},
      {"line end after count", "2\n3\n\n", 3, "Error reading number of vectors (bad delimiter?)."},
      {"binary", std::string("\0\x01\x02\xff,\n", 6), 3,
       "Error reading number of vectors (bad delimiter?)."},
      {"blank after length", "2,3 \n\n", 3, "Error reading length of vectors (bad delimiter?)."},
      {"header without line end", "2,3", 3, "Error reading length of vectors (bad delimiter?)."},
      {"count too big", "10000000,3\n\n0, 0, 0\n", 3,
       "Illegal number 10000000 of vectors (should be in [0, 9999999])."},
      {"count beyond 32 bits", "5000000000,3\n\n", 3,
       "Illegal number 2147483647 of vectors (should be in [0, 9999999])."},
      {"length zero", "2,0\n\n", 3, "Illegal length 0 of vectors (should be in [1, 9999])."},
      {"length too big", "2,10000\n\n", 3, "Illegal length 10000 of vectors (should be in [1, 9999])."},
      {"second line not empty", "2,3\n0, 1, 2\n", 3, "The second line of a vectorlist file must be empty."},
      {"second line blank", "1,1\n \n0\n", 3, "The second line of a vectorlist file must be empty."},
      {"file ends after header", "2,3\n", 3, "The second line of a vectorlist file must be empty."},
      {"entry equal to bound", "1,3\n\n0, 1, 3\n", 3, "Illegal vector entry 3 (should be in [0, 2])."},
      {"entry in second vector", "2,2\n\n0, 1\n7, 0\n", 5, "Illegal vector entry 7 (should be in [0, 4])."},
      {"comma after last entry", "1,3\n\n0, 1, 2,\n", 3, "Error reading vector entries (bad delimiter?)."},
      {"blank before comma", "1,3\n\n0 ,1, 2\n", 3, "Error reading vector entries (bad delimiter?)."},
      {"last entry at end of file", "1,3\n\n0, 1, 2", 3, "Error reading vector entries (bad delimiter?)."},
      {"line end inside vector", "1,3\n\n0, 1\n2\n", 3, "Error reading vector entries (bad delimiter?)."},
      {"truncated body", "3,3\n\n0, 1, 2\n", 3, "Error reading vector entries (bad delimiter?)."},
      {"binary body", std::string("1,2\n\n\x01\x02\n", 8), 3,
       "Error reading vector entries (bad delimiter?)."},
      {"huge header, short body", "9999999,9999\n\n0, 1, 2\n", 3,
       "Error reading vector entries (bad delimiter?)."},
  });
}

// A header claiming the largest list must not make the reader take memory for it
// before the body shows it is there.
TEST_F(VectorListFileTest, HugeHeaderDoesNotAllocateTheDeclaredSize) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "an address-space limit does not combine with the address sanitizer";
#endif
  // 4 GiB is far below the 400 GB the header declares.
  expect_refused_in_4gib(kFile, "9999999,9999\n\n0, 1, 2\n", 3,
                         "Error reading vector entries (bad delimiter?).");
}

TEST_F(VectorListFileTest, MissingFileGivesDescriptionHelp) {
  VectorList list;
  expect_missing_file(kFile.texts, [&](const char* p) { return read_vector_list(p, list, 2); },
                      "absent.p1", 4);
}

TEST_F(VectorListFileTest, WriterLayout) {
  expect_written(kFile, VectorList{2, 3, {0, 1, 2, 2, 2, 0}}, "2,3\n\n0, 1, 2\n2, 2, 0\n");
  EXPECT_EQ(step_line("vector(s)", path("out.p1")), log());

  // An empty list still writes its length and the empty line.
  expect_written(kFile, VectorList{0, 4, {}}, "0,4\n\n");
}

TEST_F(VectorListFileTest, WriteThenReadGivesTheSameList) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 random(77);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // Clears the log so that the warning count below covers this round alone.
    capture_.reset();
    VectorList list;
    list.count = static_cast<int32_t>(random() % 6);
    // The length starts at 1 because the reader refuses 0, while the count may be 0 to reach the
    // empty-list warning.
    list.length = 1 + static_cast<int32_t>(random() % 5);
    int32_t bound = 1 + static_cast<int32_t>(random() % 12);
    for (int32_t k = 0; k < list.count * list.length; ++k) {
      // Entries stay below the bound that is later given to the reader, so each file must be
      // accepted.
      list.data.push_back(static_cast<int32_t>(random() % bound));
    }
    // A fatal failure inside the helper would return from the helper alone; the wrapper ends the
    // test here as well.
    ASSERT_NO_FATAL_FAILURE(expect_round_trip(kFile, list, bound));
    // Only the empty list may warn.
    EXPECT_EQ(list.count == 0 ? 1u : 0u, count_of(log(), "\n ! WARNING: "));
  }
}

TEST_F(VectorListFileTest, WriterFailures) {
  VectorList list{1, 2, {1, 0}};
  // The file's folder does not exist, so opening fails before anything is written.
  std::string nowhere = path("missing/x.p1");
  EXPECT_EQ(STATUS_FAILURE, write_vector_list(nowhere.c_str(), list));
  std::string expected = step_line("vector(s)", nowhere) + "\n!! Cannot open output file." +
                         "\n?? HELP (\\generate_subalgebra).";
  // Compares the start of the log and leaves out the help lines that follow.
  EXPECT_EQ(expected, log().substr(0, expected.size()));

  // The header goes out first and on its own; its failure has its own message.
  capture_.reset();
  // On Linux this device can be opened, but writing to it fails as if the disk were full, which
  // reaches the error path after a successful open.
  EXPECT_EQ(STATUS_FAILURE, write_vector_list("/dev/full", list));
  std::string header_failure = step_line("vector(s)", "/dev/full") +
                               "\n!! Error writing file\n?? HELP (\\generate_subalgebra).";
  EXPECT_EQ(header_failure, log().substr(0, header_failure.size()));
  // The two messages differ by the full stop: the header's text has none after "file", so a count
  // of zero shows that the other message was not logged too.
  EXPECT_EQ(0u, count_of(log(), "Error writing file."));
}

}  // namespace
