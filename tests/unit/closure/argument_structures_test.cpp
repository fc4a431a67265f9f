// The records of a closure run: appending, the arguments of each record, release,
// and the limit on their number.
#include <gtest/gtest.h>

#include <vector>

#include "closure/closure.h"
#include "run/capture.h"

namespace {

using test_capture::ChannelCapture;

// Appends three records to one list, reads them back, releases the list, then reuses it with a
// forced count to reach the limit without storing millions of records.
TEST(AppendArgumentStructure, RecordsAndLimit) {
  ChannelCapture capture(0, 0);
  ArgumentStructureList list;
  const int32_t args[] = {4, 2, 4};
  ASSERT_EQ(STATUS_SUCCESS, append_argument_structure(list, 0, 0, nullptr, 0));
  ASSERT_EQ(STATUS_SUCCESS, append_argument_structure(list, 2, 3, args, 1));
  // Arity 0 with a non-null pointer: the record must still count as an operation's result, not a
  // generator.
  ASSERT_EQ(STATUS_SUCCESS, append_argument_structure(list, 1, 0, args, 2));
  EXPECT_EQ(3, list.count);
  EXPECT_EQ(nullptr, record_arguments(list, 0));
  EXPECT_EQ((std::vector<int32_t>{4, 2, 4}),
            std::vector<int32_t>(record_arguments(list, 1), record_arguments(list, 1) + 3));
  EXPECT_NE(nullptr, record_arguments(list, 2));
  EXPECT_FALSE(list.records[2].is_generator);
  EXPECT_EQ(0, list.records[2].arity);
  EXPECT_EQ(1, list.records[2].operation);
  release_argument_structures(list);
  EXPECT_EQ(0, list.count);
  // The checks after the refused append rely on both vectors being empty here.
  EXPECT_TRUE(list.records.empty());
  EXPECT_TRUE(list.arguments.empty());
  // A full list: count + 1 would reach 10,000,000.
  list.count = 9999999;
  EXPECT_EQ(STATUS_FAILURE, append_argument_structure(list, 0, 3, args, 9999999));
  EXPECT_EQ("\n!! Illegal number 10000000 of structures (should be in [0, 9999999]).", capture.log());
  // The refusal must come before anything is stored, so a failed append leaves no partial record.
  EXPECT_TRUE(list.records.empty());
  EXPECT_TRUE(list.arguments.empty());
}

}  // namespace
