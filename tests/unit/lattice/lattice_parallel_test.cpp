// The congruence lattice at several thread counts: every file a project writes,
// the lists and the tables are the same bytes as on one thread, also when the
// run is stopped at a fixed point, and a large run repeated gives one result.
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "app/app.h"
#include "lattice/lattice_internal.h"
#include "congruence/congruence_test_support.h"
#include "congruence/file_text.h"

using namespace cong_test;
using namespace lattice_internal;

namespace {

// Restores the thread count a test changed.
struct ThreadCountGuard {
  int32_t saved = thread_count();
  ~ThreadCountGuard() { set_thread_count(saved); }
};

// A permutation of cycles of the given lengths, one after another.
Algebra cycles(const std::vector<int32_t>& lengths) {
  int32_t n = 0;
  for (int32_t k : lengths) n += k;
  std::vector<int32_t> image(static_cast<size_t>(n));
  int32_t start = 0;
  for (int32_t k : lengths) {
    for (int32_t x = 0; x < k; ++x) image[static_cast<size_t>(start + x)] = start + (x + 1) % k;
    start += k;
  }
  Algebra a;
  a.size = n;
  a.operations.push_back(unary_operation(n, [&](int32_t x) { return image[static_cast<size_t>(x)]; }));
  return a;
}

// Runs \compute_congruence_lattice on `algebra` with all four output files in a
// fresh directory; every file it leaves, by name, and the status under "status".
std::map<std::string, std::string> run_lattice_project(const Algebra& algebra, int32_t level,
                                                       int32_t threads) {
  set_thread_count(threads);
  char work[] = "/tmp/lattice_parallel_XXXXXX";
  EXPECT_NE(nullptr, mkdtemp(work));
  char cwd[4096];
  EXPECT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ(0, chdir(work));
  message_depth = 9;  // the writer's step line reaches no channel
  EXPECT_EQ(STATUS_SUCCESS, write_algebra("a.alg", algebra));
  FILE* par = std::fopen("p.par", "w");
  std::fprintf(par,
               "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{a.alg}\n"
               "\\output_file{l.alg}\n\\output_file{all.con}\n\\output_file{pri.con}\n"
               "\\output_file{mi.con}\n\\end_command\n");
  std::fclose(par);
  run_mode = RUN_MODE_HOST;
  host_result_sender = nullptr;
  host_progress_sender = nullptr;
  verbosity = level;
  message_depth = 0;
  stop_flag = STOP_RUN;
  std::map<std::string, std::string> files;
  files["status"] = std::to_string(run_project("p"));
  run_mode = RUN_MODE_CONSOLE;
  for (const char* name : {"p.log", "p.dat", "l.alg", "all.con", "pri.con", "mi.con"}) {
    files[name] = file_text(name);
    std::remove(name);
  }
  std::remove("a.alg");
  std::remove("p.par");
  EXPECT_EQ(0, chdir(cwd));
  EXPECT_EQ(0, rmdir(work));
  return files;
}

void expect_same_files(const std::map<std::string, std::string>& want,
                       const std::map<std::string, std::string>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (const auto& [name, text] : want) {
    SCOPED_TRACE(name);
    auto other = got.find(name);
    ASSERT_NE(got.end(), other);
    EXPECT_EQ(text.size(), other->second.size());
    EXPECT_TRUE(text == other->second);
  }
}

struct ProjectCase {
  const char* name;
  Algebra algebra;
  int32_t verbosity;
  StatusCode status = STATUS_SUCCESS;
};

}  // namespace

// Large enough that the principal congruences, the join passes and the table rows
// go to the lanes; verbosity 2 writes a line for every pair and every new join from
// the calling thread, 3 shows the closure engine's trace, which keeps that part on
// one thread.
TEST(LatticeParallel, SameFilesAtEveryThreadCount) {
  ThreadCountGuard guard;
  const ProjectCase cases[] = {
      {"chains 5x5x4", chain_product({5, 5, 4}), 1},
      {"chains 5x5x4 verbosity 2", chain_product({5, 5, 4}), 2},
      {"chains 3x3x2 verbosity 3", chain_product({3, 3, 2}), 3},
      {"cycles", cycles({2, 3, 5, 7, 11, 13, 17}), 2},
      // Con is the partition lattice of 7 elements: its later join passes are large
      // and, the lattice not being distributive, many pairs with different sets of
      // join-irreducibles below them share their join.
      {"partitions of 7 elements verbosity 2", cycles({1, 1, 1, 1, 1, 1, 1}), 2},
      {"cycles, more than 9999 congruences", cycles({1, 2, 3, 4, 6, 12, 24, 48}), 2,
       STATUS_FAILURE},
      {"M3 x 2", lattice_from_order([] {
         // M3 x 2: pairs (x, c) ordered componentwise.
         std::vector<std::vector<bool>> m3(5, std::vector<bool>(5, false));
         for (int32_t x = 0; x < 5; ++x) m3[x][x] = m3[0][x] = m3[x][4] = true;
         std::vector<std::vector<bool>> leq(10, std::vector<bool>(10, false));
         for (int32_t a = 0; a < 10; ++a)
           for (int32_t b = 0; b < 10; ++b) leq[a][b] = m3[a % 5][b % 5] && a / 5 <= b / 5;
         return leq;
       }()), 3},
  };
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> one = run_lattice_project(c.algebra, c.verbosity, 1);
    EXPECT_EQ(std::to_string(c.status), one["status"]);
    if (c.status == STATUS_SUCCESS) {
      EXPECT_NE("<missing>", one["l.alg"]);
    }
    for (int32_t threads : {2, 8}) {
      SCOPED_TRACE(threads);
      expect_same_files(one, run_lattice_project(c.algebra, c.verbosity, threads));
    }
  }
}

namespace {

// The principal congruences of `a` into `all`, then their join closure as the
// command computes the whole lattice: `keep` receives its representation and
// `compact` whether the lattice was left in its compact form.
void whole_lattice(const Algebra& a, ConList& all, JoinLattice& keep, bool& compact) {
  ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(a, all));
  Algebra lattice;
  ASSERT_EQ(STATUS_SUCCESS, close_under_joins_with(a, &lattice, all, true, &keep, &compact));
}

}  // namespace

// Counts known from mathematics, on eight threads: the lattice of a product of
// chains is Boolean, 2^(sum of (length - 1)) members; every equivalence relation
// of a set with the identity map is a congruence, Bell(7) = 877 of them.
TEST(LatticeParallel, CongruenceCountsOnEightThreads) {
  ThreadCountGuard guard;
  set_thread_count(8);
  LogCapture capture(0, 1);
  const struct {
    const char* name;
    Algebra algebra;
    int32_t count;
  } cases[] = {
      {"chains 5x5x5", chain_product({5, 5, 5}), 4096},
      {"identity on 7 elements", cycles({1, 1, 1, 1, 1, 1, 1}), 877},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConList all;
    JoinLattice keep;
    bool compact = false;
    ASSERT_NO_FATAL_FAILURE(whole_lattice(c.algebra, all, keep, compact));
    EXPECT_EQ(c.count, all.count);
  }
}

namespace {

// A progress clock that asks for a stop at its `stop_at`th reading, so a run is
// stopped at the same point of the calling thread at any thread count.
int64_t clock_readings = 0;
int64_t stop_at = 0;
time_t stopping_clock() {
  if (++clock_readings == stop_at) stop_flag = STOP_REQUESTED;
  return 0;
}

struct StoppedRun {
  StatusCode rc = STATUS_SUCCESS;
  std::string log;
  std::vector<int32_t> list;
  int32_t depth = 0;
};

StoppedRun stopped_run(const Algebra& a, int32_t threads, int64_t at, int32_t level) {
  set_thread_count(threads);
  LogCapture capture(level, 1);
  time_t (*saved)() = progress_clock;
  progress_clock = stopping_clock;
  clock_readings = 0;
  stop_at = at;
  ConList all;
  StoppedRun r;
  r.rc = all_principal_congruences(a, all);
  if (r.rc == STATUS_SUCCESS) r.rc = close_under_joins_with(a, nullptr, all, true, nullptr);
  progress_clock = saved;
  stop_flag = STOP_RUN;
  r.depth = message_depth;
  r.log = capture.text();
  r.list = all.data;
  return r;
}

}  // namespace

// Stops inside the principal congruences and inside a join pass, at verbosity 1
// and 2: the same code, lines, depth and list members as on one thread.
TEST(LatticeParallel, StopAtAFixedPointIsTheSameAtEveryThreadCount) {
  ThreadCountGuard guard;
  Algebra a = chain_product({5, 5, 4});
  // 100 elements: 4951 pair readings in the principal congruences, then the joins.
  for (int64_t at : {int64_t{2}, int64_t{700}, int64_t{4951}, int64_t{4960}, int64_t{5200}}) {
    for (int32_t level : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "stop at " << at << " verbosity " << level);
      StoppedRun one = stopped_run(a, 1, at, level);
      EXPECT_EQ(STATUS_INTERRUPTED, one.rc);
      for (int32_t threads : {2, 8}) {
        StoppedRun many = stopped_run(a, threads, at, level);
        EXPECT_EQ(one.rc, many.rc);
        EXPECT_EQ(one.depth, many.depth);
        EXPECT_TRUE(one.log == many.log);
        EXPECT_EQ(one.list, many.list);
      }
    }
  }
}

// A stop requested before the run: nothing is computed on any thread count.
TEST(LatticeParallel, StopBeforeTheRun) {
  ThreadCountGuard guard;
  set_thread_count(8);
  LogCapture capture(1);
  stop_flag = STOP_REQUESTED;
  ConList all;
  EXPECT_EQ(STATUS_INTERRUPTED, all_principal_congruences(chain_product({6, 6, 4}), all));
  stop_flag = STOP_RUN;
  EXPECT_EQ(0, all.count);
}

// Many principal congruences and a large lattice, twenty times on eight threads:
// one log, one list and one set of tables. (The lines of every pair at a high
// verbosity are compared with one thread above.)
TEST(LatticeParallel, StressTwentyRunsOnEightThreads) {
  ThreadCountGuard guard;
  set_thread_count(8);
  Algebra a = chain_product({6, 6, 4});
  std::string first_log;
  std::vector<int32_t> first_list, first_rows;
  for (int32_t run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    LogCapture capture(1, 1);
    ConList all;
    JoinLattice keep;
    bool compact = false;
    ASSERT_NO_FATAL_FAILURE(whole_lattice(a, all, keep, compact));
    ASSERT_TRUE(compact);
    ASSERT_EQ(8192, all.count);
    // Every 97th row of both tables, read as the writer reads them.
    LatticeRows rows;
    prepare_rows(rows, keep, all.count);
    std::vector<int32_t> sample, block(static_cast<size_t>(all.count) * 4);
    std::vector<int8_t> state;
    for (int32_t meet = 0; meet < 2; ++meet)
      for (int32_t b = 0; b < all.count; b += 97) {
        ASSERT_TRUE(table_rows(rows, meet == 1, b, std::min(4, all.count - b), block.data(), state));
        sample.insert(sample.end(), block.begin(), block.begin() + all.count);
      }
    if (run == 0) {
      first_log = capture.text();
      first_list = all.data;
      first_rows = sample;
      EXPECT_NE(std::string::npos, first_log.find("The congruence lattice has 8192 element(s)."));
      continue;
    }
    EXPECT_TRUE(first_log == capture.text());
    EXPECT_TRUE(first_list == all.data);
    EXPECT_TRUE(first_rows == sample);
  }
}
