// Argument lines shared by the construction commands: the next line, the universe
// line and the output line (see command_lines.h).
#include "construct/command_lines.h"

StatusCode next_argument_line(FILE* parameter_file) {
  if (read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode read_universe_line(FILE* parameter_file, VectorList& universe, void (*help)()) {
  if (next_argument_line(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  const StatusCode rc = read_vector_list_argument(line_buffer, universe, UNIVERSE_ENTRY_BOUND);
  if (rc == STATUS_INTERRUPTED) return rc;
  if (rc != STATUS_SUCCESS) {
    help();
    return STATUS_FAILURE;
  }
  if (universe.length > MAX_COMPONENTS) {
    msg_error("Illegal number %d of components (should be at most %d).", universe.length,
              MAX_COMPONENTS);
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode read_output_line(FILE* parameter_file, char* name, const char* notice, int32_t k,
                            void (*help)(), void (*format_help)()) {
  if (next_argument_line(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  if (read_output_file_argument(line_buffer, name) != STATUS_SUCCESS) {
    msg_notice(notice, k);
    help();
    format_help();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}
