// The tool's own error and warning lines on standard error.
#include <cstdarg>
#include <cstdio>

#include "draw.h"

namespace {

// Adds the line end itself, so formats carry none. An empty path drops the file prefix. It uses up
// `args`, so the caller must start a fresh list for each call.
void write_line(const std::string& path, const char* kind, const char* format, va_list args) {
  std::fputs("tesq-draw: ", stderr);
  if (!path.empty()) std::fprintf(stderr, "%s: ", path.c_str());
  std::fputs(kind, stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

void draw_error(const std::string& path, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(path, "", format, args);
  va_end(args);
}

// Differs from draw_error only in the word before the text.
void draw_warning(const std::string& path, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(path, "warning: ", format, args);
  va_end(args);
}
