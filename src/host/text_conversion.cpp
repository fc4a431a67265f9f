// Text conversions at the boundary to the Java virtual machine.
//
// Fragments leave the system as arbitrary bytes (file names from the parameter file
// are echoed as they are), but the virtual machine builds strings from modified
// UTF-8 only and may misbehave on anything else. The project name comes back the
// other way in modified UTF-8 and is used as a file name.
#include "host/host.h"

#include <cstdint>

namespace {

constexpr unsigned char kReplacement[3] = {0xEF, 0xBF, 0xBD};  // U+FFFD

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed sequence that starts at `p`, 0 when it is not one.
// Three-byte surrogates (ED A0..BF) and C0 80 are accepted: they are how modified
// UTF-8 spells surrogates and U+0000.
size_t sequence_length(const unsigned char* p) {
  unsigned char b = p[0];
  if (b < 0x80) return 1;
  if (b == 0xC0) return p[1] == 0x80 ? 2 : 0;
  if (b >= 0xC2 && b <= 0xDF) return is_continuation(p[1]) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    if (p[1] < low || p[1] > 0xBF) return 0;
    return is_continuation(p[2]) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < low || p[1] > high) return 0;
    return is_continuation(p[2]) && is_continuation(p[3]) ? 4 : 0;
  }
  return 0;
}

// Writes the three-byte form of the UTF-16 unit `unit`.
char* put_three_bytes(char* out, uint32_t unit) {
  *out++ = static_cast<char>(0xE0 | (unit >> 12));
  *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  return out;
}

// The code unit of a three-byte sequence at `p` when it is a surrogate of the
// given kind (0xD800 high, 0xDC00 low), else 0.
uint32_t surrogate_at(const unsigned char* p, uint32_t kind) {
  if (p[0] != 0xED || !is_continuation(p[1]) || !is_continuation(p[2])) return 0;
  uint32_t unit = 0xD000 | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  return (unit & 0xFC00) == kind ? unit : 0;
}

}  // namespace

size_t to_modified_utf8(const char* text, size_t length, char* out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  char* start = out;
  while (p < end) {
    // The NUL at `end` stops every continuation test, so no read goes past it.
    size_t n = sequence_length(p);
    if (n == 0) {
      for (unsigned char byte : kReplacement) *out++ = static_cast<char>(byte);
      ++p;
    } else if (n == 4) {
      uint32_t code = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                      (p[3] & 0x3Fu);
      code -= 0x10000;
      out = put_three_bytes(out, 0xD800 | (code >> 10));
      out = put_three_bytes(out, 0xDC00 | (code & 0x3FF));
      p += 4;
    } else {
      for (size_t i = 0; i < n; ++i) *out++ = static_cast<char>(*p++);
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - start);
}

std::string file_name_from_modified_utf8(const char* text) {
  std::string name;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    uint32_t high = surrogate_at(p, 0xD800);
    uint32_t low = high != 0 ? surrogate_at(p + 3, 0xDC00) : 0;
    if (low == 0) {
      name.push_back(static_cast<char>(*p++));
      continue;
    }
    uint32_t code = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    name.push_back(static_cast<char>(0xF0 | (code >> 18)));
    name.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    name.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    name.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    p += 6;
  }
  return name;
}
