// A host runs many projects in one process: after 100 runs through run_project,
// mixing successful runs of most commands with runs that fail in different
// places, the process holds no more open file descriptors and no more heap than
// after the first round, and no project file is left open.
#include <dirent.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <string>

#include "project_fixture.h"
#include "app/app.h"
#include "run/run.h"

namespace {

int open_descriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

size_t heap_in_use() { return mallinfo2().uordblks; }

int maximum(int x, int y, int) { return x > y ? x : y; }

const char kCommands[] =
    "\\begin_command\n\\generate_subalgebra\n\\algebra_file{chain.alg}\n"
    "\\vectorlist_file{g.p1}\n\\output_file{s.p1}\n\\end_command\n"
    "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{chain.alg}\n"
    "\\output_file{l.alg}\n\\output_file{l.con}\n\\output_file{p.con}\n\\output_file{m.con}\n"
    "\\end_command\n"
    "\\begin_command\n\\label_congruence_lattice\n\\algebra_file{chain.alg}\n"
    "\\conlist_file{l.con}\n\\output_file{l.typ}\n\\end_command\n"
    "\\begin_command\n\\compute_type\n\\algebra_file{chain.alg}\n"
    "\\congruence{\\zero_congruence{}}\n\\congruence{\\conlist_file{l.con}\\number{2}}\n"
    "\\end_command\n"
    "\\begin_command\n\\unary_polynomials\n\\algebra_file{chain.alg}\n"
    "\\output_file{all.p1}\n\\output_file{idempotent.p1}\n\\end_command\n"
    "\\begin_command\n\\create_direct_product\n\\number{2}\n\\algebra_file{chain.alg}\n"
    "\\algebra_file{chain.alg}\n\\output_file{sq.alg}\n\\output_file{sq.p1}\n\\end_command\n"
    "\\begin_command\n\\centrality\n\\algebra_file{chain.alg}\n"
    "\\bin_rel{\\congruence{\\one_congruence{}}}\n\\bin_rel{\\congruence{\\one_congruence{}}}\n"
    "\\congruence{\\zero_congruence{}}\n\\end_command\n";

class Resources : public ProjectDirectory {};

TEST_F(Resources, HundredRunsKeepDescriptorsAndHeap) {
  write_file("chain.alg", binary_algebra(4, maximum));
  write_file("g.p1", "2,2\n\n0, 1\n1, 0\n");
  write_file("bad.alg", "4\n2\n0 1 2\n");
  write_file("good.par", kCommands);
  write_file("bad_file.par",
             "\\begin_command\n\\compute_type\n\\algebra_file{bad.alg}\n"
             "\\congruence{\\zero_congruence{}}\n\\congruence{\\one_congruence{}}\n"
             "\\end_command\n");
  write_file("no_end.par", std::string(kCommands) + "\\begin_command\n\\unary_polynomials\n");
  const char* const projects[] = {"good", "bad_file", "no_end", "missing"};
  const StatusCode expected[] = {STATUS_SUCCESS, STATUS_FAILURE, STATUS_END_OF_FILE,
                                 STATUS_FAILURE};

  run_mode = RUN_MODE_HOST;
  host_progress_sender = nullptr;
  host_result_sender = nullptr;
  verbosity = 3;
  int descriptors = 0;
  [[maybe_unused]] size_t heap = 0;  // compared only without AddressSanitizer
  for (int run = 0; run < 100; ++run) {
    int which = run % 4;
    SCOPED_TRACE(testing::Message() << "run " << run << ": " << projects[which]);
    stop_flag.store(STOP_RUN);
    EXPECT_EQ(expected[which], run_project(projects[which]));
    EXPECT_EQ(nullptr, log_file);
    EXPECT_EQ(nullptr, results_file);
    if (run == 7) {
      descriptors = open_descriptors();
      heap = heap_in_use();
    }
  }
  EXPECT_EQ(descriptors, open_descriptors());
#if !defined(__SANITIZE_ADDRESS__)
  // The allocator's own caches may move a little; a leak of one run per round
  // would show as kilobytes.
  EXPECT_LE(heap_in_use(), heap + 4096) << "heap grew from " << heap;
#endif
  EXPECT_NE("<missing>", read_file("l.typ"));
}

}  // namespace
