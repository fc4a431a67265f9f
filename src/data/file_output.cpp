// Safe output of the data files: a temporary file beside the target, a large
// write buffer, and the rename that publishes the complete file.
//
// The temporary file is created with O_EXCL under a name no other writer uses
// (process id and a counter), in the target's own directory so that the final
// rename stays within one file system and replaces the target in one step.
#include "data/file_output.h"

#include "data/block_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kBufferSize = size_t{1} << 18;
constexpr int kNameAttempts = 100;

std::atomic<uint32_t> temporary_counter{0};

// The directory part of `path` including its final slash; empty for a bare name.
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Creates a fresh temporary file in the directory of `out.target`, registered
// for removal should the process be stopped; the descriptor or -1 (also when the
// name cannot be built for want of memory). `mode` holds the permission bits to
// give it, or -1 for the default.
int create_temporary(OutputFile& out, int mode) {
  try {
    std::string directory = directory_of(out.target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      out.temporary = directory + ".tesq-" + std::to_string(getpid()) + "-" +
                      std::to_string(temporary_counter.fetch_add(1)) + ".tmp";
      register_temporary_file(out.temporary.c_str());
      int fd = open(out.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        if (mode >= 0) (void)fchmod(fd, static_cast<mode_t>(mode));
        return fd;
      }
      unregister_temporary_file(out.temporary.c_str());
      if (errno != EEXIST) break;
    }
  } catch (const std::bad_alloc&) {
  }
  out.temporary.clear();
  return -1;
}

// Removes the temporary file and forgets it.
void remove_temporary(OutputFile& out) {
  unlink(out.temporary.c_str());
  unregister_temporary_file(out.temporary.c_str());
  out.temporary.clear();
}

// How open_target failed.
enum class OpenFailure { kNone, kCannotOpen, kNoTemporary };

// open_output without the report.
OpenFailure open_target(const char* path, OutputFile& out) {
  try {
    out.target = path;
    out.buffer.reset(new char[kBufferSize]);
    out.capacity = kBufferSize;
  } catch (const std::bad_alloc&) {
    return OpenFailure::kCannotOpen;
  }
  out.used = 0;
  out.failed = false;
  out.interrupted = false;

  // A link is replaced, never followed: lstat sees the entry itself.
  int mode = recorded_output_mode(path);
  struct stat info;
  bool exists = lstat(path, &info) == 0;
  if (exists) {
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
      out.file = std::fopen(path, "w");  // a device or a pipe: written in place
      return out.file == nullptr ? OpenFailure::kCannotOpen : OpenFailure::kNone;
    }
    if (S_ISREG(info.st_mode)) {
      if (access(path, W_OK) != 0) return OpenFailure::kCannotOpen;
      mode = static_cast<int>(info.st_mode & 07777);
    }
  }
  int fd = create_temporary(out, mode);
  // Where a file or link stands that cannot be replaced, writing it in place
  // would leave a truncated file behind a failed write: refused.
  if (fd < 0) return exists ? OpenFailure::kNoTemporary : OpenFailure::kCannotOpen;
  out.file = fdopen(fd, "w");
  if (out.file == nullptr) {
    close(fd);
    remove_temporary(out);
    return OpenFailure::kCannotOpen;
  }
  return OpenFailure::kNone;
}

// commit_output without the report.
StatusCode commit_target(OutputFile& out) {
  if (flush_output(out) != STATUS_SUCCESS) {
    abandon_output(out);
    return STATUS_FAILURE;
  }
  FILE* file = out.file;
  out.file = nullptr;
  if (std::fclose(file) != 0) {
    abandon_output(out);
    return STATUS_FAILURE;
  }
  if (!out.temporary.empty() && std::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
    abandon_output(out);
    return STATUS_FAILURE;
  }
  if (!out.temporary.empty()) unregister_temporary_file(out.temporary.c_str());
  out.temporary.clear();
  return STATUS_SUCCESS;
}

}  // namespace

OutputFile::~OutputFile() { abandon_output(*this); }

StatusCode open_output(const char* path, OutputFile& out) {
  OpenFailure failure = open_target(path, out);
  if (failure == OpenFailure::kNone) return STATUS_SUCCESS;
  if (failure == OpenFailure::kNoTemporary) {
    msg_error("Output file `%s' is not written: no temporary file can be created in its folder.",
              path);
  } else {
    msg_error("Cannot open output file.");
  }
  return STATUS_FAILURE;
}

StatusCode flush_output(OutputFile& out) {
  if (out.failed || out.file == nullptr) {
    out.failed = true;
    return STATUS_FAILURE;
  }
  if (out.used > 0 && std::fwrite(out.buffer.get(), 1, out.used, out.file) != out.used) {
    out.failed = true;
  }
  out.used = 0;
  if (!out.failed && std::fflush(out.file) != 0) out.failed = true;
  return out.failed ? STATUS_FAILURE : STATUS_SUCCESS;
}

StatusCode flush_full_buffer(OutputFile& out) {
  if (out.stoppable && !out.failed && stop_requested()) {
    out.interrupted = true;
    out.failed = true;
  }
  return flush_output(out);
}

void put_text(OutputFile& out, const char* text) {
  while (*text != '\0') put_char(out, *text++);
}

void put_number(OutputFile& out, int32_t number) {
  if (out.capacity - out.used < 12 && flush_full_buffer(out) != STATUS_SUCCESS) return;
  char* p = out.buffer.get() + out.used;
  uint32_t magnitude = static_cast<uint32_t>(number);
  if (number < 0) {
    *p++ = '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (k > 0) *p++ = digits[--k];
  out.used = static_cast<size_t>(p - out.buffer.get());
}

StatusCode commit_output(OutputFile& out) {
  if (commit_target(out) == STATUS_SUCCESS) return STATUS_SUCCESS;
  if (out.interrupted) return STATUS_INTERRUPTED;
  msg_error("Error writing file.");
  return STATUS_FAILURE;
}

void abandon_output(OutputFile& out) {
  if (out.file != nullptr) {
    std::fclose(out.file);
    out.file = nullptr;
  }
  if (!out.temporary.empty()) remove_temporary(out);
  out.used = 0;
}

OutputNameState clear_output_name(const char* name, int& mode) {
  mode = -1;
  struct stat entry;
  if (lstat(name, &entry) != 0) {
    if (errno != ENOENT) return OutputNameState::kCannotOpen;
    // Nothing there: make sure a file can be created, as the writer will.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return OutputNameState::kCannotOpen;
    close(fd);
    unlink(name);
    return OutputNameState::kCleared;
  }
  if (S_ISLNK(entry.st_mode)) {
    return unlink(name) == 0 ? OutputNameState::kCleared : OutputNameState::kCannotRemove;
  }
  // Opened without O_TRUNC: the test must not cost the file its contents.
  int flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  if (S_ISREG(entry.st_mode)) flags |= O_NONBLOCK;  // should a pipe appear there meanwhile
  int fd = open(name, flags);
  if (fd < 0) return OutputNameState::kCannotOpen;
  close(fd);
  if (!S_ISREG(entry.st_mode)) return OutputNameState::kKept;
  if (unlink(name) != 0) return OutputNameState::kCannotRemove;
  mode = static_cast<int>(entry.st_mode & 07777);
  return OutputNameState::kCleared;
}
