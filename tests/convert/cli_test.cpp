// The tesq-convert program: both directions end to end, the exact lines it
// prints, and that a failure writes nothing at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using convert_test::list_dir;
using convert_test::read_text;
using convert_test::run_convert;
using convert_test::ScratchDir;
using convert_test::write_text;

TEST(TesqConvert, UaToAlgFilesNamedAfterAlgName) {
  ScratchDir scratch;
  // The target directory has to exist before the run; the program does not create a missing one
  // but stops with "not a directory", as the end of UsageErrors checks.
  std::filesystem::create_directory(scratch.path / "out");
  convert_test::RunResult run =
      run_convert({convert_test::fixture("arities.ua"), "out"}, scratch.path.string(), scratch);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  // The input's stem is arities but the file is arities_order, so the name does not come from the
  // input path. The path is printed as given, relative to the working directory of the run.
  EXPECT_EQ("Wrote out/arities_order.alg (3 elements, 4 operations).\n", run.out);
  ASSERT_EQ((std::vector<std::string>{"arities_order.alg"}), list_dir(scratch.path / "out"));
  // By hand: the constant 1; the cycle 1 2 0; x - y mod 3 with x fastest; the
  // first projection x0, x0 fastest.
  std::string expected = "3\n0\n1\n1\n1\n2\n0\n2\n0\n1\n2\n2\n0\n1\n1\n2\n0\n3\n";
  // The 3 that ends the string above is the arity of the fourth operation, so 3^3 = 27 values must
  // follow. With x0 changing fastest, the first projection reads 0 1 2 nine times over.
  for (int k = 0; k < 9; ++k) expected += "0\n1\n2\n";
  EXPECT_EQ(expected, read_text((scratch.path / "out" / "arities_order.alg").string()));
}

TEST(TesqConvert, AlgebraListIntoCurrentDirectoryStaysInside) {
  ScratchDir scratch;
  // The run works two levels below the scratch folder, so a file that climbed one level out would
  // land in "a", where the listing further down expects nothing but "b".
  std::filesystem::path work = scratch.path / "a" / "b";
  std::filesystem::create_directories(work);
  convert_test::RunResult run =
      run_convert({convert_test::fixture("list.ua")}, work.string(), scratch);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(
      "Wrote Z2.alg (2 elements, 1 operations).\n"
      "Wrote Z2_2.alg (2 elements, 1 operations).\n"
      "Wrote __._up_and_away.alg (1 elements, 0 operations).\n"
      "Wrote list.alg (4 elements, 1 operations).\n",
      run.out);
  EXPECT_EQ((std::vector<std::string>{"Z2.alg", "Z2_2.alg", "__._up_and_away.alg", "list.alg"}),
            list_dir(work));
  EXPECT_EQ((std::vector<std::string>{"b"}), list_dir(scratch.path / "a"));
  // The two algebras that share the name Z2 have different tables, 0 1 1 0 and 1 0 1 1. Comparing
  // both files shows that the second got the suffix _2 and did not overwrite or repeat the first.
  EXPECT_EQ("2\n2\n0\n1\n1\n0\n", read_text((work / "Z2.alg").string()));
  EXPECT_EQ("2\n2\n1\n0\n1\n1\n", read_text((work / "Z2_2.alg").string()));
  EXPECT_EQ("1\n", read_text((work / "__._up_and_away.alg").string()));
  // Four elements, then one operation of arity 0, whose table is the single value 3. The
  // one-element file above stops after its size because it has no operations.
  EXPECT_EQ("4\n0\n3\n", read_text((work / "list.alg").string()));
}

TEST(TesqConvert, AlgToUaWithNonCommutativeOperation) {
  ScratchDir scratch;
  // x - y mod 3, stored with x fastest: f(1,0) = 1 and f(0,1) = 2.
  write_text(scratch.file("minus.alg"), "3\n2\n0\n1\n2\n2\n0\n1\n1\n2\n0\n");
  convert_test::RunResult run =
      run_convert({"minus.alg", "minus.ua"}, scratch.path.string(), scratch);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ("Wrote minus.ua (3 elements, 1 operations).\n", run.out);
  std::string ua = read_text(scratch.file("minus.ua"));
  // An .alg text holds only numbers, so this name cannot come from the file's content; both file
  // names here have the stem minus.
  EXPECT_NE(std::string::npos, ua.find("<algName>minus</algName>"));
  // A row fixes the first argument and runs through the last one: row [0] is 0-0, 0-1, 0-2 mod 3 =
  // 0,2,1. The .alg input starts 0,1,2 instead, so copying the values without reordering them
  // would fail here. A commutative operation would not show the difference.
  EXPECT_NE(std::string::npos, ua.find("            <row r=\"[0]\">0,2,1</row>\n"
                                       "            <row r=\"[1]\">1,0,2</row>\n"
                                       "            <row r=\"[2]\">2,1,0</row>\n"));
}

TEST(TesqConvert, FailureWritesNothingAndKeepsOldFiles) {
  ScratchDir scratch;
  std::filesystem::path out = scratch.path / "out";
  std::filesystem::create_directory(out);
  // This is the name the valid first algebra of the list would be written to. Finding "old" in it
  // afterwards shows that the error in the second algebra stopped the run before any output was
  // replaced.
  write_text((out / "Z2.alg").string(), "old\n");
  // The first algebra is fine; the second one's second row is short.
  write_text(scratch.file("bad.ua"),
             "<algebraList>\n"
             "<algebra><basicAlgebra><algName>Z2</algName><cardinality>2</cardinality>"
             "<operations/></basicAlgebra></algebra>\n"
             "<algebra><basicAlgebra><algName>B</algName><cardinality>2</cardinality><operations>\n"
             "<op><opSymbol><opName>m</opName><arity>2</arity></opSymbol><opTable><intArray>\n"
             "<row>0,0</row>\n<row>1</row>\n"
             "</intArray></opTable></op></operations></basicAlgebra></algebra>\n"
             "</algebraList>\n");
  convert_test::RunResult run = run_convert({"bad.ua", "out"}, scratch.path.string(), scratch);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("", run.out);
  EXPECT_EQ(
      "tesq-convert: bad.ua: line 6: algebra 2 ('B'), operation f0 ('m'): row 2 has 1 "
      "value(s), expected 2\n",
      run.err);
  EXPECT_EQ((std::vector<std::string>{"Z2.alg"}), list_dir(out));
  EXPECT_EQ("old\n", read_text((out / "Z2.alg").string()));

  // The same rule in the other direction: an existing .ua target must survive a bad input.
  write_text(scratch.file("old.ua"), "keep\n");
  // Size 2, arity 1, then the values 0 and 5; only 0 and 1 are elements, so the second value is
  // refused.
  write_text(scratch.file("bad.alg"), "2\n1\n0\n5\n");
  run = run_convert({"bad.alg", "old.ua"}, scratch.path.string(), scratch);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("tesq-convert: bad.alg: f0: value 5 is out of range (0 to 1)\n", run.err);
  EXPECT_EQ("keep\n", read_text(scratch.file("old.ua")));
}

// A misspelt element (<operation> for <op>) once gave "Wrote Z3.alg (3 elements,
// 0 operations)" and exit 0: the table was silently lost.
TEST(TesqConvert, UnknownElementIsRefusedAndNothingIsWritten) {
  ScratchDir scratch;
  write_text(scratch.file("Z3.ua"),
             "<algebra><basicAlgebra><algName>Z3</algName><cardinality>3</cardinality>\n"
             "<operations>\n"
             "<operation><opSymbol><opName>s</opName><arity>1</arity></opSymbol><opTable>"
             "<intArray><row>1,2,0</row></intArray></opTable></operation>\n"
             "</operations></basicAlgebra></algebra>\n");
  convert_test::RunResult run = run_convert({"Z3.ua"}, scratch.path.string(), scratch);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("", run.out);
  EXPECT_EQ(
      "tesq-convert: Z3.ua: line 3: algebra 1 ('Z3'): unknown element <operation> inside "
      "<operations>\n",
      run.err);
  // Without a directory argument the output would go to the working directory, which is this
  // folder, so a Z3.alg written despite the error would show up in the listing.
  EXPECT_EQ((std::vector<std::string>{"Z3.ua"}), list_dir(scratch.path));
}

TEST(TesqConvert, UnwritableDirectory) {
  ScratchDir scratch;
  // Root may write into a read-only directory, but into /proc nobody can.
  std::filesystem::path out = geteuid() == 0 ? std::filesystem::path("/proc") : scratch.path / "ro";
  if (geteuid() == 0 && !std::filesystem::is_directory(out)) GTEST_SKIP() << "no /proc";
  if (geteuid() != 0) {
    std::filesystem::create_directory(out);
    // Read and execute still let the program find and enter the directory; without write
    // permission, creating a file in it is what fails.
    std::filesystem::permissions(
        out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  convert_test::RunResult run =
      run_convert({convert_test::fixture("list.ua"), out.string()}, scratch.path.string(), scratch);
  // Write permission is given back before the first check, so the folder can be cleaned up
  // whatever the checks find. As root the target is /proc, whose permissions and contents are not
  // the test's to change or count.
  if (geteuid() != 0) {
    std::filesystem::permissions(out, std::filesystem::perms::owner_all);
    EXPECT_EQ(0u, list_dir(out).size());
  }
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("", run.out);
  // Only the start of the message is compared, because the reason after the last colon comes from
  // the system and can differ between /proc and a read-only folder.
  EXPECT_EQ(0u, run.err.find("tesq-convert: " + (out / "Z2.alg").string() +
                             ": cannot create a file in the directory: "))
      << run.err;
  // The list has four algebras to write, yet the run must stop with a single error line and not
  // report one for each.
  EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n'));
}

TEST(TesqConvert, TargetThatIsADirectoryIsRefusedBeforeAnythingIsWritten) {
  ScratchDir scratch;
  std::filesystem::path out = scratch.path / "out";
  // The directory blocks the second output, while Z2.alg, the first, could be written. That Z2.alg
  // is absent at the end shows that the targets are checked before the first write.
  std::filesystem::create_directories(out / "Z2_2.alg");
  convert_test::RunResult run =
      run_convert({convert_test::fixture("list.ua"), "out"}, scratch.path.string(), scratch);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("tesq-convert: out/Z2_2.alg: cannot replace the file: it is a directory\n", run.err);
  EXPECT_EQ((std::vector<std::string>{"Z2_2.alg"}), list_dir(out));
}

struct UsageCase {
  std::vector<std::string> args;
  const char* error;  // first line on stderr
};

TEST(TesqConvert, UsageErrors) {
  const std::string usage =
      "Usage: tesq-convert IN.ua [DIRECTORY]\n"
      "       tesq-convert IN.alg OUT.ua\n"
      "       tesq-convert --help\n";
  // Each error ends in a newline because the usage text is appended to it directly. None of the
  // named files exists, so these errors must come from the arguments alone, before a file is
  // opened.
  const UsageCase cases[] = {
      {{}, "tesq-convert: expected an input file and at most one more\n"},
      {{"a.ua", "b", "c"}, "tesq-convert: expected an input file and at most one more\n"},
      {{"a.alg"}, "tesq-convert: an .alg input needs an output file whose name ends in .ua\n"},
      {{"a.alg", "b.alg"},
       "tesq-convert: an .alg input needs an output file whose name ends in .ua\n"},
      {{"a.txt"}, "tesq-convert: a.txt: the input must be a .ua or an .alg file\n"},
      {{"-x", "a.ua"}, "tesq-convert: unknown option '-x'\n"},
  };
  ScratchDir scratch;
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.error);
    convert_test::RunResult run = run_convert(c.args, scratch.path.string(), scratch);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(std::string(c.error) + usage, run.err);
  }
  // Neither in.ua nor the directory exists, and the message is about the directory, so that is
  // checked before the input is read. No usage text follows this error.
  convert_test::RunResult run = run_convert({"in.ua", "missing"}, scratch.path.string(), scratch);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("tesq-convert: missing: not a directory\n", run.err);
}

TEST(TesqConvert, Help) {
  ScratchDir scratch;
  convert_test::RunResult run = run_convert({"--help"}, scratch.path.string(), scratch);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  // Help goes to standard output with status 0, whereas the same usage lines after a wrong call go
  // to standard error with status 1. Only the first line and the note on argument order are fixed,
  // so the rest may be reworded.
  EXPECT_EQ(0u, run.out.find("Usage: tesq-convert IN.ua [DIRECTORY]\n"));
  EXPECT_NE(std::string::npos, run.out.find("last argument changing fastest"));
}

}  // namespace
