// The command line of tesq-convert: which way to convert, where the results go,
// and the one-line error report.
//
// The direction follows the input's extension: a .ua file becomes one algebra
// file per algebra in a directory (the current one unless given), an .alg file
// becomes the named .ua file. Everything is read and checked before anything is
// written, and the files are written all or nothing.
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "convert.h"

namespace {

// The stream is a parameter because the same text is an answer on stdout for --help and part of an
// error on stderr.
void print_usage(FILE* stream) {
  std::fputs(
      "Usage: tesq-convert IN.ua [DIRECTORY]\n"
      "       tesq-convert IN.alg OUT.ua\n"
      "       tesq-convert --help\n",
      stream);
}

// The limits appear here as plain text, so a change to the arity, table or size limit must be
// repeated in this string. TESQ_GUIDE_PATH is joined to its neighbours by the compiler and
// therefore has to be a string literal.
void print_help() {
  print_usage(stdout);
  std::fputs(
      "\n"
      "Converts finite algebras between tesq's algebra files (.alg) and XML\n"
      "algebra files (.ua).\n"
      "\n"
      "tesq-convert IN.ua [DIRECTORY]\n"
      "  writes one algebra file per algebra of IN.ua (an <algebra> or an\n"
      "  <algebraList>) into DIRECTORY, the current directory by default. Each\n"
      "  file is named after the algebra's <algName>, reduced to letters, digits,\n"
      "  '_', '-' and '.' and at most 64 characters, or after IN.ua when the\n"
      "  name gives nothing usable; repeated names get _2, _3, ... Existing files\n"
      "  of these names are replaced. Only <basicAlgebra> algebras, which hold\n"
      "  their own operation tables, can be converted.\n"
      "\n"
      "tesq-convert IN.alg OUT.ua\n"
      "  writes the algebra of IN.alg to OUT.ua, named after IN.alg, its\n"
      "  operations named f0, f1, ...\n"
      "\n"
      "A .ua row lists the values with the last argument changing fastest; an\n"
      "algebra file lists them with the first argument changing fastest. Both\n"
      "directions reorder the tables accordingly, so f(x,y) stays f(x,y).\n"
      "Operation names and descriptions have no place in an algebra file and\n"
      "are dropped. Arities above 9, more than 10000000 values in one table and\n"
      "sizes above 9999 are refused.\n"
      "\n"
      "On any problem one line naming the file and the problem goes to standard\n"
      "error, nothing is written, and the exit status is 1.\n"
      "\n"
      "tesq-convert --version prints the version.\n"
      "The user's guide is " TESQ_GUIDE_PATH "\n"
      "(docs/guide.md in the sources); the manual page: man tesq-convert.\n",
      stdout);
}

// Returns the exit status so that callers can report and leave in one statement. The problem is
// passed through "%s" because it may contain a user's argument, whose '%' must not act as a
// format.
int usage_error(const char* problem) {
  convert_error("%s", problem);
  print_usage(stderr);
  return 1;
}

// The text must be longer than the suffix, so a bare ".ua" does not count as a .ua file. The
// comparison is case-sensitive.
bool ends_with(const std::string& text, const char* suffix) {
  size_t length = std::strlen(suffix);
  return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// `name` inside `directory` as shown to the user: the bare name in the current directory.
std::string shown_path(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

// Works in stages: check the directory, read the input, build all names and texts in memory, then
// write. A failure in an earlier stage returns before an output file is touched.
int ua_to_alg(const char* in, const char* out_directory) {
  struct stat info;
  // stat follows links, so a link to a directory is accepted as the target.
  if (::stat(out_directory, &info) != 0 || !S_ISDIR(info.st_mode)) {
    convert_error("%s: not a directory", out_directory);
    return 1;
  }
  std::vector<NamedAlgebra> algebras;
  if (read_ua_file(in, algebras) != STATUS_SUCCESS) return 1;
  // `names`, `texts` and `algebras` run in parallel: entry k of each belongs to the same algebra.
  // write_files_atomically pairs names with texts by position, so an algebra skipped in one loop
  // would put tables under the wrong name.
  std::vector<std::string> names;
  std::vector<std::string> texts;
  // The texts are held in memory together with the parsed tables, so running out of memory is
  // reported here like any other problem.
  try {
    for (const std::string& stem : output_stems(algebras, path_stem(in, ".ua"))) {
      names.push_back(stem + ".alg");
    }
    for (const NamedAlgebra& named : algebras) texts.push_back(format_alg_text(named.algebra));
  } catch (const std::bad_alloc&) {
    convert_error("%s: not enough memory to convert the algebras", in);
    return 1;
  }
  if (write_files_atomically(out_directory, names, texts) != STATUS_SUCCESS) return 1;
  // Reported after the whole set is in place, so no "Wrote" line appears for a set that failed.
  for (size_t k = 0; k < names.size(); ++k) {
    const Algebra& algebra = algebras[k].algebra;
    std::printf("Wrote %s (%d elements, %zu operations).\n",
                shown_path(out_directory, names[k]).c_str(), algebra.size,
                algebra.operations.size());
  }
  return 0;
}

// The algebra inside the .ua file is named after the input file, not after `out`.
int alg_to_ua(const char* in, const std::string& out) {
  Algebra algebra;
  if (read_alg_file(in, algebra) != STATUS_SUCCESS) return 1;
  size_t slash = out.find_last_of('/');
  // Splits the path for write_files_atomically: "a.ua" gives "." and "a.ua", "out/a.ua" gives
  // "out" and "a.ua". The slash at position 0 needs its own case, since for "/a.ua" the substring
  // would be empty and the root directory lost.
  std::string directory = slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : out.substr(0, slash);
  std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
  std::string text;
  try {
    text = format_ua_text(path_stem(in, ".alg"), algebra);
  } catch (const std::bad_alloc&) {
    convert_error("%s: not enough memory to convert the algebra", in);
    return 1;
  }
  if (write_files_atomically(directory, {name}, {text}) != STATUS_SUCCESS) return 1;
  std::printf("Wrote %s (%d elements, %zu operations).\n", out.c_str(), algebra.size,
              algebra.operations.size());
  return 0;
}

}  // namespace

// While this is null, messages go to stderr. A sink that is set receives them instead, without the
// program prefix or a line end.
ConvertErrorSink convert_error_sink = nullptr;

// Callers pass the message without a trailing newline, as one is added on stderr.
void convert_error(const char* format, ...) {
  if (convert_error_sink != nullptr) {
    // Text for the sink is cut to 1023 characters plus the terminator. The buffer lives on this
    // stack frame, so a sink that keeps the message must copy it.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    convert_error_sink(text);
    return;
  }
  std::fputs("tesq-convert: ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
}

// Returns the exit status: 0 on success, 1 on any problem. --version and --help count only as the
// sole argument; next to another argument they reach the loop below and are refused as unknown
// options.
int convert_main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tesq-convert %s\n", TESQ_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_help();
    return 0;
  }
  // Any argument that starts with '-' is refused, and "--" is no exception. A file named "-x.ua"
  // can be given as "./-x.ua".
  for (int k = 1; k < argc; ++k) {
    if (argv[k][0] == '-') {
      std::string problem = std::string("unknown option '") + argv[k] + "'";
      return usage_error(problem.c_str());
    }
  }
  // This must come before argv[1] is used, because with no arguments argv[1] is null.
  if (argc < 2 || argc > 3) return usage_error("expected an input file and at most one more");
  std::string in = argv[1];
  // The output directory is optional and defaults to the current one.
  if (ends_with(in, ".ua")) return ua_to_alg(argv[1], argc == 3 ? argv[2] : ".");
  if (ends_with(in, ".alg")) {
    // The output name is required in this direction, and its extension is checked so that swapped
    // or mistyped arguments do not replace some other kind of file.
    if (argc != 3 || !ends_with(argv[2], ".ua")) {
      return usage_error("an .alg input needs an output file whose name ends in .ua");
    }
    return alg_to_ua(argv[1], argv[2]);
  }
  std::string problem = in + ": the input must be a .ua or an .alg file";
  return usage_error(problem.c_str());
}
