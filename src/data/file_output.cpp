// Safe output of the data files: a temporary file beside the target, a large
// write buffer, and the rename that publishes the complete file.
//
// The temporary file is created with O_EXCL under a name no other writer uses
// (process id and a counter), in the target's own directory so that the final
// rename stays within one file system and replaces the target in one step.
#include "data/file_output.h"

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

// Creates a fresh temporary file in the directory of `out.target`; the descriptor
// or -1 (also when the name cannot be built for want of memory, so the caller
// falls back to writing in place). `mode` holds the permission bits to give it, or
// 0 for the default.
int create_temporary(OutputFile& out, mode_t mode) {
  try {
    std::string directory = directory_of(out.target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      out.temporary = directory + ".tesq-" + std::to_string(getpid()) + "-" +
                      std::to_string(temporary_counter.fetch_add(1)) + ".tmp";
      int fd = open(out.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        if (mode != 0) (void)fchmod(fd, mode);
        return fd;
      }
      if (errno != EEXIST) break;
    }
  } catch (const std::bad_alloc&) {
  }
  out.temporary.clear();
  return -1;
}

// Opens the target itself, as a plain "w" open would.
StatusCode open_in_place(OutputFile& out, bool remove_on_failure) {
  out.file = std::fopen(out.target.c_str(), "w");
  if (out.file == nullptr) return STATUS_FAILURE;
  out.remove_on_failure = remove_on_failure;
  return STATUS_SUCCESS;
}

// open_output without the report.
StatusCode open_target(const char* path, OutputFile& out) {
  try {
    out.target = path;
    out.buffer.reset(new char[kBufferSize]);
    out.capacity = kBufferSize;
  } catch (const std::bad_alloc&) {
    return STATUS_FAILURE;
  }
  out.used = 0;
  out.failed = false;
  out.interrupted = false;

  struct stat info;
  if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
    // Write through a symbolic link, as opening it would: replace the file it names.
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) {
      try {
        out.target = resolved;
      } catch (const std::bad_alloc&) {
        return STATUS_FAILURE;
      }
    }
  }
  mode_t mode = 0;
  if (stat(out.target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return open_in_place(out, false);
    if (access(out.target.c_str(), W_OK) != 0) return STATUS_FAILURE;
    mode = info.st_mode & 07777;
  }
  int fd = create_temporary(out, mode);
  if (fd < 0) {
    // No temporary file can be made here (say, the directory is not writable):
    // write in place, and remove the file if the write fails.
    return open_in_place(out, true);
  }
  out.file = fdopen(fd, "w");
  if (out.file == nullptr) {
    close(fd);
    unlink(out.temporary.c_str());
    out.temporary.clear();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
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
  out.temporary.clear();
  out.remove_on_failure = false;
  return STATUS_SUCCESS;
}

}  // namespace

OutputFile::~OutputFile() { abandon_output(*this); }

StatusCode open_output(const char* path, OutputFile& out) {
  if (open_target(path, out) == STATUS_SUCCESS) return STATUS_SUCCESS;
  msg_error("Cannot open output file.");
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
  if (!out.temporary.empty()) {
    unlink(out.temporary.c_str());
    out.temporary.clear();
  } else if (out.remove_on_failure) {
    unlink(out.target.c_str());
  }
  out.remove_on_failure = false;
  out.used = 0;
}
