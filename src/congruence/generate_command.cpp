// The command \generate_congruence: reads an algebra and a file of pairs, and
// writes the congruence they generate as a one-row congruence-list file.
#include <new>

#include "congruence/congruence.h"

namespace {

// Reads the three argument lines; -1 with everything loaded, else the status
// (already reported). The caller releases `algebra` and `pairs` either way.
StatusCode read_arguments(FILE* parameter_file, Algebra& algebra, VectorList& pairs,
                          char* output_name) {
  // The algebra comes first because its size is passed on to the read of the pairs.
  StatusCode rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_algebra_argument(line, algebra); },
      help_generate_congruence);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_argument_line(
      parameter_file,
      [&](const char* line) { return read_vector_list_argument(line, pairs, algebra.size); },
      help_generate_congruence);
  if (rc != STATUS_SUCCESS) return rc;
  // Congruence generation takes the entries two at a time, pair p at 2p and 2p + 1, so vectors of
  // another length would be cut into wrong pairs. The length is known only once the file has been
  // loaded.
  if (pairs.length != 2) {
    msg_error("The length of vectors in the `pairs' file must be 2, %d is illegal.", pairs.length);
    help_generate_congruence();
    return STATUS_FAILURE;
  }
  // A problem with the output argument prints the format of congruence-list files after the usual
  // help.
  return read_argument_line(
      parameter_file, [&](const char* line) { return read_output_file_argument(line, output_name); },
      [] {
        help_generate_congruence();
        help_conlist_file_format();
      });
}

StatusCode generate_and_write(const Algebra& algebra, VectorList& pairs, const char* output_name) {
  ConList result;
  try {
    // Room for the single row is taken before generation, so the later resize to n entries needs
    // no new allocation and a shortage shows up here, with this command's own message and help.
    result.data.reserve(static_cast<size_t>(algebra.size));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to point to congruence.");
    help_generate_congruence();
    return STATUS_FAILURE;
  }
  StatusCode rc = generate_congruence(algebra, pairs, result.data);
  if (rc != STATUS_SUCCESS) return rc;
  // Generation fills only the bare entries; count and length make them a one-row list and must be
  // set before writing. For an algebra of size 4, Cg(0,1) = 0 0 2 3 would be stored with count 1
  // and length 4.
  result.count = 1;
  result.length = algebra.size;
  rc = write_conlist(output_name, result);
  release_conlist(result);
  return rc;
}

}  // namespace

void help_generate_congruence() {
  msg_help_title("HELP (\\generate_congruence).");
  msg_help_text("Generate a congruence from a set of pairs.");
  help_arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: pairs from 'B'.");
  msg_help_text("   Formally this is a vector file, with vectors of length 2.");
  msg_help_text("3: resulting congruence (conlist file with only one vector).");
}

StatusCode command_generate_congruence(FILE* parameter_file) {
  msg_begin("Generating a congruence.");
  Algebra algebra;
  VectorList pairs;
  char output_name[OUTPUT_NAME_SIZE] = {0};
  StatusCode rc = read_arguments(parameter_file, algebra, pairs, output_name);
  if (rc == STATUS_SUCCESS) rc = generate_and_write(algebra, pairs, output_name);
  // Reached on every path, also when only part of the arguments was loaded.
  release_operations(algebra);
  release_vectors(pairs);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of generating a congruence.");
  return STATUS_SUCCESS;
}
