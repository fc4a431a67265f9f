// Safe output shared by the four writers: a write that fails half-way leaves
// neither a partial result nor a temporary file, and an existing target keeps its
// old contents; a complete write replaces the target and keeps its permissions.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>

#include "data/file_test_support.h"

namespace {

using file_test::DataFileTest;
using file_test::directory_entries;
using file_test::read_file;

// Lowers the file-size limit so that writes beyond `bytes` fail (with EFBIG, the
// signal ignored), as a full disk would make them fail.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previous_handler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
  bool ok_ = false;
};

class OutputFileTest : public DataFileTest {
 protected:
  VectorList big_list() const {
    VectorList list{20000, 5, std::vector<int32_t>(100000, 7)};
    return list;
  }
};

TEST_F(OutputFileTest, HalfWayFailureKeepsOldTargetAndLeavesNoTemporary) {
  std::string p = make("old.p1", "1,1\n\n0\n");
  VectorList list = big_list();
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(STATUS_FAILURE, write_vector_list(p.c_str(), list));
  }
  EXPECT_EQ("\n . o Writing vector(s) to `" + p + "'.\n!! Error writing file.", log());
  EXPECT_EQ("1,1\n\n0\n", read_file(p));
  EXPECT_EQ(std::vector<std::string>{"old.p1"}, directory_entries(dir_));
}

TEST_F(OutputFileTest, HalfWayFailureOfEveryWriterLeavesNothing) {
  Algebra algebra{10, {Operation{4, std::vector<int32_t>(10000, 3)}}};
  ConList congruences{3000, 9, std::vector<int32_t>(27000, 0)};
  TypeLabelList labels{3000, 3, std::vector<int32_t>(9000, 1)};
  FileSizeLimit limit(1000);
  ASSERT_TRUE(limit.ok());
  EXPECT_EQ(STATUS_FAILURE, write_algebra(path("a.alg").c_str(), algebra));
  EXPECT_EQ(STATUS_FAILURE, write_conlist(path("c.con").c_str(), congruences));
  EXPECT_EQ(STATUS_FAILURE, write_type_labels(path("t.typ").c_str(), labels));
  EXPECT_TRUE(directory_entries(dir_).empty());
  EXPECT_EQ(3u, file_test::count_of(log(), "\n!! Error writing file."));
}

TEST_F(OutputFileTest, CompleteWriteReplacesTargetAndKeepsItsMode) {
  std::string p = make("keep.p1", "stale contents that are longer than the new ones\n");
  ASSERT_EQ(0, chmod(p.c_str(), 0640));
  VectorList list{1, 2, {1, 0}};
  ASSERT_EQ(STATUS_SUCCESS, write_vector_list(p.c_str(), list));
  EXPECT_EQ("1,2\n\n1, 0\n", read_file(p));
  struct stat info;
  ASSERT_EQ(0, stat(p.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);
  EXPECT_EQ(std::vector<std::string>{"keep.p1"}, directory_entries(dir_));
}

TEST_F(OutputFileTest, NewFileGetsTheUsualMode) {
  mode_t mask = umask(022);
  VectorList list{1, 1, {0}};
  std::string p = path("new.p1");
  ASSERT_EQ(STATUS_SUCCESS, write_vector_list(p.c_str(), list));
  umask(mask);
  struct stat info;
  ASSERT_EQ(0, stat(p.c_str(), &info));
  EXPECT_EQ(0644u, info.st_mode & 07777);
}

// A link named as the target is replaced by the new file; the file it named is
// never written.
TEST_F(OutputFileTest, ReplacesASymbolicLinkWithoutFollowingIt) {
  std::string real = make("real.con", "old\n");
  std::string link = path("link.con");
  ASSERT_EQ(0, symlink(real.c_str(), link.c_str()));
  ConList list{1, 2, {0, 0}};
  ASSERT_EQ(STATUS_SUCCESS, write_conlist(link.c_str(), list));
  EXPECT_EQ("old\n", read_file(real));
  EXPECT_EQ("2,0\n,0,0\n", read_file(link));
  struct stat info;
  ASSERT_EQ(0, lstat(link.c_str(), &info));
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

// Where no temporary file can be made beside a file (a folder that may not be
// written), the file is not written in place, where a failing write would leave
// it truncated: it is refused and keeps its contents.
TEST_F(OutputFileTest, FileInAFolderWithoutRoomForATemporaryIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  std::string p = make("kept.p1", "1,1\n\n0\n");
  ASSERT_EQ(0, chmod(dir_.c_str(), 0500));
  VectorList list{1, 1, {1}};
  StatusCode rc = write_vector_list(p.c_str(), list);
  ASSERT_EQ(0, chmod(dir_.c_str(), 0700));
  EXPECT_EQ(STATUS_FAILURE, rc);
  EXPECT_EQ("1,1\n\n0\n", read_file(p));
  EXPECT_NE(std::string::npos,
            log().find("\n!! Output file `" + p +
                       "' is not written: no temporary file can be created in its folder."));
}

// The device is a null device made in the test's own folder, so a writer that
// wrongly renamed over its target could never replace the machine's /dev/null.
TEST_F(OutputFileTest, DeviceTargetIsWrittenInPlace) {
  std::string device = path("null");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node here (needs root)";
  }
  TypeLabelList labels{1, 3, {0, 1, 2}};
  ASSERT_EQ(STATUS_SUCCESS, write_type_labels(device.c_str(), labels));
  struct stat info;
  ASSERT_EQ(0, stat(device.c_str(), &info));
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Naming an output file removes its directory entry at once, until the command
// writes its result: a plain file, a link (whose target stays as it is) and a
// dangling link (whose target is not created); a hard link's other name keeps the
// file. A device named there is opened, never removed.
TEST_F(OutputFileTest, OutputArgumentRemovesTheEntryOnly) {
  std::string plain = make("plain.p1", "old\n");
  std::string real = make("real.p1", "old\n");
  std::string link = path("link.p1");
  ASSERT_EQ(0, symlink(real.c_str(), link.c_str()));
  std::string dangling = path("dangling.p1");
  ASSERT_EQ(0, symlink(path("nowhere.p1").c_str(), dangling.c_str()));
  std::string other = make("other.p1", "shared\n");
  std::string hard = path("hard.p1");
  ASSERT_EQ(0, ::link(other.c_str(), hard.c_str()));
  std::string device = path("null");
  bool have_device = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  char name[OUTPUT_NAME_SIZE];
  for (const std::string& target : {plain, link, dangling, hard, device}) {
    if (target == device && !have_device) continue;
    SCOPED_TRACE(target);
    std::string line = "\\output_file{" + target + "}";
    ASSERT_EQ(STATUS_SUCCESS, read_output_file_argument(line.c_str(), name));
    EXPECT_EQ(target, std::string(name));
  }
  struct stat info;
  for (const std::string& gone : {plain, link, dangling, hard}) {
    EXPECT_NE(0, lstat(gone.c_str(), &info)) << gone;
  }
  EXPECT_EQ("old\n", read_file(real));
  EXPECT_NE(0, lstat(path("nowhere.p1").c_str(), &info));
  EXPECT_EQ("shared\n", read_file(other));
  if (have_device) {
    ASSERT_EQ(0, stat(device.c_str(), &info));
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
}

// A file that may not be written, and one whose folder does not let its entry go,
// are refused with their contents intact.
TEST_F(OutputFileTest, OutputArgumentRefusals) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
  std::string locked = make("locked.p1", "old\n");
  ASSERT_EQ(0, chmod(locked.c_str(), 0444));
  char name[OUTPUT_NAME_SIZE];
  std::string line = "\\output_file{" + locked + "}";
  EXPECT_EQ(STATUS_FAILURE, read_output_file_argument(line.c_str(), name));
  EXPECT_NE(std::string::npos, log().find("\n!! Cannot open output file `" + locked + "'."));
  EXPECT_EQ("old\n", read_file(locked));
  ASSERT_EQ(0, chmod(locked.c_str(), 0644));
  ASSERT_EQ(0, chmod(dir_.c_str(), 0500));
  StatusCode rc = read_output_file_argument(line.c_str(), name);
  ASSERT_EQ(0, chmod(dir_.c_str(), 0700));
  EXPECT_EQ(STATUS_FAILURE, rc);
  EXPECT_NE(std::string::npos,
            log().find("\n!! Output file `" + locked +
                       "' cannot be replaced: its folder does not allow it."));
  EXPECT_EQ("old\n", read_file(locked));
}

TEST_F(OutputFileTest, BareFileNameWritesInTheCurrentDirectory) {
  char saved[4096];
  ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
  ASSERT_EQ(0, chdir(dir_.c_str()));
  VectorList list{1, 1, {3}};
  StatusCode rc = write_vector_list("bare.p1", list);
  ASSERT_EQ(0, chdir(saved));
  ASSERT_EQ(STATUS_SUCCESS, rc);
  EXPECT_EQ("1,1\n\n3\n", read_file(path("bare.p1")));
  EXPECT_EQ(std::vector<std::string>{"bare.p1"}, directory_entries(dir_));
}

// A stop request made while a writer runs: files that fill the write buffer
// several times are dropped with -21 and no message, the target keeping its old
// contents; a file that fits into one buffer is still written in full, and so is
// a congruence list written by write_conlist (the lattice writes its lists after
// a stop during its meets).
TEST_F(OutputFileTest, StopRequestDropsABigFileButNotASmallOne) {
  Algebra algebra{1000, {Operation{2, std::vector<int32_t>(1000000, 999)}}};
  VectorList vectors{200000, 5, std::vector<int32_t>(1000000, 7)};
  ConList congruences{1000, 1000, std::vector<int32_t>(1000000, 0)};
  TypeLabelList labels{200000, 3, std::vector<int32_t>(600000, 1)};
  const std::string old = make("a.alg", "1\n");
  stop_flag.store(STOP_REQUESTED);
  EXPECT_EQ(STATUS_INTERRUPTED, write_algebra(old.c_str(), algebra));
  EXPECT_EQ(STATUS_INTERRUPTED, write_vector_list(path("v.p1").c_str(), vectors));
  EXPECT_EQ(STATUS_INTERRUPTED, write_conlist_unless_stopped(path("c.con").c_str(), congruences));
  const StatusCode whole_rc = write_conlist(path("whole.con").c_str(), congruences);
  EXPECT_EQ(STATUS_INTERRUPTED, write_type_labels(path("t.typ").c_str(), labels));
  VectorList small{1, 1, {3}};
  const StatusCode small_rc = write_vector_list(path("small.p1").c_str(), small);
  stop_flag.store(STOP_RUN);
  EXPECT_EQ(STATUS_SUCCESS, small_rc);
  EXPECT_EQ(STATUS_SUCCESS, whole_rc);
  EXPECT_EQ(1000u * 2001u + 7u, read_file(path("whole.con")).size());
  EXPECT_EQ("1\n", read_file(old));
  EXPECT_EQ("1,1\n\n3\n", read_file(path("small.p1")));
  std::vector<std::string> left = directory_entries(dir_);
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{"a.alg", "small.p1", "whole.con"}), left);
  EXPECT_EQ(0u, file_test::count_of(log(), "\n!! "));
}

}  // namespace
