// Vector-list files: the reader behind \vectorlist_file{...} and the writer of
// subpowers, product universes, polynomials, R(L,R) and minimal sets.
//
// Layout: "count,length", an empty line, then one vector per line with its entries
// separated by commas. The declared count is checked against the limits but not
// trusted for memory: storage is reserved for no more entries than the rest of
// the file can hold (every entry takes at least a digit and a delimiter) and
// grows as vectors are read, so a short body behind a huge header fails with the
// read error where the body ends.
#include <algorithm>
#include <new>

#include "data/data.h"
#include "data/file_input.h"
#include "data/file_output.h"

namespace {

StatusCode format_failure() {
  help_vectorlist_file_format();
  return STATUS_FAILURE;
}

// Makes room for `more` entries behind the data, growing geometrically.
void reserve_more(std::vector<int32_t>& data, size_t more) {
  if (data.capacity() - data.size() >= more) return;
  data.reserve(std::max(data.size() + more, 2 * data.capacity()));
}

// Reads one vector (list.length entries) and appends it; -1 or -2 after reporting.
StatusCode read_one_vector(InputFile& in, VectorList& list, int32_t bound) {
  try {
    reserve_more(list.data, static_cast<size_t>(list.length));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store vectors.");
    return format_failure();
  }
  for (int32_t j = 0; j < list.length; ++j) {
    int32_t entry = read_file_number(in, j + 1 < list.length ? DELIMIT_COMMA : DELIMIT_LINE_END);
    if (entry == NUMBER_ERROR) {
      msg_error("Error reading vector entries (bad delimiter?).");
      return format_failure();
    }
    if (entry > bound - 1) {
      msg_error("Illegal vector entry %d (should be in [%d, %d]).", entry, 0, bound - 1);
      return format_failure();
    }
    list.data.push_back(entry);  // within the capacity reserved above
  }
  return STATUS_SUCCESS;
}

// Reads the header up to the empty second line into `list`; -1 or -2 after reporting.
StatusCode read_header(InputFile& in, VectorList& list) {
  int32_t count = read_file_number(in, DELIMIT_COMMA);
  if (count == NUMBER_ERROR) {
    msg_error("Error reading number of vectors (bad delimiter?).");
    return format_failure();
  }
  int32_t length = read_file_number(in, DELIMIT_LINE_END);
  if (length == NUMBER_ERROR) {
    msg_error("Error reading length of vectors (bad delimiter?).");
    return format_failure();
  }
  if (count > MAX_VECTORS) {
    msg_error("Illegal number %d of vectors (should be in [%d, %d]).", count, 0, MAX_VECTORS);
    return format_failure();
  }
  if (length < 1 || length > MAX_SET_SIZE) {
    msg_error("Illegal length %d of vectors (should be in [%d, %d]).", length, 1, MAX_SET_SIZE);
    return format_failure();
  }
  if (next_char(in) != '\n') {
    msg_error("The second line of a vectorlist file must be empty.");
    return format_failure();
  }
  list.count = count;
  list.length = length;
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode read_vector_list(const char* path, VectorList& list, int32_t bound) {
  msg_begin("Reading vectorlist file `%s'.", path);
  InputFile in;
  if (open_input(path, in) != STATUS_SUCCESS) {
    msg_error("Cannot open vectorlist file.");
    help_vectorlist_description();
    return STATUS_FAILURE;
  }
  VectorList result;
  if (read_header(in, result) != STATUS_SUCCESS) return STATUS_FAILURE;
  msg_input("Number of vectors: %d", result.count);
  msg_info("Length of vectors: %d", result.length);
  if (result.count == 0) {
    msg_warning("No vectors in vectorlist file, is this OK?");
    msg_end("End of reading vectors.");
    list = std::move(result);
    return STATUS_SUCCESS;
  }
  try {
    int64_t wanted = int64_t{result.count} * result.length;
    result.data.reserve(entries_to_reserve(in, wanted));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to point to vectors.");
    return format_failure();
  }
  const bool echo = log_class_flags() != 0;
  StopClock clock;
  for (int32_t i = 0; i < result.count; ++i) {
    if (clock.advance(result.length)) return STATUS_INTERRUPTED;
    if (read_one_vector(in, result, bound) != STATUS_SUCCESS) return STATUS_FAILURE;
    if (echo) {
      msg_info("V%5d: ", i);
      print_vector(result.length, vector_at(result, i));
    }
  }
  if (has_more_input(in)) msg_warning("Vectorlist file longer than expected.");
  msg_end("End of reading vectors.");
  list = std::move(result);
  return STATUS_SUCCESS;
}

StatusCode write_vector_list(const char* path, const VectorList& list) {
  msg_step("Writing vector(s) to `%s'.", path);
  OutputFile out;
  if (open_output(path, out) != STATUS_SUCCESS) {
    help_generate_subalgebra();
    return STATUS_FAILURE;
  }
  put_number(out, list.count);
  put_char(out, ',');
  put_number(out, list.length);
  put_text(out, "\n\n");
  if (flush_output(out) != STATUS_SUCCESS) {
    msg_error("Error writing file");
    help_generate_subalgebra();
    return STATUS_FAILURE;
  }
  for (int32_t i = 0; i < list.count && list.length > 0 && !out.failed; ++i) {
    const int32_t* v = vector_at(list, i);
    for (int32_t j = 0; j + 1 < list.length; ++j) {
      put_number(out, v[j]);
      put_text(out, ", ");
    }
    put_number(out, v[list.length - 1]);
    put_char(out, '\n');
  }
  return commit_output(out);
}
