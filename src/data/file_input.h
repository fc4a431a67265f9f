// Buffered input of the data files (internal to src/data).
//
// The readers of algebra, vector-list and congruence-list files pull characters
// through one `InputFile`: a large fread buffer over a stdio stream, with a
// carriage return followed by a line feed delivered as a single line feed, so both
// kinds of line end read alike. `at_end` behaves like the stream's end-of-file
// indicator: it is set by the first read that finds no further character, and a
// read error never sets it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "run/run.h"

// Delimiter sets of the number reader, as bits.
constexpr uint32_t DELIMIT_COMMA = 1;     // ","
constexpr uint32_t DELIMIT_LINE_END = 2;  // line feed or carriage return
constexpr uint32_t DELIMIT_BLANK = 4;     // " "

struct InputFile {
  FILE* file = nullptr;
  std::unique_ptr<unsigned char[]> buffer;  // `capacity` bytes, not zero-filled
  size_t capacity = 0;
  size_t position = 0;         // next unread byte of `buffer`
  size_t filled = 0;           // bytes of `buffer` holding file contents
  int64_t buffer_offset = 0;   // file offset of buffer[0]
  bool at_end = false;         // a read found the end of the file
  bool read_failed = false;    // the stream reported a read error

  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();  // closes the file when it is still open
};

// Opens `path` for reading into the closed handle `in`. -1, or -2 without a
// message when the file cannot be opened (the caller reports).
[[nodiscard]] StatusCode open_input(const char* path, InputFile& in);

// Refills the buffer; false when no byte could be read (end of file or read
// error, recorded in `at_end` / `read_failed`). Used by the inline readers.
bool refill_input(InputFile& in);
// The character after a carriage return that was just consumed: a following line
// feed is consumed too and '\n' returned; otherwise '\r'.
int after_carriage_return(InputFile& in);

// The next character, with CR LF read as '\n'; EOF when none is left.
inline int next_char(InputFile& in) {
  if (in.position == in.filled && !refill_input(in)) return EOF;
  int c = in.buffer[in.position++];
  return c == '\r' ? after_carriage_return(in) : c;
}

// True when at least one more character can be read; nothing is consumed.
bool has_more_input(InputFile& in);

// Reads one non-negative decimal number ended by a character of `delimiters`
// (DELIMIT_* bits), with the rules of the data files: blanks, tabs and line ends
// before it are skipped; at most 19 digits; the delimiter must follow the digits
// directly and is consumed. The number (saturated at INT32_MAX), or NUMBER_ERROR
// when there is none; `at_end` then tells whether the end of the file was reached.
int32_t read_file_number(InputFile& in, uint32_t delimiters);

// Consumes characters up to and including the next line feed; false when the file
// ends (or fails) first.
bool skip_line(InputFile& in);
// Consumes the rest of the file and returns the number of line feeds in it.
int64_t count_line_feeds(InputFile& in);

// File offset of the next unread byte.
int64_t input_offset(const InputFile& in);
// Moves to file offset `offset` and clears `at_end`; false when the stream cannot
// be positioned (a pipe, for example).
bool seek_input(InputFile& in, int64_t offset);
// Bytes left after the current position, or -1 when the file is not a regular file.
int64_t remaining_input_bytes(const InputFile& in);
// The number of entries worth reserving for `wanted` entries still to be read: no
// more than the rest of the file can hold (every entry takes at least a digit and a
// delimiter), and 2^20 when the rest has no known size (a pipe). A declared count is
// thus never trusted for memory.
size_t entries_to_reserve(const InputFile& in, int64_t wanted);
