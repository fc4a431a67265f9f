// The command \generate_congruence: reads an algebra and a file of pairs, and
// writes the congruence they generate as a one-row congruence-list file.
#include <new>

#include "congruence/congruence.h"

namespace {

// Reads the three argument lines; -1 with everything loaded, else the status
// (already reported). The caller releases `algebra` and `pairs` either way.
StatusCode read_arguments(FILE* parameter_file, Algebra& algebra, VectorList& pairs,
                          char* output_name) {
  StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_algebra_argument(line_buffer, algebra);
  if (rc != STATUS_SUCCESS) {
    if (rc != STATUS_INTERRUPTED) help_generate_congruence();
    return rc;
  }
  rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_vector_list_argument(line_buffer, pairs, algebra.size);
  if (rc != STATUS_SUCCESS) {
    if (rc != STATUS_INTERRUPTED) help_generate_congruence();
    return rc;
  }
  if (pairs.length != 2) {
    msg_error("The length of vectors in the `pairs' file must be 2, %d is illegal.", pairs.length);
    help_generate_congruence();
    return STATUS_FAILURE;
  }
  rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_output_file_argument(line_buffer, output_name);
  if (rc != STATUS_SUCCESS) {
    help_generate_congruence();
    help_conlist_file_format();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode generate_and_write(const Algebra& algebra, VectorList& pairs, const char* output_name) {
  ConList result;
  try {
    result.data.reserve(static_cast<size_t>(algebra.size));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to point to congruence.");
    help_generate_congruence();
    return STATUS_FAILURE;
  }
  StatusCode rc = generate_congruence(algebra, pairs, result.data);
  if (rc != STATUS_SUCCESS) return rc;
  result.count = 1;
  result.length = algebra.size;
  rc = write_conlist(output_name, result);
  release_conlist(result);
  return rc;
}

}  // namespace

StatusCode command_generate_congruence(FILE* parameter_file) {
  msg_begin("Generating a congruence.");
  Algebra algebra;
  VectorList pairs;
  char output_name[OUTPUT_NAME_SIZE] = {0};
  StatusCode rc = read_arguments(parameter_file, algebra, pairs, output_name);
  if (rc == STATUS_SUCCESS) rc = generate_and_write(algebra, pairs, output_name);
  release_operations(algebra);
  release_vectors(pairs);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of generating a congruence.");
  return STATUS_SUCCESS;
}
