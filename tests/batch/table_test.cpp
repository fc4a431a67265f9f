// The table: rows, --where conditions, the template and the row of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch.h"

namespace {

Row sample_row() {
  Row row;
  row.cells = {"7", "lat", "2", "2,2", "ok", "0.010", "2", "2", "2", "2", "{4}", ""};
  return row;
}

TEST(Table, RowRoundTripAndShape) {
  Row row = sample_row(), back;
  ASSERT_TRUE(parse_row(format_row(row), back));
  EXPECT_EQ(row.cells, back.cells);
  EXPECT_FALSE(parse_row("7\tlat", back));                         // too few cells
  EXPECT_FALSE(parse_row("x" + format_row(row).substr(1), back));  // index not a number
  EXPECT_EQ(0u, header_line().find("index\tname\tsize\tarities\tstatus\tseconds\t"));
}

TEST(Table, WhereConditions) {
  struct Case {
    const char* condition;
    bool matches;
  };
  const Case cases[] = {
      {"types={4}", true},      {"types={2}", false},      {"types!={2}", true},
      {"congruences=2", true},  {"congruences<3", true},   {"congruences<2", false},
      {"congruences<=2", true}, {"congruences>=3", false}, {"size>1", true},
      {"other=", true},         {"status!=ok", false},
  };
  Row row = sample_row();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    Condition condition;
    ASSERT_EQ(STATUS_SUCCESS, parse_condition(c.condition, condition));
    EXPECT_EQ(c.matches, row_matches(row, {condition}));
  }
  Condition condition;
  for (const char* bad : {"colour=red", "types", "=2", "congruences<many", "size!2"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(STATUS_FAILURE, parse_condition(bad, condition));
  }
}

// The name that reaches the parameter file is the safe stem: whatever an
// algebra calls itself, the expanded template has exactly the template's lines
// and names no file outside the work folder.
TEST(Template, NamesCannotInjectLinesOrPaths) {
  std::string text;
  ASSERT_EQ(STATUS_SUCCESS, load_template("", text));
  EXPECT_NE(std::string::npos, expand_template(text, "x").find("\\algebra_file{algebra.alg}\n"));
  EXPECT_EQ(std::string::npos, expand_template(text, "x").find('{' + std::string("algebra}")));
  std::vector<Item> items;
  Options options;
  std::string folder = testing::TempDir() + "batch_names";
  std::filesystem::create_directories(folder);
  std::string evil = folder + "/a}\n\\end_command\n..%2F..%2Fetc.alg";
  { std::ofstream(evil) << "1\n"; }
  options.inputs = {folder};
  ASSERT_EQ(STATUS_SUCCESS, gather_items(options, items));
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ("a_end_command_._2F._2Fetc", items[0].stem);
  EXPECT_EQ("a}?\\end_command?..%2F..%2Fetc", items[0].name);
  std::string line = "% {name}\n";
  EXPECT_EQ("% a_end_command_._2F._2Fetc\n", expand_template(line, items[0].stem));
  std::filesystem::remove_all(folder);
}

// A work folder as tesq leaves it: the results file gives four columns and the
// last one, the log the count of meet-irreducible congruences and the error line.
TEST(Results, RowFromTheRunFiles) {
  std::string folder = testing::TempDir() + "batch_row";
  std::filesystem::create_directories(folder);
  {
    std::ofstream(folder + "/batch.dat")
        << "\n . > The algebra has 3 principal congruence(s).\n"
           " . > The congruence lattice has 4 element(s).\n"
           " . > The biggest Si factor is mod C1, and has 3 element(s).\n"
           ">> RESULT: something else.\n"
           " . > The type set is {2,3}.\n";
  }
  {
    std::ofstream(folder + "/batch.log")
        << " [ Computing a congruence lattice.\n . [ Computing all meet_irreducibles.\n"
           " . . > C1 is meet-irreducible, 3 classes\n . . > C2 is meet-irreducible, 2 classes\n"
           " . . > C3 is meet-irreducible, 1 classes\n . ] End of computing meet-irreducibles.\n";
  }
  Item item;
  item.index = 3;
  item.name = "s3";
  item.size = 6;
  item.arities = "2,1,0";
  RunOutcome ok{"ok", 1.5, ""};
  Row row = make_row(item, ok, folder);
  std::vector<std::string> expected = {"3", "s3", "6", "2,1,0", "ok",    "1.500",
                                       "4", "3",  "3", "3",     "{2,3}", "RESULT: something else."};
  EXPECT_EQ(expected, row.cells);

  { std::ofstream(folder + "/batch.dat") << "\n"; }
  {
    std::ofstream(folder + "/batch.log")
        << " [ Computing a congruence lattice.\n . !! Not enough memory to store join_table.\n";
  }
  RunOutcome failed{"error", 0.25, ""};
  row = make_row(item, failed, folder);
  EXPECT_EQ("memory", row.cells[kColumnStatus]);
  EXPECT_EQ("Not enough memory to store join_table.", row.cells[11]);
  EXPECT_EQ("", row.cells[6]);
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The MPI ranks take the largest algebras first, so that the last ones handed
// out are short; equal sizes keep their input order.
TEST(Dispatch, LargestFirst) {
  std::vector<Item> items(6);
  const int32_t sizes[] = {2, 5, 0, 5, 3, 2};
  for (size_t k = 0; k < items.size(); ++k) {
    items[k].index = static_cast<int64_t>(k) + 1;
    items[k].size = sizes[k];
  }
  std::vector<const Item*> todo;
  for (const Item& item : items) todo.push_back(&item);
  std::vector<int64_t> order;
  for (const Item* item : largest_first(todo)) order.push_back(item->index);
  EXPECT_EQ((std::vector<int64_t>{2, 4, 5, 1, 6, 3}), order);
}

}  // namespace
