// Handlers of the commands of this module that are not built yet: each reports
// one error line and fails, so a parameter file that names one ends on error.
#include "congruence/congruence.h"

StatusCode command_generate_congruence(FILE*) {
  msg_error("The command \\generate_congruence is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_compute_congruence_lattice(FILE*) {
  msg_error("The command \\compute_congruence_lattice is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_find_congruence_number(FILE*) {
  msg_error("The command \\find_congruence_number is not built yet.");
  return STATUS_FAILURE;
}

