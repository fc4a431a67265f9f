// Fuzz target: the argument-line parsers. The first byte, as a signed number
// modulo 6, is the set size `expected` of the congruence arguments; the text up to
// the first line feed is the parameter line (at most 299 characters, as the line
// reader delivers); everything after it becomes the file "c" of the scratch
// directory, which the line may name as an algebra, vector-list or congruence-list
// file. Every parser of argument lines runs on the line: match_keyword,
// extract_argument (plain, sized and nested), parse_number and the readers of the
// basic, congruence and binary-relation descriptions. Checked beyond the
// sanitizers: extracted texts stay inside their buffers, numbers inside their
// ranges, congruences in least-element form on a set of the allowed size, and
// relations are lists of pairs on the set.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data.h"
#include "fuzz_support.h"

namespace {

const char* const kKeywords[] = {"\\algebra_file", "\\vectorlist_file", "\\output_file",
                                 "\\number",       "\\conlist_file",    "\\congruence",
                                 "\\bin_rel",      "\\zero_congruence", "\\one_congruence", ""};

void check_partition(const Partition& p, int32_t expected) {
  if (expected > 0 && p.size != expected) fuzz_fail("congruence on the wrong set");
  if (expected < 0 && p.size < -expected) fuzz_fail("congruence on too small a set");
  if (p.entries.size() != static_cast<size_t>(p.size)) fuzz_fail("congruence entries != size");
  for (int32_t i = 0; i < p.size; ++i) {
    int32_t e = p.entries[static_cast<size_t>(i)];
    if (e < 0 || e > i || p.entries[static_cast<size_t>(e)] != e) {
      fuzz_fail("congruence not in least-element form");
    }
  }
}

void check_pairs(const VectorList& list, int32_t size) {
  if (list.length != 2) fuzz_fail("relation is not a list of pairs");
  if (list.data.size() != static_cast<size_t>(list.count) * 2) fuzz_fail("pair storage");
  for (int32_t v : list.data) {
    if (v < 0 || v >= size) fuzz_fail("pair entry outside the set");
  }
}

void run_extractors(const char* line) {
  for (const char* keyword : kKeywords) (void)match_keyword(line, keyword);
  // Arguments one after another (\conlist_file{c}\number{2}), and nested ones.
  char buffer[LINE_BUFFER_SIZE];
  char inner[LINE_BUFFER_SIZE];
  const char* rest = line;
  for (int step = 0; rest != nullptr && step < 8; ++step) {
    rest = extract_argument(rest, buffer);
    if (rest == nullptr) break;
    if (strlen(buffer) >= LINE_BUFFER_SIZE) fuzz_fail("argument overflow");
    for (const char* nested = buffer; nested != nullptr;) {
      nested = extract_argument(nested, inner);
      if (nested == nullptr) break;
      memcpy(buffer, inner, strlen(inner) + 1);
      nested = buffer;
    }
  }
  for (size_t size = 1; size <= 8; ++size) {
    char small[8 + 1];
    memset(small, 'x', sizeof small);
    if (extract_argument_sized(line, small, size) != nullptr && strnlen(small, size) >= size) {
      fuzz_fail("sized argument not terminated inside its buffer");
    }
    if (small[size] != 'x' && size < 8) fuzz_fail("sized argument wrote past its buffer");
  }
  int32_t number = 0;
  if (parse_number(line, -5, 199, number) == STATUS_SUCCESS && (number < -5 || number > 199)) {
    fuzz_fail("parsed number outside its range");
  }
  if (read_number_argument(line, 0, 199, number) == STATUS_SUCCESS && (number < 0 || number > 199)) {
    fuzz_fail("number argument outside its range");
  }
}

void run_file_readers(const char* line, int32_t expected, int32_t size) {
  Algebra algebra;
  (void)read_algebra_argument(line, algebra);
  VectorList vectors;
  if (read_vector_list_argument(line, vectors, size) == STATUS_SUCCESS) {
    for (int32_t v : vectors.data) {
      if (v < 0 || v >= size) fuzz_fail("vector entry outside its bound");
    }
  }
  ConList list;
  (void)read_conlist_argument(line, list, expected);
  Partition partition;
  if (read_congruence_argument(line, partition, expected) == STATUS_SUCCESS) {
    check_partition(partition, expected);
  }
  Partition direct;
  if (parse_congruence(line, direct, expected) == STATUS_SUCCESS) check_partition(direct, expected);
  Partition either;
  ConList either_list;
  if (read_congruence_or_conlist_argument(line, either, either_list, expected) == STATUS_SUCCESS &&
      !either.entries.empty()) {
    check_partition(either, expected);
  }
  VectorList relation;
  if (read_bin_rel_argument(line, relation, size) == STATUS_SUCCESS) check_pairs(relation, size);
  VectorList parsed;
  if (parse_bin_rel(line, parsed, size) == STATUS_SUCCESS) check_pairs(parsed, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  if (size == 0) return 0;
  int32_t expected = static_cast<int8_t>(data[0]) % 6;
  int32_t set_size = expected == 0 ? 3 : std::abs(expected);
  const uint8_t* line_end = static_cast<const uint8_t*>(memchr(data + 1, '\n', size - 1));
  size_t line_size = line_end == nullptr ? size - 1 : static_cast<size_t>(line_end - data - 1);
  std::string line = fuzz_confine_names(data + 1, line_size);
  line.resize(strnlen(line.c_str(), line.size()));
  if (line.size() > static_cast<size_t>(LINE_BUFFER_SIZE - 1)) return 0;
  size_t body_start = line_end == nullptr ? size : static_cast<size_t>(line_end - data) + 1;
  fuzz_write_file("c", data + body_start, size - body_start);

  char line_copy[LINE_BUFFER_SIZE];
  memcpy(line_copy, line.c_str(), line.size() + 1);
  run_extractors(line_copy);
  run_file_readers(line_copy, expected, set_size);
  char output_name[OUTPUT_NAME_SIZE];
  (void)read_output_file_argument(line_copy, output_name);
  return 0;
}
