// The project run: opens the three project files, executes the command blocks of
// the parameter file in order, stops at the first block that fails, and reports how
// the calculation ended.
//
// Between runs no project file is open: run_project closes the log and results
// files after its final message and sets them back to null, so a host can run
// again in the same process.
//
// A run holds an advisory lock on its parameter file from before the log is
// emptied until its files are closed, so a second run of the same project (from
// this process or another) is refused before it touches anything. The kernel
// drops the lock with the process, so a killed run never blocks the next one.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/app.h"
#include "data/block_files.h"

namespace {

// A descriptor of the parameter file that holds the run's lock, or -1.
int project_lock = -1;

void unlock_project() {
  if (project_lock >= 0) close(project_lock);
  project_lock = -1;
}

// Takes the lock on the open parameter file. False when another run holds it; a
// file system that cannot lock at all is run without the lock.
bool lock_project(FILE* parameter_file) {
  unlock_project();  // a lock left by open_project_files without run_project
  int fd = fcntl(fileno(parameter_file), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    return error != EWOULDBLOCK;
  }
  project_lock = fd;
  return true;
}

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
    // A signal stops the run before its next block, also where no computation
    // would test the flag again.
    if (stop_signals_received() > 0) return STATUS_INTERRUPTED;
    StatusCode rc = read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file);
    if (rc != STATUS_SUCCESS) return rc;
    first_block = false;
    if (strcmp(line_buffer, "\\begin_command") != 0) {
      msg_error("Missing \\begin_command.");
      help_parameter_file();
      return STATUS_FAILURE;
    }
    begin_block_files();
    rc = dispatch_command(parameter_file);
    end_block_files();
    if (rc != STATUS_SUCCESS) return rc;
    rc = read_block_end(parameter_file);
    if (rc != STATUS_SUCCESS) return rc;
  }
}

// Writes the final message. A run that lost lines of its log or results ends on
// error whatever its blocks did; should the final message itself not reach the
// log, the console hears that too.
void finish_final_message(StatusCode& result) {
  if (project_file_failed() && result == STATUS_SUCCESS) result = STATUS_FAILURE;
  if (result == STATUS_INTERRUPTED) {
    msg_error("Calculation interrupted.\n");
  } else if (result == STATUS_SUCCESS) {
    msg_step("Calculation terminated succesfully.\n");
  } else {
    msg_error("Calculation terminated on error.\n");
  }
  if (!close_project_file(log_file) && result == STATUS_SUCCESS) {
    result = STATUS_FAILURE;
    msg_error("Calculation terminated on error.\n");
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
  if (!lock_project(par)) {
    fclose(par);
    msg_error("Project `%s' is running already: another run holds its parameter file `%s'.",
              project_name, line_buffer);
    return STATUS_FAILURE;
  }
  build_file_name(project_name, ".log");
  log_file = fopen(line_buffer, "w");
  if (log_file == nullptr) {
    fclose(par);
    unlock_project();
    msg_error("Cannot open log file `%s' for writing.", line_buffer);
    help_usage();
    return STATUS_FAILURE;
  }
  build_file_name(project_name, ".dat");
  results_file = fopen(line_buffer, "a");
  if (results_file == nullptr) {
    fclose(par);
    unlock_project();
    msg_error("Cannot open file `%s' to append the results to.", line_buffer);
    help_usage();
    close_if_open(log_file);
    return STATUS_FAILURE;
  }
  parameter_file = par;
  reset_project_file_errors();
  note_project_file(ProjectFile::kParameter, par);
  note_project_file(ProjectFile::kLog, log_file);
  note_project_file(ProjectFile::kResults, results_file);
  return STATUS_SUCCESS;
}

StatusCode run_project(const char* project_name) {
  FILE* parameter_file = nullptr;
  if (open_project_files(project_name, parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  param_line_number = 0;
  StatusCode result = run_blocks(parameter_file);
  fclose(parameter_file);
  // A signal that came after the last computation that tests the flag still
  // ends the run as interrupted: what it asked for may not be complete.
  if (result == STATUS_SUCCESS && stop_signals_received() > 0) result = STATUS_INTERRUPTED;
  if (result == STATUS_INTERRUPTED) remove_temporary_files();

  // The final message goes to the log only, so the results file is done here.
  finish_project_file(log_file, true);
  finish_project_file(results_file, true);
  close_project_file(results_file);
  finish_final_message(result);
  forget_project_files();
  unlock_project();
  return result;
}
