// The type-label reader: labels that match the covers are stored with their edges;
// every mismatch is refused with one error line and leaves the diagram unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_files.h"

namespace {

// Checks read_type_labels on top of a diagram that read_lattice_or_conlist has already filled,
// since labels are matched against known covers. Most tests start from the square 0 < 1, 2 < 3 and
// compare edge_type, whose rows run parallel to the rows of upper. Accepted files set labelled;
// refused ones must give one exact error line and leave the diagram as it was.
HasseDiagram boolean_square() {
  HasseDiagram diagram;
  // An EXPECT, because the ASSERT macros return without a value and do not compile in a function
  // that returns a diagram.
  EXPECT_EQ(STATUS_SUCCESS, read_lattice_or_conlist(draw_test::fixture("boolean2.con"), diagram));
  return diagram;
}

TEST(ReadTypeLabels, StoresTheTypeOfEveryCover) {
  HasseDiagram diagram = boolean_square();
  ASSERT_EQ(STATUS_SUCCESS, read_type_labels(draw_test::fixture("boolean2.typ"), diagram));
  EXPECT_TRUE(diagram.labelled);
  // Row 0 belongs to the covers C1 and C2 of C0, so 2,3 are the types of 0-1 and 0-2; the top has
  // no covers and an empty row.
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{2, 3}, {3}, {2}, {}}), diagram.edge_type);
}

TEST(ReadTypeLabels, AnyOrderOfTripletsAndCrlf) {
  HasseDiagram diagram = boolean_square();
  // The triplet 0,2 with type 1 comes before 0,1 with type 3, yet row 0 must be 3,1: the slot
  // follows the order of the covers, not of the file.
  std::string path = draw_test::scratch_file("shuffled.typ", "4\r\n\r\n,2,3,5\r\n,1,3,4\r\n,0,2,1\r\n,0,1,3\r\n");
  ASSERT_EQ(STATUS_SUCCESS, read_type_labels(path, diagram));
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{3, 1}, {4}, {5}, {}}), diagram.edge_type);
}

TEST(ReadTypeLabels, EmptyListForAOneElementLattice) {
  HasseDiagram diagram;
  ASSERT_EQ(STATUS_SUCCESS,
            read_lattice_or_conlist(draw_test::scratch_file("one.con", "1,0\n,0\n"), diagram));
  ASSERT_EQ(STATUS_SUCCESS, read_type_labels(draw_test::scratch_file("none.typ", "0\n\n"), diagram));
  // With no covers there is nothing to store, so this flag alone tells a labelled diagram from an
  // unlabelled one.
  EXPECT_TRUE(diagram.labelled);
}

struct BadLabels {
  const char* name;
  const char* text;
  const char* message;
};

TEST(ReadTypeLabels, RefusesLabelsThatDoNotMatchTheCovers) {
  const BadLabels cases[] = {
      {"empty file", "", "line 1: the file ends where the number of triplets is due"},
      {"second line not empty", "4\n,0,1,2\n", "line 2: the second line of a type-label file must be empty"},
      {"not a cover", "4\n\n,0,3,2\n,0,1,2\n,1,3,3\n,2,3,2\n", "line 3: C0 -< C3 is not a cover of the lattice"},
      {"downward pair", "4\n\n,1,0,2\n", "line 3: C1 -< C0 is not a cover of the lattice"},
      {"beyond the list", "4\n\n,0,9,2\n", "line 3: C0 -< C9 names a congruence beyond C3"},
      {"type 0", "4\n\n,0,1,0\n", "line 3: type 0 of C0 -< C1 is not in 1..5"},
      {"type 6", "4\n\n,0,1,6\n", "line 3: type 6 of C0 -< C1 is not in 1..5"},
      {"twice", "4\n\n,0,1,2\n,0,2,3\n,0,1,2\n,2,3,2\n",
       "line 5: C0 -< C1 is labelled a second time (first in line 3)"},
      {"missing cover", "3\n\n,0,1,2\n,0,2,3\n,1,3,3\n", "the cover C2 -< C3 has no type label"},
      {"fewer lines than announced", "5\n\n,0,1,2\n,0,2,3\n,1,3,3\n,2,3,2\n",
       "line 7: the file ends before the triplets its first line announces"},
      {"more lines than announced", "1\n\n,0,1,2\n,0,2,3\n", "line 4: more lines than the 1 triplet(s) its first line announces"},
      {"no leading comma", "4\n\n0,1,2\n", "line 3: a triplet line must start with `,', not with `0'"},
      {"blank before the type", "4\n\n,0,1 ,2\n", "line 3: the upper congruence must be followed by `,', not by a blank"},
      {"last line without line end", "1\n\n,0,1,2", "line 3: the type is not followed by a line end before the end of the file"},
      {"letter for a type", "4\n\n,0,1,x\n", "line 3: a number expected for the type, found `x'"},
      {"huge type", "4\n\n,0,1,99999999999\n", "line 3: the type is too large"},
      {"conlist given as labels", "4,0\n,0,1,2,3\n", "line 1: the number of triplets must be followed by a line end, not by `,'"},
  };
  for (const BadLabels& c : cases) {
    SCOPED_TRACE(c.name);
    // A new diagram for each case keeps one refusal from affecting the next, and it is built
    // before the capture starts so that only the label reader's output is compared.
    HasseDiagram diagram = boolean_square();
    std::string path = draw_test::scratch_file("bad.typ", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(STATUS_FAILURE, read_type_labels(path, diagram));
    EXPECT_EQ("tesq-draw: " + path + ": " + c.message + "\n", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(diagram.labelled);
    // Zero is outside the legal types 1..5 and stands for "no label". The case "twice" fails after
    // two good triplets, so this also shows that a partly read file leaves no types behind.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0}, {0}, {0}, {}}), diagram.edge_type);
  }
}

}  // namespace
