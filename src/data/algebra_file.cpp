// Algebra files: the reader behind \algebra_file{...} and the writer of the
// commands that build algebras.
//
// The file holds the size, then per operation its arity and its n^r values in
// table-index order (first argument fastest). The reader builds a local Algebra
// and moves it out only when the whole file has been read, so a failing read
// leaves the caller's record empty. The end of the operation list is the end of
// the file: an arity read that runs into it ends the list without a message.
#include <new>

#include "data/data.h"
#include "data/file_input.h"
#include "data/file_output.h"

namespace {

constexpr int32_t kMaxArity = 9;

StatusCode format_failure() {
  help_algebra_file_format();
  return STATUS_FAILURE;
}

// Reads the values of one operation into `table`; -1, -21 when the stop flag was
// seen (a table of 10,000,000 values takes seconds in a sanitizer build), or -2
// after reporting.
StatusCode read_values(InputFile& in, int32_t n, std::vector<int32_t>& table) {
  const uint32_t delimiters = DELIMIT_LINE_END | DELIMIT_BLANK;
  for (size_t k = 0; k < table.size(); ++k) {
    if (stop_due(static_cast<int64_t>(k))) return STATUS_INTERRUPTED;  // k values read
    int32_t& entry = table[k];
    int32_t value = read_file_number(in, delimiters);
    if (value == NUMBER_ERROR) {
      msg_error("Error reading value of operation (bad delimiter?).");
      return format_failure();
    }
    if (value > n - 1) {
      msg_error("Illegal operation value %d (should be in [%d, %d]).", value, 0, n - 1);
      return format_failure();
    }
    entry = value;
  }
  return STATUS_SUCCESS;
}

// Reads operation `number` of an n-element algebra and appends it to `operations`.
// -1, NO_MORE_OPERATIONS when the file ends where an arity was due, -21 when the
// stop flag was seen, or -2 after reporting (nothing appended but after -21).
StatusCode read_operation(InputFile& in, int32_t n, std::vector<Operation>& operations,
                          int32_t number) {
  int32_t arity = read_file_number(in, DELIMIT_LINE_END);
  if (arity == NUMBER_ERROR) {
    if (in.at_end) return NO_MORE_OPERATIONS;
    msg_error("Error reading arity of operation (bad delimiter?).");
    return format_failure();
  }
  if (arity > kMaxArity) {
    msg_error("Illegal arity %d (should be in [%d, %d]).", arity, 0, kMaxArity);
    return format_failure();
  }
  try {
    operations.emplace_back();
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to define an operation.");
    return STATUS_FAILURE;
  }
  msg_input("Reading f%d. Arity is %d.", number, arity);
  Operation& operation = operations.back();
  operation.arity = arity;
  int32_t values = bounded_power(n, arity);
  StatusCode rc = STATUS_SUCCESS;
  if (values == -1) {
    msg_error("(Algebra size)^(arity) too big.");
    rc = format_failure();
  } else {
    try {
      operation.table.resize(static_cast<size_t>(values));
    } catch (const std::bad_alloc&) {
      msg_error("Not enough memory to store an operation.");
      rc = format_failure();
    }
  }
  if (rc == STATUS_SUCCESS) rc = read_values(in, n, operation.table);
  if (rc != STATUS_SUCCESS) {
    operations.pop_back();
    return rc;
  }
  // The echo can be long (up to 10,000,000 values); skip it when it reaches no channel.
  if (log_class_flags() != 0 &&
      !print_operation_table(values, n, number, arity, operation.table.data())) {
    return STATUS_INTERRUPTED;
  }
  return STATUS_SUCCESS;
}

// Reads every operation of the file behind the size; -1, -21 or -2 after reporting.
StatusCode read_operations(InputFile& in, Algebra& algebra) {
  for (int32_t number = 0;; ++number) {
    StatusCode rc = read_operation(in, algebra.size, algebra.operations, number);
    if (rc == NO_MORE_OPERATIONS) {
      if (number == 0) {
        msg_warning("No operations defined in algebra.");
        help_algebra_file_format();
      }
      return STATUS_SUCCESS;
    }
    if (rc != STATUS_SUCCESS) return rc;
  }
}

}  // namespace

StatusCode read_algebra(const char* path, Algebra& algebra) {
  msg_begin("Reading algebra `%s'.", path);
  InputFile in;
  if (open_input(path, in) != STATUS_SUCCESS) {
    msg_error("Cannot open algebra file.");
    help_algebra_description();
    return STATUS_FAILURE;
  }
  int32_t size = read_file_number(in, DELIMIT_LINE_END);
  if (size == NUMBER_ERROR) {
    msg_error("Error reading size of algebra (bad delimiter?).");
    return format_failure();
  }
  if (size < 1 || size > MAX_SET_SIZE) {
    msg_error("Illegal algebra size %d (should be in [%d, %d]).", size, 1, MAX_SET_SIZE);
    return format_failure();
  }
  msg_input("Number of elements: %d", size);
  Algebra result;
  result.size = size;
  StatusCode rc = read_operations(in, result);
  if (rc != STATUS_SUCCESS) return rc == STATUS_INTERRUPTED ? rc : STATUS_FAILURE;
  msg_end("End of reading algebra.");
  algebra = std::move(result);
  return STATUS_SUCCESS;
}

StatusCode write_algebra(const char* path, const Algebra& algebra) {
  msg_step("Writing algebra to `%s'.", path);
  OutputFile out;
  if (open_output(path, out) != STATUS_SUCCESS) return STATUS_FAILURE;
  put_number(out, algebra.size);
  put_char(out, '\n');
  for (const Operation& operation : algebra.operations) {
    put_number(out, operation.arity);
    put_char(out, '\n');
    int32_t values = bounded_power(algebra.size, operation.arity);
    if (values == -1) {
      msg_error("Cannot write algebra: (size)^(arity) too big.");
      return STATUS_FAILURE;  // `out` removes the unfinished file
    }
    for (int32_t k = 0; k < values && !out.failed; ++k) {
      put_number(out, operation.table[static_cast<size_t>(k)]);
      put_char(out, '\n');
    }
    if (out.failed) break;
  }
  return commit_output(out);
}
