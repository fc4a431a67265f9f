// Handlers of the commands of this module that are not built yet: each reports
// one error line and fails, so a parameter file that names one ends on error.
#include "construct/construct.h"

StatusCode command_create_direct_product(FILE*) {
  msg_error("The command \\create_direct_product is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_create_subproduct_algebra(FILE*) {
  msg_error("The command \\create_subproduct_algebra is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_create_factor_algebra(FILE*) {
  msg_error("The command \\create_factor_algebra is not built yet.");
  return STATUS_FAILURE;
}

StatusCode command_product_congruence(FILE*) {
  msg_error("The command \\product_congruence is not built yet.");
  return STATUS_FAILURE;
}

