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
  StatusCode rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_algebra_argument(line, algebra); },
      help_create_factor_algebra);
  if (rc != STATUS_SUCCESS) return rc;
  Partition theta;
  rc = read_argument_line(
      parameter_file,
      [&](const char* line) { return read_congruence_argument(line, theta, algebra.size); },
      help_create_factor_algebra);
  if (rc != STATUS_SUCCESS) return rc;
  char output_name[OUTPUT_NAME_SIZE];
  rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_output_file_argument(line, output_name); },
      [] {
        help_create_factor_algebra();
        help_algebra_file_format();
      });
  if (rc != STATUS_SUCCESS) return rc;
  Algebra factor;
  rc = build_factor_algebra(algebra, theta.entries.data(), factor);
  if (rc != STATUS_SUCCESS) return rc;
  return write_algebra(output_name, factor);
}

}  // namespace

void help_create_factor_algebra() {
  msg_help_title("HELP (\\create_factor_algebra).");
  msg_help_text("Create the factor F=A/cong.");
  help_arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence `cong'.");
  msg_help_text("3: resulting algebra F (algebra file).");
}

StatusCode command_create_factor_algebra(FILE* parameter_file) {
  msg_begin("Creating factor algebra.");
  StatusCode rc = create_factor_algebra(parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of creating factor algebra.");
  return STATUS_SUCCESS;
}
