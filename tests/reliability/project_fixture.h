// A scratch directory for running whole projects inside a test program, and the
// algebra files the reliability tests compute with.
//
// run_project reads the files a parameter file names relative to the working
// directory, so the fixture changes into a fresh directory for each test and back
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

class ProjectDirectory : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `text` to the file `name` of the scratch directory.
  void write_file(const std::string& name, const std::string& text);
  // The whole file, or "<missing>" when it cannot be read.
  std::string read_file(const std::string& name);
  bool file_exists(const std::string& name);

  std::string directory_;
  std::string previous_;
};

// The text of an algebra file: size n, one unary operation x -> table(x).
std::string unary_algebra(int n, int (*table)(int, int));
// An algebra file with one binary operation (x, y) -> table(x, y, n), the first
// argument turning fastest, optionally followed by a unary one.
std::string binary_algebra(int n, int (*binary)(int, int, int), int (*unary)(int, int) = nullptr);
