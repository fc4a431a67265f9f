// The command \create_factor_algebra: read the algebra, the congruence and the
// output file, build the factor algebra and write it.
//
// A failure returns the status of the step that reported it; the closing line is
// written only on success. The records are owned by locals, so every path releases
// what it loaded.
#include "construct/construct.h"

namespace {

// The body of \create_factor_algebra after its section line; the status to return.
StatusCode create_factor_algebra(FILE* parameter_file) {
  Algebra algebra;
  StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_algebra_argument(line_buffer, algebra);
  if (rc != STATUS_SUCCESS) {
    if (rc != STATUS_INTERRUPTED) help_create_factor_algebra();
    return rc;
  }
  Partition theta;
  rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_congruence_argument(line_buffer, theta, algebra.size);
  if (rc != STATUS_SUCCESS) {
    if (rc != STATUS_INTERRUPTED) help_create_factor_algebra();
    return rc;
  }
  char output_name[OUTPUT_NAME_SIZE];
  rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_output_file_argument(line_buffer, output_name);
  if (rc != STATUS_SUCCESS) {
    help_create_factor_algebra();
    help_algebra_file_format();
    return rc;
  }
  Algebra factor;
  rc = build_factor_algebra(algebra, theta.entries.data(), factor);
  if (rc != STATUS_SUCCESS) return rc;
  return write_algebra(output_name, factor);
}

}  // namespace

StatusCode command_create_factor_algebra(FILE* parameter_file) {
  msg_begin("Creating factor algebra.");
  StatusCode rc = create_factor_algebra(parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of creating factor algebra.");
  return STATUS_SUCCESS;
}
