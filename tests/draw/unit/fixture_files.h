// Small helpers of the tesq-draw unit tests: fixture paths, scratch files, and reading
// a file or the error line of a failing call.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "draw.h"

namespace draw_test {

inline std::string fixture(const std::string& name) {
  const char* dir = std::getenv("DRAW_FIXTURES");
  return std::string(dir != nullptr ? dir : "tests/draw/fixtures") + "/" + name;
}

// A file in the test's temporary folder holding `contents`; returns its path.
inline std::string scratch_file(const std::string& name, const std::string& contents) {
  std::string path = testing::TempDir() + name;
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
