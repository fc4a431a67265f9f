// Shared fixture of the data-file tests: a scratch directory for input and output
// files, the captured log of the messages written while a reader or writer runs,
// and the checks that the tests of several readers and writers have in common.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/data.h"

namespace file_test {

// Whole contents of the file at `path`, or "<missing>" when it cannot be opened.
inline std::string read_file(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  std::string text;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return text;
}

inline void write_file(const std::string& path, const std::string& contents) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file) << path;
  ASSERT_EQ(contents.size(), std::fwrite(contents.data(), 1, contents.size(), file));
  ASSERT_EQ(0, std::fclose(file));
}

// Names in a directory, "." and ".." left out.
inline std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

inline size_t count_of(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Log-class lines at depth 2, where a reader called by a handler writes its echo:
// an info line and an input line.
inline std::string info2(const std::string& text) { return "\n . .   " + text; }
inline std::string input2(const std::string& text) { return "\n . . < " + text; }

// Expects the log `text` of a failed read to hold exactly one error line, the
// line `error` followed at once by `help` (the format help the reader shows), and
// not the reader's closing line `end_line`.
inline void expect_single_error(const std::string& text, const std::string& error,
                                const std::string& help, const std::string& end_line) {
  EXPECT_NE(std::string::npos, text.find("\n!! " + error + help)) << text;
  EXPECT_EQ(1u, count_of(text, "\n!! "));
  EXPECT_EQ(std::string::npos, text.find(end_line));
}

// The step line a writer logs at depth 1 before it writes `what` to `path`.
inline std::string step_line(const std::string& what, const std::string& path) {
  return "\n . o Writing " + what + " to `" + path + "'.";
}

// The lines a file reader writes around its echo and its error lines.
struct ReaderTexts {
  const char* what;         // the opening line is "Reading <what> `<path>'."
  const char* cannot_open;  // the error line when the file cannot be opened
  const char* description;  // the title of the description help after that line
  const char* format_help;  // the format help after every other error line
  const char* end_line;     // the closing line, which a failed read does not reach
};

// The reader's opening line at depth 1 for the file `path`.
inline std::string opening(const ReaderTexts& texts, const std::string& path) {
  return "\n . [ Reading " + std::string(texts.what) + " `" + path + "'.";
}

// The reader's closing line at depth 1.
inline std::string closing(const ReaderTexts& texts) {
  return std::string("\n . ] ") + texts.end_line;
}

// Runs `call` with the address space limited to 4 GiB, far below what a huge
// declared size would take, and then restores the limit.
inline void with_address_limit(const std::function<void()>& call) {
  rlimit old_limit;
  ASSERT_EQ(0, getrlimit(RLIMIT_AS, &old_limit));
  rlimit limit = old_limit;
  limit.rlim_cur = rlim_t{4} << 30;
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limit));
  call();
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &old_limit));
}

// One row of facts.tsv in the research-algebra folder: the algebra's name, its
// size, its arities joined by commas, and its number of congruences.
struct ResearchFacts {
  std::string name, size, arities, congruences;
};

// The research-algebra folder (empty when TESQ_RESEARCH_DIR is not set), whether
// its facts.tsv could be opened, and the rows of facts.tsv below its header.
struct ResearchAlgebras {
  std::string folder;
  bool listed = false;
  std::vector<ResearchFacts> rows;
};

inline ResearchAlgebras research_algebras() {
  ResearchAlgebras research;
  const char* folder = std::getenv("TESQ_RESEARCH_DIR");
  if (folder == nullptr) return research;
  research.folder = std::string(folder) + "/";
  std::ifstream facts(research.folder + "facts.tsv");
  research.listed = facts.good();
  std::string line;
  std::getline(facts, line);  // column names
  while (std::getline(facts, line)) {
    std::istringstream fields(line);
    ResearchFacts row;
    std::getline(fields, row.name, '\t');
    std::getline(fields, row.size, '\t');
    std::getline(fields, row.arities, '\t');
    std::getline(fields, row.congruences, '\t');
    research.rows.push_back(row);
  }
  return research;
}

// The log and results files point at temporary files; the console is replaced by
// the host senders, left null, so console text is dropped.
struct LogCapture {
  explicit LogCapture(int32_t depth = 1, int32_t verbosity_level = 2) {
    open(depth, verbosity_level);
  }
  ~LogCapture() { close(); }
  void open(int32_t depth, int32_t verbosity_level) {
    log_file = std::tmpfile();
    results_file = std::tmpfile();
    message_depth = depth;
    verbosity = verbosity_level;
    run_mode = RUN_MODE_HOST;
    host_result_sender = nullptr;
    host_progress_sender = nullptr;
  }
  void close() {
    if (log_file != nullptr) std::fclose(log_file);
    if (results_file != nullptr) std::fclose(results_file);
    log_file = results_file = nullptr;
    run_mode = RUN_MODE_CONSOLE;
    message_depth = 0;
    verbosity = 2;
  }
  // Starts again with empty files at `depth`, keeping the verbosity.
  void reset(int32_t depth = 1) {
    int32_t keep = verbosity;
    close();
    open(depth, keep);
  }
  static std::string text(FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string all;
    int c;
    while ((c = std::fgetc(file)) != EOF) all.push_back(static_cast<char>(c));
    return all;
  }
  std::string log() const { return text(log_file); }
  std::string results() const { return text(results_file); }
};

// A file that a list reader (congruence list, vector list) accepts, and the list
// it must give.
struct ListGoodCase {
  const char* name;
  const char* contents;
  int32_t limit;  // the reader's last argument: the length expected or the entry bound
  int32_t count, length;
  std::vector<int32_t> data;
  bool longer;  // the reader warns that the file is longer than expected
};

// A file that a list reader refuses, with the one error line it must write.
struct ListBadCase {
  const char* name;
  std::string contents;
  int32_t limit;
  const char* error;
};

// A kind of list file: its reader and writer, and the texts the reader's cases
// are checked against.
template <typename List>
struct ListFile {
  StatusCode (*read)(const char* path, List& list, int32_t limit);
  StatusCode (*write)(const char* path, const List& list);
  const char* extension;  // of the scratch files the cases are written to
  const char* longer;     // the warning for text after the last vector
  ReaderTexts texts;
};

// A scratch directory removed afterwards, and message capture at handler depth 1
// with verbosity 2 (so the readers' echo lines reach the log), in host mode so
// nothing reaches the console.
class DataFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tesq-data-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : directory_entries(dir_)) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Writes `contents` to a file called `name` and returns its path.
  std::string make(const std::string& name, const std::string& contents) const {
    std::string p = path(name);
    write_file(p, contents);
    return p;
  }
  std::string log() const { return capture_.log(); }

  // The case `c`, read with a fresh log from the file good<extension>, gives its
  // list.
  template <typename List>
  void expect_read(const ListFile<List>& file, const ListGoodCase& c) {
    capture_.reset();
    std::string p = make(std::string("good") + file.extension, c.contents);
    List list;
    ASSERT_EQ(STATUS_SUCCESS, file.read(p.c_str(), list, c.limit));
    EXPECT_EQ(c.count, list.count);
    EXPECT_EQ(c.length, list.length);
    EXPECT_EQ(c.data, list.data);
  }

  // Each case gives its list, writes no error line, and warns that the file is
  // longer exactly when the case says so.
  template <typename List>
  void expect_accepted(const ListFile<List>& file, const std::vector<ListGoodCase>& cases) {
    const std::string longer = std::string("\n ! WARNING: ") + file.longer;
    for (const ListGoodCase& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_NO_FATAL_FAILURE(expect_read(file, c));
      std::string text = log();
      EXPECT_EQ(0u, count_of(text, "\n!! "));
      EXPECT_EQ(c.longer ? 1u : 0u, count_of(text, longer));
    }
  }

  // The case `c` gives its list, and the whole log is the opening line, `echo`
  // and the closing line, after which the depth is 1 again.
  template <typename List>
  void expect_echo(const ListFile<List>& file, const ListGoodCase& c, const std::string& echo) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(expect_read(file, c));
    std::string p = path(std::string("good") + file.extension);
    EXPECT_EQ(opening(file.texts, p) + echo + closing(file.texts), log());
    EXPECT_EQ(1, message_depth);
  }

  // Each case, read with a fresh log, fails with its one error line and the
  // format help, and leaves the list empty.
  template <typename List>
  void expect_refused(const ListFile<List>& file, const std::vector<ListBadCase>& cases) {
    for (const ListBadCase& c : cases) {
      SCOPED_TRACE(c.name);
      capture_.reset();
      std::string p = make(std::string("bad") + file.extension, c.contents);
      List list;
      EXPECT_EQ(STATUS_FAILURE, file.read(p.c_str(), list, c.limit));
      EXPECT_EQ(0, list.count);
      EXPECT_TRUE(list.data.empty());
      expect_single_error(log(), c.error, file.texts.format_help, file.texts.end_line);
    }
  }

  // `contents`, read with the address space limited to 4 GiB, fails with the
  // error line `error`: a huge declared size takes no memory before the body
  // shows that it is there.
  template <typename List>
  void expect_refused_in_4gib(const ListFile<List>& file, const std::string& contents,
                              int32_t limit, const std::string& error) {
    std::string p = make(std::string("huge") + file.extension, contents);
    List list;
    StatusCode rc = STATUS_SUCCESS;
    ASSERT_NO_FATAL_FAILURE(with_address_limit([&] { rc = file.read(p.c_str(), list, limit); }));
    EXPECT_EQ(STATUS_FAILURE, rc);
    EXPECT_NE(std::string::npos, log().find("\n!! " + error));
  }

  // `read` (a reader called with a path) fails on the missing file `name` named
  // in line `line` of the parameter file: the log starts with the opening line,
  // the error line, that line of the parameter file and the description help.
  void expect_missing_file(const ReaderTexts& texts,
                           const std::function<StatusCode(const char*)>& read,
                           const std::string& name, int32_t line) {
    param_line_number = line;
    std::string p = path(name);
    EXPECT_EQ(STATUS_FAILURE, read(p.c_str()));
    std::string expected = opening(texts, p) + "\n!! " + texts.cannot_open + "\n   Line " +
                           std::to_string(line) +
                           " of the current parameter file.\n?? HELP: " + texts.description;
    EXPECT_EQ(expected, log().substr(0, expected.size()));
  }

  // `list`, written to the file out<extension>, gives the text `contents`.
  template <typename List>
  void expect_written(const ListFile<List>& file, const List& list, const std::string& contents) {
    std::string p = path(std::string("out") + file.extension);
    ASSERT_EQ(STATUS_SUCCESS, file.write(p.c_str(), list));
    EXPECT_EQ(contents, read_file(p));
  }

  // `list`, written to the file round<extension> and read back with `limit`, gives
  // the same list.
  template <typename List>
  void expect_round_trip(const ListFile<List>& file, const List& list, int32_t limit) {
    std::string p = path(std::string("round") + file.extension);
    ASSERT_EQ(STATUS_SUCCESS, file.write(p.c_str(), list));
    List back;
    ASSERT_EQ(STATUS_SUCCESS, file.read(p.c_str(), back, limit));
    EXPECT_EQ(list.count, back.count);
    EXPECT_EQ(list.length, back.length);
    EXPECT_EQ(list.data, back.data);
  }

  // `write` (a writer called with a path) fails twice: in a folder that does not
  // exist, and on the full device. Its log is its step line for `what` and then
  // the error line of each failure.
  void expect_writer_failures(const std::function<StatusCode(const char*)>& write,
                              const std::string& what, const std::string& missing) {
    std::string nowhere = path(missing);
    EXPECT_EQ(STATUS_FAILURE, write(nowhere.c_str()));
    EXPECT_EQ(step_line(what, nowhere) + "\n!! Cannot open output file.", log());
    capture_.reset();
    EXPECT_EQ(STATUS_FAILURE, write("/dev/full"));
    EXPECT_EQ(step_line(what, "/dev/full") + "\n!! Error writing file.", log());
  }

  std::string dir_;
  LogCapture capture_;
};

}  // namespace file_test
