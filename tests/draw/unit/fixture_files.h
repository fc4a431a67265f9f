// Small helpers of the tesq-draw unit tests: fixture paths, scratch files, and reading
// a file or the error line of a failing call.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "draw.h"

namespace draw_test {

inline std::string fixture(const std::string& name) { return std::string(DRAW_FIXTURES_DIR) + "/" + name; }

// A folder of this test process, removed when the process ends: test programs run
// in parallel, also from other builds, and share the system's temporary folder.
inline const std::string& process_folder() {
  struct Folder {
    std::string path;
    Folder() {
      std::string pattern = testing::TempDir() + "draw_unit_XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) path = pattern + "/";
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static Folder folder;
  return folder.path;
}

// The path of a scratch file of the running test.
inline std::string scratch_path(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return process_folder() + test->test_suite_name() + "_" + test->name() + "_" + name;
}

// A scratch file of the running test holding `contents`; returns its path.
inline std::string scratch_file(const std::string& name, const std::string& contents) {
  std::string path = scratch_path(name);
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return path;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool file_exists(const std::string& path) {
  std::ifstream in(path);
  return in.good();
}

// Reads `contents` as a lattice or congruence list; returns the status and the text
// written on standard error.
inline StatusCode read_text(const std::string& contents, HasseDiagram& diagram, std::string& error) {
  std::string path = scratch_file("input.txt", contents);
  testing::internal::CaptureStderr();
  StatusCode rc = read_lattice_or_conlist(path, diagram);
  error = testing::internal::GetCapturedStderr();
  return rc;
}

}  // namespace draw_test
