// The parameter-file line reader shared by the run loop, the dispatcher and every
// command handler.
//
// Lines are read strictly forward. Comment lines (first character "%") are skipped
// wherever a line is read, but counted in param_line_number, so every message names
// the physical line of the file. A carriage return directly before a line feed reads
// as part of the line end, so files written with CR LF line ends read the same.
#include <cstring>

#include "run/run.h"

namespace {

// Reads one physical line into `buffer`: up to and including its line feed, at most
// size - 1 characters, or up to the end of the file. Returns the characters stored.
int read_physical_line(char* buffer, int size, FILE* file) {
  int count = 0;
  while (count < size - 1) {
    int c = fgetc(file);
    if (c == EOF) break;
    if (c == '\r') {
      int next = fgetc(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        ungetc(next, file);
      }
    }
    buffer[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[count] = '\0';
  return count;
}

// Drops the rest of an overlong comment line, so its tail is not read as a line.
void skip_to_line_end(FILE* file) {
  int c;
  do {
    c = fgetc(file);
  } while (c != EOF && c != '\n');
}

}  // namespace

int32_t param_at_end(FILE* file) {
  int c = fgetc(file);
  if (c == EOF) {
    // A read error is not the end: the next read reports it.
    return ferror(file) ? NO : YES;
  }
  ungetc(c, file);
  return NO;
}

int32_t strip_line_end(char* buffer) {
  size_t length = strlen(buffer);
  if (length == 0 || buffer[length - 1] != '\n') return NO;
  buffer[length - 1] = '\0';
  return YES;
}

StatusCode read_param_line(char* buffer, int size, FILE* file) {
  do {
    ++param_line_number;
    int count = read_physical_line(buffer, size, file);
    if (count == 0) {
      if (feof(file)) {
        msg_error("Unexpected EOF after line %d of the parameter file.", param_line_number - 1);
        return STATUS_END_OF_FILE;
      }
      msg_error("Error reading line %d of the parameter file.", param_line_number);
      return STATUS_FAILURE;
    }
    if (buffer[0] == '%' && buffer[count - 1] != '\n' && !feof(file)) skip_to_line_end(file);
  } while (buffer[0] == '%');

  if (strip_line_end(buffer) == YES) return STATUS_SUCCESS;
  if (feof(file)) {
    msg_warning("Line %d in the parameter file is not terminated by <RETURN>.", param_line_number);
    return STATUS_SUCCESS;
  }
  if (ferror(file)) {
    msg_error("Error reading line %d of the parameter file.", param_line_number);
    return STATUS_FAILURE;
  }
  msg_error("Line %d too long in parameter file.", param_line_number);
  return STATUS_LINE_TOO_LONG;
}
