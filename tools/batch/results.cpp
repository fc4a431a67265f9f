// The row of one run, from the results file and the log file that tesq left in the
// work folder.
//
// The results file holds the top two levels of result lines. Four of them fill
// their own columns; every other one goes, in order, to the last column. The
// meet-irreducible congruences are counted in the log, which lists each one a
// level deeper. A failed run's first error line explains the row.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "batch.h"

namespace {

enum Column {
  kSize = 2,
  kArities = 3,
  kCongruences = 6,
  kPrincipal = 7,
  kMeetIrreducible = 8,
  kBiggestSi = 9,
  kTypes = 10,
  kOther = 11,
};

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A message line without its indentation (" ." per level) and its kind prefix.
std::string message_text(const std::string& line, std::string& prefix) {
  size_t k = 0;
  while (k < line.size() && (line[k] == ' ' || line[k] == '.')) ++k;
  size_t start = k;
  while (k < line.size() && line[k] != ' ' && k - start < 2) ++k;
  prefix = line.substr(start, k - start);
  if (k < line.size() && line[k] == ' ') ++k;
  return line.substr(k);
}

std::string cell_text(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// Calls `take(prefix, text)` for every message line of `text`.
template <typename Take>
void for_each_message(const std::string& text, Take take) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string prefix;
    std::string line = message_text(text.substr(at, end - at), prefix);
    at = end + 1;
    take(prefix, line);
  }
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Fills the columns that the results file reports.
void read_results(const std::string& text, Row& row) {
  for_each_message(text, [&row](const std::string&, const std::string& line) {
    if (line.empty()) return;
    int a = 0, b = 0;
    char types[64];
    std::string* cell = nullptr;
    std::string value;
    if (std::sscanf(line.c_str(), "The algebra has %d principal congruence(s).", &a) == 1) {
      cell = &row.cells[kPrincipal];
      value = std::to_string(a);
    } else if (std::sscanf(line.c_str(), "The congruence lattice has %d element(s).", &a) == 1) {
      cell = &row.cells[kCongruences];
      value = std::to_string(a);
    } else if (std::sscanf(line.c_str(), "The biggest Si factor is mod C%d, and has %d element(s).",
                           &a, &b) == 2) {
      cell = &row.cells[kBiggestSi];
      value = std::to_string(b);
    } else if (starts_with(line, "The type set is ") && line.size() < 60 &&
               std::sscanf(line.c_str(), "The type set is %63[^.].", types) == 1) {
      cell = &row.cells[kTypes];
      value = types;
    }
    // A fact reported twice (two lattices in one template) keeps its first value.
    if (cell != nullptr && cell->empty()) {
      *cell = value;
      return;
    }
    std::string& other = row.cells[kOther];
    if (!other.empty()) other += " | ";
    other += cell_text(line);
  });
}

// The meet-irreducible count and the first error line of the log.
void read_log(const std::string& text, Row& row, std::string& first_error, bool& out_of_memory) {
  int64_t meet_irreducible = 0;
  bool lattice = false;
  for_each_message(text, [&](const std::string& prefix, const std::string& line) {
    int number = 0, classes = 0;
    if (prefix == ">" &&
        std::sscanf(line.c_str(), "C%d is meet-irreducible, %d classes", &number, &classes) == 2) {
      ++meet_irreducible;
    } else if (prefix == "[" && line == "Computing all meet_irreducibles.") {
      lattice = true;
    } else if (prefix == "!!") {
      if (first_error.empty()) first_error = line;
      if (starts_with(line, "Not enough memory")) out_of_memory = true;
    }
  });
  if (lattice) row.cells[kMeetIrreducible] = std::to_string(meet_irreducible);
}

Row base_row(const Item& item, const std::string& status, double seconds) {
  Row row;
  row.cells.assign(kColumnCount, std::string());
  row.cells[kColumnIndex] = std::to_string(item.index);
  row.cells[kColumnName] = item.name;
  row.cells[kSize] = item.size > 0 ? std::to_string(item.size) : std::string();
  row.cells[kArities] = item.arities;
  row.cells[kColumnStatus] = status;
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  row.cells[kColumnSeconds] = text;
  return row;
}

}  // namespace

Row make_plain_row(const Item& item, const std::string& status, const std::string& note) {
  Row row = base_row(item, status, 0);
  row.cells[kOther] = cell_text(note);
  return row;
}

Row make_row(const Item& item, const RunOutcome& outcome, const std::string& folder) {
  Row row = base_row(item, outcome.status, outcome.seconds);
  std::string prefix = folder + "/" + kProjectName;
  read_results(read_file(prefix + ".dat"), row);
  std::string first_error;
  bool out_of_memory = false;
  read_log(read_file(prefix + ".log"), row, first_error, out_of_memory);
  std::string& status = row.cells[kColumnStatus];
  if (status == "error" && !out_of_memory) {
    std::string console = read_file(folder + "/console.txt");
    out_of_memory = console.find("std::bad_alloc") != std::string::npos ||
                    console.find("Not enough memory") != std::string::npos;
  }
  if (status == "error" && out_of_memory) status = "memory";
  std::string note = outcome.note;
  if (status != "ok" && !first_error.empty())
    note = note.empty() ? first_error : note + ": " + first_error;
  if (!note.empty()) {
    std::string& other = row.cells[kOther];
    other = other.empty() ? cell_text(note) : cell_text(note) + " | " + other;
  }
  return row;
}
