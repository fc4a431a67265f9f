// The record of a block's files: identities of the project files and of the
// block's inputs, and the entries of its outputs (see block_files.h).
//
// Only regular files take part: a device or a pipe (/dev/null for an unwanted
// output) may be named as often as a user likes.
#include "data/block_files.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

struct Identity {
  dev_t device;
  ino_t inode;
};

struct OutputEntry {
  std::string path;  // directory resolved, final component as written
  std::string name;  // as the command names it
  int mode;
};

bool in_block = false;
bool project_known[3] = {false, false, false};
Identity project_files[3];
std::vector<Identity> inputs;
std::vector<OutputEntry> outputs;

bool identity_of_stream(FILE* file, Identity& identity) {
  struct stat info;
  if (file == nullptr || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

bool same(const Identity& a, const Identity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The path of the directory entry `name`: its directory resolved, its final
// component kept (a link there is not followed). Empty when the directory cannot
// be resolved.
std::string entry_path(const char* name) {
  std::string text = name;
  size_t slash = text.rfind('/');
  std::string directory = slash == std::string::npos ? "." : text.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return std::string();
  return std::string(resolved) + "/" + last;
}

OutputConflict project_conflict(const Identity& target) {
  constexpr OutputConflict kConflicts[3] = {
      OutputConflict::kParameterFile, OutputConflict::kLogFile, OutputConflict::kResultsFile};
  for (int role = 0; role < 3; ++role) {
    if (project_known[role] && same(project_files[role], target)) return kConflicts[role];
  }
  return OutputConflict::kNone;
}

}  // namespace

void note_project_file(ProjectFile role, FILE* file) {
  int index = static_cast<int>(role);
  project_known[index] = identity_of_stream(file, project_files[index]);
}

void forget_project_files() {
  for (bool& known : project_known) known = false;
}

void begin_block_files() {
  inputs.clear();
  outputs.clear();
  in_block = true;
}

void end_block_files() {
  in_block = false;
  inputs.clear();
  outputs.clear();
}

void note_block_input(FILE* file) {
  Identity identity;
  if (!in_block || !identity_of_stream(file, identity)) return;
  try {
    inputs.push_back(identity);
  } catch (const std::bad_alloc&) {
    // Unrecorded, the input is merely not protected.
  }
}

OutputConflict output_conflict(const char* name) {
  struct stat info;
  if (stat(name, &info) == 0) {
    if (!S_ISREG(info.st_mode)) return OutputConflict::kNone;
    Identity target = {info.st_dev, info.st_ino};
    OutputConflict conflict = project_conflict(target);
    if (conflict != OutputConflict::kNone || !in_block) return conflict;
    for (const Identity& input : inputs) {
      if (same(input, target)) return OutputConflict::kInput;
    }
  }
  if (!in_block) return OutputConflict::kNone;
  try {
    std::string path = entry_path(name);
    for (const OutputEntry& output : outputs) {
      if (!path.empty() && output.path == path) return OutputConflict::kOutput;
    }
  } catch (const std::bad_alloc&) {
  }
  return OutputConflict::kNone;
}

void note_block_output(const char* name, int mode) {
  if (!in_block) return;
  try {
    outputs.push_back({entry_path(name), name, mode});
  } catch (const std::bad_alloc&) {
  }
}

int recorded_output_mode(const char* name) {
  for (const OutputEntry& output : outputs) {
    if (output.name == name) return output.mode;
  }
  return -1;
}
