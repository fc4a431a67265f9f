// The argument lines of the parameter file: the keyword and brace syntax, and the
// four basic descriptions \algebra_file{...}, \vectorlist_file{...},
// \output_file{...} and \number{...}.
//
// A description is a keyword, an opening brace, the argument text and its
// matching closing brace; braces nest, and whatever follows the closing brace is
// left to the caller. Every reader reports its own failure and the help of the
// description it expected; the caller passes the code on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/block_files.h"
#include "data/data.h"
#include "data/description.h"
#include "data/file_output.h"

namespace {

// Refuses an output `name` that is a file the block reads or writes already, or
// one of the project's files, before anything is removed.
bool output_is_free(const char* name) {
  switch (output_conflict(name)) {
    case OutputConflict::kNone:
      return true;
    case OutputConflict::kParameterFile:
      msg_error("Output file `%s' is the parameter file of this project.", name);
      break;
    case OutputConflict::kLogFile:
      msg_error("Output file `%s' is the log file of this project.", name);
      break;
    case OutputConflict::kResultsFile:
      msg_error("Output file `%s' is the results file of this project.", name);
      break;
    case OutputConflict::kInput:
      msg_error("Output file `%s' is also an input of this command block.", name);
      break;
    case OutputConflict::kOutput:
      msg_error("Output file `%s' is named twice as an output of this command block.", name);
      break;
  }
  help_output_file_description();
  return false;
}

// The argument of `line`: its text starts at `start` and has `length` characters.
// Returns the position after the matching closing brace, or null when the line
// ends (or a line feed comes) first.
const char* locate_argument(const char* line, const char*& start, size_t& length) {
  const char* p = line;
  while (*p != '{') {
    if (*p == '\0' || *p == '\n') return nullptr;
    ++p;
  }
  start = ++p;
  int32_t depth = 0;
  for (;; ++p) {
    if (*p == '\0' || *p == '\n') return nullptr;
    if (*p == '{') {
      ++depth;
    } else if (*p == '}') {
      if (depth == 0) break;
      --depth;
    }
  }
  length = static_cast<size_t>(p - start);
  return p + 1;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

const char* read_argument(const char* text, char* buffer, size_t size, const char* error,
                          void (*help)()) {
  const char* rest = extract_argument_sized(text, buffer, size);
  if (rest == nullptr) {
    msg_error("%s", error);
    help();
  }
  return rest;
}

bool read_description(const char* line, const char* keyword, char* argument, size_t size,
                      const char* error, void (*help)()) {
  if (match_keyword(line, keyword) != KEYWORD_MATCH) {
    msg_error("%s", error);
    help();
    return false;
  }
  return read_argument(line, argument, size, error, help) != nullptr;
}

int32_t match_keyword(const char* line, const char* keyword) {
  size_t length = 0;
  while (line[length] != '{') {
    if (line[length] == '\0' || line[length] == '\n') return STATUS_FAILURE;
    ++length;
  }
  const bool equal = std::strlen(keyword) == length && std::memcmp(line, keyword, length) == 0;
  return equal ? KEYWORD_MATCH : KEYWORD_MISMATCH;
}

const char* extract_argument(const char* line, char* buffer) {
  const char* start = nullptr;
  size_t length = 0;
  const char* rest = locate_argument(line, start, length);
  if (rest == nullptr) return nullptr;
  std::memcpy(buffer, start, length);
  buffer[length] = '\0';
  return rest;
}

const char* extract_argument_sized(const char* line, char* buffer, size_t size) {
  const char* start = nullptr;
  size_t length = 0;
  const char* rest = locate_argument(line, start, length);
  if (rest == nullptr || length >= size) return nullptr;
  std::memcpy(buffer, start, length);
  buffer[length] = '\0';
  return rest;
}

StatusCode read_algebra_argument(const char* line, Algebra& algebra) {
  char name[LINE_BUFFER_SIZE];
  if (!read_description(line, "\\algebra_file", name, sizeof name, "Algebra description expected.",
                        help_algebra_description)) {
    return STATUS_FAILURE;
  }
  return read_algebra(name, algebra);
}

StatusCode read_vector_list_argument(const char* line, VectorList& list, int32_t bound) {
  char name[LINE_BUFFER_SIZE];
  if (!read_description(line, "\\vectorlist_file", name, sizeof name,
                        "Vectorlist description expected.", help_vectorlist_description)) {
    return STATUS_FAILURE;
  }
  return read_vector_list(name, list, bound);
}

StatusCode read_output_file_argument(const char* line, char* name) {
  if (!read_description(line, "\\output_file", name, OUTPUT_NAME_SIZE,
                        "Output description expected.", help_output_file_description)) {
    return STATUS_FAILURE;
  }
  if (!output_is_free(name)) return STATUS_FAILURE;
  // The old contents go now, as the help text announces; the command's writer
  // creates the file again when it has its result. Only the entry goes: a link's
  // target and a hard link's other names are left as they are.
  int mode = -1;
  switch (clear_output_name(name, mode)) {
    case OutputNameState::kCleared:
    case OutputNameState::kKept:
      break;
    case OutputNameState::kCannotOpen:
      msg_error("Cannot open output file `%s'.", name);
      help_output_file_description();
      return STATUS_FAILURE;
    case OutputNameState::kCannotRemove:
      msg_error("Output file `%s' cannot be replaced: its folder does not allow it.", name);
      help_output_file_description();
      return STATUS_FAILURE;
  }
  note_block_output(name, mode);
  msg_input("The output file is `%s'.", name);
  return STATUS_SUCCESS;
}

StatusCode read_number_argument(const char* line, int32_t low, int32_t high, int32_t& number) {
  char text[LINE_BUFFER_SIZE];
  if (!read_description(line, "\\number", text, sizeof text, "Number description expected.",
                        help_number_description)) {
    return STATUS_FAILURE;
  }
  return parse_number(text, low, high, number);
}

StatusCode parse_number(const char* text, int32_t low, int32_t high, int32_t& number) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') {
    msg_error("Cannot read number `%s'.", text);
    help_number_description();
    return STATUS_FAILURE;
  }
  // Saturate instead of overflowing: 2^31 already lies beyond every range.
  constexpr int64_t kCap = int64_t{1} << 31;
  int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = std::min<int64_t>(kCap, magnitude * 10 + (*p - '0'));
  }
  const int64_t signed_value = negative ? -magnitude : magnitude;
  const int32_t value =
      static_cast<int32_t>(std::clamp<int64_t>(signed_value, INT32_MIN, INT32_MAX));
  if (value < low || value > high) {
    msg_error("Illegal number %d (should be in [%d, %d]).", value, low, high);
    return STATUS_FAILURE;
  }
  msg_input("The number read is %d.", value);
  number = value;
  return STATUS_SUCCESS;
}
