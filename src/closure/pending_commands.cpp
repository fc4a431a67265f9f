// Handlers of the commands of this module that are not built yet: each reports
// one error line and fails, so a parameter file that names one ends on error.
#include "closure/closure.h"

StatusCode command_generate_subalgebra(FILE*) {
  msg_error("The command \\generate_subalgebra is not built yet.");
  return STATUS_FAILURE;
}

