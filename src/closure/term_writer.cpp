// The term writer: the text that explains how a vector of a closure run arose from
// the generators, built from the run's derivation records.
//
// Record i describes vector i, and every argument index of a record is below its
// own, so the expansion always ends. It is done with an explicit stack instead of
// recursion: a derivation as deep as the number of records cannot exhaust the call
// stack. The text is expanded in full; a vector used twice is written out twice,
// so a term can grow exponentially with the depth, and the stop flag is tested
// along the way.
#include <cstdio>
#include <new>
#include <vector>

#include "closure/closure.h"

namespace {

// Stack items below 0 are pieces still to be written after an argument's term.
constexpr int32_t kComma = -1;
constexpr int32_t kClose = -2;

const char* const kNoMemory = "Not enough memory to write expression.";

// Appends one formatted number piece; false when memory ran out.
bool append_number(std::string& text, const char* format, int32_t value) {
  char piece[32];
  snprintf(piece, sizeof piece, format, value);
  return append_text(text, piece) == STATUS_SUCCESS;
}

// The entries of a vector as "e0,e1,", the last one with `last_format` (an empty
// vector writes `empty_tail` instead).
bool append_entries(std::string& text, const int32_t* v, int32_t length,
                    const char* last_format, const char* empty_tail) {
  for (int32_t m = 0; m + 1 < length; ++m) {
    if (!append_number(text, "%d,", v[m])) return false;
  }
  if (length == 0) return append_text(text, empty_tail) == STATUS_SUCCESS;
  return append_number(text, last_format, v[length - 1]);
}

// A piece failed at nesting level `level` (the outermost term being level 1): the
// message once for that level and once for every level around it.
StatusCode fail_at(int32_t level) {
  for (int32_t i = 0; i < level; ++i) msg_error("%s", kNoMemory);
  return STATUS_FAILURE;
}

// Writes the head of the term of vector j: a generator's whole term, a nullary
// operation's whole term, or "f<o>(" with the items for its arguments pushed.
// False when memory ran out.
bool open_term(const VectorList& vectors, const ArgumentStructureList& structures,
               int32_t j, std::string& text, std::vector<int32_t>& stack, int32_t& open) {
  const ArgumentStructure& record = structures.records[static_cast<size_t>(j)];
  if (record.is_generator) {
    return append_text(text, "G(") == STATUS_SUCCESS &&
           append_entries(text, vector_at(vectors, j), vectors.length, "%d)", ")");
  }
  if (!append_number(text, "f%d(", record.operation)) return false;
  if (record.arity == 0) return append_text(text, ")") == STATUS_SUCCESS;
  const int32_t* arguments = record_arguments(structures, j);
  try {
    stack.push_back(kClose);
    for (int32_t a = record.arity - 1; a >= 1; --a) {
      stack.push_back(arguments[a]);
      stack.push_back(kComma);
    }
    stack.push_back(arguments[0]);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++open;
  return true;
}

}  // namespace

StatusCode write_subterm(const VectorList& vectors, const ArgumentStructureList& structures,
                         int32_t index, std::string& text) {
  std::vector<int32_t> stack;
  int32_t open = 0;  // operation terms whose closing parenthesis is still due
  try {
    stack.push_back(index);
  } catch (const std::bad_alloc&) {
    return fail_at(1);
  }
  StopClock clock;
  while (!stack.empty()) {
    if (clock.advance(vectors.length)) return STATUS_INTERRUPTED;
    const int32_t item = stack.back();
    stack.pop_back();
    if (item == kComma || item == kClose) {
      if (append_text(text, item == kComma ? "," : ")") != STATUS_SUCCESS) return fail_at(open);
      if (item == kClose) --open;
      continue;
    }
    const int32_t level = open + 1;
    if (!open_term(vectors, structures, item, text, stack, open)) return fail_at(level);
  }
  return STATUS_SUCCESS;
}

StatusCode write_term(const VectorList& vectors, const ArgumentStructureList& structures,
                      int32_t index, std::string& text) {
  text.clear();
  if (!append_number(text, "V%d=(", index) ||
      !append_entries(text, vector_at(vectors, index), vectors.length, "%d)=", ")=")) {
    msg_error("%s", kNoMemory);
    return STATUS_FAILURE;
  }
  const StatusCode rc = write_subterm(vectors, structures, index, text);
  if (rc == STATUS_FAILURE) msg_error("%s", kNoMemory);
  return rc;
}
