// tesq-convert: moving algebras between our algebra files (.alg) and the XML
// algebra files (.ua) that researchers keep their algebras in.
//
// The two formats list operation tables in opposite argument orders. An .alg
// table lists the values with the FIRST argument changing fastest (table index
// x0 + n*x1 + ... + n^(r-1)*x(r-1), the Operation record's own order); the rows of
// a .ua table list them with the LAST argument changing fastest, rows in
// lexicographic order of their prefixes. Every table of arity 2 or more is
// therefore reordered on the way in and on the way out.
//
// Every fallible function reports its failure itself, as one line on stderr that
// names the file and the problem (convert_error), and returns STATUS_FAILURE; a
// failing reader leaves its output empty and no writer leaves a partial file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/data.h"

// One algebra of a .ua file: the algebra with its tables in our order, and the
// names the file gave it.
struct NamedAlgebra {
  std::string name;                          // <algName>, trimmed; empty when absent
  std::vector<std::string> operation_names;  // <opName> per operation, trimmed
  Algebra algebra;
};

constexpr int32_t CONVERT_MAX_ARITY = 9;
constexpr size_t SAFE_NAME_MAX_LENGTH = 64;  // bytes of a derived file stem

// Writes "tesq-convert: " and the formatted text as one line to stderr, or, while
// `convert_error_sink` is set, hands the formatted text alone to the sink (the
// Python module turns it into an exception).
void convert_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
using ConvertErrorSink = void (*)(const char* text);
extern ConvertErrorSink convert_error_sink;

// Reads the .ua file at `path` (an <algebra> or an <algebraList> of them) into
// `algebras`, which must come in empty. -1 with every algebra in file order; -2
// after reporting the first problem (XML errors, algebras stored by reference,
// missing or repeated elements, wrong counts of rows or values, values out of
// range, arity above 9, n^r above 10,000,000); `algebras` is then empty.
[[nodiscard]] StatusCode read_ua_file(const char* path, std::vector<NamedAlgebra>& algebras);

// The text of a .ua file holding `algebra` as one <algebra><basicAlgebra> with
// <algName> `name` and operations named f0, f1, ...; names are XML-escaped, and
// bytes that cannot stand in an XML text (control characters, malformed UTF-8)
// become '_'. Throws nothing but std::bad_alloc.
std::string format_ua_text(const std::string& name, const Algebra& algebra);
// `text` with &, <, >, " and ' written as XML character references.
std::string xml_escape(const std::string& text);

// Reads an algebra file with the same rules as tesq itself (size, then arity and
// n^r values per operation, to the end of the file) into the empty `algebra`. -1,
// or -2 after reporting; `algebra` is then empty.
[[nodiscard]] StatusCode read_alg_file(const char* path, Algebra& algebra);

// The text of an algebra file holding `algebra`: one number per line, tables in
// index order (what tesq writes). Throws nothing but std::bad_alloc.
std::string format_alg_text(const Algebra& algebra);

// A file stem made from `text` that is safe to create in a directory: only
// letters, digits, '_', '-' and '.', other runs of bytes replaced by one '_', no
// "..", no leading '.' or '-', no trailing '.', at most SAFE_NAME_MAX_LENGTH
// bytes. Empty when no letter or digit would remain.
std::string safe_file_stem(const std::string& text);

// The final component of `path` without a trailing `suffix` (when present).
std::string path_stem(const std::string& path, const std::string& suffix);

// Writes `texts[k]` to `directory`/`names[k]` for every k, all or nothing: every
// text goes to a temporary file first, and the temporary files are renamed over
// their targets only when all were written. -1, or -2 after reporting; no
// temporary file is left behind. `names` must be plain file names (no '/').
[[nodiscard]] StatusCode write_files_atomically(const std::string& directory,
                                                const std::vector<std::string>& names,
                                                const std::vector<std::string>& texts);

// A stem for each algebra of a .ua file: its <algName> made safe, else
// `fallback_stem`, else "algebra"; a stem already given to an earlier algebra
// gets "_2", "_3", ... appended.
std::vector<std::string> output_stems(const std::vector<NamedAlgebra>& algebras,
                                      const std::string& fallback_stem);

// Runs the command line of tesq-convert; the process exit status (0 or 1).
int convert_main(int argc, char** argv);
