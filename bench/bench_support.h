// Pieces shared by the benchmark programs: the chain-product lattices they time,
// the thread counts they try, and the best-of-N runs in a child process with a
// checksum of the result, so a speedup is never bought with a different result.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/data.h"

namespace bench_support {

// The direct product of chains of the given lengths as a lattice: join then meet,
// coordinatewise, elements in lexicographic order with the last coordinate fastest
// (the order of a direct product).
inline Algebra chain_product(const std::vector<int32_t>& lengths) {
  int32_t n = 1;
  for (int32_t k : lengths) n *= k;
  std::vector<std::vector<int32_t>> digits(static_cast<size_t>(n));
  for (int32_t x = 0; x < n; ++x) {
    int32_t rest = x;
    std::vector<int32_t> d(lengths.size());
    for (size_t i = lengths.size(); i-- > 0;) {
      d[i] = rest % lengths[i];
      rest /= lengths[i];
    }
    digits[static_cast<size_t>(x)] = d;
  }
  auto compose = [&](const std::vector<int32_t>& d) {
    int32_t x = 0;
    for (size_t i = 0; i < lengths.size(); ++i) x = x * lengths[i] + d[i];
    return x;
  };
  Algebra a;
  a.size = n;
  for (int join = 1; join >= 0; --join) {
    Operation op;
    op.arity = 2;
    op.table.resize(static_cast<size_t>(n) * n);
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x) {
        std::vector<int32_t> d = digits[static_cast<size_t>(x)];
        const std::vector<int32_t>& e = digits[static_cast<size_t>(y)];
        for (size_t i = 0; i < d.size(); ++i)
          d[i] = join ? std::max(d[i], e[i]) : std::min(d[i], e[i]);
        op.table[static_cast<size_t>(x) + static_cast<size_t>(n) * y] = compose(d);
      }
    a.operations.push_back(op);
  }
  return a;
}

// Writes `text` to the file at `path` (nothing when it cannot be opened).
inline void write_text(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "w");
  if (f == nullptr) return;
  fputs(text.c_str(), f);
  fclose(f);
}

// The last line of the results file that holds `marker`, or "-".
inline std::string result_line(const std::string& path, const char* marker) {
  FILE* f = fopen(path.c_str(), "r");
  std::string found = "-";
  if (f == nullptr) return found;
  char line[4096];
  while (fgets(line, sizeof line, f) != nullptr) {
    std::string s(line);
    if (s.find(marker) == std::string::npos) continue;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    found = s.substr(s.find_first_not_of(" .>"));
  }
  fclose(f);
  return found;
}

inline int32_t hardware_threads() {
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

// 1, 2, 4, 8 threads and, when it is none of them, every hardware thread.
inline std::vector<int32_t> thread_counts(int32_t hardware) {
  std::vector<int32_t> counts = {1, 2, 4, 8};
  if (hardware != 1 && hardware != 2 && hardware != 4 && hardware != 8) counts.push_back(hardware);
  return counts;
}

struct Timing {
  double seconds;
  uint64_t checksum;
};

inline uint64_t checksum_of(const VectorList& list) {
  uint64_t sum = 1469598103934665603ull;
  for (int32_t x : list.data) sum = (sum ^ static_cast<uint32_t>(x)) * 1099511628211ull;
  return sum ^ static_cast<uint64_t>(list.count);
}

// Best of `repeats` calls of `run` (returning a Timing) in a child process; false
// when the child failed.
template <class Run>
bool best_in_child(int32_t repeats, Run run, Timing& best) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    Timing t{1e300, 0};
    for (int32_t r = 0; r < repeats; ++r) {
      Timing one = run();
      if (one.seconds < t.seconds) t = one;
    }
    ssize_t written = write(pipe_ends[1], &t, sizeof t);
    _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 1);
  }
  close(pipe_ends[1]);
  ssize_t got = read(pipe_ends[0], &best, sizeof best);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got == static_cast<ssize_t>(sizeof best) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the row of `threads` may be printed: `measured` says the child ran, and
// its checksum must equal that of the one-thread row (`base`, set here when
// `threads` is 1). Otherwise prints why not and counts a failure.
inline bool usable_row(bool measured, int32_t threads, const Timing& t, Timing& base,
                       int& failures) {
  if (!measured) {
    printf("  %7d   failed\n", threads);
    ++failures;
    return false;
  }
  if (threads == 1) base = t;
  if (t.checksum != base.checksum) {
    printf("  %7d   DIFFERENT RESULT\n", threads);
    ++failures;
    return false;
  }
  return true;
}

// The command line `[NAME ...] [--repeats N]`: the names into `names`, N (at least
// 1) into `repeats`.
inline void read_arguments(int argc, char** argv, int32_t& repeats,
                           std::vector<std::string>& names) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
      repeats = std::max(1, atoi(argv[++i]));
    } else {
      names.emplace_back(argv[i]);
    }
  }
}

// The size of the file at `path` in bytes, or -1.
inline long file_size(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

// The number of line feeds in the file at `path`, or -1.
inline int32_t line_count(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return -1;
  int32_t lines = 0;
  int c;
  while ((c = std::fgetc(f)) != EOF) lines += c == '\n';
  std::fclose(f);
  return lines;
}

// Writes the project <name>.par: \compute_congruence_lattice of <name>.alg into
// <name>.lat, .con, .pri and .mi.
inline void write_lattice_project(const std::string& name) {
  FILE* f = std::fopen((name + ".par").c_str(), "w");
  std::fprintf(f,
               "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{%s.alg}\n"
               "\\output_file{%s.lat}\n\\output_file{%s.con}\n\\output_file{%s.pri}\n"
               "\\output_file{%s.mi}\n\\end_command\n",
               name.c_str(), name.c_str(), name.c_str(), name.c_str(), name.c_str());
  std::fclose(f);
}

// A workload runs when no names were given or its name is one of them.
// Removes the benchmark's scratch folder unless TESQ_BENCH_KEEP is set (then it
// says where the files are); the exit status of the benchmark.
inline int finish_root(const std::string& root) {
  if (std::getenv("TESQ_BENCH_KEEP") != nullptr) {
    printf("files kept in %s\n", root.c_str());
    return 0;
  }
  std::string command = "rm -rf '" + root + "'";
  return system(command.c_str()) == 0 ? 0 : 1;
}

inline bool wanted(const std::vector<std::string>& names, const char* name) {
  bool wanted = names.empty();
  for (const std::string& n : names) wanted = wanted || n == name;
  return wanted;
}

}  // namespace bench_support
