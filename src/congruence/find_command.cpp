// The command \find_congruence_number: the number of a given congruence in a
// congruence list, first match.
#include "congruence/congruence.h"

namespace {

// The list is read first because its vector length is handed to the read of the congruence. Each
// read that does not succeed ends the function with its own status.
StatusCode find_and_report(FILE* parameter_file, ConList& list, Partition& congruence) {
  StatusCode rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_conlist_argument(line, list, -1); },
      help_find_congruence_number);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_argument_line(
      parameter_file,
      [&](const char* line) { return read_congruence_argument(line, congruence, list.length); },
      help_find_congruence_number);
  if (rc != STATUS_SUCCESS) return rc;
  // A negative number means the congruence is absent. That is an answer like any other, so both
  // branches go on to report success.
  int32_t k = find_in_conlist(congruence.entries.data(), list);
  if (k < 0)
    msg_result("RESULT: The given congruence is not on the list.");
  else
    msg_result("RESULT: The given congruence is C%d.", k);
  return STATUS_SUCCESS;
}

}  // namespace

void help_find_congruence_number() {
  msg_help_title("HELP (\\find_congruence_number).");
  msg_help_text("Find a given congruence on a list.");
  help_arguments_item();
  msg_help_text("1: conlist file.");
  msg_help_text("2: congruence description.");
  help_answer_on_terminal();
}

StatusCode command_find_congruence_number(FILE* parameter_file) {
  msg_begin("Looking for a congruence number.");
  ConList list;
  Partition congruence;
  StatusCode rc = find_and_report(parameter_file, list, congruence);
  // Both arguments are freed before the status is tested, so a failed second read also gives back
  // the list loaded by the first. The closing section line is written on success alone.
  release_conlist(list);
  congruence.entries = std::vector<int32_t>();
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of looking for a congruence number.");
  return STATUS_SUCCESS;
}
