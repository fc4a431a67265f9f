// Reader of .ua algebra files, on top of the expat XML parser.
//
// The parser streams the file in chunks; a stack of frames says what each open
// element means. Row values are parsed as the character data arrives and stored
// straight into the Operation table: the k-th value of an operation, counted in
// row order (last argument fastest), belongs at the table index whose base-n
// digits are those of k in reverse, which an odometer over the argument tuple
// tracks. <cardinality> must therefore precede <operations>, and <opSymbol> its
// <opTable>, as the files are written. The first problem stops the parser; the
// reader then reports it with the file name and line and returns no algebra.
#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "convert.h"

namespace {

constexpr size_t kMaxTextLength = 4096;  // longer names are cut; numbers are refused
// Must fit in an int, the type in which XML_Parse takes its length.
constexpr size_t kChunkSize = 1 << 16;
constexpr int64_t kValueCap = 1000000000;  // row values saturate here; any n is far below

// The innermost frame decides how the next start tag, text or end tag is read. Each accepted start
// tag pushes exactly one frame and each end tag pops one, so the stack mirrors the open elements.
enum class Frame {
  kList,        // <algebraList>
  kWrapper,     // <algebra>
  kBasic,       // <basicAlgebra>
  kOperations,  // <operations>
  kOp,          // <op>
  kSymbol,      // <opSymbol>
  kTable,       // <opTable>
  kIntArray,    // <intArray>
  kRow,         // <row>
  kText,        // an element whose text is collected: algName, cardinality, opName, arity
  kIgnored,     // an element (and everything inside it) that carries nothing we need
};

// Says which result a kText frame fills in when its element closes. One value is enough because
// text elements cannot nest: a child element inside one is refused.
enum class TextField { kName, kCardinality, kOpName, kArity };

// What the row currently being parsed expects next.
enum class RowState { kValue, kInValue, kAfterValue };

// State of the <op> being read, replaced by a fresh one at each <op>. The flags catch repeated and
// missing parts; the counters and the odometer carry the position in the table from row to row.
struct OperationBuild {
  bool has_symbol = false;
  bool has_table = false;
  bool has_int_array = false;
  bool has_arity = false;
  int32_t arity = 0;
  std::string name;
  Operation operation;
  // For n = 4 and arity 3 the table has 64 values, so 16 rows of 4 are expected.
  int64_t rows_expected = 0;
  int64_t rows_seen = 0;
  int32_t row_length = 0;       // values per row: n, or 1 for a nullary operation
  std::vector<int32_t> digits;  // the argument tuple of the next value
  // weights[i] is n^i, the distance in the table between neighbouring values of argument i; for n
  // = 4 and arity 3 these are 1, 4 and 16.
  std::vector<int64_t> weights;
  int64_t index = 0;  // table index of the next value
};

// Everything the callbacks share, handed to them through expat's user data. `current` and `op`
// hold unfinished work; only a closed <basicAlgebra> moves into `algebras`. The row state lives
// here rather than in a local variable because expat may deliver one row's text in several pieces.
struct Reader {
  XML_Parser parser = nullptr;
  const char* path = nullptr;
  bool failed = false;
  std::string problem;         // set with `failed`
  bool out_of_memory = false;  // the problem is a lack of memory (`problem` unset)
  unsigned long problem_line = 0;

  std::vector<Frame> frames;
  TextField text_field = TextField::kName;
  const char* text_element = "";  // the element whose text is being collected
  std::string text;
  std::vector<NamedAlgebra> algebras;

  // The four flags below belong to the open <algebra> or <basicAlgebra> and are reset when the
  // next one starts.
  bool wrapper_has_basic = false;
  bool has_name = false;
  bool has_cardinality = false;
  bool has_operations = false;
  NamedAlgebra current;
  OperationBuild op;

  RowState row_state = RowState::kValue;
  int64_t row_values = 0;  // values seen in the current row
  int64_t value = 0;       // the value being read, saturated
};

// The first problem wins and later calls change nothing. The line number is taken now, while the
// parser still stands at the problem. Stopping makes XML_Parse return an error, which parse_file
// turns into the message. The caller builds the text, so running out of memory there throws before
// `failed` is set and is handled by the callback.
void fail(Reader& reader, std::string problem) {
  if (reader.failed) return;
  reader.failed = true;
  reader.problem = std::move(problem);
  reader.problem_line = XML_GetCurrentLineNumber(reader.parser);
  XML_StopParser(reader.parser, XML_FALSE);
}

std::string tag(const char* name) { return std::string("<") + name + ">"; }

// Text from the file as a message shows it: on one line (control characters
// become '?') and at most 40 bytes, cut before a character and marked "...".
std::string shown(const std::string& text) {
  constexpr size_t kShownLength = 40;
  std::string out;
  // The cast matters where char is signed: bytes of a non-ASCII character would otherwise be
  // negative, compare below 0x20 and become '?'.
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (out.size() > kShownLength) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx). If a three-byte character starts at
    // byte 39, the cut moves from 40 to 39 and the whole character is dropped.
    size_t cut = kShownLength;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "...";
  }
  return out;
}

// "algebra 2 ('lat')" or "algebra 2", counted from 1, for messages.
std::string algebra_label(const Reader& reader) {
  // The algebra being read is not in `algebras` yet, hence the + 1. After end_basic has pushed it,
  // this label would name the next one.
  std::string label = "algebra " + std::to_string(reader.algebras.size() + 1);
  if (!reader.current.name.empty()) label += " ('" + shown(reader.current.name) + "')";
  return label;
}

// "algebra 1, operation f0 ('meet')" for messages; operations are counted from 0
// as tesq numbers them.
std::string operation_label(const Reader& reader) {
  // Counts the finished operations, so it is right only until end_op pushes the current one.
  std::string label = algebra_label(reader) + ", operation f" +
                      std::to_string(reader.current.algebra.operations.size());
  if (!reader.op.name.empty()) label += " ('" + shown(reader.op.name) + "')";
  return label;
}

// Used for any element other than the expected one directly inside <algebraList> or <algebra>.
void refuse_reference(Reader& reader, const char* name) {
  fail(reader, "element " + tag(name) +
                   " is not a <basicAlgebra>: only algebras with their own operation tables "
                   "can be converted (product, quotient, subalgebra and power algebras are "
                   "stored by reference)");
}

// Parses a trimmed decimal number of at most 9 digits; false when the text is not one.
bool parse_small_number(const std::string& text, int32_t& number) {
  // The length test comes before the arithmetic: nine digits give at most 999999999, which fits in
  // an int32_t. Signs and inner blanks are refused, leading zeros are allowed ("007" is 7), and
  // `number` is left untouched on failure.
  size_t begin = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos || end - begin + 1 > 9) return false;
  int32_t result = 0;
  for (size_t k = begin; k <= end; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    result = result * 10 + (text[k] - '0');
  }
  number = result;
  return true;
}

std::string trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// An element that has no meaning where it stands, most likely a misspelt one (an
// <operation> for an <op>): skipping it would drop data without a word, so the
// file is refused with the element's name.
void refuse_unknown(Reader& reader, const std::string& where, const char* name,
                    const char* parent) {
  fail(reader, where + ": unknown element " + tag(name) + " inside " + tag(parent));
}

// <desc> carries only a description, which an algebra file has no place for.
bool is_description(const char* name) { return std::strcmp(name, "desc") == 0; }

// `element` must outlive the callback, since a later error message may still read it. The callers
// therefore pass a string literal, not the name expat supplied.
void start_text(Reader& reader, TextField field, const char* element) {
  reader.frames.push_back(Frame::kText);
  reader.text_field = field;
  reader.text_element = element;
  reader.text.clear();
}

void start_in_basic(Reader& reader, const char* name) {
  if (std::strcmp(name, "algName") == 0) {
    if (reader.has_name) return fail(reader, algebra_label(reader) + " has a second <algName>");
    return start_text(reader, TextField::kName, "algName");
  }
  if (std::strcmp(name, "cardinality") == 0) {
    if (reader.has_cardinality) {
      return fail(reader, algebra_label(reader) + " has a second <cardinality>");
    }
    return start_text(reader, TextField::kCardinality, "cardinality");
  }
  if (std::strcmp(name, "operations") == 0) {
    if (reader.has_operations) {
      return fail(reader, algebra_label(reader) + " has a second <operations>");
    }
    if (!reader.has_cardinality) {
      return fail(reader, algebra_label(reader) + ": <cardinality> must come before <operations>");
    }
    reader.has_operations = true;
    reader.frames.push_back(Frame::kOperations);
    return;
  }
  if (!is_description(name)) {
    return refuse_unknown(reader, algebra_label(reader), name, "basicAlgebra");
  }
  reader.frames.push_back(Frame::kIgnored);
}

// Prepares the table of the current operation when its <opTable> opens.
void start_table(Reader& reader) {
  OperationBuild& op = reader.op;
  if (op.has_table) return fail(reader, operation_label(reader) + " has a second <opTable>");
  if (!op.has_arity) {
    return fail(reader, operation_label(reader) +
                            ": <opSymbol> with its <arity> must come "
                            "before <opTable>");
  }
  int32_t n = reader.current.algebra.size;
  // -1 means that the power is over the limit. It has to be ruled out before the cast to size_t
  // below, where it would become an enormous size.
  int32_t values = bounded_power(n, op.arity);
  if (values == -1) {
    return fail(reader, operation_label(reader) + ": " + std::to_string(n) + "^" +
                            std::to_string(op.arity) +
                            " values are more than the limit of 10000000");
  }
  op.operation.arity = op.arity;
  op.operation.table.assign(static_cast<size_t>(values), 0);
  op.has_table = true;
  op.row_length = op.arity == 0 ? 1 : n;
  // Dividing is fine because n is at least 1. Arity 1 gives a single row of n values, arity 2
  // gives n rows. A constant gets one row with one value, whatever n is.
  op.rows_expected = op.arity == 0 ? 1 : values / n;
  op.rows_seen = 0;
  op.digits.assign(static_cast<size_t>(op.arity), 0);
  op.weights.assign(static_cast<size_t>(op.arity), 1);
  // Every weight stays below the table size already checked, so the products cannot overflow.
  for (int32_t i = 1; i < op.arity; ++i) op.weights[i] = op.weights[i - 1] * n;
  op.index = 0;
  reader.frames.push_back(Frame::kTable);
}

void start_row(Reader& reader) {
  OperationBuild& op = reader.op;
  // Refusing surplus rows here, before any of their values are read, keeps `index` from running
  // through the table a second time.
  if (op.rows_seen == op.rows_expected) {
    return fail(reader, operation_label(reader) + " has more than the " +
                            std::to_string(op.rows_expected) + " row(s) of its table");
  }
  reader.row_state = RowState::kValue;
  reader.row_values = 0;
  reader.frames.push_back(Frame::kRow);
}

void start_element(Reader& reader, const XML_Char* name) {
  if (reader.frames.empty()) {
    if (std::strcmp(name, "algebraList") == 0) return reader.frames.push_back(Frame::kList);
    if (std::strcmp(name, "algebra") == 0) {
      reader.wrapper_has_basic = false;
      return reader.frames.push_back(Frame::kWrapper);
    }
    return fail(reader, "the document is " + tag(name) + ", not <algebra> or <algebraList>");
  }
  switch (reader.frames.back()) {
    case Frame::kList:
      if (std::strcmp(name, "algebra") != 0) return refuse_reference(reader, name);
      reader.wrapper_has_basic = false;
      return reader.frames.push_back(Frame::kWrapper);
    case Frame::kWrapper:
      if (std::strcmp(name, "basicAlgebra") != 0) return refuse_reference(reader, name);
      if (reader.wrapper_has_basic) return fail(reader, "<algebra> holds a second <basicAlgebra>");
      reader.wrapper_has_basic = true;
      reader.current = NamedAlgebra{};
      reader.has_name = reader.has_cardinality = reader.has_operations = false;
      return reader.frames.push_back(Frame::kBasic);
    case Frame::kBasic:
      return start_in_basic(reader, name);
    case Frame::kOperations:
      if (std::strcmp(name, "op") != 0) {
        return refuse_unknown(reader, algebra_label(reader), name, "operations");
      }
      reader.op = OperationBuild{};
      return reader.frames.push_back(Frame::kOp);
    case Frame::kOp:
      if (std::strcmp(name, "opSymbol") == 0) {
        if (reader.op.has_symbol) {
          return fail(reader, operation_label(reader) + " has a second <opSymbol>");
        }
        reader.op.has_symbol = true;
        return reader.frames.push_back(Frame::kSymbol);
      }
      if (std::strcmp(name, "opTable") == 0) return start_table(reader);
      if (!is_description(name)) {
        return refuse_unknown(reader, operation_label(reader), name, "op");
      }
      return reader.frames.push_back(Frame::kIgnored);
    case Frame::kSymbol:
      if (std::strcmp(name, "opName") == 0) return start_text(reader, TextField::kOpName, "opName");
      if (std::strcmp(name, "arity") == 0) {
        if (reader.op.has_arity)
          return fail(reader, operation_label(reader) + " has a second <arity>");
        return start_text(reader, TextField::kArity, "arity");
      }
      return refuse_unknown(reader, operation_label(reader), name, "opSymbol");
    case Frame::kTable:
      if (std::strcmp(name, "intArray") != 0) {
        return fail(reader, operation_label(reader) + ": a table given as " + tag(name) +
                                " cannot be read (only <intArray> of <row> elements)");
      }
      if (reader.op.has_int_array) {
        return fail(reader, operation_label(reader) + " has a second <intArray>");
      }
      reader.op.has_int_array = true;
      return reader.frames.push_back(Frame::kIntArray);
    case Frame::kIntArray:
      if (std::strcmp(name, "row") != 0) {
        return fail(reader, operation_label(reader) + ": unexpected element " + tag(name) +
                                " in <intArray>");
      }
      return start_row(reader);
    case Frame::kRow:
      return fail(reader, "unexpected element " + tag(name) + " inside <row>");
    case Frame::kText:
      return fail(reader,
                  "unexpected element " + tag(name) + " inside " + tag(reader.text_element));
    case Frame::kIgnored:
      return reader.frames.push_back(Frame::kIgnored);
  }
}

// Stores one complete value of the current row.
void take_value(Reader& reader) {
  // The range check comes first, so even a surplus value is reported when it is out of range.
  // Since n is at most MAX_SET_SIZE, a saturated value always fails it.
  OperationBuild& op = reader.op;
  int32_t n = reader.current.algebra.size;
  ++reader.row_values;
  if (reader.value > n - 1) {
    // A value of exactly the cap may stand for any larger number, so the message says "or more"
    // instead of quoting it.
    std::string shown = reader.value == kValueCap ? "a value of 1000000000 or more"
                                                  : "value " + std::to_string(reader.value);
    return fail(reader, operation_label(reader) + ": " + shown + " in row " +
                            std::to_string(op.rows_seen + 1) + " is out of range (0 to " +
                            std::to_string(n - 1) + ")");
  }
  // Storing a surplus value would put it in the slot of the next row's first value and shift
  // everything after it.
  if (reader.row_values > op.row_length) return;  // counted; reported at the row's end
  op.operation.table[static_cast<size_t>(op.index)] = static_cast<int32_t>(reader.value);
  // Advance the tuple, last argument fastest, keeping `index` in table order.
  for (int32_t i = op.arity - 1; i >= 0; --i) {
    // For n = 3 and arity 2 the weights are 1 and 3, so successive values go to indexes 0, 3, 6,
    // 1, 4, 7, 2, 5, 8. After index 6 the last digit overflows: 6 + 3 - 9 brings it back to 0, and
    // the carry to the first argument adds 1. After the last value everything is back at 0. For
    // arity 0 the loop does not run.
    op.index += op.weights[i];
    if (++op.digits[i] < n) break;
    op.digits[i] = 0;
    op.index -= op.weights[i] * n;
  }
}

// A small state machine over single bytes. Blanks may surround a value, but only a comma separates
// two: "1 2" and "1,,2" are both refused. State and value survive between calls, so "12" arriving
// as "1" and then "2" is still twelve.
void row_characters(Reader& reader, const XML_Char* text, int length) {
  for (int k = 0; k < length && !reader.failed; ++k) {
    char c = text[k];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // A blank only ends a value that has begun; before the first digit it changes nothing.
      if (reader.row_state == RowState::kInValue) reader.row_state = RowState::kAfterValue;
    } else if (c >= '0' && c <= '9') {
      if (reader.row_state == RowState::kAfterValue) {
        return fail(reader, operation_label(reader) +
                                ": a comma is missing between values in row " +
                                std::to_string(reader.op.rows_seen + 1));
      }
      if (reader.row_state == RowState::kValue) reader.value = 0;
      reader.row_state = RowState::kInValue;
      // Capping after each digit keeps the product at most 10000000009, well inside an int64_t,
      // however many digits follow.
      reader.value = std::min(kValueCap, reader.value * 10 + (c - '0'));
    } else if (c == ',') {
      if (reader.row_state == RowState::kValue) {
        return fail(reader, operation_label(reader) + ": an empty value in row " +
                                std::to_string(reader.op.rows_seen + 1));
      }
      // A comma completes the value before it. The last value of a row has no comma after it and
      // is taken by end_row.
      take_value(reader);
      reader.row_state = RowState::kValue;
    } else {
      std::string shown = (c > ' ' && c < 127) ? std::string("'") + c + "'" : "a non-digit";
      return fail(reader, operation_label(reader) + ": " + shown + " in row " +
                              std::to_string(reader.op.rows_seen + 1) +
                              " is not a value (values are 0 to " +
                              std::to_string(reader.current.algebra.size - 1) + ")");
    }
  }
}

// Only rows and collected texts use their characters; the indentation between other elements, and
// any stray text there, is dropped.
void characters(Reader& reader, const XML_Char* text, int length) {
  if (reader.frames.empty()) return;
  if (reader.frames.back() == Frame::kRow) return row_characters(reader, text, length);
  if (reader.frames.back() == Frame::kText) {
    // The buffer stops growing at 4097 bytes: with 4000 held there is room for 97 more, with 4097
    // for none. The inner min keeps the unsigned subtraction from wrapping.
    size_t room = kMaxTextLength + 1 - std::min(reader.text.size(), kMaxTextLength + 1);
    reader.text.append(text, std::min(room, static_cast<size_t>(length)));
  }
}

void end_row(Reader& reader) {
  OperationBuild& op = reader.op;
  // Waiting for a value after at least one was taken means that the text ended in a comma. With no
  // values at all the row is merely empty, and the count below reports it.
  if (reader.row_state == RowState::kValue && reader.row_values > 0) {
    return fail(reader, operation_label(reader) + ": row " + std::to_string(op.rows_seen + 1) +
                            " ends with a comma");
  }
  // Takes the row's last value, which no comma has completed.
  if (reader.row_state != RowState::kValue) take_value(reader);
  if (reader.failed) return;
  if (reader.row_values != op.row_length) {
    return fail(reader, operation_label(reader) + ": row " + std::to_string(op.rows_seen + 1) +
                            " has " + std::to_string(reader.row_values) + " value(s), expected " +
                            std::to_string(op.row_length));
  }
  // Counted only now, so messages about the open row add 1 to get its number.
  ++op.rows_seen;
}

void end_text(Reader& reader) {
  switch (reader.text_field) {
    case TextField::kName:
      reader.current.name = trimmed(reader.text);
      reader.has_name = true;
      return;
    case TextField::kOpName:
      reader.op.name = trimmed(reader.text);
      return;
    case TextField::kCardinality: {
      int32_t n = 0;
      // Zero parses as a number but is refused here, which is what lets start_table divide by n.
      if (!parse_small_number(reader.text, n) || n < 1 || n > MAX_SET_SIZE) {
        return fail(reader, algebra_label(reader) + ": cardinality '" +
                                shown(trimmed(reader.text)) + "' is not a number from 1 to 9999");
      }
      reader.current.algebra.size = n;
      reader.has_cardinality = true;
      return;
    }
    case TextField::kArity: {
      int32_t arity = 0;
      // No lower bound is tested because parse_small_number cannot return a negative number; 0 is
      // allowed and means a constant.
      if (!parse_small_number(reader.text, arity) || arity > CONVERT_MAX_ARITY) {
        return fail(reader, operation_label(reader) + ": arity '" + shown(trimmed(reader.text)) +
                                "' is not a number from 0 to 9");
      }
      reader.op.arity = arity;
      reader.op.has_arity = true;
      return;
    }
  }
}

// Looking for <intArray> covers both an absent <opTable> and one with nothing in it. Row counts
// and row lengths were checked as the rows closed, so at this point every entry of the table has
// been stored once.
void end_op(Reader& reader) {
  OperationBuild& op = reader.op;
  if (!op.has_arity) return fail(reader, operation_label(reader) + " has no <arity>");
  if (!op.has_int_array) return fail(reader, operation_label(reader) + " has no table");
  reader.current.algebra.operations.push_back(std::move(op.operation));
  reader.current.operation_names.push_back(op.name);
  op = OperationBuild{};
}

// An algebra without <algName> is kept with an empty name; only the cardinality is compulsory.
void end_basic(Reader& reader) {
  if (!reader.has_cardinality) return fail(reader, algebra_label(reader) + " has no <cardinality>");
  reader.algebras.push_back(std::move(reader.current));
  reader.current = NamedAlgebra{};
}

void end_element(Reader& reader) {
  if (reader.frames.empty()) return;
  Frame frame = reader.frames.back();
  switch (frame) {
    case Frame::kRow:
      end_row(reader);
      break;
    case Frame::kText:
      end_text(reader);
      break;
    case Frame::kIntArray:
      // Only too few rows can show up here, since start_row already refuses too many.
      if (reader.op.rows_seen != reader.op.rows_expected) {
        fail(reader, operation_label(reader) + " has " + std::to_string(reader.op.rows_seen) +
                         " row(s), expected " + std::to_string(reader.op.rows_expected));
      }
      break;
    case Frame::kOp:
      end_op(reader);
      break;
    case Frame::kBasic:
      end_basic(reader);
      break;
    case Frame::kWrapper:
      if (!reader.wrapper_has_basic) fail(reader, "an <algebra> holds no <basicAlgebra>");
      break;
    default:
      break;
  }
  // Popped after the switch, so the handlers above still see their own frame on the stack.
  reader.frames.pop_back();
}

// The expat callbacks. An exception must not cross the C library, so running out
// of memory inside one becomes the reader's failure.
void out_of_memory(Reader& reader) {
  // Drops all partial results first, which gives memory back before the error is reported. A
  // problem recorded earlier is kept, as in fail.
  reader.current = NamedAlgebra{};
  reader.op = OperationBuild{};
  reader.algebras.clear();
  if (reader.failed) return;
  reader.failed = true;
  reader.out_of_memory = true;
  reader.problem_line = XML_GetCurrentLineNumber(reader.parser);
  XML_StopParser(reader.parser, XML_FALSE);
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** /*attributes*/) {
  Reader& reader = *static_cast<Reader*>(data);
  // Expat may still deliver some callbacks after XML_StopParser, so each handler checks for itself
  // that reading is still going on.
  if (reader.failed) return;
  try {
    start_element(reader, name);
  } catch (const std::bad_alloc&) {
    out_of_memory(reader);
  }
}

void XMLCALL on_characters(void* data, const XML_Char* text, int length) {
  Reader& reader = *static_cast<Reader*>(data);
  if (reader.failed) return;
  try {
    characters(reader, text, length);
  } catch (const std::bad_alloc&) {
    out_of_memory(reader);
  }
}

void XMLCALL on_end(void* data, const XML_Char* /*name*/) {
  Reader& reader = *static_cast<Reader*>(data);
  if (reader.failed) return;
  try {
    end_element(reader);
  } catch (const std::bad_alloc&) {
    out_of_memory(reader);
  }
}

// Internal entity declarations are refused: they are what entity-expansion bombs
// are built from, and the files we read never need them.
void XMLCALL on_entity_declaration(void* data, const XML_Char* name, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
  Reader& reader = *static_cast<Reader*>(data);
  try {
    // No check of `failed` is needed, because fail ignores everything after the first problem.
    fail(reader, "entity declaration '" + shown(name) + "' is not accepted");
  } catch (const std::bad_alloc&) {
    out_of_memory(reader);
  }
}

// Frees the parser on every way out of read_ua_file, including exceptions.
struct ParserHandle {
  XML_Parser parser;
  ~ParserHandle() { XML_ParserFree(parser); }
};

// Must hold an open file, since fclose does not accept null; read_ua_file therefore creates it
// only after its own null check.
struct FileHandle {
  FILE* file;
  ~FileHandle() { std::fclose(file); }
};

// Feeds the whole file to the parser; -1, or -2 after reporting.
StatusCode parse_file(Reader& reader, FILE* file) {
  std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  for (;;) {
    size_t got = std::fread(chunk.get(), 1, kChunkSize, file);
    // Has to come before the test for a short read, or an I/O error would pass for the end of the
    // file.
    if (std::ferror(file)) {
      convert_error("%s: cannot read the file", reader.path);
      return STATUS_FAILURE;
    }
    // A short read marks the end. A file of exactly 65536 bytes takes a second round that reads
    // nothing and passes length 0 with the final flag set, which tells expat to check that the
    // document is complete.
    bool last = got < kChunkSize;
    if (XML_Parse(reader.parser, chunk.get(), static_cast<int>(got), last) == XML_STATUS_ERROR) {
      // The reader's own failures also surface as XML_STATUS_ERROR, because the parser was
      // stopped. They are tested first; otherwise they would be reported as malformed XML.
      if (reader.out_of_memory) {
        convert_error("%s: line %lu: not enough memory to hold the algebra", reader.path,
                      reader.problem_line);
      } else if (reader.failed) {
        convert_error("%s: line %lu: %s", reader.path, reader.problem_line, reader.problem.c_str());
      } else {
        convert_error("%s: line %lu: not well-formed XML: %s", reader.path,
                      XML_GetCurrentLineNumber(reader.parser),
                      XML_ErrorString(XML_GetErrorCode(reader.parser)));
      }
      return STATUS_FAILURE;
    }
    if (last) return STATUS_SUCCESS;
  }
}

}  // namespace

StatusCode read_ua_file(const char* path, std::vector<NamedAlgebra>& algebras) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    convert_error("%s: cannot open the file for reading", path);
    return STATUS_FAILURE;
  }
  FileHandle file_handle{file};
  try {
    // Declared before `reader`, so the parser is freed after it. Passing no encoding leaves expat
    // to find it from the document itself.
    ParserHandle handle{XML_ParserCreate(nullptr)};
    // A null parser means that memory ran out, so it takes the same path as any other failed
    // allocation.
    if (handle.parser == nullptr) throw std::bad_alloc();
    Reader reader;
    reader.parser = handle.parser;
    reader.path = path;
    XML_SetUserData(handle.parser, &reader);
    XML_SetElementHandler(handle.parser, on_start, on_end);
    XML_SetCharacterDataHandler(handle.parser, on_characters);
    XML_SetEntityDeclHandler(handle.parser, on_entity_declaration);
    if (parse_file(reader, file) != STATUS_SUCCESS) return STATUS_FAILURE;
    // A well-formed but empty <algebraList> ends up here.
    if (reader.algebras.empty()) {
      convert_error("%s: the file holds no algebra", path);
      return STATUS_FAILURE;
    }
    // The caller's vector is touched only on success, so after any failure it is still as empty as
    // it came in.
    algebras = std::move(reader.algebras);
  } catch (const std::bad_alloc&) {
    convert_error("%s: not enough memory to read the file", path);
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}
