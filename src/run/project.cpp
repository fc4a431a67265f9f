// The project run: opens the three project files, executes the command blocks of
// the parameter file in order, stops at the first block that fails, and reports how
// the calculation ended.
//
// Between runs no project file is open: run_project closes the log and results
// files after its final message and sets them back to null, so a host can run
// again in the same process.
#include <cstring>

#include "run/run.h"

namespace {

void close_if_open(FILE*& file) {
  if (file != nullptr) fclose(file);
  file = nullptr;
}

// Puts project name and extension into line_buffer; the length was checked.
void build_file_name(const char* project_name, const char* extension) {
  snprintf(line_buffer, LINE_BUFFER_SIZE, "%s%s", project_name, extension);
}

// Reads the line that must close a block; -1 when it is "\end_command".
StatusCode read_block_end(FILE* parameter_file) {
  if (read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  if (strcmp(line_buffer, "\\end_command") != 0) {
    msg_error("Missing \\end_command.");
    help_parameter_file();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Runs the blocks one after another; the result of the first one that fails, -1
// when the file ends after a complete block (or holds nothing at all).
StatusCode run_blocks(FILE* parameter_file) {
  bool first_block = true;
  while (true) {
    message_depth = 0;
    if (param_at_end(parameter_file) == YES) {
      if (first_block) msg_error("Empty parameter file?");
      return STATUS_SUCCESS;
    }
    StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
    if (rc != STATUS_SUCCESS) return rc;
    first_block = false;
    if (strcmp(line_buffer, "\\begin_command") != 0) {
      msg_error("Missing \\begin_command.");
      help_parameter_file();
      return STATUS_FAILURE;
    }
    rc = dispatch_command(parameter_file);
    if (rc != STATUS_SUCCESS) return rc;
    rc = read_block_end(parameter_file);
    if (rc != STATUS_SUCCESS) return rc;
  }
}

}  // namespace

StatusCode open_project_files(const char* project_name, FILE*& parameter_file) {
  parameter_file = nullptr;
  if (strlen(project_name) > static_cast<size_t>(MAX_PROJECT_NAME_LENGTH)) {
    msg_error("The project name is too long: at most %d characters are allowed.",
              MAX_PROJECT_NAME_LENGTH);
    help_usage();
    return STATUS_FAILURE;
  }
  build_file_name(project_name, ".par");
  FILE* par = fopen(line_buffer, "r");
  if (par == nullptr) {
    msg_error("Cannot open parameter file `%s'.", line_buffer);
    help_usage();
    return STATUS_FAILURE;
  }
  build_file_name(project_name, ".log");
  log_file = fopen(line_buffer, "w");
  if (log_file == nullptr) {
    fclose(par);
    msg_error("Cannot open log file `%s' for writing.", line_buffer);
    help_usage();
    return STATUS_FAILURE;
  }
  build_file_name(project_name, ".dat");
  results_file = fopen(line_buffer, "a");
  if (results_file == nullptr) {
    fclose(par);
    msg_error("Cannot open file `%s' to append the results to.", line_buffer);
    help_usage();
    close_if_open(log_file);
    return STATUS_FAILURE;
  }
  parameter_file = par;
  return STATUS_SUCCESS;
}

StatusCode run_project(const char* project_name) {
  FILE* parameter_file = nullptr;
  if (open_project_files(project_name, parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  param_line_number = 0;
  StatusCode result = run_blocks(parameter_file);
  fclose(parameter_file);

  fputc('\n', log_file);
  fputc('\n', results_file);
  fflush(log_file);
  fflush(results_file);
  if (result == STATUS_INTERRUPTED) {
    msg_error("Calculation interrupted.\n");
  } else if (result == STATUS_SUCCESS) {
    msg_step("Calculation terminated succesfully.\n");
  } else {
    msg_error("Calculation terminated on error.\n");
  }
  close_if_open(log_file);
  close_if_open(results_file);
  return result;
}
