// Reading the numbers of a data file held in memory (see text_scanner.h).
#include "text_scanner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "draw.h"

// Turns a file into text in memory and walks through it number by number. load_text fills a cursor
// and resets its position and line count together, scan_number moves the position forward, and
// line_at and describe_here put a position into words for a message. line_at updates its stored
// count even through a const cursor.
StatusCode load_text(const std::string& path, TextCursor& cursor) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    draw_error(path, "cannot open the file (%s)", std::strerror(errno));
    return STATUS_FAILURE;
  }
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may overwrite errno.
  int reason = errno;
  std::fclose(file);
  if (failed) {
    draw_error(path, "cannot read the file (%s)", std::strerror(reason));
    return STATUS_FAILURE;
  }
  std::string clean;
  clean.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the '\r' of a pair is dropped; a lone one stays and scan_number skips it as white
    // space.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    clean.push_back(text[i]);
  }
  cursor.text = std::move(clean);
  cursor.pos = 0;
  cursor.counted_to = 0;
  cursor.line_of_counted = 1;
  return STATUS_SUCCESS;
}

Scan scan_number(TextCursor& cursor, const char* delimiters, int32_t& value, char& delimiter) {
  const std::string& t = cursor.text;
  size_t& p = cursor.pos;
  while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\n' || t[p] == '\r')) ++p;
  if (p >= t.size()) return Scan::kEnd;
  if (t[p] < '0' || t[p] > '9') return Scan::kNotANumber;
  size_t start = p;
  int64_t number = 0;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
    number = number * 10 + (t[p] - '0');
    // Tested after each digit, so the 64-bit sum cannot overflow: 2147483648 fails on its last 8,
    // and the position returns to its first digit.
    if (number > INT32_MAX) {
      p = start;
      return Scan::kTooLarge;
    }
    ++p;
  }
  if (p >= t.size()) return Scan::kEnd;
  // strchr also finds the terminating zero of `delimiters`, so a zero byte in the text needs its
  // own test.
  if (std::strchr(delimiters, t[p]) == nullptr || t[p] == '\0') return Scan::kBadDelimiter;
  delimiter = t[p];
  ++p;
  value = static_cast<int32_t>(number);
  return Scan::kNumber;
}

int32_t line_at(const TextCursor& cursor, size_t pos) {
  pos = std::min(pos, cursor.text.size());
  if (pos < cursor.counted_to) {
    cursor.counted_to = 0;
    cursor.line_of_counted = 1;
  }
  for (size_t i = cursor.counted_to; i < pos; ++i) {
    if (cursor.text[i] == '\n') ++cursor.line_of_counted;
  }
  cursor.counted_to = pos;
  return cursor.line_of_counted;
}

std::string describe_here(const TextCursor& cursor) {
  if (cursor.pos >= cursor.text.size()) return "the end of the file";
  char c = cursor.text[cursor.pos];
  if (c == '\n' || c == '\r') return "a line end";
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  // Where char is signed, bytes from 0x80 up are negative, hence the casts.
  if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) {
    char code[16];
    std::snprintf(code, sizeof code, "byte 0x%02x", static_cast<unsigned char>(c));
    return code;
  }
  return std::string("`") + c + "'";
}
