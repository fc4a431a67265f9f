// Safe output of the data files (internal to src/data).
//
// A writer never leaves a partial file that looks like a result, and never
// writes through a link or another name of a file. `open_output` creates a
// temporary file in the target's directory; the writer fills it through a large
// buffer; `commit_output` flushes, closes and renames it over the target, which
// replaces the directory entry (a symbolic link there is replaced, not followed).
// Every other way out (a failed write, an early return, the handle going out of
// scope) closes and removes the temporary file, so the target keeps whatever it
// held before. A target that exists and is neither a regular file nor a link (a
// device such as /dev/null, a pipe) cannot be replaced by renaming and is written
// in place; a regular target whose directory takes no temporary file is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "run/run.h"

struct OutputFile {
  FILE* file = nullptr;
  std::string target;        // the path the caller named
  std::string temporary;     // the file being written; empty when writing in place (a device)
  std::unique_ptr<char[]> buffer;  // `capacity` bytes, not zero-filled
  size_t capacity = 0;
  size_t used = 0;           // bytes of `buffer` not yet handed to the stream
  bool failed = false;       // a write has failed; nothing more is written
  bool interrupted = false;  // a stop request ended the writing (`failed` is set too)
  bool stoppable = true;     // whether a stop request may end the writing

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons the output unless it was committed
};

// How the early step of an output argument left its name.
enum class OutputNameState {
  kCleared,     // removed, or nothing was there; `mode` tells what it held
  kKept,        // a device or pipe, left in place to be written there
  kCannotOpen,  // the name cannot be written (nothing was changed)
  kCannotRemove,  // a file that could be written but whose entry cannot be replaced
};
// The early step of \output_file: checks, without truncating anything and without
// following a link, that `name` can be written, and removes the directory entry
// itself (a regular file, or a link, never what it points to; a hard link's other
// names keep the file). `mode` receives the permission bits of a removed regular
// file, or -1. Reports nothing.
OutputNameState clear_output_name(const char* name, int& mode);

// Prepares `out` for writing `path`. -1, or -2 after reporting: "Cannot open output
// file." when the target exists and may not be written or a device cannot be
// opened; "Output file `%s' is not written: no temporary file can be created in
// its folder." when a regular file (new, or in place of a file or link) cannot be
// written through a temporary file.
[[nodiscard]] StatusCode open_output(const char* path, OutputFile& out);

// Hands the buffered bytes to the stream; -1, or -2 without a message when a
// write has failed (now or earlier).
[[nodiscard]] StatusCode flush_output(OutputFile& out);

// Hands a full buffer to the stream, like flush_output, unless a stop has been
// requested: writing a file of tens of megabytes takes seconds in a sanitizer
// build, so the stop flag is tested at every full buffer of a `stoppable` output.
// A stop sets `interrupted` and `failed`; nothing more is written. -1 or -2.
[[nodiscard]] StatusCode flush_full_buffer(OutputFile& out);

// Appends text or a decimal number to the output. A failure is remembered in
// `failed` and reported by the next flush_output or commit_output.
void put_text(OutputFile& out, const char* text);
void put_number(OutputFile& out, int32_t number);
inline void put_char(OutputFile& out, char c) {
  if (out.used == out.capacity && flush_full_buffer(out) != STATUS_SUCCESS) return;
  out.buffer[out.used++] = c;
}

// Flushes and closes the output and renames the temporary file over the target.
// -1 with the complete file in place; -21 without a message when a stop request
// ended the writing; or -2 after reporting "Error writing file.". After -21 and
// -2 the temporary file is removed and the target untouched.
[[nodiscard]] StatusCode commit_output(OutputFile& out);

// Closes the output and removes what was written. Safe on a closed handle.
void abandon_output(OutputFile& out);
