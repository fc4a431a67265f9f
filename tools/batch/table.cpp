// The table: tab-separated, a header line of column names, then one row per
// algebra sorted by its input index. Rows come from runs in any order and from
// several files (journal, shards); the index puts them back in input order.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>

#include "batch.h"

namespace {

// Succeeds when strtod consumes the text to its last character, so "12" and "1.5e3" pass, while
// "12x" and an empty string do not. The empty case is tested first because strtod would stop at
// the terminator and look like a full match with value 0.
bool parse_number(const std::string& text, double& number) {
  if (text.empty()) return false;
  char* end = nullptr;
  number = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// Relies on the index cell holding digits, which parse_row checks; atoll itself would quietly give
// 0 for other text.
int64_t row_index(const Row& row) { return std::atoll(row.cells[kColumnIndex].c_str()); }

}  // namespace

std::string header_line() {
  std::string line;
  for (int k = 0; k < kColumnCount; ++k) {
    if (k > 0) line += '\t';
    line += kColumns[k];
  }
  return line;
}

// Undoes parse_row. Nothing is escaped, so a cell must not contain a tab or a line end, or the row
// would read back with another shape.
std::string format_row(const Row& row) {
  std::string line;
  for (size_t k = 0; k < row.cells.size(); ++k) {
    if (k > 0) line += '\t';
    line += row.cells[k];
  }
  return line;
}

// Splits at each tab and keeps empty cells: "7", tab, "a", tab gives three cells, the last one
// empty. The exact cell count and the digits-only index also let open_state recognise a damaged
// journal line. On false, `row` still holds whatever was split, so callers must not use it.
bool parse_row(const std::string& line, Row& row) {
  row.cells.clear();
  size_t at = 0;
  for (;;) {
    size_t tab = line.find('\t', at);
    // Without a further tab the last cell runs to the end of the line; npos is passed on as it is,
    // since subtracting `at` from it would have no meaning.
    row.cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  if (row.cells.size() != static_cast<size_t>(kColumnCount)) return false;
  const std::string& index = row.cells[kColumnIndex];
  return !index.empty() && index.find_first_not_of("0123456789") == std::string::npos;
}

// Splits the text at its first comparison character, so the value may contain more of them:
// "name=a<b" compares the name with "a<b". The column, the operator and a numeric value are
// checked here, before a table is filtered, so row_matches can use the condition without reporting
// errors.
StatusCode parse_condition(const std::string& text, Condition& condition) {
  size_t at = text.find_first_of("=!<>");
  if (at == std::string::npos || at == 0) {
    batch_error(
        "--where '%s': expected COLUMN=VALUE, COLUMN!=VALUE, COLUMN<NUMBER, "
        "COLUMN<=NUMBER, COLUMN>NUMBER or COLUMN>=NUMBER",
        text.c_str());
    return STATUS_FAILURE;
  }
  std::string column = text.substr(0, at);
  // A '=' right after the first character makes a two-character operator: "size<=8" has at = 4 and
  // length 2, leaving "8" as the value. The bounds test covers text that ends in the operator,
  // such as "name=", which is accepted and compares with the empty string.
  size_t length = (at + 1 < text.size() && text[at + 1] == '=') ? 2 : 1;
  std::string op = text.substr(at, length);
  if (op == "!" || op == "==") {
    batch_error("--where '%s': unknown comparison '%s'", text.c_str(), op.c_str());
    return STATUS_FAILURE;
  }
  int found = -1;
  for (int k = 0; k < kColumnCount; ++k) {
    if (column == kColumns[k]) found = k;
  }
  if (found < 0) {
    std::string columns = header_line();
    std::replace(columns.begin(), columns.end(), '\t', ' ');
    batch_error("--where '%s': no column '%s' (columns: %s)", text.c_str(), column.c_str(),
                columns.c_str());
    return STATUS_FAILURE;
  }
  condition.column = found;
  condition.op = op;
  condition.value = text.substr(at + length);
  double number = 0;
  // Equality works on text and takes any value; the four order comparisons need a number on the
  // right.
  if (op != "=" && op != "!=" && !parse_number(condition.value, number)) {
    batch_error("--where '%s': '%s' compares numbers, and '%s' is not one", text.c_str(),
                op.c_str(), condition.value.c_str());
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// The conditions are joined by "and"; an empty list accepts the row. "=" and "!=" compare the
// cell's exact text, so "1.0" does not equal "1".
bool row_matches(const Row& row, const std::vector<Condition>& conditions) {
  for (const Condition& c : conditions) {
    const std::string& cell = row.cells[static_cast<size_t>(c.column)];
    if (c.op == "=" && cell != c.value) return false;
    if (c.op == "!=" && cell == c.value) return false;
    if (c.op == "=" || c.op == "!=") continue;
    double have = 0, want = 0;
    // A cell that is empty or not a number fails an order comparison, which drops the row instead
    // of raising an error.
    if (!parse_number(cell, have) || !parse_number(c.value, want)) return false;
    // The tests are written as negated comparisons so that a NaN, which strtod accepts and which
    // compares false with everything, rejects the row.
    if (c.op == "<" && !(have < want)) return false;
    if (c.op == "<=" && !(have <= want)) return false;
    if (c.op == ">" && !(have > want)) return false;
    if (c.op == ">=" && !(have >= want)) return false;
  }
  return true;
}

// Appends to `rows` and stops at the first bad line; rows read before it stay in the vector, so a
// caller has to discard them on failure, as merge_main does.
StatusCode read_table(const std::string& path, std::vector<Row>& rows) {
  std::ifstream file(path);
  if (!file) {
    batch_error("%s: cannot open the table", path.c_str());
    return STATUS_FAILURE;
  }
  std::string line;
  // The header must match exactly, because cells are later addressed by position; a table with
  // other or reordered columns would be misread.
  if (!std::getline(file, line) || line != header_line()) {
    batch_error("%s: not a tesq-batch table (the first line is not the header)", path.c_str());
    return STATUS_FAILURE;
  }
  for (int64_t number = 2; std::getline(file, line); ++number) {
    Row row;
    if (!parse_row(line, row)) {
      batch_error("%s: line %lld is not a row of %d cells", path.c_str(),
                  static_cast<long long>(number), kColumnCount);
      return STATUS_FAILURE;
    }
    rows.push_back(std::move(row));
  }
  return STATUS_SUCCESS;
}

// Writes to a temporary name beside the target and renames it at the end, so a failed write leaves
// an existing table untouched. Rows with the same index keep their given order, because the sort
// is stable.
StatusCode write_table(const std::string& path, std::vector<Row> rows,
                       const std::vector<Condition>& where) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return row_index(a) < row_index(b); });
  std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << header_line() << '\n';
    for (const Row& row : rows) {
      if (row_matches(row, where)) file << format_row(row) << '\n';
    }
    // Flushing first brings a delayed write error, such as a full disk, into the stream state
    // before it is tested. The enclosing block then closes the file before the rename.
    file.flush();
    if (!file) {
      batch_error("%s: cannot write the table", temporary.c_str());
      std::remove(temporary.c_str());
      return STATUS_FAILURE;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    batch_error("%s: cannot write the table: %s", path.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Reads every table before any output, so a bad one yields exit status 1 and no partial result.
// The conditions filter the output alone: rows they exclude still take part in the name check.
int merge_main(const std::vector<std::string>& tables, const std::vector<Condition>& where,
               const std::string& out_file) {
  if (tables.empty()) {
    batch_error("--merge needs the tables to join");
    return 1;
  }
  std::map<int64_t, Row> by_index;
  for (const std::string& path : tables) {
    std::vector<Row> rows;
    if (read_table(path, rows) != STATUS_SUCCESS) return 1;
    for (Row& row : rows) {
      int64_t index = row_index(row);
      auto found = by_index.find(index);
      // An index must mean the same algebra everywhere. If one table has row 7 as "a" and another
      // has it as "b", the merge stops; if both say "a", it goes on.
      if (found != by_index.end() && found->second.cells[kColumnName] != row.cells[kColumnName]) {
        batch_error(
            "%s: row %lld is '%s' here and '%s' in an earlier table: the tables are "
            "not parts of one batch",
            path.c_str(), static_cast<long long>(index), row.cells[kColumnName].c_str(),
            found->second.cells[kColumnName].c_str());
        return 1;
      }
      // For a repeated index the later row wins, so the order of the tables on the command line
      // matters.
      by_index[index] = std::move(row);
    }
  }
  // The map iterates by ascending index, so the rows are already sorted for the direct output to
  // cout, which has no sort of its own.
  std::vector<Row> rows;
  for (auto& entry : by_index) rows.push_back(std::move(entry.second));
  if (!out_file.empty())
    return write_table(out_file, std::move(rows), where) == STATUS_SUCCESS ? 0 : 1;
  std::cout << header_line() << '\n';
  for (const Row& row : rows) {
    if (row_matches(row, where)) std::cout << format_row(row) << '\n';
  }
  // The flush makes a failed write visible in the stream state, and so in the exit status.
  std::cout.flush();
  return std::cout ? 0 : 1;
}
