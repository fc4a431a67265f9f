// Help texts of the argument lines and of the data-file formats, the two lines
// every command's help shares, and the help that the vector-list writer shows.
//
// Every routine writes a fixed sequence of always-class lines (title, item, text),
// so help reaches the log file whenever it is open and the console or the host at
// any depth and verbosity. The texts are printf formats; only the argument-line
// routines take a value, the number of the parameter-file line just rejected.
#include "data/data.h"

namespace {

// The first line of every argument-line help: where the rejected line stands.
void rejected_line() { msg_help_text("Line %d of the current parameter file.", param_line_number); }

}  // namespace

// ---------------------------------------------------------------------------
// Lines shared by the command helps.
// ---------------------------------------------------------------------------
void help_arguments_item() { msg_help_item("Description of arguments (on separate lines):"); }

void help_answer_on_terminal() { msg_help_item("The answer is written to the terminal."); }

// The vector-list writer shows this when a file cannot be written.
void help_generate_subalgebra() {
  msg_help_title("HELP (\\generate_subalgebra).");
  msg_help_text("Generate a subuniverse in a subpower.");
  help_arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: generating vectors.");
  msg_help_text("3: resulting vectors (vectorlist file).");
}

// ---------------------------------------------------------------------------
// Argument lines.
// ---------------------------------------------------------------------------
void help_algebra_description() {
  rejected_line();
  msg_help_title("HELP: Algebra description:");
  msg_help_text("\\algebra_file{<file name>}.");
}

void help_vectorlist_description() {
  rejected_line();
  msg_help_title("HELP: Vector-list description:");
  msg_help_text("\\vectorlist_file{<file name>}");
}

void help_conlist_description() {
  rejected_line();
  msg_help_title("HELP: Congruence-list description:");
  msg_help_text("\\conlist_file{<file name>}");
}

void help_congruence_description() {
  rejected_line();
  msg_help_title("HELP: Congruence description:");
  msg_help_text("\\congruence{<congruence argument>}");
}

void help_congruence_argument() {
  rejected_line();
  msg_help_title("HELP: Congruence argument description:");
  msg_help_text("\\zero_congruence{} OR");
  msg_help_text("\\one_congruence{} OR");
  msg_help_text("\\conlist_file{<file name>}\\number{<congnum>}}");
  msg_help_text("   The desired congruence is C<congnum>");
  msg_help_text("   in the congruence-list file <file name>");
}

void help_bin_rel_description() {
  rejected_line();
  msg_help_title("HELP: Binary relation description:");
  msg_help_text("\\bin_rel{<binrel argument>}");
}

void help_bin_rel_argument() {
  rejected_line();
  msg_help_title("HELP: Binary relation argument description:");
  msg_help_text("\\vectorlist_file{<file name>} OR");
  msg_help_text("\\congruence{<congruence argument>}");
}

void help_number_description() {
  rejected_line();
  msg_help_title("HELP: Number description:");
  msg_help_text("\\number{<integer>}");
}

void help_output_file_description() {
  rejected_line();
  msg_help_title("HELP: Output file description:");
  msg_help_text("\\output_file{<file name>}.");
  msg_warning("The original contents of this file is destroyed.");
}

// ---------------------------------------------------------------------------
// Data-file formats.
// ---------------------------------------------------------------------------
void help_algebra_file_format() {
  msg_help_title("HELP: Algebra file format (Vorlan's *.alg, *.lat):");
  msg_help_text("line 1: number of elements.");
  msg_help_text("line 2: arity of operation.");
  msg_help_text("...  : values lexicographically, on separate lines.");
  msg_help_item("On input, the values can also be separated by spaces.");
  msg_help_text("WARNING: the tables get transposed on input.");
  msg_help_item("The operations are repeated until the end of the file.");
}

void help_vectorlist_file_format() {
  msg_help_title("HELP: Vectorlist file format (Vorlan's *.p1):");
  msg_help_text("line 1: <number of vectors>,<length of vectors>.");
  msg_help_text("line 2: empty.");
  msg_help_text("...   : vectors on separate lines.");
  msg_help_item("The components of the vectors are separated by `, '.");
}

void help_conlist_file_format() {
  msg_help_title("HELP: Congruence-list file format (Vorlan's *.con, *.pri):");
  msg_help_text("line 1: <length of vectors>,[<perm>].");
  msg_help_text("...   : congruences on separate lines.");
  msg_help_item("The components of the vectors are preceeded by `,'.");
  msg_help_text("Conforms to *.con file format of Vorlan Quessel's program.");
}

void help_type_file_format() {
  msg_help_title("HELP: Type file format (Vorlan's *.typ):");
  msg_help_text("line 1: <number of triplets>.");
  msg_help_text("line 2: empty.");
  msg_help_text("...   : triplets ,a,b,t on separate lines,");
  msg_help_text("        Ca-<Cb in the congruence lattice, and typ<Ca,Cb>=t");
}
