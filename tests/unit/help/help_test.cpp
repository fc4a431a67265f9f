// Help routines: every routine's whole output, byte for byte, against the expected
// texts in help_texts.txt, wherever the routine lives (beside its command's handler,
// or in data/ for the argument lines and file formats), and the command table: each
// command's help names it, and the list of commands is printed from the table.
//
// Help lines are always-class, so they reach the log file whenever it is open; the
// tests open a temporary file as `log_file` and compare everything written to it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/app.h"
#include "closure/closure.h"
#include "commutator/commutator.h"
#include "congruence/congruence.h"
#include "lattice/lattice.h"
#include "construct/construct.h"
#include "data/data.h"
#include "tct/tct.h"

namespace {

struct Routine {
  const char* name;  // section name in help_texts.txt
  void (*write)();
};

#define ROUTINE(f) {#f, f}
constexpr Routine kRoutines[] = {
    ROUTINE(help_generate_subalgebra),
    ROUTINE(help_create_subproduct_algebra),
    ROUTINE(help_product_congruence),
    ROUTINE(help_find_congruence_number),
    ROUTINE(help_create_direct_product),
    ROUTINE(help_create_factor_algebra),
    ROUTINE(help_generate_congruence),
    ROUTINE(help_compute_congruence_lattice),
    ROUTINE(help_compute_R),
    ROUTINE(help_centrality),
    ROUTINE(help_weak_centrality),
    ROUTINE(help_strong_centrality),
    ROUTINE(help_rectangular_centrality),
    ROUTINE(help_compute_min_sets),
    ROUTINE(help_unary_polynomials),
    ROUTINE(help_compute_type),
    ROUTINE(help_label_congruence_lattice),
    ROUTINE(help_find_wexl_germ),
    ROUTINE(help_algebra_description),
    ROUTINE(help_vectorlist_description),
    ROUTINE(help_conlist_description),
    ROUTINE(help_congruence_description),
    ROUTINE(help_congruence_argument),
    ROUTINE(help_bin_rel_description),
    ROUTINE(help_bin_rel_argument),
    ROUTINE(help_number_description),
    ROUTINE(help_output_file_description),
    ROUTINE(help_algebra_file_format),
    ROUTINE(help_vectorlist_file_format),
    ROUTINE(help_conlist_file_format),
    ROUTINE(help_type_file_format),
    ROUTINE(help_commands),
};
#undef ROUTINE

// The expected texts: routine name -> list of (kind, format) lines.
using HelpLine = std::pair<std::string, std::string>;
using HelpTable = std::map<std::string, std::vector<HelpLine>>;

HelpTable load_help_texts() {
  HelpTable table;
  std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "help_texts.txt";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  std::string line;
  std::vector<HelpLine>* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = &table[line.substr(1, line.size() - 2)];
      continue;
    }
    size_t tab = line.find('\t');
    EXPECT_NE(current, nullptr) << line;
    EXPECT_NE(tab, std::string::npos) << line;
    if (current == nullptr || tab == std::string::npos) continue;
    current->emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return table;
}

// The line start each kind writes before its text.
std::string prefix_of(const std::string& kind) {
  if (kind == "help_title") return "\n?? ";
  if (kind == "help_item") return "\n ? ";
  if (kind == "help_text") return "\n   ";
  if (kind == "warning") return "\n ! WARNING: ";
  ADD_FAILURE() << "unknown kind " << kind;
  return "";
}

// Fills a format the way printf would for the only conversions help texts use.
std::string expand(const std::string& format, int32_t line_number) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
    } else if (format.compare(i, 2, "%%") == 0) {
      out += '%';
      ++i;
    } else if (format.compare(i, 2, "%d") == 0) {
      out += std::to_string(line_number);
      ++i;
    } else {
      ADD_FAILURE() << "unexpected conversion in " << format;
    }
  }
  return out;
}

std::string expected_text(const std::vector<HelpLine>& lines, int32_t line_number) {
  std::string text;
  for (const HelpLine& line : lines) text += prefix_of(line.first) + expand(line.second, line_number);
  return text;
}

std::string contents(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// Opens temporary log and results files and restores the run globals afterwards.
class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    log_file = std::tmpfile();
    results_file = std::tmpfile();
    ASSERT_NE(log_file, nullptr);
    ASSERT_NE(results_file, nullptr);
    run_mode = RUN_MODE_CONSOLE;
    message_depth = 0;
    verbosity = 2;
  }
  void TearDown() override {
    std::fclose(log_file);
    std::fclose(results_file);
    log_file = nullptr;
    results_file = nullptr;
    message_depth = 0;
    verbosity = 2;
  }
  // Everything `routine` writes to the log file; checks it leaves the results file alone.
  std::string capture(void (*routine)()) {
    std::fflush(log_file);
    std::rewind(log_file);
    routine();
    EXPECT_EQ("", contents(results_file));
    return contents(log_file);
  }
};

TEST_F(HelpTest, EveryRoutineHasItsTable) {
  const HelpTable table = load_help_texts();
  EXPECT_EQ(std::size(kRoutines), table.size());
  for (const Routine& routine : kRoutines) {
    EXPECT_EQ(1u, table.count(routine.name)) << routine.name;
  }
}

TEST_F(HelpTest, EveryRoutineWritesItsTextExactly) {
  const HelpTable table = load_help_texts();
  param_line_number = 7;
  for (const Routine& routine : kRoutines) {
    SCOPED_TRACE(routine.name);
    auto found = table.find(routine.name);
    ASSERT_NE(found, table.end());
    // A fresh log file per routine, so one routine's text never hides another's.
    std::fclose(log_file);
    log_file = std::tmpfile();
    ASSERT_NE(log_file, nullptr);
    EXPECT_EQ(expected_text(found->second, 7), capture(routine.write));
  }
}

// Help is never indented and reaches the log at any depth, even one the log class
// would not reach; the argument-line number is the current one.
TEST_F(HelpTest, DepthAndVerbosityDoNotChangeHelp) {
  const HelpTable table = load_help_texts();
  struct DepthCase { int32_t depth, verbosity, line_number; };
  constexpr DepthCase kCases[] = {{1, 2, 1}, {3, 0, 298}, {5, 1, 123456}};
  for (const DepthCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", verbosity " << c.verbosity);
    message_depth = c.depth;
    verbosity = c.verbosity;
    param_line_number = c.line_number;
    for (const char* name : {"help_output_file_description", "help_congruence_argument",
                             "help_compute_R", "help_strong_centrality"}) {
      SCOPED_TRACE(name);
      void (*write)() = nullptr;
      for (const Routine& routine : kRoutines) {
        if (std::string(routine.name) == name) write = routine.write;
      }
      ASSERT_NE(write, nullptr);
      std::fclose(log_file);
      log_file = std::tmpfile();
      ASSERT_NE(log_file, nullptr);
      EXPECT_EQ(expected_text(table.at(name), c.line_number), capture(write));
      EXPECT_EQ(c.depth, message_depth);
    }
  }
}

// Every command of the table carries its own help: the help's title names the
// command, and no two commands share a name or a help.
TEST_F(HelpTest, EveryCommandCarriesItsOwnHelp) {
  const std::span<const CommandEntry> commands = command_table();
  EXPECT_EQ(18u, commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    const CommandEntry& command = commands[i];
    SCOPED_TRACE(command.name);
    ASSERT_NE(command.handler, nullptr);
    ASSERT_NE(command.help, nullptr);
    for (size_t j = 0; j < i; ++j) {
      EXPECT_STRNE(commands[j].name, command.name);
      EXPECT_NE(commands[j].help, command.help);
    }
    std::fclose(log_file);
    log_file = std::tmpfile();
    ASSERT_NE(log_file, nullptr);
    const std::string title = "\n?? HELP (" + std::string(command.name) + ").\n";
    EXPECT_EQ(0u, capture(command.help).rfind(title, 0));
  }
}

}  // namespace
