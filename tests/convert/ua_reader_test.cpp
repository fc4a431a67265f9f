// The .ua reader: tables of every arity in our argument order, algebra lists, and
// each kind of file it must refuse with one line naming the file and the problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "test_support.h"

namespace {

using convert_test::ScratchDir;

// The file in.ua of `scratch`, holding `xml`.
std::string ua_file_with(const ScratchDir& scratch, const std::string& xml) {
  // The file lives only as long as `scratch`, so the caller must keep that object alive until the
  // reader is done. A second call with the same `scratch` overwrites in.ua. The text is written in
  // binary mode, so the line ends in `xml` reach the reader unchanged and the line numbers in its
  // messages can be predicted.
  std::string path = scratch.file("in.ua");
  convert_test::write_text(path, xml);
  return path;
}

// Appends `block` to an empty vector `times` times, so the result has `times` * block.size()
// values and is empty for zero times. For example, `repeated({0, 1, 2}, 9)` gives the 27 values of
// a ternary table on 3 elements.
std::vector<int32_t> repeated(const std::vector<int32_t>& block, int times) {
  std::vector<int32_t> out;
  for (int k = 0; k < times; ++k) out.insert(out.end(), block.begin(), block.end());
  return out;
}

// One fixture holds an operation of each arity from 0 to 3 on the same 3 elements, so table
// lengths 1, 3, 9 and 27 are checked together. The binary operation is deliberately not symmetric:
// swapping its arguments changes the table, which makes a wrong argument order visible.
TEST(ReadUaFile, AritiesZeroToThreeInFirstArgumentFastestOrder) {
  std::vector<NamedAlgebra> algebras;
  // The status and the sizes are checked with ASSERT because the lines below index into the
  // vectors; a failure has to end the test before they are reached.
  ASSERT_EQ(STATUS_SUCCESS, read_ua_file(convert_test::fixture("arities.ua").c_str(), algebras));
  ASSERT_EQ(1u, algebras.size());
  const NamedAlgebra& named = algebras[0];
  // XML does not allow a bare ampersand in text, so this name also shows that the reader returns
  // it decoded rather than as written in the file.
  EXPECT_EQ("arities & order", named.name);
  // The names run parallel to `operations`: entry i names operation i, here with arities 0, 1, 2
  // and 3.
  EXPECT_EQ((std::vector<std::string>{"one", "cycle", "minus", "first"}), named.operation_names);
  ASSERT_EQ(3, named.algebra.size);
  ASSERT_EQ(4u, named.algebra.operations.size());
  const std::vector<Operation>& ops = named.algebra.operations;
  EXPECT_EQ(0, ops[0].arity);
  // A nullary operation still has a table, of 3^0 = 1 value: the constant itself.
  EXPECT_EQ((std::vector<int32_t>{1}), ops[0].table);
  EXPECT_EQ(1, ops[1].arity);
  EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), ops[1].table);
  // Rows f(0,.) = 0 2 1, f(1,.) = 1 0 2, f(2,.) = 2 1 0: x - y mod 3, stored at
  // index x + 3y. Read without reordering it would be y - x.
  EXPECT_EQ(2, ops[2].arity);
  // Index 1 is x = 1, y = 0 and holds 1; index 3 is x = 0, y = 1 and holds 0 - 1 = 2 mod 3.
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 0, 1, 1, 2, 0}), ops[2].table);
  for (int32_t x = 0; x < 3; ++x) {
    // Adding 3 keeps the left operand of % from going negative, since C++ would give -2 % 3 = -2.
    // For x = 0, y = 2 the sum is 1, the expected table value.
    for (int32_t y = 0; y < 3; ++y) EXPECT_EQ((x - y + 3) % 3, ops[2].table[x + 3 * y]);
  }
  // The first projection: index x0 + 3 x1 + 9 x2 holds x0.
  EXPECT_EQ(3, ops[3].arity);
  EXPECT_EQ(repeated({0, 1, 2}, 9), ops[3].table);
}

// A list yields one entry per algebra in file order. The entries cover the awkward cases: a
// repeated name, a name that looks like a path, an empty name and an algebra without operations.
TEST(ReadUaFile, AlgebraListKeepsOrderNamesAndTables) {
  std::vector<NamedAlgebra> algebras;
  ASSERT_EQ(STATUS_SUCCESS, read_ua_file(convert_test::fixture("list.ua").c_str(), algebras));
  ASSERT_EQ(4u, algebras.size());
  EXPECT_EQ("Z2", algebras[0].name);
  // Addition mod 2 is symmetric, so this table reads the same in either argument order; the
  // implication in the next algebra is the one that tells the orders apart.
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 0}), algebras[0].algebra.operations[0].table);
  // The same name as the entry before it: duplicates are kept as they are, neither merged nor
  // renamed.
  EXPECT_EQ("Z2", algebras[1].name);
  // x -> y: rows f(0,.) = 1 1 and f(1,.) = 0 1; index x + 2y.
  EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 1}), algebras[1].algebra.operations[0].table);
  // The reader hands the name over verbatim, dots and slashes included, so code that turns it into
  // a file name has to deal with those characters itself.
  EXPECT_EQ("../../up/and away", algebras[2].name);
  EXPECT_EQ(1, algebras[2].algebra.size);
  EXPECT_TRUE(algebras[2].algebra.operations.empty());
  EXPECT_EQ("", algebras[3].name);
  EXPECT_EQ(4, algebras[3].algebra.size);
  // One value on 4 elements means arity 0, as 4^0 = 1, and 3 is the largest value allowed there.
  EXPECT_EQ((std::vector<int32_t>{3}), algebras[3].algebra.operations[0].table);
}

// A basicAlgebra on `n` elements around the given <operations> content.
std::string basic(const std::string& n, const std::string& operations) {
  // Both arguments are pasted in unchecked, and `n` is a string, so a case can pass a bad
  // cardinality such as "0" or "10000". No line end is added, so the reported line is 1 unless the
  // caller's text contains one. The name 't' is what the expected messages quote.
  return "<algebra><basicAlgebra><algName>t</algName><cardinality>" + n +
         "</cardinality><operations>" + operations + "</operations></basicAlgebra></algebra>";
}

// The arity and the rows are inserted as text, so malformed ones can be built too. The fixed name
// g is the one quoted in the messages after the operation number.
std::string op(const std::string& arity, const std::string& rows) {
  return "<op><opSymbol><opName>g</opName><arity>" + arity +
         "</arity></opSymbol><opTable><intArray>" + rows + "</intArray></opTable></op>";
}

// A document the reader must take, with the table expected from it; `label` identifies the case
// when a check fails.
struct AcceptCase {
  const char* label;
  std::string xml;
  std::vector<int32_t> table;  // of the last operation
};

TEST(ReadUaFile, AcceptsLayoutVariants) {
  // Rows count by position, not by their r attribute: in the second case the row marked [1] comes
  // first and still supplies f(0,.). The case with descriptions also leaves out the operation's
  // name, which is therefore optional.
  const AcceptCase cases[] = {
      {"blanks, tabs and line ends around values",
       basic("2", op("2", "<row>\t0 ,\n1</row><row> 1,0 </row>")),
       {0, 1, 1, 0}},
      {"r attributes that lie",
       basic("2", op("2", "<row r=\"[1]\">0,1</row><row r=\"x\">1,1</row>")),
       {0, 1, 1, 1}},
      {"descriptions are skipped",
       "<algebra><basicAlgebra><desc>a <b>bold</b> text</desc><algName>t</algName>"
       "<cardinality>2</cardinality><operations>"
       "<op><desc>g</desc><opSymbol><arity>1</arity></opSymbol><opTable><intArray>"
       "<row>1,0</row></intArray></opTable></op></operations></basicAlgebra></algebra>",
       {1, 0}},
      {"a CDATA row", basic("2", op("1", "<row><![CDATA[1, 1]]></row>")), {1, 1}},
      {"leading zeros", basic("2", op("1", "<row>01,00</row>")), {1, 0}},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir scratch;
    std::string path = ua_file_with(scratch, c.xml);
    std::vector<NamedAlgebra> algebras;
    ASSERT_EQ(STATUS_SUCCESS, read_ua_file(path.c_str(), algebras));
    ASSERT_EQ(1u, algebras.size());
    // back() needs a non-empty vector, so each case added here must define at least one operation.
    const Operation& last = algebras[0].algebra.operations.back();
    EXPECT_EQ(c.table, last.table);
  }
}

// Nine is the highest arity accepted; the refusal cases below include arity 10. On 2 elements the
// table has 2^9 = 512 values.
TEST(ReadUaFile, ArityNineTableIsTheLastArgument) {
  // Rows list f(x0..x7, 0) and f(x0..x7, 1) as 0,1: the value is the last
  // argument x8, whose weight in our table is 2^8.
  std::string rows;
  // One row for each choice of x0..x7, that is 2^8 = 256 rows, each listing the two values for x8
  // = 0 and x8 = 1.
  for (int k = 0; k < 256; ++k) rows += "<row>0,1</row>";
  ScratchDir scratch;
  std::string path = ua_file_with(scratch, basic("2", op("9", rows)));
  std::vector<NamedAlgebra> algebras;
  ASSERT_EQ(STATUS_SUCCESS, read_ua_file(path.c_str(), algebras));
  const std::vector<int32_t>& table = algebras[0].algebra.operations[0].table;
  ASSERT_EQ(512u, table.size());
  // The quotient is 0 for indexes 0 to 255 and 1 for 256 to 511. Values left in file order would
  // alternate instead, and index 1 would already hold 1.
  for (int32_t index = 0; index < 512; ++index) EXPECT_EQ(index / 256, table[index]) << index;
}

// A document the reader must refuse. The message is compared in full, so any change to the
// reader's wording has to be repeated here.
struct RefusalCase {
  const char* label;
  std::string xml;
  const char* message;  // the whole error line after "tesq-convert: <path>: "
};

TEST(ReadUaFile, RefusalsNameFileLineAndProblem) {
  // A complete table for a unary operation on 2 elements, but just half of a binary one, which is
  // how the cases below get too few or too many rows.
  const std::string ok_row = "<row>0,1</row>";
  // Messages count algebras and rows from 1 but operations from 0, and the line number follows the
  // line ends placed in the XML. The order of checks shows as well: arity 8 on 10 elements is
  // refused for its 10^8 values although its single row is also too short. Quoted text is cut to
  // 40 characters plus dots, and line ends and tabs in it become question marks.
  const RefusalCase cases[] = {
      {"product algebra",
       "<algebra>\n<productAlgebra><algName>p</algName></productAlgebra></algebra>",
       "line 2: element <productAlgebra> is not a <basicAlgebra>: only algebras with their own "
       "operation tables can be converted (product, quotient, subalgebra and power algebras are "
       "stored by reference)"},
      {"quotient algebra in a list",
       "<algebraList><algebra><quotientAlgebra/></algebra></algebraList>",
       "line 1: element <quotientAlgebra> is not a <basicAlgebra>: only algebras with their own "
       "operation tables can be converted (product, quotient, subalgebra and power algebras are "
       "stored by reference)"},
      {"subalgebra after a good algebra",
       "<algebraList>" + basic("2", op("1", ok_row)) +
           "\n<algebra><subAlgebra/></algebra></algebraList>",
       "line 2: element <subAlgebra> is not a <basicAlgebra>: only algebras with their own "
       "operation tables can be converted (product, quotient, subalgebra and power algebras are "
       "stored by reference)"},
      {"power algebra", "<algebra><powerAlgebra/></algebra>",
       "line 1: element <powerAlgebra> is not a <basicAlgebra>: only algebras with their own "
       "operation tables can be converted (product, quotient, subalgebra and power algebras are "
       "stored by reference)"},
      {"too few values in a row",
       basic("3", op("2", "<row>0,1,2</row>\n<row>0,1</row><row>0,1,2</row>")),
       "line 2: algebra 1 ('t'), operation f0 ('g'): row 2 has 2 value(s), expected 3"},
      {"too many values in a row", basic("2", op("1", "<row>0,1,0</row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): row 1 has 3 value(s), expected 2"},
      {"too few rows", basic("2", op("2", ok_row)),
       "line 1: algebra 1 ('t'), operation f0 ('g') has 1 row(s), expected 2"},
      {"too many rows", basic("2", op("1", ok_row + ok_row)),
       "line 1: algebra 1 ('t'), operation f0 ('g') has more than the 1 row(s) of its table"},
      {"empty nullary row", basic("2", op("0", "<row></row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): row 1 has 0 value(s), expected 1"},
      {"value equal to n", basic("2", op("1", "<row>0,2</row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): value 2 in row 1 is out of range (0 to 1)"},
      {"huge value", basic("2", op("1", "<row>0,99999999999999999999</row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): a value of 1000000000 or more in row 1 is "
       "out of range (0 to 1)"},
      {"negative value", basic("2", op("1", "<row>0,-1</row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): '-' in row 1 is not a value (values are 0 "
       "to 1)"},
      {"empty value", basic("3", op("1", "<row>0,,1</row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): an empty value in row 1"},
      {"trailing comma", basic("2", op("1", "<row>0,1,</row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): row 1 ends with a comma"},
      {"missing comma", basic("2", op("1", "<row>0 1</row>")),
       "line 1: algebra 1 ('t'), operation f0 ('g'): a comma is missing between values in row 1"},
      {"arity 10", basic("2", op("10", ok_row)),
       "line 1: algebra 1 ('t'), operation f0 ('g'): arity '10' is not a number from 0 to 9"},
      {"table above 10,000,000 values", basic("10", op("8", ok_row)),
       "line 1: algebra 1 ('t'), operation f0 ('g'): 10^8 values are more than the limit of "
       "10000000"},
      {"cardinality 0", basic("0", ""),
       "line 1: algebra 1 ('t'): cardinality '0' is not a number from 1 to 9999"},
      {"names and numbers shown on one line, shortened",
       "<algebra><basicAlgebra><algName>two\nlines\tend</algName><cardinality>"
       "12345678901234567890123456789012345678901234567890</cardinality></basicAlgebra></algebra>",
       "line 2: algebra 1 ('two?lines?end'): cardinality "
       "'1234567890123456789012345678901234567890...' is not a number from 1 to 9999"},
      {"cardinality 10000", basic("10000", ""),
       "line 1: algebra 1 ('t'): cardinality '10000' is not a number from 1 to 9999"},
      {"no cardinality", "<algebra><basicAlgebra><algName>t</algName></basicAlgebra></algebra>",
       "line 1: algebra 1 ('t') has no <cardinality>"},
      {"cardinality after the operations",
       "<algebra><basicAlgebra><operations/><cardinality>2</cardinality></basicAlgebra></algebra>",
       "line 1: algebra 1: <cardinality> must come before <operations>"},
      {"no arity", basic("2", "<op><opSymbol><opName>g</opName></opSymbol></op>"),
       "line 1: algebra 1 ('t'), operation f0 ('g') has no <arity>"},
      {"no table", basic("2", "<op><opSymbol><opName>g</opName><arity>1</arity></opSymbol></op>"),
       "line 1: algebra 1 ('t'), operation f0 ('g') has no table"},
      {"table in another form",
       basic("2", "<op><opSymbol><arity>1</arity></opSymbol><opTable><list/></opTable></op>"),
       "line 1: algebra 1 ('t'), operation f0: a table given as <list> cannot be read (only "
       "<intArray> of <row> elements)"},
      // An element we do not know is most likely a misspelt one that holds data.
      {"unknown element in the basic algebra",
       "<algebra><basicAlgebra><algName>t</algName>\n<size>3</size></basicAlgebra></algebra>",
       "line 2: algebra 1 ('t'): unknown element <size> inside <basicAlgebra>"},
      {"<operation> for <op>",
       basic("3", "\n<operation><opSymbol><arity>1</arity></opSymbol></operation>"),
       "line 2: algebra 1 ('t'): unknown element <operation> inside <operations>"},
      {"unknown element in an operation",
       basic("2", "<op><opSymbol><arity>1</arity></opSymbol><table/></op>"),
       "line 1: algebra 1 ('t'), operation f0: unknown element <table> inside <op>"},
      {"unknown element in an operation symbol",
       basic("2", "<op><opSymbol><opName>g</opName><arty>1</arty></opSymbol></op>"),
       "line 1: algebra 1 ('t'), operation f0 ('g'): unknown element <arty> inside <opSymbol>"},
      {"element inside a row", basic("2", op("1", "<row>0,<b/>1</row>")),
       "line 1: unexpected element <b> inside <row>"},
      {"second cardinality",
       "<algebra><basicAlgebra><cardinality>2</cardinality><cardinality>2</cardinality>"
       "</basicAlgebra></algebra>",
       "line 1: algebra 1 has a second <cardinality>"},
      {"another document", "<html/>",
       "line 1: the document is <html>, not <algebra> or <algebraList>"},
      {"empty list", "<algebraList/>", "the file holds no algebra"},
      {"not XML", "3\n2\n0\n", "line 1: not well-formed XML: syntax error"},
      {"unclosed element", "<algebra>\n<basicAlgebra>",
       "line 2: not well-formed XML: no element found"},
      {"entity declaration",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE algebra [\n<!ENTITY a \"aaaaaaaaaa\">\n]>\n<algebra/>",
       "line 3: entity declaration 'a' is not accepted"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir scratch;
    std::string path = ua_file_with(scratch, c.xml);
    std::vector<NamedAlgebra> algebras;
    // GoogleTest allows one stderr capture at a time, so each round must end its own with
    // GetCapturedStderr before the next begins.
    testing::internal::CaptureStderr();
    StatusCode rc = read_ua_file(path.c_str(), algebras);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(STATUS_FAILURE, rc);
    // A refusal leaves nothing behind, even when an earlier algebra in the list was good, as in
    // the subalgebra case: a file is converted whole or not at all.
    EXPECT_TRUE(algebras.empty());
    // Comparing the whole output also proves that exactly one line is printed, with no further
    // messages after the first problem.
    EXPECT_EQ("tesq-convert: " + path + ": " + c.message + "\n", err);
  }
}

// A file that cannot be opened has no position to report, so this message carries the path but no
// line number.
TEST(ReadUaFile, MissingFile) {
  std::vector<NamedAlgebra> algebras;
  testing::internal::CaptureStderr();
  EXPECT_EQ(STATUS_FAILURE, read_ua_file("/nonexistent/x.ua", algebras));
  EXPECT_EQ("tesq-convert: /nonexistent/x.ua: cannot open the file for reading\n",
            testing::internal::GetCapturedStderr());
}

}  // namespace
