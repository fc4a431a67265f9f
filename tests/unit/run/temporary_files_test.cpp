// The table of temporary files that a second stop signal removes: registered
// files go, unregistered ones stay, and a full table refuses further entries
// without losing the ones it holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run/run.h"

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string make_file(const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  FILE* file = std::fopen(path.c_str(), "w");
  if (file != nullptr) std::fclose(file);
  return path;
}

TEST(TemporaryFiles, RemovesWhatIsRegisteredAndNothingElse) {
  char dir[] = "/tmp/tesq-temporaries-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  std::string a = make_file(dir, ".tesq-a.tmp");
  std::string b = make_file(dir, ".tesq-b.tmp");
  std::string kept = make_file(dir, "result.p1");
  ASSERT_TRUE(register_temporary_file(a.c_str()));
  ASSERT_TRUE(register_temporary_file(b.c_str()));
  ASSERT_TRUE(register_temporary_file(kept.c_str()));
  unregister_temporary_file(kept.c_str());  // renamed into place, say
  remove_temporary_files();
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(b));
  EXPECT_TRUE(exists(kept));
  // The table is empty again: a second removal touches nothing.
  std::string c = make_file(dir, ".tesq-c.tmp");
  remove_temporary_files();
  EXPECT_TRUE(exists(c));
  std::remove(c.c_str());
  std::remove(kept.c_str());
  EXPECT_EQ(0, rmdir(dir));
}

TEST(TemporaryFiles, FullTableAndOverlongPathsAreRefused) {
  std::vector<std::string> names;
  int held = 0;
  for (int k = 0; k < 100; ++k) {
    names.push_back("/nonexistent/.tesq-" + std::to_string(k) + ".tmp");
    if (register_temporary_file(names.back().c_str())) ++held;
  }
  EXPECT_GT(held, 0);
  EXPECT_LT(held, 100);
  EXPECT_FALSE(register_temporary_file(std::string(5000, 'x').c_str()));
  for (const std::string& name : names) unregister_temporary_file(name.c_str());
  EXPECT_TRUE(register_temporary_file(names[0].c_str()));
  unregister_temporary_file(names[0].c_str());
}

}  // namespace
