// Buffered input of the data files: the fread buffer, line-end folding, and the
// delimited number reader that the three file readers share.
//
// Reading is a single pass over the buffer; the only look-ahead is the one byte
// after a carriage return, which decides whether CR LF folds into one line feed.
#include "data/file_input.h"

#include "data/block_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>

namespace {

constexpr size_t kBufferSize = size_t{1} << 18;

bool is_delimiter(int c, uint32_t delimiters) {
  switch (c) {
    case ',': return (delimiters & DELIMIT_COMMA) != 0;
    case '\n':
    case '\r': return (delimiters & DELIMIT_LINE_END) != 0;
    case ' ': return (delimiters & DELIMIT_BLANK) != 0;
    default: return false;
  }
}

}  // namespace

InputFile::~InputFile() {
  if (file != nullptr) std::fclose(file);
}

StatusCode open_input(const char* path, InputFile& in) {
  try {
    in.buffer.reset(new unsigned char[kBufferSize]);
    in.capacity = kBufferSize;
  } catch (const std::bad_alloc&) {
    return STATUS_FAILURE;
  }
  in.file = std::fopen(path, "r");
  if (in.file == nullptr) return STATUS_FAILURE;
  note_block_input(in.file);
  in.position = in.filled = 0;
  in.buffer_offset = 0;
  in.at_end = in.read_failed = false;
  return STATUS_SUCCESS;
}

bool refill_input(InputFile& in) {
  if (in.at_end || in.read_failed || in.file == nullptr) return false;
  in.buffer_offset += static_cast<int64_t>(in.filled);
  in.position = 0;
  in.filled = std::fread(in.buffer.get(), 1, in.capacity, in.file);
  if (in.filled > 0) return true;
  if (std::ferror(in.file)) {
    in.read_failed = true;
  } else {
    in.at_end = true;
  }
  return false;
}

int after_carriage_return(InputFile& in) {
  if (in.position == in.filled && !refill_input(in)) return '\r';
  if (in.buffer[in.position] != '\n') return '\r';
  ++in.position;
  return '\n';
}

bool has_more_input(InputFile& in) {
  return in.position < in.filled || refill_input(in);
}

int32_t read_file_number(InputFile& in, uint32_t delimiters) {
  int c = next_char(in);
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = next_char(in);
  if (c < '0' || c > '9') return NUMBER_ERROR;
  int64_t value = 0;
  int digits = 0;
  while (c >= '0' && c <= '9') {
    if (++digits > 19) return NUMBER_ERROR;
    if (value <= INT32_MAX) value = value * 10 + (c - '0');
    c = next_char(in);
  }
  if (c == EOF || !is_delimiter(c, delimiters)) return NUMBER_ERROR;
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

bool skip_line(InputFile& in) {
  for (;;) {
    int c = next_char(in);
    if (c == '\n') return true;
    if (c == EOF) return false;
  }
}

int64_t count_line_feeds(InputFile& in) {
  // CR LF folds into one line feed, so counting raw line-feed bytes gives the
  // same number as counting the characters that next_char would deliver.
  int64_t count = 0;
  while (in.position < in.filled || refill_input(in)) {
    const unsigned char* begin = in.buffer.get() + in.position;
    const unsigned char* end = in.buffer.get() + in.filled;
    count += std::count(begin, end, static_cast<unsigned char>('\n'));
    in.position = in.filled;
  }
  return count;
}

int64_t input_offset(const InputFile& in) {
  return in.buffer_offset + static_cast<int64_t>(in.position);
}

bool seek_input(InputFile& in, int64_t offset) {
  if (in.file == nullptr || fseeko(in.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    return false;
  }
  std::clearerr(in.file);
  in.position = in.filled = 0;
  in.buffer_offset = offset;
  in.at_end = in.read_failed = false;
  return true;
}

int64_t remaining_input_bytes(const InputFile& in) {
  struct stat info;
  if (in.file == nullptr || fstat(fileno(in.file), &info) != 0 || !S_ISREG(info.st_mode)) {
    return -1;
  }
  return std::max<int64_t>(0, static_cast<int64_t>(info.st_size) - input_offset(in));
}

size_t entries_to_reserve(const InputFile& in, int64_t wanted) {
  constexpr int64_t kUnknownSizeReserve = int64_t{1} << 20;
  const int64_t remaining = remaining_input_bytes(in);
  const int64_t room = remaining < 0 ? kUnknownSizeReserve : remaining / 2 + 1;
  return static_cast<size_t>(std::min(wanted, room));
}
