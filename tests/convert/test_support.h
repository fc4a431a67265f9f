// Helpers of the tesq-convert tests: a scratch directory per test, whole-file
// reads and writes, and running the tesq-convert program with its output captured.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace convert_test {

// A fresh directory under the system's temporary folder, removed with its contents
// when the object goes out of scope.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tesq-convert-test-XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) path = name.data();
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of the entries of `dir`, sorted.
inline std::vector<std::string> list_dir(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string fixture(const std::string& name) {
  return std::string(TESQ_CONVERT_FIXTURES) + "/" + name;
}

// The folder of the research algebras: $TESQ_RESEARCH_DIR, else the repository's
// tests/data/research; empty when neither exists.
inline std::string research_algebras_dir() {
  const char* env = std::getenv("TESQ_RESEARCH_DIR");
  for (std::string dir :
       {std::string(env != nullptr ? env : ""), std::string(TESQ_CONVERT_RESEARCH_DIR)}) {
    if (!dir.empty() && std::filesystem::is_directory(dir)) return dir;
  }
  return std::string();
}

inline std::string shell_quoted(const std::string& text) {
  std::string out(1, '\'');
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs tesq-convert with `args` (each quoted for the shell) in directory `cwd`,
// its output captured in files of `scratch`.
inline RunResult run_convert(const std::vector<std::string>& args, const std::string& cwd,
                             const ScratchDir& scratch) {
  std::string out_path = scratch.file("stdout.txt");
  std::string err_path = scratch.file("stderr.txt");
  std::string command = "cd ";
  command += shell_quoted(cwd);
  command += " && ";
  command += shell_quoted(TESQ_CONVERT_PROGRAM);
  for (const std::string& arg : args) {
    command += ' ';
    command += shell_quoted(arg);
  }
  command += " >";
  command += shell_quoted(out_path);
  command += " 2>";
  command += shell_quoted(err_path);
  RunResult result;
  int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_text(out_path);
  result.err = read_text(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

}  // namespace convert_test
