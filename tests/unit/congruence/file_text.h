// The whole content of a file the congruence tests compare byte for byte.
#pragma once

#include <cstdio>
#include <string>

namespace cong_test {

// The bytes of the file at `path`, or "<missing>" when it cannot be opened.
inline std::string file_text(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) s.append(chunk, got);
  std::fclose(f);
  return s;
}

}  // namespace cong_test
