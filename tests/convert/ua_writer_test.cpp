// The .ua writer: the exact text for every arity, checked by hand against the
// argument order, names escaped, and reading the text back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "test_support.h"

namespace {

// Compares the text from format_ua_text with literal expectations and sends it through
// read_ua_file and back. One shared algebra on two elements, with one operation of each arity from
// 0 to 3, feeds the exact-text test and the round trip; the other tests use one-element algebras
// without operations. Tables go in with the first argument fastest and come out as rows with the
// last argument fastest, so f2 and f3 are chosen to look different in the two orders.
Algebra two_element_algebra() {
  Algebra algebra;
  algebra.size = 2;
  // A nullary operation still has one table entry, since 2 to the power 0 is 1.
  algebra.operations.push_back({0, {1}});
  algebra.operations.push_back({1, {1, 0}});
  // f(x,y) = x and not y at index x + 2y: f(1,0) = 1, everything else 0.
  algebra.operations.push_back({2, {0, 1, 0, 0}});
  // f(x,y,z) = z at index x + 2y + 4z.
  algebra.operations.push_back({3, {0, 0, 0, 0, 1, 1, 1, 1}});
  return algebra;
}

// Row [1] of f2 holds f(1,0) and f(1,1), table entries 1 and 3, hence 1,0. Copying the table
// straight through would give 0,1 and 0,0 instead. Operations of arity 0 and 1 have a single row
// without an r attribute.
TEST(FormatUaText, EveryArityInLastArgumentFastestRows) {
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<algebra>\n"
      "  <basicAlgebra>\n"
      "    <algName>two</algName>\n"
      "    <cardinality>2</cardinality>\n"
      "    <operations>\n"
      "      <op>\n"
      "        <opSymbol>\n"
      "          <opName>f0</opName>\n"
      "          <arity>0</arity>\n"
      "        </opSymbol>\n"
      "        <opTable>\n"
      "          <intArray>\n"
      "            <row>1</row>\n"
      "          </intArray>\n"
      "        </opTable>\n"
      "      </op>\n"
      "      <op>\n"
      "        <opSymbol>\n"
      "          <opName>f1</opName>\n"
      "          <arity>1</arity>\n"
      "        </opSymbol>\n"
      "        <opTable>\n"
      "          <intArray>\n"
      "            <row>1,0</row>\n"
      "          </intArray>\n"
      "        </opTable>\n"
      "      </op>\n"
      "      <op>\n"
      "        <opSymbol>\n"
      "          <opName>f2</opName>\n"
      "          <arity>2</arity>\n"
      "        </opSymbol>\n"
      "        <opTable>\n"
      "          <intArray>\n"
      "            <row r=\"[0]\">0,0</row>\n"
      "            <row r=\"[1]\">1,0</row>\n"
      "          </intArray>\n"
      "        </opTable>\n"
      "      </op>\n"
      "      <op>\n"
      "        <opSymbol>\n"
      "          <opName>f3</opName>\n"
      "          <arity>3</arity>\n"
      "        </opSymbol>\n"
      "        <opTable>\n"
      "          <intArray>\n"
      "            <row r=\"[0,0]\">0,1</row>\n"
      "            <row r=\"[0,1]\">0,1</row>\n"
      "            <row r=\"[1,0]\">0,1</row>\n"
      "            <row r=\"[1,1]\">0,1</row>\n"
      "          </intArray>\n"
      "        </opTable>\n"
      "      </op>\n"
      "    </operations>\n"
      "  </basicAlgebra>\n"
      "</algebra>\n";
  EXPECT_EQ(expected, format_ua_text("two", two_element_algebra()));
}

// An empty operation list must still give an operations element, opened and closed on lines of its
// own.
TEST(FormatUaText, NoOperations) {
  Algebra algebra;
  algebra.size = 1;
  std::string text = format_ua_text("one", algebra);
  EXPECT_NE(std::string::npos,
            text.find("<cardinality>1</cardinality>\n    <operations>\n    </operations>\n"));
}

TEST(FormatUaText, ReadsBackAsTheSameAlgebra) {
  convert_test::ScratchDir scratch;
  std::string path = scratch.file("two.ua");
  const Algebra algebra = two_element_algebra();
  convert_test::write_text(path, format_ua_text("a<b & 'c'", algebra));
  std::vector<NamedAlgebra> algebras;
  // These are ASSERTs because the lines below index algebras[0] and, in the loop, its operations
  // by the position in the original.
  ASSERT_EQ(STATUS_SUCCESS, read_ua_file(path.c_str(), algebras));
  ASSERT_EQ(1u, algebras.size());
  EXPECT_EQ("a<b & 'c'", algebras[0].name);
  ASSERT_EQ(algebra.operations.size(), algebras[0].algebra.operations.size());
  for (size_t k = 0; k < algebra.operations.size(); ++k) {
    EXPECT_EQ(algebra.operations[k].arity, algebras[0].algebra.operations[k].arity);
    // Equal tables mean that the reader undoes the writer's reordering: f2 is written as rows 0,0
    // and 1,0 and must return as 0,1,0,0.
    EXPECT_EQ(algebra.operations[k].table, algebras[0].algebra.operations[k].table);
  }
}

struct NameCase {
  const char* name;
  const char* written;
};

// Each byte that is not valid UTF-8, and the control character, becomes one underscore, so the
// two-byte overlong form gives two and the three-byte surrogate gives three. The well-formed pair
// c3 a9 passes unchanged.
TEST(FormatUaText, NamesAreEscapedAndMadeXmlSafe) {
  // A hex escape takes in all hex digits that follow it, so a new case with a letter from a to f
  // or a digit right after one needs a split literal.
  const NameCase cases[] = {
      {"a<b & 'c\"d'>", "a&lt;b &amp; &apos;c&quot;d&apos;&gt;"},
      {"ctl\x01x", "ctl_x"},
      {"bad\xff", "bad_"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"cut\xc3", "cut_"},
      {"overlong\xc0\xaf", "overlong__"},
      {"surrogate\xed\xa0\x80", "surrogate___"},
  };
  Algebra algebra;
  algebra.size = 1;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = format_ua_text(c.name, algebra);
    // The tags on both sides are part of the search, so a stray byte before or after the name
    // makes it fail.
    EXPECT_NE(std::string::npos, text.find(std::string("<algName>") + c.written + "</algName>"));
  }
}

}  // namespace
