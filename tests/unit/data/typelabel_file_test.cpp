// Type-label files: the writer's layout, its step line and its failures.
#include "data/file_test_support.h"

namespace {

using file_test::DataFileTest;
using file_test::read_file;
using file_test::step_line;

// Checks the bytes write_type_labels puts in a file and the step line it logs. Each test builds a
// TypeLabelList, whose data holds three numbers per label in one flat vector, writes it to a path
// from the base fixture and compares the whole file with an expected text.
class TypeLabelFileTest : public DataFileTest {};

TEST_F(TypeLabelFileTest, WritesCountEmptyLineAndTriplets) {
  TypeLabelList labels{2, 3, {0, 1, 2, 1, 2, 3}};
  std::string p = path("l.typ");
  ASSERT_EQ(STATUS_SUCCESS, write_type_labels(p.c_str(), labels));
  EXPECT_EQ("2\n\n,0,1,2\n,1,2,3\n", read_file(p));
  EXPECT_EQ(step_line("type label(s)", p), log());
  // Writing must leave the caller's list as it was.
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1, 2, 3}), labels.data);
}

TEST_F(TypeLabelFileTest, EmptyListIsCountAndOneEmptyLine) {
  TypeLabelList labels{0, 3, {}};
  std::string p = path("e.typ");
  ASSERT_EQ(STATUS_SUCCESS, write_type_labels(p.c_str(), labels));
  EXPECT_EQ("0\n\n", read_file(p));
}

TEST_F(TypeLabelFileTest, ManyLabelsKeepListOrder) {
  TypeLabelList labels{0, 3, {}};
  std::string expected;
  for (int32_t k = 0; k < 1500; ++k) {
    // Label 7 becomes ",7,1007,3". The first number differs on every line, so a lost or swapped
    // label shows up.
    int32_t triplet[3] = {k, k + 1000, 1 + k % 5};
    labels.data.insert(labels.data.end(), triplet, triplet + 3);
    // The count is kept apart from the data and must grow by one for each three numbers added.
    ++labels.count;
    for (int32_t entry : triplet) {
      expected += ',';
      expected += std::to_string(entry);
    }
    expected += '\n';
  }
  std::string p = path("m.typ");
  ASSERT_EQ(STATUS_SUCCESS, write_type_labels(p.c_str(), labels));
  EXPECT_EQ("1500\n\n" + expected, read_file(p));
}

TEST_F(TypeLabelFileTest, WriterFailures) {
  TypeLabelList labels{1, 3, {0, 1, 4}};
  expect_writer_failures([&](const char* p) { return write_type_labels(p, labels); },
                         "type label(s)", "missing/x.typ");
}

}  // namespace
