// Argument lines shared by the construction commands: the universe line and the
// output line (see command_lines.h).
#include "construct/command_lines.h"

StatusCode read_universe_line(FILE* parameter_file, VectorList& universe, void (*help)()) {
  const StatusCode rc = read_argument_line(
      parameter_file,
      [&](const char* line) {
        return read_vector_list_argument(line, universe, UNIVERSE_ENTRY_BOUND);
      },
      help);
  if (rc != STATUS_SUCCESS) return rc;
  // Reached only after a successful read, so this refusal prints its message without the help, and
  // `universe` keeps what was read: length 199 passes, 200 fails.
  if (universe.length > MAX_COMPONENTS) {
    msg_error("Illegal number %d of components (should be at most %d).", universe.length,
              MAX_COMPONENTS);
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode read_output_line(FILE* parameter_file, char* name, const char* notice, int32_t k,
                            void (*help)(), void (*format_help)()) {
  // `name` is captured as a pointer, so the reader gets the caller's own buffer; the second lambda
  // refers to this call's parameters and must not outlive it.
  return read_argument_line(
      parameter_file, [name](const char* line) { return read_output_file_argument(line, name); },
      [&] {
        msg_notice(notice, k);
        help();
        format_help();
      });
}
