// Shared fixture of the data-file tests: a scratch directory for input and output
// files, and the captured log of the messages written while a reader or writer runs.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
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

  std::string dir_;
  LogCapture capture_;
};

}  // namespace file_test
