// Handlers of the commands of this module that are not built yet: each reports
// one error line and fails, so a parameter file that names one ends on error.
#include "tct/tct.h"

StatusCode command_unary_polynomials(FILE*) {
  msg_error("The command \\unary_polynomials is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_compute_min_sets(FILE*) {
  msg_error("The command \\compute_min_sets is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_compute_type(FILE*) {
  msg_error("The command \\compute_type is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_label_congruence_lattice(FILE*) {
  msg_error("The command \\label_congruence_lattice is not built yet.");
  return STATUS_FAILURE;
}

