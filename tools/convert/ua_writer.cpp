// Writer of .ua algebra files.
//
// One <algebra><basicAlgebra> with the name, the cardinality and every operation
// as an <intArray> of rows: row r="[x0,...,x(r-2)]" lists f(x0, ..., x(r-2), y)
// for y = 0 .. n-1, the rows in lexicographic order of their prefixes. A unary
// operation is one row and a nullary one a row holding its constant; those rows
// have no prefix and get no r attribute. The text is built in memory and written
// by the caller in one piece.
#include <cstdint>
#include <string>
#include <vector>

#include "convert.h"

namespace {

// Length of the UTF-8 sequence starting at text[k] when it is well-formed and
// encodes a character XML allows in text; 0 otherwise.
size_t xml_character_length(const std::string& text, size_t k) {
  unsigned char c = static_cast<unsigned char>(text[k]);
  if (c < 0x80) return (c >= 0x20 || c == '\t') ? 1 : 0;
  size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (length == 0 || c > 0xF4 || k + length > text.size()) return 0;
  uint32_t code = c & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char follow = static_cast<unsigned char>(text[k + i]);
    if ((follow & 0xC0) != 0x80) return 0;
    code = (code << 6) | (follow & 0x3F);
  }
  bool shortest =
      (length == 2) || (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000);
  bool allowed =
      code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
  return shortest && allowed ? length : 0;
}

// `text` with every byte that cannot stand in an XML text replaced by '_'.
std::string xml_safe(const std::string& text) {
  std::string result;
  for (size_t k = 0; k < text.size();) {
    size_t length = xml_character_length(text, k);
    if (length == 0) {
      result += '_';
      ++k;
    } else {
      result.append(text, k, length);
      k += length;
    }
  }
  return result;
}

void append_number(std::string& out, int64_t number) { out += std::to_string(number); }

// Appends the rows of one operation of an n-element algebra.
void append_rows(std::string& out, int32_t n, const Operation& operation) {
  const int32_t arity = operation.arity;
  if (arity == 0) {
    out += "            <row>";
    append_number(out, operation.table[0]);
    out += "</row>\n";
    return;
  }
  std::vector<int64_t> weights(static_cast<size_t>(arity), 1);
  for (int32_t i = 1; i < arity; ++i) weights[i] = weights[i - 1] * n;
  std::vector<int32_t> prefix(static_cast<size_t>(arity - 1), 0);
  int64_t rows = static_cast<int64_t>(operation.table.size()) / n;
  int64_t base = 0;  // table index of (prefix, 0)
  for (int64_t row = 0; row < rows; ++row) {
    out += "            <row";
    if (arity > 1) {
      out += " r=\"[";
      for (int32_t i = 0; i + 1 < arity; ++i) {
        if (i > 0) out += ',';
        append_number(out, prefix[i]);
      }
      out += "]\"";
    }
    out += '>';
    for (int32_t y = 0; y < n; ++y) {
      if (y > 0) out += ',';
      append_number(out, operation.table[static_cast<size_t>(base + y * weights[arity - 1])]);
    }
    out += "</row>\n";
    // Next prefix in lexicographic order: its last entry turns fastest.
    for (int32_t i = arity - 2; i >= 0; --i) {
      base += weights[i];
      if (++prefix[i] < n) break;
      prefix[i] = 0;
      base -= weights[i] * n;
    }
  }
}

}  // namespace

std::string xml_escape(const std::string& text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      case '\'':
        result += "&apos;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

std::string format_ua_text(const std::string& name, const Algebra& algebra) {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<algebra>\n  <basicAlgebra>\n    <algName>";
  out += xml_escape(xml_safe(name));
  out += "</algName>\n    <cardinality>";
  append_number(out, algebra.size);
  out += "</cardinality>\n    <operations>\n";
  for (size_t k = 0; k < algebra.operations.size(); ++k) {
    const Operation& operation = algebra.operations[k];
    out += "      <op>\n        <opSymbol>\n          <opName>f";
    append_number(out, static_cast<int64_t>(k));
    out += "</opName>\n          <arity>";
    append_number(out, operation.arity);
    out += "</arity>\n        </opSymbol>\n        <opTable>\n          <intArray>\n";
    append_rows(out, algebra.size, operation);
    out += "          </intArray>\n        </opTable>\n      </op>\n";
  }
  out += "    </operations>\n  </basicAlgebra>\n</algebra>\n";
  return out;
}
