// Helpers of the argument-line tests: capture what a call writes to the message
// channels, a scratch directory for small input files, and a parameter file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "run/capture.h"
#include "run/run.h"

namespace core_test {

// Everything `call` writes to the log at depth 0 with every line logged.
inline std::string captured(const std::function<void()>& call) {
  test_capture::ChannelCapture capture(0, 9, RUN_MODE_HOST);
  call();
  return capture.log();
}

// What `call`, a reader expected to fail, writes to the log (as `captured`); its
// status code is checked to be STATUS_FAILURE.
inline std::string failure_log(const std::function<StatusCode()>& call) {
  StatusCode rc = STATUS_SUCCESS;
  std::string log = captured([&] { rc = call(); });
  EXPECT_EQ(STATUS_FAILURE, rc);
  return log;
}

// The text of a help routine, checked to be a real help text.
inline std::string help_of(void (*help)()) {
  std::string text = captured(help);
  EXPECT_NE(std::string::npos, text.find("\n?? HELP")) << "not a help text: " << text;
  return text;
}

// A fresh directory under /tmp, removed with its files at the end of the test.
struct ScratchDir {
  std::string path;
  std::vector<std::string> files;
  ScratchDir() {
    char pattern[] = "/tmp/tesq_core_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~ScratchDir() {
    for (const std::string& file : files) remove(file.c_str());
    rmdir(path.c_str());
  }
  // Writes `contents` to the file `name` in the directory; returns its path.
  std::string write(const std::string& name, const std::string& contents) {
    std::string file = path + "/" + name;
    FILE* out = fopen(file.c_str(), "w");
    fwrite(contents.data(), 1, contents.size(), out);
    fclose(out);
    files.push_back(file);
    return file;
  }
  std::string name_of(const std::string& name) {
    files.push_back(path + "/" + name);
    return path + "/" + name;
  }
};

// A parameter file holding `text`, positioned at its start; closed with the test.
struct ParameterFile {
  FILE* file = std::tmpfile();
  explicit ParameterFile(const std::string& text) {
    std::fputs(text.c_str(), file);
    std::rewind(file);
  }
  ~ParameterFile() { std::fclose(file); }
  ParameterFile(const ParameterFile&) = delete;
  ParameterFile& operator=(const ParameterFile&) = delete;
};

// A stand-in for a command's help: one title line.
inline void command_help() { msg_help_title("HELP (\\some_command)."); }

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace core_test
