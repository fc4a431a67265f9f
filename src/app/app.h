// The application layer: the command table and its dispatcher, the project run,
// and the start-up texts (banner, usage, parameter-file help, list of commands).
//
// This is the one module that knows every command. Everything below it (run,
// data, closure, congruence, lattice, construct, commutator, tct) is reached from
// here and never reaches back; the console program (main.cpp) and the Java
// bridge (src/host) run projects through run_project.
#pragma once

#include <cstdio>
#include <span>

#include "run/run.h"

// One command: its name line, its handler (run with the parameter file at the
// first argument line; -1 or the failure code, already reported) and its help.
struct CommandEntry {
  const char* name;
  StatusCode (*handler)(FILE* parameter_file);
  void (*help)();
};

// Every command, in the order of the printed list of commands.
std::span<const CommandEntry> command_table();

// Reads the command-name line and runs its handler; the handler's result or -2.
[[nodiscard]] StatusCode dispatch_command(FILE* parameter_file);

// ---------------------------------------------------------------------------
// Project run.
// ---------------------------------------------------------------------------
// The longest project name: with ".par" and the NUL it fills line_buffer.
constexpr int MAX_PROJECT_NAME_LENGTH = LINE_BUFFER_SIZE - 5;

// Opens <name>.par for reading, empties <name>.log and opens <name>.dat for
// appending; sets log_file and results_file. -1 with the parameter file in
// `parameter_file`, or -2 after reporting (a name longer than
// MAX_PROJECT_NAME_LENGTH is refused before any file is touched); on -2 no file is
// left open and both globals are null.
[[nodiscard]] StatusCode open_project_files(const char* project_name, FILE*& parameter_file);
// Runs every command block of <name>.par and writes the final message; -1, -21, or
// the failure code of the first block that failed (-2 without a final message when
// the files cannot be opened). Leaves no project file open: log_file and
// results_file are null again when it returns. The caller sets verbosity,
// run_mode and stop_flag.
[[nodiscard]] StatusCode run_project(const char* project_name);


// Start-up texts (always-class lines).
void print_banner();
void help_usage();
void help_parameter_file();
// The list of commands: its title, then print_command_names(command_table()).
void help_commands();
// Help-text lines of the names of `commands` in order: two names a line, the second
// at COMMAND_LIST_COLUMN (or one space after a longer first name), and a "." after
// the last name.
constexpr int COMMAND_LIST_COLUMN = 28;
void print_command_names(std::span<const CommandEntry> commands);
