// All-or-nothing output of tesq-convert's files.
//
// Each text goes to a fresh temporary file in the target directory, created with
// O_EXCL (mkstemp), so nothing is ever written through an existing file or link.
// Only when every text is written and closed are the temporary files renamed
// over their targets; a rename replaces a directory entry and never follows a
// link there. A failure before that removes every temporary file, leaving the
// directory as it was; only a rename that fails after others succeeded (which
// needs the directory to change under us) can leave part of the result.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert.h"

namespace {

// Writes all of `text` to `fd`; false on a write error.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

void remove_files(const std::vector<std::string>& paths, size_t from) {
  for (size_t k = from; k < paths.size(); ++k) ::unlink(paths[k].c_str());
}

// Creates a temporary file in `directory` holding `text`, its path in `temporary`.
// -1, or -2 after reporting (no file is left).
StatusCode write_temporary(const std::string& directory, const std::string& target,
                           const std::string& text, mode_t mode, std::string& temporary) {
  std::string pattern = directory + "/.tesq-convert-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    convert_error("%s: cannot create a file in the directory: %s", target.c_str(),
                  std::strerror(errno));
    return STATUS_FAILURE;
  }
  temporary = name.data();
  bool written = ::fchmod(fd, mode) == 0 && write_all(fd, text);
  int saved = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    saved = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    convert_error("%s: cannot write the file: %s", target.c_str(), std::strerror(saved));
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode write_files_atomically(const std::string& directory_name,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::string>& texts) {
  const std::string directory = directory_name.empty() ? "." : directory_name;
  mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;
  // A directory in the way would only be found when renaming, after earlier files
  // are already in place; find it before anything is written.
  for (const std::string& name : names) {
    std::string target = directory + "/" + name;
    struct stat info;
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      convert_error("%s: cannot replace the file: it is a directory", target.c_str());
      return STATUS_FAILURE;
    }
  }
  std::vector<std::string> temporaries;
  for (size_t k = 0; k < names.size(); ++k) {
    std::string target = directory + "/" + names[k];
    std::string temporary;
    if (write_temporary(directory, target, texts[k], mode, temporary) != STATUS_SUCCESS) {
      remove_files(temporaries, 0);
      return STATUS_FAILURE;
    }
    temporaries.push_back(temporary);
  }
  for (size_t k = 0; k < names.size(); ++k) {
    std::string target = directory + "/" + names[k];
    if (std::rename(temporaries[k].c_str(), target.c_str()) != 0) {
      int saved = errno;
      remove_files(temporaries, k);
      convert_error("%s: cannot replace the file: %s", target.c_str(), std::strerror(saved));
      return STATUS_FAILURE;
    }
  }
  return STATUS_SUCCESS;
}
