// Our algebra files (.alg) for tesq-convert: a reader that accepts exactly what
// tesq accepts, and the text that tesq's own writer produces.
//
// The reader follows tesq's rules number by number (read_delimited_number with the
// same delimiters, the same limits, the operation list ending where the file ends
// instead of an arity) but reports a problem as one line naming the file, where
// tesq would add its help texts.
#include <cstdio>
#include <new>
#include <string>

#include "convert.h"

namespace {

const char* const kLineEnd = "\n\r";
const char* const kValueDelimiters = "\n\r ";

struct FileHandle {
  FILE* file;
  ~FileHandle() { std::fclose(file); }
};

// Reads the n^r values of an operation of arity `arity`; -1 or -2 after reporting.
StatusCode read_values(FILE* file, const char* path, int32_t n, int32_t number,
                       Operation& operation) {
  int32_t values = bounded_power(n, operation.arity);
  if (values == -1) {
    convert_error("%s: f%d: %d^%d values are more than the limit of 10000000", path, number, n,
                  operation.arity);
    return STATUS_FAILURE;
  }
  operation.table.resize(static_cast<size_t>(values));
  for (int32_t k = 0; k < values; ++k) {
    int32_t value = read_delimited_number(file, kValueDelimiters);
    if (value == NUMBER_ERROR) {
      convert_error("%s: f%d: value %d of %d is missing or not followed by a line end or blank",
                    path, number, k + 1, values);
      return STATUS_FAILURE;
    }
    if (value > n - 1) {
      convert_error("%s: f%d: value %d is out of range (0 to %d)", path, number, value, n - 1);
      return STATUS_FAILURE;
    }
    operation.table[static_cast<size_t>(k)] = value;
  }
  return STATUS_SUCCESS;
}

// Reads every operation behind the size; -1 or -2 after reporting.
StatusCode read_operations(FILE* file, const char* path, Algebra& algebra) {
  for (int32_t number = 0;; ++number) {
    int32_t arity = read_delimited_number(file, kLineEnd);
    if (arity == NUMBER_ERROR) {
      if (std::feof(file)) return STATUS_SUCCESS;
      convert_error("%s: the arity of f%d is not a number followed by a line end", path, number);
      return STATUS_FAILURE;
    }
    if (arity > CONVERT_MAX_ARITY) {
      convert_error("%s: f%d: arity %d is above 9", path, number, arity);
      return STATUS_FAILURE;
    }
    algebra.operations.emplace_back();
    algebra.operations.back().arity = arity;
    if (read_values(file, path, algebra.size, number, algebra.operations.back()) !=
        STATUS_SUCCESS) {
      return STATUS_FAILURE;
    }
  }
}

}  // namespace

StatusCode read_alg_file(const char* path, Algebra& algebra) {
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    convert_error("%s: cannot open the file for reading", path);
    return STATUS_FAILURE;
  }
  FileHandle handle{file};
  int32_t size = read_delimited_number(file, kLineEnd);
  if (size == NUMBER_ERROR) {
    convert_error("%s: the size is not a number followed by a line end", path);
    return STATUS_FAILURE;
  }
  if (size < 1 || size > MAX_SET_SIZE) {
    convert_error("%s: size %d is out of range (1 to 9999)", path, size);
    return STATUS_FAILURE;
  }
  Algebra result;
  result.size = size;
  try {
    if (read_operations(file, path, result) != STATUS_SUCCESS) return STATUS_FAILURE;
  } catch (const std::bad_alloc&) {
    convert_error("%s: not enough memory to hold the algebra", path);
    return STATUS_FAILURE;
  }
  if (std::ferror(file)) {
    convert_error("%s: cannot read the file", path);
    return STATUS_FAILURE;
  }
  algebra = std::move(result);
  return STATUS_SUCCESS;
}

std::string format_alg_text(const Algebra& algebra) {
  std::string out = std::to_string(algebra.size) + "\n";
  for (const Operation& operation : algebra.operations) {
    out += std::to_string(operation.arity);
    out += '\n';
    for (int32_t value : operation.table) {
      out += std::to_string(value);
      out += '\n';
    }
  }
  return out;
}
