// The command line of tesq-draw: options, help, version, and the run from the input
// files to the pictures. Exit status 0 when every requested file has been written, 1 otherwise.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "draw.h"

namespace {

// Turns the arguments into file names, reads the lattice and its optional labels into one diagram,
// and renders the requested texts in memory before handing them over for writing. An Options value
// carries the names from parse_options through plan_outputs, which may fill in a default, to run,
// which consults it to choose what to read and render. Functions that fail have already reported
// the problem, so callers only pass the status up, and main turns it into the exit status.
constexpr const char* kHelp =
    "Usage: tesq-draw [--labels FILE.typ] [--dot F] [--svg F] [--lat F] LATTICE-OR-CONLIST\n"
    "\n"
    "Draws the Hasse diagram of a congruence lattice.\n"
    "\n"
    "LATTICE-OR-CONLIST is a file written by \\compute_congruence_lattice: the lattice\n"
    "(an algebra file whose operation f0 is the join and f1 the meet) or the list of\n"
    "all congruences. Element k of the picture is the congruence Ck of that list; from\n"
    "a congruence list each element also shows its partition, e.g. |0-2|1|.\n"
    "\n"
    "Options:\n"
    "  --labels FILE.typ  type labels written by \\label_congruence_lattice for the same\n"
    "                     list: every cover is coloured and labelled by its type\n"
    "                     (1 unary, 2 affine, 3 Boolean, 4 lattice, 5 semilattice)\n"
    "  --dot F            write the diagram as Graphviz DOT to F\n"
    "  --svg F            write the diagram as SVG to F (laid out by Graphviz dot)\n"
    "  --lat F            write the lattice to F as a .lat file: a line (k (u1 u2 ...))\n"
    "                     per element with its upper covers, and with --labels a third\n"
    "                     list (t1 t2 ...) with the colour (type) of each of those edges\n"
    "  --help             show this text\n"
    "  --version          show the version (as the only argument)\n"
    "\n"
    "Without --dot, --svg and --lat, the SVG is written next to the input, with the\n"
    "extension replaced by .svg. Meet-irreducible congruences (at most one upper\n"
    "cover) have a double outline. A lattice of more than 500 elements is drawn level\n"
    "by level without partition and edge labels. Nothing is written when an input is\n"
    "faulty; the error line names the file and the problem.\n"
    "\n"
    "The user's guide is " TESQ_GUIDE_PATH "\n"
    "(docs/guide.md in the sources); the manual page: man tesq-draw.\n";

// An empty string means the option or input was not given. The duplicate checks, the default
// output and the choice of renderers all rest on this.
struct Options {
  std::string input, labels, dot, svg, lat;
  bool help = false;
};

// Takes the value of option `name` from "--name=value" or the next argument.
StatusCode option_value(int argc, char** argv, int& i, const char* name, std::string& value) {
  const char* arg = argv[i];
  size_t length = std::strlen(name);
  // The caller has matched the name, so arg[length] is either '=' or the terminating null. For
  // "--dot=a.dot" the length is 5, arg[5] is '=' and the value starts at index 6.
  if (arg[length] == '=') {
    value = arg + length + 1;
  } else if (i + 1 < argc) {
    // Advancing the caller's index consumes the value, so the loop does not parse it again as an
    // option or input.
    value = argv[++i];
  } else {
    draw_error("", "option %s needs a file name (see tesq-draw --help)", name);
    return STATUS_FAILURE;
  }
  // Catches both "--dot=" and an empty next argument. Stored, an empty value would pass for an
  // option never given.
  if (value.empty()) {
    draw_error("", "option %s needs a file name (see tesq-draw --help)", name);
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode parse_options(int argc, char** argv, Options& options) {
  struct Named {
    const char* name;
    std::string* value;
  };
  // The pointers lead into the caller's options, so option_value fills the right field directly.
  const Named named[] = {{"--labels", &options.labels}, {"--dot", &options.dot},
                         {"--svg", &options.svg}, {"--lat", &options.lat}};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      // Parsing goes on after the flag is set, so a bad argument beside --help still ends in an
      // error.
      options.help = true;
      continue;
    }
    bool matched = false;
    for (const Named& option : named) {
      size_t length = std::strlen(option.name);
      // The character after the prefix must end the name: "--dotted" agrees with "--dot" for five
      // characters, but its next one is 't', so it ends up as an unknown option.
      if (std::strncmp(arg, option.name, length) != 0 || (arg[length] != '\0' && arg[length] != '=')) continue;
      if (!option.value->empty()) {
        draw_error("", "option %s given twice", option.name);
        return STATUS_FAILURE;
      }
      if (option_value(argc, argv, i, option.name, *option.value) != STATUS_SUCCESS) return STATUS_FAILURE;
      matched = true;
      break;
    }
    if (matched) continue;
    // A lone "-" is not treated as an option and becomes the input name.
    if (arg[0] == '-' && arg[1] != '\0') {
      draw_error("", "unknown option %s (see tesq-draw --help)", arg);
      return STATUS_FAILURE;
    }
    if (!options.input.empty()) {
      draw_error("", "more than one input file: %s and %s", options.input.c_str(), arg);
      return STATUS_FAILURE;
    }
    options.input = arg;
  }
  return STATUS_SUCCESS;
}

// True when both names exist and are the same file (so "./a.con" matches "a.con").
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first, second;
  // A file that does not exist yet fails stat and counts as different, which is the usual case for
  // a new output. Device and inode together identify a file, so links to an input are recognised
  // too.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The files to write; refuses an output that would overwrite an input or another output.
StatusCode plan_outputs(Options& options, std::vector<std::string*>& outputs) {
  // The default name goes through the same checks below as a name the user gave.
  if (options.dot.empty() && options.svg.empty() && options.lat.empty()) {
    options.svg = default_svg_path(options.input);
  }
  for (std::string* path : {&options.dot, &options.svg, &options.lat}) {
    if (path->empty()) continue;
    if (same_file(*path, options.input) || (!options.labels.empty() && same_file(*path, options.labels))) {
      draw_error(*path, "an output file may not be an input file");
      return STATUS_FAILURE;
    }
    // The list holds the outputs accepted so far, so each pair is compared once.
    for (const std::string* other : outputs) {
      if (*other == *path) {
        draw_error(*path, "named for two outputs");
        return STATUS_FAILURE;
      }
    }
    outputs.push_back(path);
  }
  return STATUS_SUCCESS;
}

StatusCode run(Options& options) {
  std::vector<std::string*> outputs;
  // Planning comes first, so a clash of names is refused before any lattice is read.
  if (plan_outputs(options, outputs) != STATUS_SUCCESS) return STATUS_FAILURE;
  HasseDiagram diagram;
  if (read_lattice_or_conlist(options.input, diagram) != STATUS_SUCCESS) return STATUS_FAILURE;
  // Labels are matched against the covers, so the lattice must already be in the diagram.
  if (!options.labels.empty() && read_type_labels(options.labels, diagram) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  if (diagram.size > LEGIBLE_LATTICE_SIZE && (!options.dot.empty() || !options.svg.empty())) {
    draw_warning(options.input,
                 "%d elements are too many to draw legibly; drawn level by level without "
                 "partition and edge labels",
                 diagram.size);
  }
  std::vector<OutputFile> files;
  std::string dot = dot_text(diagram);
  if (!options.dot.empty()) files.push_back({options.dot, dot});
  if (!options.svg.empty()) {
    std::string svg;
    // Returning here leaves even a finished DOT text unwritten, because nothing reaches the disk
    // before the final call.
    if (render_svg(dot, options.svg, svg) != STATUS_SUCCESS) return STATUS_FAILURE;
    files.push_back({options.svg, std::move(svg)});
  }
  if (!options.lat.empty()) files.push_back({options.lat, lat_text(diagram)});
  return write_output_files(files);
}

}  // namespace

int main(int argc, char** argv) {
  // Beside other arguments, --version reaches parse_options, which rejects it as unknown.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tesq-draw %s\n", TESQ_VERSION);
    return 0;
  }
  Options options;
  if (parse_options(argc, argv, options) != STATUS_SUCCESS) return 1;
  // Tested before the missing input, so --help alone succeeds.
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.input.empty()) {
    draw_error("", "no lattice or congruence-list file given (see tesq-draw --help)");
    return 1;
  }
  try {
    return run(options) == STATUS_SUCCESS ? 0 : 1;
  } catch (const std::bad_alloc&) {
    draw_error(options.input, "not enough memory to draw the lattice");
    return 1;
  }
}
