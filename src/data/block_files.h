// The files a command block reads and writes, so that an output never replaces
// one of them (internal to src/data, and used by the project run).
//
// The project run records its three project files for the whole run and opens a
// block scope around each command block; inside it, every input file opened is
// recorded by identity (device and inode), and every output name by the path of
// its directory entry, together with the mode of the file it held. Outside a
// block scope (a handler called on its own, as the unit tests do) nothing is
// recorded and nothing is refused.
#pragma once

#include <sys/types.h>

#include <cstdio>

enum class ProjectFile { kParameter, kLog, kResults };

// The project run's files; forget_project_files drops them at the end of the run.
void note_project_file(ProjectFile role, FILE* file);
void forget_project_files();

// Opens and closes the scope of one command block.
void begin_block_files();
void end_block_files();

// Records an input file that was just opened.
void note_block_input(FILE* file);

// Why `name` may not be an output: it is (or names through a link, or is another
// name of) a project file or an input of the block, or it is the entry of an
// earlier output of the block.
enum class OutputConflict { kNone, kParameterFile, kLogFile, kResultsFile, kInput, kOutput };
OutputConflict output_conflict(const char* name);
// Records `name` as an output of the block; `mode` holds the permission bits of
// the regular file that the name held, or is negative when it held none.
void note_block_output(const char* name, int mode);
// The mode recorded for the output `name`, or -1.
int recorded_output_mode(const char* name);
