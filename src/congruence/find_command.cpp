// The command \find_congruence_number: the number of a given congruence in a
// congruence list, first match.
#include "congruence/congruence.h"

namespace {

StatusCode find_and_report(FILE* parameter_file, ConList& list, Partition& congruence) {
  StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_conlist_argument(line_buffer, list, -1);
  if (rc != STATUS_SUCCESS) {
    if (rc != STATUS_INTERRUPTED) help_find_congruence_number();
    return rc;
  }
  rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_congruence_argument(line_buffer, congruence, list.length);
  if (rc != STATUS_SUCCESS) {
    if (rc != STATUS_INTERRUPTED) help_find_congruence_number();
    return rc;
  }
  int32_t k = find_in_conlist(congruence.entries.data(), list);
  if (k < 0)
    msg_result("RESULT: The given congruence is not on the list.");
  else
    msg_result("RESULT: The given congruence is C%d.", k);
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode command_find_congruence_number(FILE* parameter_file) {
  msg_begin("Looking for a congruence number.");
  ConList list;
  Partition congruence;
  StatusCode rc = find_and_report(parameter_file, list, congruence);
  release_conlist(list);
  congruence.entries = std::vector<int32_t>();
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of looking for a congruence number.");
  return STATUS_SUCCESS;
}
