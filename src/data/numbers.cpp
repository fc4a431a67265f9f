// Number helpers shared by the data files and the closure engine: a power bounded
// by the largest operation table, the reader of one delimited number of a data
// file, and the growing text.
//
// read_delimited_number never overflows: a run of up to 19 digits is collected in
// 64 bits and a value beyond the 32-bit range saturates at INT32_MAX, which every
// caller's range check refuses with its usual message.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "data/data.h"

int32_t bounded_power(int32_t base, int32_t exponent) {
  if (exponent <= 0) return 1;
  if (base == 1) return 1;  // any other base leaves the range within 24 steps
  int64_t product = 1;
  for (int32_t step = 0; step < exponent; ++step) {
    product *= base;  // |product| <= 10^7 and |base| < 2^31, so this cannot wrap
    if (product <= 0 || product > MAX_TABLE) return -1;
  }
  return static_cast<int32_t>(product);
}

namespace {

constexpr int kMaxDigits = 19;

bool is_skipped_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_delimiter(int c, const char* delimiters) {
  // strchr would also find the terminating zero; a zero byte is never a delimiter.
  return c != '\0' && std::strchr(delimiters, c) != nullptr;
}

}  // namespace

int32_t read_delimited_number(FILE* file, const char* delimiters) {
  int c = getc_unlocked(file);
  while (c != EOF && is_skipped_space(c)) c = getc_unlocked(file);
  if (c == EOF || c < '0' || c > '9') return NUMBER_ERROR;

  uint64_t value = 0;
  int digits = 0;
  while (c >= '0' && c <= '9') {
    if (++digits > kMaxDigits) return NUMBER_ERROR;
    value = value * 10 + static_cast<uint64_t>(c - '0');  // 19 digits fit in 64 bits
    c = getc_unlocked(file);
  }
  if (c == EOF || !is_delimiter(c, delimiters)) return NUMBER_ERROR;
  if (value > static_cast<uint64_t>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

StatusCode append_text(std::string& text, const char* piece) {
  if (piece == nullptr) return STATUS_SUCCESS;
  try {
    text.append(piece);
  } catch (const std::bad_alloc&) {
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}
