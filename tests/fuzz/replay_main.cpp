// Replays fuzz inputs without the fuzzing engine: every argument is a file or a
// folder of files, and each file is passed once to LLVMFuzzerTestOneInput. Used by
// the ordinary test build to run the seed corpora and the regression inputs.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  uint8_t chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  fclose(file);
  return true;
}

// The regular files of `path` (itself when it is a file), sorted by name.
std::vector<std::string> input_files(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  if (!S_ISDIR(info.st_mode)) return {path};
  std::vector<std::string> files;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string full = path + "/" + entry->d_name;
      if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(full);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::string& file : input_files(argv[i])) {
      std::vector<uint8_t> bytes;
      if (!read_whole_file(file, bytes)) {
        fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
      }
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  printf("replayed %zu input(s)\n", replayed);
  return replayed > 0 ? 0 : 1;
}
