// Data model and file formats: the records every computation shares (algebras,
// vector lists, partitions, congruence lists, type labels), their helpers, the
// readers and writers of the four data-file formats, and the readers of the
// argument lines of the parameter file.
//
// A vector list keeps its vectors in one contiguous array of count x length
// integers; vector k starts at `data[k * length]`. Partitions inside the system are
// in least-element form (entry i = least element of the block of i), so equal
// partitions are equal vectors. Every reader builds into a local record and moves
// it out only on success: a failing reader leaves its record empty.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "run/run.h"

// One basic operation: `arity` r and a table of n^r values; the value at
// (x0, ..., x(r-1)) is at index x0 + n*x1 + ... + n^(r-1)*x(r-1).
struct Operation {
  int32_t arity = 0;
  std::vector<int32_t> table;
};

// A finite algebra on {0, ..., size-1}; operation k is shown as fk.
struct Algebra {
  int32_t size = 0;
  std::vector<Operation> operations;
};

// A list of `count` integer vectors of one `length`, stored contiguously.
struct VectorList {
  int32_t count = 0;
  int32_t length = 0;
  std::vector<int32_t> data;  // count * length entries
};

// A partition of {0, ..., size-1}.
struct Partition {
  int32_t size = 0;
  std::vector<int32_t> entries;
};

using ConList = VectorList;        // partitions of one set, least-element form
using TypeLabelList = VectorList;  // triplets (a, b, t): Ca -< Cb has type t

constexpr int32_t MAX_VECTORS = 9999999;    // vectors or records in one list
constexpr int32_t MAX_TABLE = 10000000;     // n^r of any operation
constexpr int32_t MAX_SET_SIZE = 9999;

inline int32_t* vector_at(VectorList& list, int32_t k) {
  return list.data.data() + static_cast<size_t>(k) * static_cast<size_t>(list.length);
}
inline const int32_t* vector_at(const VectorList& list, int32_t k) {
  return list.data.data() + static_cast<size_t>(k) * static_cast<size_t>(list.length);
}

// ---------------------------------------------------------------------------
// Core helpers.
// ---------------------------------------------------------------------------
// base^exponent when every partial product lies in [1, 10,000,000]; 1 for an
// exponent of 0 or less; -1 otherwise.
int32_t bounded_power(int32_t base, int32_t exponent);
// Reads one non-negative decimal number ended by one of `delimiters`; the number
// (saturated at INT32_MAX for values beyond 32 bits) or NUMBER_ERROR.
int32_t read_delimited_number(FILE* file, const char* delimiters);
// Appends `piece` to `text`; -1, or -2 without a message when memory runs out.
[[nodiscard]] StatusCode append_text(std::string& text, const char* piece);

// Index of the first vector equal to `v` (list.length entries), or NOT_FOUND.
int32_t find_vector(const int32_t* v, const VectorList& list);
// Appends a copy of `v`; -1, or -2 after reporting (the list is unchanged).
[[nodiscard]] StatusCode append_vector(const int32_t* v, VectorList& list);
// Index of an equal vector already present, NOT_FOUND after appending a copy of
// `v`, or -2 after reporting.
int32_t add_unique_vector(const int32_t* v, VectorList& list);
int32_t find_in_conlist(const int32_t* partition, const ConList& list);
int32_t add_to_conlist(const int32_t* partition, ConList& list);
// Fills the empty `list` (length k set) with the product of {0..sizes[j]-1} in
// lexicographic order.
[[nodiscard]] StatusCode enumerate_product(VectorList& list, const int32_t* sizes);
// Adds the constant vectors 0..n-1 that are not yet in the list.
[[nodiscard]] StatusCode add_constant_vectors(VectorList& list, int32_t n);
// -1 when every entry at coordinate j lies in [0, bounds[j]-1], else -2 after reporting.
[[nodiscard]] StatusCode check_vector_entries(const VectorList& list, const int32_t* bounds);
// sizes[j] = 1 + the largest entry at coordinate j (0 for an empty list).
void coordinate_sizes(const VectorList& list, int32_t* sizes);
// Relabel any labelling of a partition into block-number / least-element form.
void to_block_numbers(int32_t n, int32_t* v);
void to_least_elements(int32_t n, int32_t* v);
// Text form |0-2|1|3-4| of a partition; the number of blocks, or -2 after reporting.
int32_t format_partition(int32_t n, const int32_t* v, std::string& text);
// Continue the current message line with a partition, vector or set.
void print_partition(int32_t n, const int32_t* v);
void print_vector(int32_t length, const int32_t* v);
void print_set(int32_t length, const int32_t* v);
void print_operation_table(int32_t values, int32_t n, int32_t number, int32_t arity,
                           const int32_t* table);
void release_operations(Algebra& algebra);
void release_vectors(VectorList& list);
void release_conlist(ConList& list);

// ---------------------------------------------------------------------------
// Data files. Readers take an empty record and leave it complete or empty.
// Writers write to a temporary file beside the target and rename it over the
// target when complete, so a failed write leaves no partial result.
// ---------------------------------------------------------------------------
[[nodiscard]] StatusCode read_algebra(const char* path, Algebra& algebra);
[[nodiscard]] StatusCode write_algebra(const char* path, const Algebra& algebra);
// Every entry must lie in [0, bound-1].
[[nodiscard]] StatusCode read_vector_list(const char* path, VectorList& list, int32_t bound);
[[nodiscard]] StatusCode write_vector_list(const char* path, const VectorList& list);
// expected: 0 any size in [1, 9999]; m > 0 size must be m; -m size at least m.
[[nodiscard]] StatusCode read_conlist(const char* path, ConList& list, int32_t expected);
[[nodiscard]] StatusCode write_conlist(const char* path, const ConList& list);
[[nodiscard]] StatusCode write_type_labels(const char* path, const TypeLabelList& labels);

// ---------------------------------------------------------------------------
// Argument lines of the parameter file.
// ---------------------------------------------------------------------------
constexpr int OUTPUT_NAME_SIZE = LINE_BUFFER_SIZE;  // room for an output file name

// KEYWORD_MATCH, KEYWORD_MISMATCH, or -2 when the line has no opening brace.
int32_t match_keyword(const char* line, const char* keyword);
// Copies the text between the first brace and its matching closing brace into
// `buffer` (at least as large as the line) and returns the rest of the line, or
// null when there is no complete argument.
const char* extract_argument(const char* line, char* buffer);

[[nodiscard]] StatusCode read_algebra_argument(const char* line, Algebra& algebra);
[[nodiscard]] StatusCode read_vector_list_argument(const char* line, VectorList& list,
                                                   int32_t bound);
// `name` receives the file name (OUTPUT_NAME_SIZE bytes).
[[nodiscard]] StatusCode read_output_file_argument(const char* line, char* name);
[[nodiscard]] StatusCode read_number_argument(const char* line, int32_t low, int32_t high,
                                              int32_t& number);
[[nodiscard]] StatusCode parse_number(const char* text, int32_t low, int32_t high,
                                      int32_t& number);

[[nodiscard]] StatusCode read_conlist_argument(const char* line, ConList& list,
                                               int32_t expected);
[[nodiscard]] StatusCode read_congruence_argument(const char* line, Partition& partition,
                                                  int32_t expected);
[[nodiscard]] StatusCode read_congruence_or_conlist_argument(const char* line,
                                                             Partition& partition,
                                                             ConList& list, int32_t expected);
[[nodiscard]] StatusCode parse_congruence(const char* text, Partition& partition,
                                          int32_t expected);
[[nodiscard]] StatusCode read_bin_rel_argument(const char* line, VectorList& list,
                                               int32_t size);
[[nodiscard]] StatusCode parse_bin_rel(const char* text, VectorList& list, int32_t size);
[[nodiscard]] StatusCode make_zero_partition(Partition& partition);
[[nodiscard]] StatusCode make_one_partition(Partition& partition);
// The pairs (a, b) with a and b in one block, as vectors of length 2.
[[nodiscard]] StatusCode partition_to_pairs(VectorList& list, const Partition& partition);
