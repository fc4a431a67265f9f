// File stems derived from algebra names: never a path, never hidden, bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"

namespace {

// A name and the stem it must give. An empty stem means that nothing usable was left of the name,
// and output_stems then takes its fallback.
struct StemCase {
  const char* text;
  const char* stem;
};

TEST(SafeFileStem, ConservativeCharacterSet) {
  // A run of refused characters gives one underscore, as " / " does in "Z 6 / Cg(0,3)" and the two
  // bytes after "caf" do. Of two dots in a row only the first can stay, so "a..b" becomes "a._b".
  // A name with only underscores left counts as empty.
  const StemCase cases[] = {
      {"C2xD8", "C2xD8"},
      {"CIB4-SL-nonSDmeet_1", "CIB4-SL-nonSDmeet_1"},
      {"lattice 3.2", "lattice_3.2"},
      {"Z 6 / Cg(0,3)", "Z_6_Cg_0_3_"},
      {"../../etc/passwd", "__._etc_passwd"},
      {"a..b", "a._b"},
      {"...", ""},
      {".hidden", "_hidden"},
      {"-rf", "_rf"},
      {"name.", "name_"},
      {"caf\xc3\xa9", "caf_"},
      {"a\\b", "a_b"},
      {"", ""},
      {"   ", ""},
      {"___", ""},
      {"\xe2\x88\xa7", ""},
  };
  for (const StemCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.stem, safe_file_stem(c.text));
  }
}

TEST(SafeFileStem, LengthIsBounded) {
  std::string stem = safe_file_stem(std::string(500, 'x'));
  EXPECT_EQ(SAFE_NAME_MAX_LENGTH, stem.size());
  // A cut that ends on a dot must not leave a name ending in a dot.
  std::string dotted = safe_file_stem(std::string(SAFE_NAME_MAX_LENGTH - 1, 'y') + ".z");
  // The text is one character too long: the cut drops the z and leaves the dot last, which then
  // turns into an underscore, so the length stays at the limit.
  EXPECT_EQ(std::string(SAFE_NAME_MAX_LENGTH - 1, 'y') + "_", dotted);
}

TEST(SafeFileStem, NeverAPathComponentToClimbOrHide) {
  // Every byte value, alone and around dots: the stem holds no '/', no "..", and
  // starts with neither '.' nor '-'.
  for (int c = 1; c < 256; ++c) {
    // For '/' the three texts are "/", "../..x" and "/./x".
    for (const std::string& text :
         {std::string(1, static_cast<char>(c)), std::string("..") + static_cast<char>(c) + "..x",
          std::string(1, static_cast<char>(c)) + "./x"}) {
      std::string stem = safe_file_stem(text);
      EXPECT_EQ(std::string::npos, stem.find('/')) << c;
      EXPECT_EQ(std::string::npos, stem.find("..")) << c;
      // An empty stem is allowed, but back() may not be called on it.
      if (!stem.empty()) {
        EXPECT_NE('.', stem[0]) << c;
        EXPECT_NE('-', stem[0]) << c;
        EXPECT_NE('.', stem.back()) << c;
      }
    }
  }
}

TEST(PathStem, StripsDirectoryAndSuffix) {
  EXPECT_EQ("C3", path_stem("/work/shared/algebras/C3.alg", ".alg"));
  EXPECT_EQ("C3", path_stem("C3.alg", ".alg"));
  // A suffix that does not match is left in place, and a name that consists of the suffix alone is
  // kept whole, so the stem does not become empty.
  EXPECT_EQ("C3.alg", path_stem("C3.alg", ".ua"));
  EXPECT_EQ(".ua", path_stem("dir/.ua", ".ua"));
}

TEST(OutputStems, FallbackAndRepeatedNames) {
  std::vector<NamedAlgebra> algebras(6);
  algebras[0].name = "Z2";
  algebras[1].name = "Z2";
  algebras[2].name = "Z2_2";
  algebras[3].name = "";
  algebras[4].name = "///";
  algebras[5].name = "Z2";
  // Names are settled in order. The second Z2 takes Z2_2, so the algebra really called Z2_2 moves
  // on to Z2_2_2, and the last Z2 finds _2 taken and gets _3. The empty name and "///" both fall
  // back to list.
  EXPECT_EQ((std::vector<std::string>{"Z2", "Z2_2", "Z2_2_2", "list", "list_2", "Z2_3"}),
            output_stems(algebras, "list"));
  // The fallback is cleaned like a name. "..." leaves nothing, so the fixed word algebra stands
  // in.
  EXPECT_EQ((std::vector<std::string>{"Z2", "Z2_2", "Z2_2_2", "algebra", "algebra_2", "Z2_3"}),
            output_stems(algebras, "..."));
}

}  // namespace
