// Read and write speed of the data files.
//
// Builds an algebra with one operation of arity 7 on 10 elements (10,000,000
// values, the largest table allowed), writes it with write_algebra into a
// temporary directory and reads it back with read_algebra; then the same for a
// vector list of 1,000,000 vectors of length 10. Messages run at verbosity 0 two
// levels deep, so no line (the echo of every value included) reaches any channel.
// A last step reads the algebra again with the echo going to a log file at
// verbosity 3, to show what the echo costs. Prints seconds and MB/s per step.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "data/data.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double file_megabytes(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / 1e6 : 0.0;
}

void report(const char* what, double seconds, double megabytes) {
  std::printf("%-28s %8.3f s  %8.1f MB/s  (%.1f MB)\n", what, seconds, megabytes / seconds,
              megabytes);
}

// Times one call and prints its figures; false when the call failed.
template <typename Call>
bool timed(const char* what, const std::string& path, Call call) {
  auto start = std::chrono::steady_clock::now();
  StatusCode rc = call();
  double seconds = seconds_since(start);
  if (rc != STATUS_SUCCESS) {
    std::printf("%s failed\n", what);
    return false;
  }
  report(what, seconds, file_megabytes(path));
  return true;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tesq-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  const std::string algebra_path = dir + "/big.alg";
  const std::string list_path = dir + "/big.p1";
  verbosity = 0;
  message_depth = 2;

  std::mt19937 random(12345);
  Algebra algebra;
  algebra.size = 10;
  algebra.operations.push_back(Operation{7, std::vector<int32_t>(MAX_TABLE)});
  for (int32_t& value : algebra.operations[0].table) value = static_cast<int32_t>(random() % 10);

  VectorList list{1000000, 10, std::vector<int32_t>(10000000)};
  for (int32_t& entry : list.data) entry = static_cast<int32_t>(random() % 10000);

  bool ok = timed("write_algebra (10M values)", algebra_path,
                  [&] { return write_algebra(algebra_path.c_str(), algebra); });
  Algebra back;
  ok = ok && timed("read_algebra (10M values)", algebra_path,
                   [&] { return read_algebra(algebra_path.c_str(), back); });
  ok = ok && back.operations.size() == 1 && back.operations[0].table == algebra.operations[0].table;

  ok = ok && timed("write_vector_list (1M x 10)", list_path,
                   [&] { return write_vector_list(list_path.c_str(), list); });
  VectorList list_back;
  ok = ok && timed("read_vector_list (1M x 10)", list_path,
                   [&] { return read_vector_list(list_path.c_str(), list_back, 10000); });
  ok = ok && list_back.data == list.data;

  log_file = std::tmpfile();
  verbosity = 3;
  Algebra echoed;
  ok = ok && log_file != nullptr &&
       timed("read_algebra, echo to log", algebra_path,
             [&] { return read_algebra(algebra_path.c_str(), echoed); });
  if (log_file != nullptr) std::fclose(log_file);
  log_file = nullptr;

  std::printf("\n%s\n", ok ? "round trips identical" : "FAILED");
  unlink(algebra_path.c_str());
  unlink(list_path.c_str());
  rmdir(dir.c_str());
  return ok ? 0 : 1;
}
