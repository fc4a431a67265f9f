// Scratch directory and algebra texts of the reliability tests.
#include "project_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void ProjectDirectory::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Saved before the directory changes, since TearDown needs it to get back.
  previous_ = cwd;
  // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
  char pattern[] = "/tmp/tesq_reliability_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  directory_ = pattern;
  ASSERT_EQ(chdir(directory_.c_str()), 0);
}

void ProjectDirectory::TearDown() {
  // Leaves the scratch directory before it is deleted, so the process is not left in a removed
  // one.
  if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
  // With an error code remove_all reports a failed deletion there instead of throwing, and the
  // test result stays as it was.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void ProjectDirectory::write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << name;
}

std::string ProjectDirectory::read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  // An empty file sets the fail bit of text here, but str() still returns an empty string,
  // distinct from "<missing>".
  text << in.rdbuf();
  return text.str();
}

bool ProjectDirectory::file_exists(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0;
}

std::string unary_algebra(int n, int (*table)(int, int)) {
  std::string text = std::to_string(n) + "\n1\n";
  for (int x = 0; x < n; ++x) text += std::to_string(table(x, n)) + (x + 1 < n ? " " : "\n");
  return text;
}

std::string binary_algebra(int n, int (*binary)(int, int, int), int (*unary)(int, int)) {
  std::string text = std::to_string(n) + "\n2\n";
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) text += std::to_string(binary(x, y, n)) + " ";
  }
  text.back() = '\n';
  if (unary != nullptr) {
    text += "1\n";
    for (int x = 0; x < n; ++x) text += std::to_string(unary(x, n)) + (x + 1 < n ? " " : "\n");
  }
  return text;
}
