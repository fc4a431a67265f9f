// Writing the output files all or nothing: each into a temporary file beside its
// target, renamed into place only when every one has been written in full.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw.h"

namespace {

// Writes `contents` to a new temporary file next to `path`; its name goes to `temp`.
StatusCode write_temporary(const OutputFile& file, std::string& temp) {
  std::string pattern = file.path + ".tmp-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    draw_error(file.path, "cannot create the output file (%s)", std::strerror(errno));
    return STATUS_FAILURE;
  }
  temp = pattern;
  FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    close(fd);
    draw_error(file.path, "cannot write the output file (%s)", std::strerror(errno));
    return STATUS_FAILURE;
  }
  bool ok = std::fwrite(file.contents.data(), 1, file.contents.size(), out) == file.contents.size();
  ok = std::fflush(out) == 0 && ok;
  int saved = errno;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    draw_error(file.path, "cannot write the output file (%s)", std::strerror(saved != 0 ? saved : errno));
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// mkstemp makes files readable by the owner only; output files get the usual mode.
void give_usual_mode(const std::string& temp) {
  mode_t mask = umask(0);
  umask(mask);
  (void)chmod(temp.c_str(), 0666 & ~mask);
}

}  // namespace

StatusCode write_output_files(const std::vector<OutputFile>& files) {
  std::vector<std::string> temps;
  StatusCode rc = STATUS_SUCCESS;
  for (const OutputFile& file : files) {
    std::string temp;
    rc = write_temporary(file, temp);
    if (!temp.empty()) temps.push_back(temp);
    if (rc != STATUS_SUCCESS) break;
    give_usual_mode(temp);
  }
  if (rc != STATUS_SUCCESS) {
    for (const std::string& temp : temps) std::remove(temp.c_str());
    return rc;
  }
  for (size_t k = 0; k < files.size(); ++k) {
    if (std::rename(temps[k].c_str(), files[k].path.c_str()) != 0) {
      draw_error(files[k].path, "cannot put the output file in place (%s)", std::strerror(errno));
      for (size_t j = k; j < files.size(); ++j) std::remove(temps[j].c_str());
      return STATUS_FAILURE;
    }
  }
  return STATUS_SUCCESS;
}

std::string default_svg_path(const std::string& input) {
  size_t slash = input.find_last_of('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = input.find_last_of('.');
  std::string stem = input;
  // A leading dot starts a hidden file's name, not its extension.
  if (dot != std::string::npos && dot > name_start) stem = input.substr(0, dot);
  std::string path = stem + ".svg";
  if (path == input) path = input + ".svg";
  return path;
}
