// The lattice file: written row by row from the compact form against the
// tabulated lattice, a stop while it is written, its layout, and its targets
// treated as the algebra writer treats them.
#include <sys/stat.h>
#include <unistd.h>

#include "congruence/file_text.h"
#include "lattice/path_cases.h"

namespace {

using namespace lattice_test;

// The compact lattice written row by row equals the tabulated one: on one thread,
// on eight (blocks of rows read and formatted on the lanes while the block before
// is written), and on eight with meet rows the lanes cannot read, which the
// writer then computes in their places.
TEST(LatticePaths, RowByRowFileEqualsTheTabulatedOne) {
  char dir[] = "/tmp/lattice_paths_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  int32_t saved_threads = thread_count();
  for (const PathCase& c : path_cases()) {
    if (c.congruences > 2000) continue;  // keeps the files small
    SCOPED_TRACE(c.name);
    Whole w = whole_lattice(c.algebra);
    std::string tabulated = std::string(dir) + "/tabulated.alg";
    std::string compact = std::string(dir) + "/compact.alg";
    LogCapture capture(0, 3);
    ASSERT_EQ(STATUS_SUCCESS, write_lattice(tabulated.c_str(), w.lattice));
    std::string expected = file_text(tabulated);
    // Size, then arity 2 and m^2 values, twice.
    size_t lines = static_cast<size_t>(std::count(expected.begin(), expected.end(), '\n'));
    EXPECT_EQ(3 + 2 * static_cast<size_t>(w.all.count) * w.all.count, lines);
    struct Way {
      int32_t threads;
      bool unreadable_meets;
    };
    for (Way way : {Way{1, false}, Way{8, false}, Way{8, true}}) {
      if (way.unreadable_meets && c.direct) continue;  // meets come from the bitsets
      SCOPED_TRACE(way.threads);
      SCOPED_TRACE(way.unreadable_meets);
      set_thread_count(way.threads);
      // A second closure in the compact form, as the command runs it.
      ConList all;
      JoinLattice representation;
      Algebra unused;
      bool is_compact = false;
      message_depth = 1;
      ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(c.algebra, all));
      ASSERT_EQ(STATUS_SUCCESS,
                close_under_joins_with(c.algebra, &unused, all, true, &representation, &is_compact));
      ASSERT_TRUE(is_compact);
      EXPECT_TRUE(unused.operations.empty());
      // Without a complete pool the meets are not tabulated: each meet row is
      // folded on the calling thread.
      if (way.unreadable_meets) representation.complete = false;
      ASSERT_EQ(STATUS_SUCCESS, write_compact_lattice(compact.c_str(), representation, all.count));
      EXPECT_TRUE(expected == file_text(compact));
      std::remove(compact.c_str());
    }
    std::remove(tabulated.c_str());
  }
  set_thread_count(saved_threads);
  rmdir(dir);
}

// A stop request seen while the lattice file is written drops the lattice as
// one seen during its meets does: no message, success, an existing target left
// as it was, no temporary file beside it; on one thread and on eight, by the
// compact writer and the tabulated one.
TEST(LatticePaths, StopWhileWritingDropsTheLattice) {
  char dir[] = "/tmp/lattice_stop_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  int32_t saved_threads = thread_count();
  std::string path = std::string(dir) + "/l.alg";
  for (const PathCase& c : path_cases()) {
    if (c.congruences > 2000) continue;
    SCOPED_TRACE(c.name);
    Whole w = whole_lattice(c.algebra);
    for (int32_t threads : {1, 8}) {
      for (bool compact : {true, false}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, compact " << compact);
        set_thread_count(threads);
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs("old\n", f);
        std::fclose(f);
        LogCapture capture(5, 0);
        stop_flag = STOP_REQUESTED;
        StatusCode rc = compact ? write_compact_lattice(path.c_str(), w.representation, w.all.count)
                                : write_lattice(path.c_str(), w.lattice);
        stop_flag = STOP_RUN;
        EXPECT_EQ(STATUS_SUCCESS, rc);
        EXPECT_EQ("old\n", file_text(path));
        EXPECT_EQ("\n o Writing algebra to `" + path + "'.", capture.text());
      }
    }
  }
  set_thread_count(saved_threads);
  std::remove(path.c_str());
  EXPECT_EQ(0, rmdir(dir));
}

// The two-element chain as a lattice: join = max, meet = min.
Algebra two_element_chain() {
  Algebra chain;
  chain.size = 2;
  chain.operations.push_back(Operation{2, {0, 1, 1, 1}});
  chain.operations.push_back(Operation{2, {0, 0, 0, 1}});
  return chain;
}

TEST(LatticeWriter, HandMadeLatticeLayout) {
  Algebra chain = two_element_chain();
  char dir[] = "/tmp/lattice_writer_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  std::string path = std::string(dir) + "/chain.alg";
  LogCapture capture(5, 0);
  ASSERT_EQ(STATUS_SUCCESS, write_lattice(path.c_str(), chain));
  EXPECT_EQ("2\n2\n0\n1\n1\n1\n2\n0\n0\n0\n1\n", file_text(path));
  EXPECT_EQ("\n o Writing algebra to `" + path + "'.", capture.text());
  // No stray temporary files beside the target.
  std::remove(path.c_str());
  EXPECT_EQ(0, rmdir(dir));
  // An unwritable directory: the open fails with the usual message.
  EXPECT_EQ(STATUS_FAILURE, write_lattice("/nonexistent_dir/x.alg", chain));
  EXPECT_NE(std::string::npos, capture.text().find("\n!! Cannot open output file."));
}

// The lattice writer and the writer of ordinary algebra files treat their targets
// alike: the same bytes, a symbolic link replaced by the file (the file it named
// keeps its contents), and the permissions of a file that is replaced kept.
TEST(LatticeWriter, TargetsTreatedAsByTheAlgebraWriter) {
  Algebra chain = two_element_chain();
  char dir[] = "/tmp/lattice_targets_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  LogCapture capture(0, 0);
  using Writer = StatusCode (*)(const char*, const Algebra&);
  const std::pair<const char*, Writer> kWriters[] = {{"lattice writer", write_lattice},
                                                      {"algebra writer", write_algebra}};
  std::string written[2];
  for (int w = 0; w < 2; ++w) {
    SCOPED_TRACE(kWriters[w].first);
    std::string file = std::string(dir) + "/file.alg";
    std::string link = std::string(dir) + "/link.alg";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("old\n", f);
    std::fclose(f);
    ASSERT_EQ(0, chmod(file.c_str(), 0640));
    ASSERT_EQ(0, symlink("file.alg", link.c_str()));
    ASSERT_EQ(STATUS_SUCCESS, kWriters[w].second(link.c_str(), chain));
    struct stat info;
    ASSERT_EQ(0, lstat(link.c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ("old\n", file_text(file));
    ASSERT_EQ(STATUS_SUCCESS, kWriters[w].second(file.c_str(), chain));
    ASSERT_EQ(0, stat(file.c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 07777);
    written[w] = file_text(file);
    EXPECT_EQ(written[w], file_text(link));
    std::remove(link.c_str());
    std::remove(file.c_str());
  }
  EXPECT_EQ("2\n2\n0\n1\n1\n1\n2\n0\n0\n0\n1\n", written[0]);
  EXPECT_EQ(written[1], written[0]);
  EXPECT_EQ(0, rmdir(dir));  // no temporary file left beside the target
}

}  // namespace
