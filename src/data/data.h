// Data model and file formats: the records every computation shares (algebras,
// vector lists, partitions, congruence lists, type labels), their helpers, the
// readers and writers of the four data-file formats, and the readers of the
// argument lines of the parameter file, one argument line of a command read with
// its help, and the help texts of the argument lines and the file formats.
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

constexpr int32_t MAX_VECTORS = 9999999;  // vectors or records in one list
constexpr int32_t MAX_TABLE = 10000000;   // n^r of any operation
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
// base^exponent when every partial product base^1, ..., base^exponent lies in
// [1, 10,000,000]; 1 for an exponent of 0 or less; -1 otherwise (so also for a
// base of 0 or less with a positive exponent). Exact, never wraps.
int32_t bounded_power(int32_t base, int32_t exponent);
// Reads one non-negative decimal number of a data file: skips blanks, tabs, line
// feeds and carriage returns, takes a run of at most 19 digits and consumes the
// character after it, which must be one of `delimiters` (a zero byte never is).
// Returns the number, saturated at INT32_MAX when it exceeds the 32-bit range, or
// NUMBER_ERROR (no digit, a 20th digit, a wrong delimiter, or the end of the file
// anywhere; feof(file) then tells whether the end was reached).
int32_t read_delimited_number(FILE* file, const char* delimiters);
// Appends `piece` (null counts as empty) to `text`. -1, or -2 without a message
// when memory runs out; `text` is then unchanged.
[[nodiscard]] StatusCode append_text(std::string& text, const char* piece);

// Index of the first vector of `list` equal to `v` (list.length entries), or
// NOT_FOUND. A linear scan.
int32_t find_vector(const int32_t* v, const VectorList& list);
// Appends a copy of `v` (which may be a vector of the list itself). -1; or -2
// after reporting "Illegal number %d of vectors ..." (the list would hold
// 10,000,000 vectors) or "Not enough continuous memory to add vector."; the list
// is then unchanged. Growth is amortised.
[[nodiscard]] StatusCode append_vector(const int32_t* v, VectorList& list);
// The index of the first vector equal to `v` when there is one (the list is
// unchanged); NOT_FOUND after appending a copy of `v`; -2 when appending failed
// (reported by append_vector).
int32_t add_unique_vector(const int32_t* v, VectorList& list);
// find_vector and add_unique_vector on a list of partitions.
int32_t find_in_conlist(const int32_t* partition, const ConList& list);
int32_t add_to_conlist(const int32_t* partition, ConList& list);
// Fills `list` (length k set, no vectors) with every vector of the product
// {0..sizes[0]-1} x ... x {0..sizes[k-1]-1} in lexicographic order (the last
// coordinate turns fastest). -1; or -2 after reporting, the list unchanged, when a
// running product leaves [1, 9,999,999] or the memory cannot be had.
[[nodiscard]] StatusCode enumerate_product(VectorList& list, const int32_t* sizes);
// Adds the constant vectors (c, ..., c) for c = 0 .. n-1 in this order, each
// unless an equal vector is present (list.length set). -1, or -2 after reporting.
[[nodiscard]] StatusCode add_constant_vectors(VectorList& list, int32_t n);
// -1 when every entry at coordinate j lies in [0, bounds[j]-1]; otherwise -2 after
// reporting the first entry outside, vectors and entries visited in order.
[[nodiscard]] StatusCode check_vector_entries(const VectorList& list, const int32_t* bounds);
// sizes[j] = 1 + the largest entry at coordinate j, for j < list.length (0 for
// every coordinate of an empty list).
void coordinate_sizes(const VectorList& list, int32_t* sizes);
// Relabel any labelling of a partition of n elements (equal labels mean one block;
// labels are arbitrary integers) in place: into block-number form (blocks numbered
// 0, 1, ... in the order of their least elements) or least-element form.
void to_block_numbers(int32_t n, int32_t* v);
void to_least_elements(int32_t n, int32_t* v);
// Union-find over a forest `parent` on 0..n-1 (parent[x] == x at a root) in which
// every root is the least member of its tree, so the roots read off the partition
// in least-element form. Root of x, halving the path on the way.
inline int32_t find_root(int32_t* parent, int32_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}
// Unites the blocks of a and b, the lesser root staying; true when they differed.
inline bool unite(int32_t* parent, int32_t a, int32_t b) {
  int32_t x = find_root(parent, a);
  int32_t y = find_root(parent, b);
  if (x == y) return false;
  if (x < y)
    parent[y] = x;
  else
    parent[x] = y;
  return true;
}
// Points every entry of such a forest straight at its root, in one ascending pass
// (a parent is never above its child).
inline void flatten(int32_t* parent, int32_t n) {
  for (int32_t i = 0; i < n; ++i) parent[i] = parent[parent[i]];
}
// Replaces `text` by the text form of the partition `v` (any labelling), the
// blocks in the order of their least elements: |0-2|1|3-4|. Returns the number of
// blocks (0 and "|" when n is 0), -21 when the stop flag was seen (tested only for
// partitions of tens of thousands of elements), or -2 after reporting a memory
// failure (`text` then holds what was built so far).
int32_t format_partition(int32_t n, const int32_t* v, std::string& text);
// Continue the current message line (msg_append): a partition as its text form
// and " (%2d block(s))" (nothing when a stop request cut a long one short); a
// vector as ( 0, 1,12); a set as { 0, 1,12}. A vector or
// set of length 0 prints as () or {}. Nothing is formatted when the line reaches
// no channel.
void print_partition(int32_t n, const int32_t* v);
void print_vector(int32_t length, const int32_t* v);
void print_set(int32_t length, const int32_t* v);
// Echoes operation `number` (fnumber) of an n-element algebra on lines begun with
// msg_info: a value row for arity 1, a square for arity 2, one square per third
// argument for arity 3, and "Value(s): " with all `values` entries otherwise. A
// stop request cuts a long echo short: false then, true otherwise.
bool print_operation_table(int32_t values, int32_t n, int32_t number, int32_t arity,
                           const int32_t* table);
// Free the operations (the size stays) or the vectors of a list. `count` and
// `length` keep their values, so messages may still show them; reset the list
// (list = VectorList{}) before searching or growing it again. Safe on empty records.
void release_operations(Algebra& algebra);
void release_vectors(VectorList& list);
void release_conlist(ConList& list);

// ---------------------------------------------------------------------------
// Data files. Readers take an empty record and leave it complete or empty.
// Writers write to a temporary file beside the target and rename it over the
// target when complete, so a failed write leaves no partial result. Big files
// take seconds, so readers and writers test the stop flag as they go and answer
// -21, without a message, when it is set (write_conlist excepted); a file smaller
// than a stretch between two tests of the flag never sees it.
// ---------------------------------------------------------------------------
[[nodiscard]] StatusCode read_algebra(const char* path, Algebra& algebra);
[[nodiscard]] StatusCode write_algebra(const char* path, const Algebra& algebra);
// Every entry must lie in [0, bound-1].
[[nodiscard]] StatusCode read_vector_list(const char* path, VectorList& list, int32_t bound);
[[nodiscard]] StatusCode write_vector_list(const char* path, const VectorList& list);
// expected: 0 any size in [1, 9999]; m > 0 size must be m; -m size at least m.
[[nodiscard]] StatusCode read_conlist(const char* path, ConList& list, int32_t expected);
// A congruence list is written in full even when a stop has been requested: the
// congruence lattice still writes its lists after a stop during its meets.
[[nodiscard]] StatusCode write_conlist(const char* path, const ConList& list);
// The same, but a stop request ends a long write with -21 (no file written).
[[nodiscard]] StatusCode write_conlist_unless_stopped(const char* path, const ConList& list);
[[nodiscard]] StatusCode write_type_labels(const char* path, const TypeLabelList& labels);

// ---------------------------------------------------------------------------
// Argument lines of the parameter file.
// ---------------------------------------------------------------------------
constexpr int OUTPUT_NAME_SIZE = LINE_BUFFER_SIZE;  // room for an output file name

// KEYWORD_MATCH when the text before the first opening brace of `line` equals
// `keyword` exactly, KEYWORD_MISMATCH when it differs, -2 when the line ends or a
// line feed comes before any opening brace. No message.
int32_t match_keyword(const char* line, const char* keyword);
// Copies the text between the first opening brace and its matching closing brace
// (braces nest) into `buffer`, which must be at least as large as the line, and
// returns the rest of the line after the closing brace; null when the line ends or
// a line feed comes before that. No message.
const char* extract_argument(const char* line, char* buffer);
// extract_argument into a buffer of `size` bytes; null also when the text does not
// fit.
const char* extract_argument_sized(const char* line, char* buffer, size_t size);

// The basic descriptions. Each returns -1, or -2 after reporting the failure and
// the help of the description; the file readers report their own failures.
// \algebra_file{<file name>}: reads the file into the empty `algebra`; the caller
// releases it (release_operations) on every path.
[[nodiscard]] StatusCode read_algebra_argument(const char* line, Algebra& algebra);
// \vectorlist_file{<file name>}: reads the file into the empty `list`, every entry
// in [0, bound-1]; the caller releases it (release_vectors) on every path.
[[nodiscard]] StatusCode read_vector_list_argument(const char* line, VectorList& list,
                                                   int32_t bound);
// \output_file{<file name>}: `name` (OUTPUT_NAME_SIZE bytes) receives the file name.
// A name that is a project file, an input of the block or an earlier output of it is
// refused first. Then the name is checked to be writable (without truncating or
// following a link) and its directory entry removed at once, so the old contents
// are gone before the command computes anything; a device or pipe stays.
[[nodiscard]] StatusCode read_output_file_argument(const char* line, char* name);
// \number{<integer>}: the number, converted by parse_number, in [low, high].
[[nodiscard]] StatusCode read_number_argument(const char* line, int32_t low, int32_t high,
                                              int32_t& number);
// Converts `text` like a standard decimal conversion (leading white space, an
// optional sign, digits; the rest ignored) and stores it in `number` when it lies
// in [low, high]. Values beyond the 32-bit range saturate at INT32_MAX or INT32_MIN,
// which the range check refuses with the saturated value. `number` is untouched on
// failure.
[[nodiscard]] StatusCode parse_number(const char* text, int32_t low, int32_t high, int32_t& number);

// Congruence and relation arguments. `expected` is the size of the command's set:
// m > 0, lists read from files must be on exactly m elements; -m, on at least m;
// 0, on 1 to 9999 (as read_conlist). \zero_congruence{} and \one_congruence{}
// build partitions of |expected| elements and are refused for 0. Each returns -1,
// -21 when a reader saw the stop flag (no message), or -2 after reporting the
// failure and its help; records are filled only on success (except as said for
// parse_bin_rel).
// \conlist_file{<file name>}: the whole list; the caller releases it.
[[nodiscard]] StatusCode read_conlist_argument(const char* line, ConList& list, int32_t expected);
// \congruence{<congruence argument>}: a partition in least-element form, parsed by
// parse_congruence; `partition` comes in empty.
[[nodiscard]] StatusCode read_congruence_argument(const char* line, Partition& partition,
                                                  int32_t expected);
// \conlist_file{...} or \congruence{...}. Empties both records first; on success
// exactly one is filled: the partition's entries for a congruence, the list (its
// length set, possibly without congruences) for a congruence list.
[[nodiscard]] StatusCode read_congruence_or_conlist_argument(const char* line, Partition& partition,
                                                             ConList& list, int32_t expected);
// The text inside \congruence{...}: \zero_congruence{}, \one_congruence{}, or
// \conlist_file{<file name>}\number{<k>} (congruence k of the file, copied out).
[[nodiscard]] StatusCode parse_congruence(const char* text, Partition& partition, int32_t expected);
// \bin_rel{<binrel argument>}, parsed by parse_bin_rel.
[[nodiscard]] StatusCode read_bin_rel_argument(const char* line, VectorList& list, int32_t size);
// The text inside \bin_rel{...}: \congruence{...} (every pair of the congruence,
// as partition_to_pairs) or \vectorlist_file{<file name>} (pairs with entries in
// [0, size-1]). `size` is also the expected size of a congruence. When the file's
// vectors do not have length 2 the failure leaves them in `list` for the caller's
// release.
[[nodiscard]] StatusCode parse_bin_rel(const char* text, VectorList& list, int32_t size);
// Fill the entries of a partition whose size is set: entry i = i (zero) or 0
// (one). -1, or -2 after reporting a size outside [0, 9999] or a memory failure;
// the entries are then unchanged.
[[nodiscard]] StatusCode make_zero_partition(Partition& partition);
[[nodiscard]] StatusCode make_one_partition(Partition& partition);
// Replaces `list` by the pairs (i, j) whose entries in `partition` are equal, as
// vectors of length 2 in lexicographic order, each once. -1; -21 when the stop flag
// was seen; or -2 after reporting (too many pairs for a list, or memory); `list` is
// then empty with length 2.
[[nodiscard]] StatusCode partition_to_pairs(VectorList& list, const Partition& partition);

// ---------------------------------------------------------------------------
// One argument line of a command.
// ---------------------------------------------------------------------------
// Reads the next parameter line into line_buffer and runs `reader` on it
// (reader(const char* line) returns a status code). -1 when both succeed. A failure
// of the line reader is returned as it is, without help: it has reported itself. A
// failure of `reader` is followed by `help()`, except a stop request (-21), and its
// code is returned unchanged.
template <typename Reader, typename Help>
[[nodiscard]] StatusCode read_argument_line(FILE* parameter_file, Reader&& reader, Help&& help) {
  StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = reader(static_cast<const char*>(line_buffer));
  if (rc != STATUS_SUCCESS && rc != STATUS_INTERRUPTED) help();
  return rc;
}

// ---------------------------------------------------------------------------
// Help texts (always-class lines) of the argument lines and of the data-file
// formats; the argument-line helps begin with the number of the rejected line.
// ---------------------------------------------------------------------------
// "Description of arguments (on separate lines):", the item before the argument
// list of every command's help.
void help_arguments_item();
// "The answer is written to the terminal.", the last item of the helps of the
// commands that write no file.
void help_answer_on_terminal();
// The help of \generate_subalgebra, the command that writes vector lists: every
// vector-list write that fails shows it, so it lives with the writer.
void help_generate_subalgebra();
void help_algebra_description();
void help_vectorlist_description();
void help_conlist_description();
void help_congruence_description();
void help_congruence_argument();
void help_bin_rel_description();
void help_bin_rel_argument();
void help_number_description();
void help_output_file_description();
void help_algebra_file_format();
void help_vectorlist_file_format();
void help_conlist_file_format();
void help_type_file_format();
