// Handlers of the commands of this module that are not built yet: each reports
// one error line and fails, so a parameter file that names one ends on error.
#include "commutator/commutator.h"

StatusCode command_compute_R(FILE*) {
  msg_error("The command \\compute_R(L,R) is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_find_wexl_germ(FILE*) {
  msg_error("The command \\find_wexl_germ is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_centrality(FILE*, int32_t) {
  msg_error("The centrality commands are not built yet.");
  return STATUS_FAILURE;
}
