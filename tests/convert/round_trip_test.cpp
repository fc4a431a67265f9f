// The round trip .alg -> .ua -> .alg through the tesq-convert program gives back
// the same file for every research algebra of at most 30 elements.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using convert_test::read_text;
using convert_test::run_convert;
using convert_test::ScratchDir;

TEST(TesqConvert, ResearchAlgebrasRoundTrip) {
  std::string dir = convert_test::research_algebras_dir();
  ASSERT_FALSE(dir.empty()) << "no research algebras in tests/data/research";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".alg") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int converted = 0;
  for (const std::filesystem::path& file : files) {
    std::string original = read_text(file.string());
    if (std::stoi(original) > 30) continue;
    SCOPED_TRACE(file.string());
    ScratchDir scratch;
    std::filesystem::create_directory(scratch.path / "back");
    std::string ua = scratch.file("x.ua");
    convert_test::RunResult run = run_convert({file.string(), ua}, scratch.path.string(), scratch);
    ASSERT_EQ(0, run.status) << run.err;
    run = run_convert({ua, "back"}, scratch.path.string(), scratch);
    ASSERT_EQ(0, run.status) << run.err;
    // The .ua file is named after the original, and so is the file it gives back.
    std::string back = (scratch.path / "back" / (file.stem().string() + ".alg")).string();
    ASSERT_TRUE(std::filesystem::exists(back)) << run.out;
    EXPECT_EQ(original, read_text(back));
    ++converted;
  }
  EXPECT_GT(converted, 0);
}

}  // namespace
