// The message channels: the nineteen message kinds and the one writer they share.
//
// A kind fixes a prefix and a channel class. The class, message_depth and verbosity
// give a flag set; write_channels then formats the text once per channel it reaches
// (log file, results file, console or the two host senders). A flag set of 0 returns
// before any formatting, so deep lines below the verbosity cost next to nothing.
// Every line starts with its line feed; the next message finishes it.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "run/run.h"

HostSender host_result_sender = nullptr;
HostSender host_progress_sender = nullptr;

namespace {

constexpr int kHostFragmentSize = 1024;

// Set once a write to the log or results file has failed: the failure is
// reported once, and nothing more is written to that file, which would only fail
// again (and a file with lines missing in its middle would mislead more than one
// that ends early).
bool log_failed = false;
bool results_failed = false;

bool& failed_flag(FILE* file) { return file == log_file ? log_failed : results_failed; }

// A write to `file` (log_file or results_file) failed: report it once, on every
// channel but that file.
void report_write_error(FILE* file) {
  bool& failed = failed_flag(file);
  if (failed) return;
  failed = true;
  msg_error("%s", file == log_file ? "Error writing log file." : "Error writing result file.");
}

bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the next piece of `text`, at most `piece` of its `rest` bytes:
// backs off over at most three continuation bytes so that the piece does not end
// inside a UTF-8 character, and keeps `piece` where the bytes are no UTF-8 anyway.
size_t utf8_piece_length(const char* text, size_t piece, size_t rest) {
  if (piece == rest) return piece;
  for (size_t back = 0; back < 4 && back < piece; ++back) {
    if (!is_utf8_continuation(text[piece - back])) return piece - back;
  }
  return piece;
}

// Formats into a 1,024-byte buffer and hands it to `sender` in pieces of at most
// 1,023 bytes, so a long fragment reaches the host whole. A piece never ends inside
// a UTF-8 character: the host turns each piece into a string of its own.
void send_to_host(HostSender sender, const char* format, va_list arguments) {
  if (sender == nullptr) return;
  char buffer[kHostFragmentSize];
  va_list copy;
  va_copy(copy, arguments);
  int length = vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (length < 0) return;
  if (length < kHostFragmentSize) {
    sender(buffer);
    return;
  }
  std::string whole;
  try {
    whole.resize(static_cast<size_t>(length) + 1);
  } catch (const std::bad_alloc&) {
    sender(buffer);  // no room for the whole text: its first 1,023 bytes must do
    return;
  }
  va_copy(copy, arguments);
  vsnprintf(whole.data(), whole.size(), format, copy);
  va_end(copy);
  for (size_t at = 0, piece = 0; at < static_cast<size_t>(length); at += piece) {
    size_t rest = static_cast<size_t>(length) - at;
    piece = std::min(rest, size_t{kHostFragmentSize - 1});
    piece = utf8_piece_length(whole.data() + at, piece, rest);
    memcpy(buffer, whole.data() + at, piece);
    buffer[piece] = '\0';
    sender(buffer);
  }
}

// Writes the formatted text to `stream`; returns the vfprintf result.
int write_stream(FILE* stream, const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  int result = vfprintf(stream, format, copy);
  va_end(copy);
  return result;
}

bool console_is_terminal() { return isatty(STDOUT_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

// Writes the line feed and one " ." per depth level with `flags`.
void start_line(int32_t flags, int32_t depth) {
  write_channels_f(flags, "\n");
  for (int32_t level = 0; level < depth; ++level) write_channels_f(flags, " .");
}

// One indented line: line feed and depth markers, prefix, then the caller's text.
// Every caller has found that `flags` reaches a channel.
void indented_line(int32_t flags, int32_t depth, const char* prefix, const char* format,
                   va_list arguments) {
  start_line(flags, depth);
  write_channels_f(flags, "%s", prefix);
  write_channels(flags, format, arguments);
}

// One always-class line: line feed with prefix as one fragment, then the text.
void always_line(const char* lead, const char* format, va_list arguments) {
  write_channels_f(CH_ALWAYS, "%s", lead);
  write_channels(CH_ALWAYS, format, arguments);
}

}  // namespace

int32_t log_class_flags_at(int32_t depth) {
  int32_t flags = 0;
  if (depth <= 1) flags |= CH_CONSOLE;
  if (depth <= verbosity) flags |= CH_LOG;
  return flags;
}

int32_t result_class_flags_at(int32_t depth) {
  int32_t flags = 0;
  if (depth <= 1) flags |= CH_RESULTS;
  if (depth <= verbosity) flags |= CH_LOG;
  return flags;
}

bool lines_reach_channel(int32_t depth) {
  return log_class_flags_at(depth) != 0 || result_class_flags_at(depth) != 0;
}

int32_t log_class_flags() { return log_class_flags_at(message_depth); }
int32_t result_class_flags() { return result_class_flags_at(message_depth); }

void write_channels(int32_t flags, const char* format, va_list arguments) {
  if (flags == 0) return;
  if ((flags & (CH_LOG | CH_ALWAYS)) != 0 && log_file != nullptr && !log_failed) {
    if (write_stream(log_file, format, arguments) < 0) report_write_error(log_file);
  }
  if ((flags & CH_RESULTS) != 0 && results_file != nullptr && !results_failed) {
    if (write_stream(results_file, format, arguments) < 0) report_write_error(results_file);
  }
  if (run_mode == RUN_MODE_HOST) {
    if ((flags & CH_RESULTS) != 0) send_to_host(host_result_sender, format, arguments);
    if ((flags & (CH_ALWAYS | CH_PROGRESS | CH_CONSOLE)) != 0) {
      send_to_host(host_progress_sender, format, arguments);
    }
    return;
  }
  // Log-only fragments, the bulk of a verbose run, skip the terminal test.
  if ((flags & (CH_CONSOLE | CH_PROGRESS | CH_ALWAYS | CH_RESULTS)) == 0) return;
  if (console_is_terminal()) {
    write_stream(stdout, format, arguments);
    return;
  }
  if ((flags & (CH_CONSOLE | CH_RESULTS)) != 0) write_stream(stdout, format, arguments);
  if ((flags & CH_ALWAYS) != 0) {
    // Keep the order of lines when both streams go to one place.
    fflush(stdout);
    write_stream(stderr, format, arguments);
  }
}

void reset_project_file_errors() {
  log_failed = false;
  results_failed = false;
}

bool project_file_failed() { return log_failed || results_failed; }

bool finish_project_file(FILE* file, bool final_line_feed) {
  if (file == nullptr) return true;
  if (failed_flag(file)) return false;
  if ((final_line_feed && fputc('\n', file) == EOF) || fflush(file) != 0 || ferror(file)) {
    report_write_error(file);
    return false;
  }
  return true;
}

bool close_project_file(FILE*& file) {
  if (file == nullptr) return true;
  bool written = finish_project_file(file, false);
  bool closed = fclose(file) == 0;
  if (written && !closed) report_write_error(file);
  file = nullptr;
  return written && closed;
}

void write_channels_f(int32_t flags, const char* format, ...) {
  if (flags == 0) return;
  va_list arguments;
  va_start(arguments, format);
  write_channels(flags, format, arguments);
  va_end(arguments);
}

// The always class: unindented, at any depth, on log file and console.
#define ALWAYS_KIND(name, lead)                   \
  void name(const char* format, ...) {            \
    va_list arguments;                            \
    va_start(arguments, format);                  \
    always_line(lead, format, arguments);         \
    va_end(arguments);                            \
  }

ALWAYS_KIND(msg_error, "\n!! ")
ALWAYS_KIND(msg_warning, "\n ! WARNING: ")
ALWAYS_KIND(msg_notice, "\n   ")
ALWAYS_KIND(msg_help_title, "\n?? ")
ALWAYS_KIND(msg_help_item, "\n ? ")
ALWAYS_KIND(msg_help_text, "\n   ")

// An indented kind at `depth_shift` levels from the current depth. The flags are
// computed before anything is formatted.
#define INDENTED_KIND(name, class_flags, prefix, depth_shift)                        \
  void name(const char* format, ...) {                                               \
    int32_t depth = message_depth + (depth_shift);                                   \
    int32_t flags = class_flags(depth);                                              \
    if (flags == 0) return;                                                          \
    va_list arguments;                                                               \
    va_start(arguments, format);                                                     \
    indented_line(flags, depth, prefix, format, arguments);                          \
    va_end(arguments);                                                               \
  }

INDENTED_KIND(msg_step, log_class_flags_at, " o ", 0)
INDENTED_KIND(msg_input, log_class_flags_at, " < ", 0)
INDENTED_KIND(msg_info, log_class_flags_at, "   ", 0)
INDENTED_KIND(msg_result, result_class_flags_at, ">> ", 0)
INDENTED_KIND(msg_result_up, result_class_flags_at, ">> ", -1)
INDENTED_KIND(msg_output, result_class_flags_at, " > ", 0)
INDENTED_KIND(msg_output_down, result_class_flags_at, " > ", 1)
INDENTED_KIND(msg_output_more, result_class_flags_at, "   ", 0)
INDENTED_KIND(msg_output_more_up, result_class_flags_at, "   ", -1)

// Progress lines go to the console only; their indentation follows the depth.
void msg_progress(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  indented_line(CH_PROGRESS, message_depth, " * ", format, arguments);
  va_end(arguments);
}

// A section opens at the current depth; what follows stands one level deeper.
void msg_begin(const char* format, ...) {
  int32_t flags = log_class_flags();
  if (flags != 0) {
    va_list arguments;
    va_start(arguments, format);
    indented_line(flags, message_depth, " [ ", format, arguments);
    va_end(arguments);
  }
  ++message_depth;
}

// A section closes one level up, level with its begin line.
void msg_end(const char* format, ...) {
  --message_depth;
  int32_t flags = log_class_flags();
  if (flags == 0) return;
  va_list arguments;
  va_start(arguments, format);
  indented_line(flags, message_depth, " ] ", format, arguments);
  va_end(arguments);
}

// Continues the current line with result-class flags of the current depth.
void msg_append(const char* format, ...) {
  int32_t flags = result_class_flags();
  if (flags == 0) return;
  va_list arguments;
  va_start(arguments, format);
  write_channels(flags, format, arguments);
  va_end(arguments);
}
