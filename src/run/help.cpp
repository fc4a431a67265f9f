// Help texts of the commands, of the argument lines and of the data-file formats.
//
// Every routine writes a fixed sequence of always-class lines (title, item, text),
// so help reaches the log file whenever it is open and the console or the host at
// any depth and verbosity. The texts are printf formats; only the argument-line
// routines take a value, the number of the parameter-file line just rejected.
#include <cstdlib>

#include "run/run.h"

namespace {

// The first line of every argument-line help: where the rejected line stands.
void rejected_line() { msg_help_text("Line %d of the current parameter file.", param_line_number); }

// Each command help prints this heading once, between its description and the numbered arguments.
// The numbers count lines after the command name: dispatch_command has already read that line, so
// argument 1 is the next line the handler finds.
void arguments_item() { msg_help_item("Description of arguments (on separate lines):"); }

// Ends the help of the commands whose argument list names no resulting file. A command that gains
// an output argument has to drop this call, or its help would contradict itself.
void answer_on_terminal() { msg_help_item("The answer is written to the terminal."); }

}  // namespace

// ---------------------------------------------------------------------------
// Commands.
// ---------------------------------------------------------------------------
void help_generate_subalgebra() {
  // The doubled backslash is C++ escaping; the reader sees a single one. The name is typed again
  // here instead of being taken from kCommands, so renaming a command means changing both places.
  // Because the texts are formats, a literal percent sign would have to be written twice.
  msg_help_title("HELP (\\generate_subalgebra).");
  msg_help_text("Generate a subuniverse in a subpower.");
  arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: generating vectors.");
  msg_help_text("3: resulting vectors (vectorlist file).");
}

void help_create_subproduct_algebra() {
  msg_help_title("HELP (\\create_subproduct_algebra).");
  msg_help_text("Create algebra from a subuniverse in a product.");
  arguments_item();
  msg_help_text("1:     vectors forming the subuniverse.");
  msg_help_text("2,...: component algebras.");
  msg_help_text("last : resulting algebra (algebra file).");
}

// Follows the argument order of help_create_subproduct_algebra, with congruences in place of
// algebras. The result is a congruence list holding one vector, so help_conlist_file_format
// describes its layout.
void help_product_congruence() {
  msg_help_title("HELP (\\product_congruence).");
  msg_help_text("Compute the product of congruences.");
  arguments_item();
  msg_help_text("1:     vectors forming the subuniverse.");
  msg_help_text("2,...: component congruences.");
  msg_help_text("last : resulting congruence (conlist file with one vector).");
}

void help_find_congruence_number() {
  msg_help_title("HELP (\\find_congruence_number).");
  msg_help_text("Find a given congruence on a list.");
  arguments_item();
  msg_help_text("1: conlist file.");
  msg_help_text("2: congruence description.");
  answer_on_terminal();
}

void help_create_direct_product() {
  msg_help_title("HELP (\\create_direct_product).");
  msg_help_text("Create and store the direct product of algebras.");
  arguments_item();
  msg_help_text("1:      number of components.");
  msg_help_text("2,... : component algebras.");
  msg_help_text("last-1: resulting algebra (algebra file).");
  msg_help_text("last  : resulting universe (vectorlist file).");
}

void help_create_factor_algebra() {
  msg_help_title("HELP (\\create_factor_algebra).");
  msg_help_text("Create the factor F=A/cong.");
  arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence `cong'.");
  msg_help_text("3: resulting algebra F (algebra file).");
}

void help_generate_congruence() {
  msg_help_title("HELP (\\generate_congruence).");
  msg_help_text("Generate a congruence from a set of pairs.");
  arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: pairs from 'B'.");
  // The three leading spaces come on top of the three that the text kind prints itself. They put
  // this line under the words of argument 2, so it reads as a continuation and not as another
  // argument.
  msg_help_text("   Formally this is a vector file, with vectors of length 2.");
  msg_help_text("3: resulting congruence (conlist file with only one vector).");
}

void help_compute_congruence_lattice() {
  msg_help_title("HELP (\\compute_congruence_lattice).");
  msg_help_text("Compute all congruences of an algebra.");
  arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: resulting congruence lattice.");
  msg_help_text("3: resulting list of all congruences.");
  msg_help_text("4: resulting list of principal congruences.");
  msg_help_text("5: resulting list of meet-irred congruences.");
  // The item mark separates this remark from the numbered arguments. It covers the lists of
  // arguments 3 to 5, while the next line covers the lattice of argument 2, which uses the algebra
  // layout with join and meet as its operations.
  msg_help_item("The conlists are in Vorlan's *.pri(n)=*.con format.");
  msg_help_text("The lattice is in Vorlan's *.alg format (L, join, meet).");
}

void help_compute_R() {
  msg_help_title("HELP (\\compute_R(L,R)).");
  msg_help_text("Compute the relation R(L,R) mod a congruence.");
  msg_help_text("This is the set of all pairs (a,b) for which");
  msg_help_text("there exists an L,R-matrix (a,b,c,d) with (a,d) in cong.");
  arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: binary relation `left'.");
  msg_help_text("3: binary relation `right'.");
  msg_help_text("4: congruence `cong'.");
  msg_help_text("5: resulting list of pairs in R(L,R).");
  // A pair is a vector of length 2, so the result has the file form that help_bin_rel_argument
  // names for a binary relation.
  msg_help_item("The result is formally a vectorlist file.");
  msg_help_text("The details of generation are written to the log file.");
}

// One routine serves four commands: the switch prints the title and the condition being checked,
// and the shared tail prints the arguments, which are the same for all four. The selector takes
// the same constants that kCommands passes to command_centrality, so a new variant needs a case
// here as well as a table entry.
void help_centrality(int32_t selector) {
  switch (selector) {
    case CENTRALITY_PLAIN:
      msg_help_title("HELP (\\centrality).");
      msg_help_text("The relation C(left, right; cong) is checked.");
      msg_help_text("(if the top edge of a left-right rectangle is in cong,");
      msg_help_text("then the bottom edge must also be in cong).");
      break;
    case CENTRALITY_WEAK:
      msg_help_title("HELP (\\weak_centrality).");
      msg_help_text("The relation CW(left, right; cong) is checked.");
      msg_help_text("(if any three vertices of a left-right rectangle are in cong,");
      msg_help_text("then all four vertices must be in cong).");
      break;
    case CENTRALITY_STRONG:
      msg_help_title("HELP (\\strong_centrality).");
      msg_help_text("The relation C*(left, right; cong) is checked.");
      // Strong centrality is the conjunction of the plain and the rectangular condition, so this
      // text relies on the definitions printed by those two cases and has to stay in step with
      // them.
      msg_help_text("(C(left, right; cong) and CR(left, right; cong)).");
      break;
    case CENTRALITY_RECTANGULAR:
      msg_help_title("HELP (\\rectangular_centrality).");
      msg_help_text("The rectangularity CR(left, right; cong) is checked.");
      msg_help_text("(if a diagonal of a left-right rectangle is in cong,");
      msg_help_text("then all four vertices must be in cong).");
      break;
    default:
      // Only the four centrality commands call this; anything else is a bug in the
      // command table, and there is no sensible help to print for it.
      msg_error("Internal error: invalid centr value.");
      // Ends the whole process with status 1, not just the command: run_handler catches only
      // std::bad_alloc, and exit does not return to it. Open C streams are flushed on the way, so
      // the message above is not left in a buffer.
      std::exit(1);
  }
  arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: binary relation `left'.");
  msg_help_text("3: binary relation `right'.");
  msg_help_text("4: congruence `cong', OR");
  msg_help_text("        congruence-list for `cong'.");
  // With a list the check is repeated per element and ends at the first failure, so elements
  // behind a failing one are not reported on.
  msg_help_text("   If a list is given, all of its elements are checked,");
  msg_help_text("   and the program stops at the first failure.");
  answer_on_terminal();
}

void help_compute_min_sets() {
  msg_help_title("HELP (\\compute_min_sets).");
  msg_help_text("Compute all <alpha,beta>-minimal sets");
  msg_help_text("(if <alpha,beta> is not tame, we may not get all).");
  arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence `alpha'.");
  msg_help_text("3: congruence `beta'.");
  msg_help_text("4: resulting sets (in a vectorlist file).");
}

// The idempotent polynomials are a subset of the first list, so they appear in both output files.
void help_unary_polynomials() {
  msg_help_title("HELP (\\unary_polynomials).");
  msg_help_text("Compute all, and all idempotent, unary polynomials.");
  arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: resulting list of unary polynomials.");
  msg_help_text("3: resulting list of idempotent unary polynomials.");
  msg_help_item("These are in vectorlist format (like Vorlan's *.p1).");
}

void help_compute_type() {
  msg_help_title("HELP (\\compute_type).");
  msg_help_text("Compute the type of the quotient <alpha,beta>");
  msg_help_text("(if <alpha,beta> is not tame, one can get nonsense results).");
  arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence `alpha'.");
  msg_help_text("3: congruence `beta'.");
  answer_on_terminal();
}

void help_label_congruence_lattice() {
  msg_help_title("HELP (\\label_congruence_lattice).");
  msg_help_text("Compute the types of all prime quotients.");
  arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence lattice of A.");
  msg_help_text("   WARNING: it is not checked if this is indeed Con(A)!");
  // The text runs on into the next line. A triplet ,0,1,3 would say that C1 covers C0 and that
  // typ<C0,C1> is 3; help_type_file_format gives the layout of the whole file.
  msg_help_text("3: resulting labels (a type file, that is, triplets ,a,b,t");
  msg_help_text("   where Ca-<Cb, and typ<Ca,Cb>=t).");
}

// R(T,T) is the relation of help_compute_R with T on both sides. It is listed as an input, so it
// has to exist before this command is run.
void help_find_wexl_germ() {
  msg_help_title("HELP (\\find_wexl_germ).");
  msg_help_text("Find wexl germs with respect to a tolerance.");
  arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: the tolerance T.");
  msg_help_text("3: the tolerance R(T,T).");
  answer_on_terminal();
}

// ---------------------------------------------------------------------------
// Argument lines.
// ---------------------------------------------------------------------------
void help_algebra_description() {
  // The location comes before the title and shows param_line_number as it stands at the call. Help
  // must therefore be printed before the number moves on, or it would point at a different line.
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

// Explains what goes between the braces of help_congruence_description. The zero congruence, for
// example, is written in full as \congruence{\zero_congruence{}}.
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

// The second form nests a complete congruence description, so a full line can be three levels
// deep: \bin_rel{\congruence{\one_congruence{}}}.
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
  // A warning belongs to the same always class as the help lines, so it reaches the same channels
  // and stays in order with them; just its prefix differs.
  msg_warning("The original contents of this file is destroyed.");
}

// ---------------------------------------------------------------------------
// Data-file formats.
// ---------------------------------------------------------------------------
void help_algebra_file_format() {
  // The format helps skip rejected_line because they describe data files, while param_line_number
  // counts lines of the parameter file.
  msg_help_title("HELP: Algebra file format (Vorlan's *.alg, *.lat):");
  msg_help_text("line 1: number of elements.");
  msg_help_text("line 2: arity of operation.");
  // A table holds one value per argument tuple: 3 elements and arity 2 give 9 values, the last
  // argument changing fastest.
  msg_help_text("...  : values lexicographically, on separate lines.");
  msg_help_item("On input, the values can also be separated by spaces.");
  msg_help_text("WARNING: the tables get transposed on input.");
  // The file states no number of operations; after one table comes the arity of the next, until
  // the input ends.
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

// The header counts triplets, one for each labelled prime quotient, and a and b are positions in
// the congruence list, not elements of the algebra.
void help_type_file_format() {
  msg_help_title("HELP: Type file format (Vorlan's *.typ):");
  msg_help_text("line 1: <number of triplets>.");
  msg_help_text("line 2: empty.");
  msg_help_text("...   : triplets ,a,b,t on separate lines,");
  msg_help_text("        Ca-<Cb in the congruence lattice, and typ<Ca,Cb>=t");
}
