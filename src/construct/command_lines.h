// Argument lines shared by the construction commands (internal to src/construct).
//
// The product commands all start from a list of vectors whose length is the number
// of components, and end with the name of a file to write; these helpers read
// those lines with read_argument_line and report a failure the same way for every
// command. Each returns -1, or the code of the step that failed, already reported.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "data/data.h"

// The most components a product may have, and the bound on the entries of a
// universe read from the parameter file.
constexpr int32_t MAX_COMPONENTS = 199;
constexpr int32_t UNIVERSE_ENTRY_BOUND = 10000;

// Reads the next line as a vector-list argument into `universe` and refuses a
// length above MAX_COMPONENTS (-2); `help` follows an unreadable argument. -21,
// without help, when the reader saw the stop flag.
[[nodiscard]] StatusCode read_universe_line(FILE* parameter_file, VectorList& universe,
                                            void (*help)());

// Reads the next line as an output-file argument into `name` (OUTPUT_NAME_SIZE
// bytes); an unreadable argument is followed by the notice `notice` (a format
// taking k), the command help `help` and the file-format help `format_help`.
[[nodiscard]] StatusCode read_output_line(FILE* parameter_file, char* name, const char* notice,
                                          int32_t k, void (*help)(), void (*format_help)());

// Resizes `items` to `count` entries; when the memory cannot be had, reports
// "Not enough memory to <what>." followed by `help`.
template <typename T>
[[nodiscard]] StatusCode resize_or_report(std::vector<T>& items, size_t count, const char* what,
                                          void (*help)()) {
  try {
    items.resize(count);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to %s.", what);
    help();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}
