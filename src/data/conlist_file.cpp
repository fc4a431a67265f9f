// Congruence-list files: the reader behind congruence and congruence-list
// arguments, and the writer of generated congruences and lattices.
//
// Layout: "n,<ignored text>" on line 1, then one congruence per line, each entry
// preceded by a comma. The number of congruences is the number of line feeds
// after line 1, so the reader makes two passes: it counts them, goes back to the
// start, skips line 1 again and reads. Entries may be any labelling of the partition; each
// vector is stored in least-element form. Files are written in block-number form.
#include <algorithm>
#include <new>

#include "data/data.h"
#include "data/file_input.h"
#include "data/file_output.h"

namespace {

StatusCode format_failure() {
  help_conlist_file_format();
  return STATUS_FAILURE;
}

// -1 when n fits `expected` (0: [1, 9999]; m > 0: exactly m; -m: at least m),
// otherwise -2 after reporting.
StatusCode check_length(int32_t n, int32_t expected) {
  if (expected == 0 && (n < 1 || n > MAX_SET_SIZE)) {
    msg_error("Illegal length %d of congruences (should be in [%d, %d]).", n, 1, MAX_SET_SIZE);
    return format_failure();
  }
  if (expected < 0 && n < -expected) {
    msg_error("Illegal length %d of congruences (should be at least %d).", n, -expected);
    return format_failure();
  }
  if (expected > 0 && n != expected) {
    msg_error("Illegal length %d of congruences (should be %d).", n, expected);
    return format_failure();
  }
  return STATUS_SUCCESS;
}

// Counts the congruence lines behind line 1, then goes back to the start of the
// file and skips its first line again. The count, or -2 after reporting.
int64_t count_congruences(InputFile& in) {
  if (!skip_line(in)) {
    msg_error("Unexpected EOF when reading congruence-file.");
    return format_failure();
  }
  int64_t count = count_line_feeds(in);
  // A stream that cannot go back is at its end for the second pass.
  if (!seek_input(in, 0) || !skip_line(in)) {
    msg_error("Unexpected EOF when reading congruence-file.");
    return format_failure();
  }
  return count;
}

// Reads congruence `index` (list.length entries, file line index + 2) and appends
// it in least-element form; -1, -21 (stop flag) or -2 after reporting.
StatusCode read_congruence(InputFile& in, ConList& list, int32_t index) {
  const int32_t n = list.length;
  if (next_char(in) != ',') {
    msg_error("Line %d of the conlist file must start with `,'.", index + 2);
    return format_failure();
  }
  const size_t start = list.data.size();
  try {
    for (int32_t j = 0; j < n; ++j) {
      // Some callers put no upper limit on the length.
      if (stop_due(j)) return STATUS_INTERRUPTED;
      bool last = j + 1 == n;
      int32_t entry = read_file_number(in, last ? DELIMIT_LINE_END : DELIMIT_COMMA);
      if (entry == NUMBER_ERROR) {
        msg_error(last ? "Error reading congruence vectors (bad delimiter?)."
                       : "Error reading congruences (bad delimiter?).");
        return format_failure();
      }
      if (entry > n - 1) {
        msg_error("Illegal entry %d of a congruence (should be in [%d, %d]).", entry, 0, n - 1);
        return format_failure();
      }
      // Entries are appended one by one: the length may be large (no upper limit
      // for some callers), and only what the file really holds is stored.
      list.data.push_back(entry);
    }
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruences.");
    return format_failure();
  }
  to_least_elements(n, list.data.data() + start);
  return STATUS_SUCCESS;
}

// Reads the `count` congruences of the body into `list`; -1, -21 when the stop
// flag was seen, or -2 after reporting.
StatusCode read_congruences(InputFile& in, ConList& list, int32_t count) {
  try {
    list.data.reserve(entries_to_reserve(in, int64_t{count} * list.length));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to point to congruences.");
    return format_failure();
  }
  const bool echo = log_class_flags() != 0;
  StopClock clock;
  for (int32_t i = 0; i < count; ++i) {
    if (clock.advance(list.length)) return STATUS_INTERRUPTED;
    StatusCode rc = read_congruence(in, list, i);
    if (rc != STATUS_SUCCESS) return rc;
    list.count = i + 1;
    if (echo) {
      msg_info("C%3d: ", i);
      print_partition(list.length, vector_at(list, i));
    }
  }
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode read_conlist(const char* path, ConList& list, int32_t expected) {
  msg_begin("Reading conlist file `%s'.", path);
  InputFile in;
  if (open_input(path, in) != STATUS_SUCCESS) {
    msg_error("Cannot open conlist file.");
    help_conlist_description();
    return STATUS_FAILURE;
  }
  int32_t n = read_file_number(in, DELIMIT_COMMA);
  if (n == NUMBER_ERROR) {
    msg_error("Error reading length of con-vectors (bad delimiter?).");
    return format_failure();
  }
  if (check_length(n, expected) != STATUS_SUCCESS) return STATUS_FAILURE;
  int64_t count = count_congruences(in);
  if (count < 0) return STATUS_FAILURE;
  if (count > MAX_VECTORS) {
    int32_t shown = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    msg_error("Illegal number %d of congruences (should be in [%d, %d]).", shown, 0,
              MAX_VECTORS);
    return format_failure();
  }
  msg_input("The number of congruences is %d.", static_cast<int32_t>(count));
  ConList result;
  result.length = n;
  if (count == 0) {
    msg_warning("No congruences in the file, is this OK?");
  } else {
    StatusCode rc = read_congruences(in, result, static_cast<int32_t>(count));
    if (rc != STATUS_SUCCESS) return rc;
    if (has_more_input(in)) msg_warning("Conlist file longer than expected.");
  }
  msg_end("End of reading congruences.");
  list = std::move(result);
  return STATUS_SUCCESS;
}

namespace {

StatusCode write_conlist_file(const char* path, const ConList& list, bool stoppable) {
  const int32_t n = list.length;
  std::vector<int32_t> scratch;
  try {
    // A list without congruences needs no scratch; its length may be huge (a
    // file read with only a lower bound on the set size).
    scratch.resize(list.count > 0 ? static_cast<size_t>(std::max(n, 0)) : 0);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory for writing congruences.");
    return STATUS_FAILURE;
  }
  msg_step("Writing congruence(s) to `%s'.", path);
  OutputFile out;
  if (open_output(path, out) != STATUS_SUCCESS) return STATUS_FAILURE;
  out.stoppable = stoppable;
  put_number(out, n);
  put_text(out, ",0\n");
  for (int32_t i = 0; i < list.count && !out.failed; ++i) {
    std::copy_n(vector_at(list, i), scratch.size(), scratch.begin());
    to_block_numbers(n, scratch.data());
    for (int32_t entry : scratch) {
      put_char(out, ',');
      put_number(out, entry);
    }
    put_char(out, '\n');
  }
  return commit_output(out);
}

}  // namespace

StatusCode write_conlist(const char* path, const ConList& list) {
  return write_conlist_file(path, list, false);
}

StatusCode write_conlist_unless_stopped(const char* path, const ConList& list) {
  return write_conlist_file(path, list, true);
}
