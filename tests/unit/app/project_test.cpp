// run_project in this process: repeated runs of one project, files left behind,
// and no project file left open when a run returns (the host runs again).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "run/capture.h"

using test_capture::ChannelCapture;

namespace {

// The count includes the entries "." and ".." and the descriptor that opendir itself holds. That
// surplus is the same on each call, so only the comparison of two counts has a meaning.
int open_descriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

// A file that cannot be opened gives an empty string, just like an empty file; use exists() to
// tell the two apart.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void write_file(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // run_project opens it. Earlier contents are replaced.
  std::ofstream(path, std::ios::binary) << text;
}

// Runs each test in a fresh temporary directory, in host mode with recorders.
struct ProjectFixture : testing::Test {
  std::string saved_dir;
  std::string dir;
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    saved_dir = cwd;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/tesq_project_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    dir = name;
    ASSERT_EQ(0, chdir(dir.c_str()));
    run_mode = RUN_MODE_HOST;
    verbosity = 2;
    stop_flag.store(STOP_RUN);
    // The recorders are global and keep what earlier tests sent; the checks at offset 0 need them
    // empty.
    test_capture::host_progress.clear();
    test_capture::host_results.clear();
    host_progress_sender = test_capture::record_progress;
    host_result_sender = test_capture::record_result;
  }
  void TearDown() override {
    host_progress_sender = nullptr;
    host_result_sender = nullptr;
    run_mode = RUN_MODE_CONSOLE;
    // The working directory is left before it is deleted, so that the next test's getcwd does not
    // start from a removed directory.
    ASSERT_EQ(0, chdir(saved_dir.c_str()));
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(0, system(command.c_str()));
  }
};

}  // namespace

TEST_F(ProjectFixture, SecondRunEmptiesLogAndAppendsResults) {
  // The baseline is taken before the first run, so a file left open by either run raises the later
  // counts.
  int descriptors = open_descriptors();
  write_file("p.par", "");
  EXPECT_EQ(STATUS_SUCCESS, run_project("p"));
  EXPECT_EQ(nullptr, log_file);
  EXPECT_EQ(nullptr, results_file);
  EXPECT_EQ(descriptors, open_descriptors());
  EXPECT_EQ("\n!! Empty parameter file?\n\n o Calculation terminated succesfully.\n",
            slurp("p.log"));
  // Each run adds one line feed to the results: one here, two after the second run, while the log
  // holds the text of the latest run only.
  EXPECT_EQ("\n", slurp("p.dat"));

  // Unlike an empty file, which succeeds with a warning, a file with only a comment ends while a
  // command is still expected, after one line has been read.
  write_file("p.par", "% only a comment\n");
  EXPECT_EQ(STATUS_END_OF_FILE, run_project("p"));
  EXPECT_EQ(descriptors, open_descriptors());
  EXPECT_EQ(
      "\n!! Unexpected EOF after line 1 of the parameter file.\n"
      "\n!! Calculation terminated on error.\n",
      slurp("p.log"));
  EXPECT_EQ("\n\n", slurp("p.dat"));
}

TEST_F(ProjectFixture, FinalMessageReachesTheHost) {
  write_file("p.par", "\\begin_command\n\\unknown\n\\end_command\n");
  EXPECT_EQ(STATUS_FAILURE, run_project("p"));
  std::string text = test_capture::joined(test_capture::host_progress);
  const std::string last = "\n!! Calculation terminated on error.\n";
  // A fatal check, because with a shorter text the unsigned subtraction below would wrap around
  // and substr would throw.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(last, text.substr(text.size() - last.size()));
  EXPECT_EQ(nullptr, log_file);
}

TEST_F(ProjectFixture, MissingParameterFileTouchesNothing) {
  write_file("p.log", "old log");
  EXPECT_EQ(STATUS_FAILURE, run_project("p"));
  // The old log survives because the parameter file is opened before the log is emptied.
  EXPECT_EQ("old log", slurp("p.log"));
  EXPECT_FALSE(exists("p.dat"));
  std::string text = test_capture::joined(test_capture::host_progress);
  EXPECT_EQ(0u, text.find("\n!! Cannot open parameter file `p.par'.\n?? HELP (usage)."));
  EXPECT_EQ(std::string::npos, text.find("Calculation"));
}

TEST_F(ProjectFixture, UnopenableResultsFileClosesTheLog) {
  int descriptors = open_descriptors();
  write_file("p.par", "");
  // A directory in place of the file makes opening it for append fail whatever the user's
  // permissions, even for root.
  ASSERT_EQ(0, mkdir("p.dat", 0700));
  EXPECT_EQ(STATUS_FAILURE, run_project("p"));
  EXPECT_EQ(nullptr, log_file);
  EXPECT_EQ(nullptr, results_file);
  // The log is already open when the results file fails, so an equal count shows that it was
  // closed on this path too.
  EXPECT_EQ(descriptors, open_descriptors());
  std::string text = test_capture::joined(test_capture::host_progress);
  EXPECT_EQ(0u, text.find("\n!! Cannot open file `p.dat' to append the results to."));
  EXPECT_EQ(std::string::npos, text.find("Calculation"));
}

TEST_F(ProjectFixture, UnopenableLogFileKeepsNothingOpen) {
  int descriptors = open_descriptors();
  write_file("p.par", "");
  ASSERT_EQ(0, mkdir("p.log", 0700));
  EXPECT_EQ(STATUS_FAILURE, run_project("p"));
  EXPECT_EQ(descriptors, open_descriptors());
  // No results file appears, which fixes the order: the log is opened first, and its failure ends
  // the run.
  EXPECT_FALSE(exists("p.dat"));
  std::string text = test_capture::joined(test_capture::host_progress);
  EXPECT_EQ(0u, text.find("\n!! Cannot open log file `p.log' for writing."));
}

TEST_F(ProjectFixture, ProjectNameLengthLimit) {
  // A file name holds at most 255 bytes, so the longest project name has a folder.
  std::string folder(200, 'd');
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  // 200 characters of folder, the slash and 94 more make 295, the longest name allowed.
  std::string longest = folder + "/" + std::string(94, 'n');
  ASSERT_EQ(295u, longest.size());
  write_file(longest + ".par", "");
  EXPECT_EQ(STATUS_SUCCESS, run_project(longest.c_str()));
  EXPECT_TRUE(exists(longest + ".log"));

  test_capture::host_progress.clear();
  std::string too_long = longest + "n";
  // The parameter file exists for the name of 296 characters as well, so the failure comes from
  // the length and not from a missing file.
  write_file(too_long + ".par", "");
  EXPECT_EQ(STATUS_FAILURE, run_project(too_long.c_str()));
  std::string text = test_capture::joined(test_capture::host_progress);
  EXPECT_EQ(0u, text.find("\n!! The project name is too long: at most 295 characters are allowed."));
  EXPECT_NE(std::string::npos, text.find("\n?? HELP (usage)."));
  EXPECT_FALSE(exists(too_long + ".log"));
}

TEST_F(ProjectFixture, EveryBlockStartsAtDepthZero) {
  // Stands for a depth left behind by an earlier run. The message must still start the log exactly
  // as below, and the depth must be 0 again afterwards.
  message_depth = 5;
  write_file("p.par", "x\n");
  EXPECT_EQ(STATUS_FAILURE, run_project("p"));
  EXPECT_EQ(0, slurp("p.log").find("\n!! Missing \\begin_command.\n?? HELP (parameter file format)."));
  EXPECT_EQ(0, message_depth);
}
