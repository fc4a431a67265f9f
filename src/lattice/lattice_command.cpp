// The command \compute_congruence_lattice: all congruences of an algebra, the
// lattice they form (as an algebra with join and meet), and the lists of all,
// principal and meet-irreducible congruences.
#include "lattice/lattice_internal.h"

using namespace lattice_internal;

namespace {

struct OutputNames {
  char lattice[OUTPUT_NAME_SIZE] = {0};
  char all[OUTPUT_NAME_SIZE] = {0};
  char principal[OUTPUT_NAME_SIZE] = {0};
  char meet_irreducible[OUTPUT_NAME_SIZE] = {0};
};

// Argument lines 2 to 5. -1, or the status (already reported).
StatusCode read_output_names(FILE* parameter_file, OutputNames& names) {
  // The lattice name is read apart from the other three because its help describes the algebra
  // file format, while theirs describes the conlist format.
  StatusCode rc = read_argument_line(
      parameter_file,
      [&names](const char* line) { return read_output_file_argument(line, names.lattice); },
      [] {
        help_compute_congruence_lattice();
        help_algebra_file_format();
      });
  for (char* name : {names.all, names.principal, names.meet_irreducible}) {
    if (rc != STATUS_SUCCESS) return rc;
    rc = read_argument_line(
        parameter_file, [name](const char* line) { return read_output_file_argument(line, name); },
        [] {
          help_compute_congruence_lattice();
          help_conlist_file_format();
        });
  }
  return rc;
}

// Runs the steps in a fixed order, since `all` and `representation` are filled by one step and
// read by later ones. The first status other than success ends the run, and files written before
// it stay.
StatusCode compute_and_write(const Algebra& algebra, const OutputNames& names, Algebra& lattice,
                             ConList& all, ConList& meet_irreducible) {
  StatusCode rc = all_principal_congruences(algebra, all);
  if (rc != STATUS_SUCCESS) return rc;
  // Written now because the closure below appends the joins to this same list; later it would no
  // longer hold just the principal congruences.
  rc = write_conlist(names.principal, all);
  if (rc != STATUS_SUCCESS) return rc;
  JoinLattice representation;
  bool compact = false;
  rc = close_under_joins_with(algebra, &lattice, all, true, &representation, &compact);
  if (rc != STATUS_SUCCESS) return rc;
  rc = write_conlist(names.all, all);
  if (rc != STATUS_SUCCESS) return rc;
  // The lattice comes either as the compact representation or as operation tables. With neither,
  // no lattice file is written, yet the lists still are.
  if (compact) {
    rc = write_compact_lattice(names.lattice, representation, all.count);
    if (rc != STATUS_SUCCESS) return rc;
  } else if (!lattice.operations.empty()) {
    rc = write_lattice(names.lattice, lattice);
    if (rc != STATUS_SUCCESS) return rc;
  }
  // The tables are not needed past this point and can be large: 1000 congruences make 1,000,000
  // entries each for join and meet.
  release_operations(lattice);
  rc = meet_irreducibles_with(all, representation, meet_irreducible);
  if (rc != STATUS_SUCCESS) return rc;
  return write_conlist(names.meet_irreducible, meet_irreducible);
}

}  // namespace

void help_compute_congruence_lattice() {
  // The numbers in this text are the argument lines, so they must follow the reading order in the
  // handler and read_output_names.
  msg_help_title("HELP (\\compute_congruence_lattice).");
  msg_help_text("Compute all congruences of an algebra.");
  help_arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: resulting congruence lattice.");
  msg_help_text("3: resulting list of all congruences.");
  msg_help_text("4: resulting list of principal congruences.");
  msg_help_text("5: resulting list of meet-irred congruences.");
  msg_help_item("The conlists are in Vorlan's *.pri(n)=*.con format.");
  msg_help_text("The lattice is in Vorlan's *.alg format (L, join, meet).");
}

StatusCode command_compute_congruence_lattice(FILE* parameter_file) {
  msg_begin("Computing a congruence lattice.");
  Algebra algebra;
  Algebra lattice;
  ConList all;
  ConList meet_irreducible;
  OutputNames names;
  StatusCode rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_algebra_argument(line, algebra); },
      help_compute_congruence_lattice);
  if (rc == STATUS_SUCCESS) rc = read_output_names(parameter_file, names);
  if (rc == STATUS_SUCCESS) rc = compute_and_write(algebra, names, lattice, all, meet_irreducible);
  // Reached on success and failure alike. After a full run the lattice's operations are already
  // released; the call below covers the early returns.
  release_operations(algebra);
  release_operations(lattice);
  release_conlist(all);
  release_conlist(meet_irreducible);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of computing a congruence lattice.");
  return STATUS_SUCCESS;
}
