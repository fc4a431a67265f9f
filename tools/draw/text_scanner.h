// Reading the numbers of a data file held in memory.
//
// The data files are read the way the system reads them: white space may stand
// before a number, and a number must be followed directly by one of the delimiters
// its place allows. The whole file is loaded at once, with "\r\n" read as "\n", so a
// failing reader can name the line of the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "run/run.h"

// A file's text and the reading position in it.
struct TextCursor {
  std::string text;
  size_t pos = 0;
  // Last answer of line_at, so that readers asking for ever later lines count each
  // line end once.
  mutable size_t counted_to = 0;
  mutable int32_t line_of_counted = 1;
};

// Outcome of scan_number.
enum class Scan {
  kNumber,       // a number with an allowed delimiter; the delimiter is consumed
  kEnd,          // only white space was left, or the digits ran into the end
  kNotANumber,   // a character that is not a digit where a number was due
  kTooLarge,     // more than 2147483647
  kBadDelimiter  // the digits are followed by a character not among the delimiters
};

// Loads the file at `path` into `cursor` (position 0, "\r\n" turned into "\n").
// STATUS_SUCCESS, or STATUS_FAILURE after reporting that it cannot be read.
[[nodiscard]] StatusCode load_text(const std::string& path, TextCursor& cursor);

// Skips blanks, tabs and line ends, then reads a decimal number followed by one of
// `delimiters`. On kNumber `value` holds it and `delimiter` the character after it;
// otherwise the position is left at the offending character.
Scan scan_number(TextCursor& cursor, const char* delimiters, int32_t& value, char& delimiter);

// The 1-based number of the line that holds position `pos`; linear over a whole
// file when the positions asked for grow.
int32_t line_at(const TextCursor& cursor, size_t pos);

// A short description of the character at the position, e.g. "`x'", "a line end",
// "the end of the file".
std::string describe_here(const TextCursor& cursor);
