// The command line of tesq-batch and the course of a batch: gather the algebras,
// skip those an earlier run in the same folder finished, run the others, and
// write every row to DIR/results.tsv. --version alone prints the version.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "batch.h"
#include "batch_run.h"
#include "convert.h"

namespace {

// Turns the arguments into an Options, checks them, and carries the batch from input list to exit
// status. batch_main parses first, then branches: a merge or an MPI run leaves early, while a
// one-machine run goes through prepare_setup and then run_batch with dispatch_local as its
// dispatcher. run_batch knows nothing of how children are scheduled; it picks the items still to
// do, hands them to the dispatcher, and joins the returned rows with those of earlier runs.
// Parsing helpers return false or an exit status and leave it to their caller to stop, so nothing
// below calls exit.
constexpr const char* kUsage =
    "usage: tesq-batch [OPTIONS] INPUT...       run a template project over many algebras\n"
    "       tesq-batch --merge [-o FILE] [--where COND]... TABLE...\n"
    "\n"
    "INPUT: an .alg file, a .ua file (each algebra of it), a folder (its .alg and .ua\n"
    "files), a file listing such paths one a line, or - for that list on standard input.\n"
    "\n"
    "  --all N:ARITIES      every algebra on N elements (1 to 9) with operations of the\n"
    "                       given arities, e.g. --all 3:2 or --all 2:2,1\n"
    "  --up-to-isomorphism  with --all: only the least table of each isomorphism class\n"
    "  --template FILE      the project to run; {algebra} and {name} stand for the\n"
    "                       algebra file and its name (default: congruence lattice and\n"
    "                       its type labels)\n"
    "  --out DIR            the batch folder (default batch-out); the table is\n"
    "                       DIR/results.tsv; a second run with the same DIR resumes\n"
    "  -j, --jobs N         children at a time (default: every core)\n"
    "  --timeout S          stop an algebra's run after S seconds (status timeout)\n"
    "  --max-memory MB      limit each run's address space (status memory)\n"
    "  --keep               keep each algebra's work folder under DIR/work\n"
    "  --where COND         keep the rows where COND holds: COLUMN=VALUE, COLUMN!=VALUE,\n"
    "                       COLUMN<N, COLUMN<=N, COLUMN>N, COLUMN>=N; repeat for 'and'\n"
    "  --shard K/N          run the K-th (1 to N) of N interleaved parts; --shard N takes\n"
    "                       K from SLURM_ARRAY_TASK_ID\n"
    "  --mpi                under mpirun: rank 0 hands out the algebras to the others\n"
    "  --tesq PATH          the tesq program (default: the one beside tesq-batch)\n"
    "  --no-progress        no progress line, even on a terminal\n";

// tesq-batch --help: the usage, then where the guide and the manual page are.
// TESQ_VERSION and TESQ_BATCH_GUIDE_PATH come from the build (the project version,
// docs/batch.md under the install prefix).
void print_help() {
  std::fputs(kUsage, stdout);
  std::printf(
      "\n"
      "tesq-batch --version prints the version.\n"
      "The guide to tesq-batch is %s\n"
      "(docs/batch.md in the sources); the manual page: man tesq-batch.\n",
      TESQ_BATCH_GUIDE_PATH);
}

// The format must hold exactly one %s, which takes the argument; callers with a fixed message pass
// it as the argument of a plain "%s". The result is the exit status, so a caller can report and
// return in one statement.
int usage_error(const char* format, const char* argument) {
  std::fprintf(stderr, "tesq-batch: ");
  std::fprintf(stderr, format, argument);
  std::fprintf(stderr, "\n%s", kUsage);
  return 1;
}

// Accepts a decimal number only when it fills the whole text and lies in low..high, both ends
// included. On failure `value` keeps what it held before.
bool parse_int(const char* text, int64_t low, int64_t high, int64_t& value) {
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  // An empty text leaves end == text, and trailing characters, as in "12x", leave *end non-zero.
  if (end == text || *end != '\0' || errno != 0 || v < low || v > high) return false;
  value = v;
  return true;
}

// Reads "N:A,B,...": "3:2,1" gives size 3 and arities {2, 1}. The cap of 9 on N keeps every table
// value in 0..8, one digit each, which census_alg_text and census_name rely on when they write '0'
// + value. On failure `spec` may be partly filled, so the caller must give up.
bool parse_census(const char* text, CensusSpec& spec) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  int64_t n = 0;
  if (!parse_int(std::string(text, colon).c_str(), 1, 9, n)) return false;
  spec.size = static_cast<int32_t>(n);
  // A repeated --all replaces the earlier census instead of adding operations to it.
  spec.arities.clear();
  std::string rest(colon + 1);
  size_t at = 0;
  for (;;) {
    size_t comma = rest.find(',', at);
    int64_t r = 0;
    // On the last arity comma is npos and substr clamps the length to the end of the text. An
    // empty piece, as in "3:" or "3:2,", fails in parse_int.
    if (!parse_int(rest.substr(at, comma - at).c_str(), 0, 9, r)) return false;
    spec.arities.push_back(static_cast<int32_t>(r));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return true;
}

// With a slash the text is K/N; without one it is N, and K comes from the job array's environment
// variable. The options change only on success, and then 1 <= K <= N holds, so run_batch can take
// shard_n == 0 to mean no sharding.
bool parse_shard(const char* text, Options& options) {
  const char* slash = std::strchr(text, '/');
  int64_t k = 0, n = 0;
  if (slash == nullptr) {
    // N is read before K because it is the upper bound for the task number.
    if (!parse_int(text, 1, INT32_MAX, n)) return false;
    const char* task = std::getenv("SLURM_ARRAY_TASK_ID");
    if (task == nullptr || !parse_int(task, 1, n, k)) return false;
  } else if (!parse_int(std::string(text, slash).c_str(), 1, INT32_MAX, k) ||
             !parse_int(slash + 1, 1, INT32_MAX, n) || k > n) {
    return false;
  }
  options.shard_k = k;
  options.shard_n = n;
  return true;
}

// The tesq program beside this one.
std::string default_tesq() {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink writes no terminating zero, hence the byte held back above and the one stored below.
  // The fallback "tesq" is later tested with access, so it means the current folder, not a search
  // of PATH.
  if (length <= 0) return "tesq";
  self[length] = '\0';
  std::string path(self);
  // Keeps the path up to and including the last slash: /opt/bin/tesq-batch becomes /opt/bin/tesq.
  return path.substr(0, path.find_last_of('/') + 1) + "tesq";
}

// Passing a null pointer to %s is undefined, so a missing value is shown as an empty string.
const char* shown(const char* value) { return value != nullptr ? value : ""; }

// Negative, so that it cannot be confused with 0 or with the exit status 1 of a reported error.
constexpr int kNotValueOption = -1;

// An option with a value: 0 when taken, kNotValueOption when `arg` is no such
// option, else the exit status after reporting.
int take_value_option(const std::string& arg, const char* value, Options& options,
                      std::string& merge_out) {
  int64_t number = 0;
  char* end = nullptr;
  if (arg == "-o" || arg == "--template" || arg == "--out" || arg == "--tesq") {
    if (value == nullptr) return usage_error("%s needs a value", arg.c_str());
    std::string& target = arg == "-o"           ? merge_out
                          : arg == "--template" ? options.template_path
                          : arg == "--out"      ? options.out
                                                : options.tesq;
    target = value;
  } else if (arg == "--all") {
    if (value == nullptr || !parse_census(value, options.census)) {
      return usage_error(
          "--all needs N:ARITIES with N from 1 to 9 and arities 0 to 9, "
          "e.g. 3:2 (got '%s')",
          shown(value));
    }
    options.has_census = true;
  } else if (arg == "-j" || arg == "--jobs") {
    if (value == nullptr || !parse_int(value, 1, 4096, number)) {
      return usage_error("-j needs a number of jobs from 1 to 4096 (got '%s')", shown(value));
    }
    options.jobs = static_cast<int>(number);
  } else if (arg == "--timeout") {
    // The comma expression stores the number before the checks. An empty value parses as 0 and is
    // refused by the second test, which is written as !(x > 0) so that a NaN is refused too.
    if (value == nullptr || (options.timeout = std::strtod(value, &end), *end != '\0') ||
        !(options.timeout > 0)) {
      return usage_error("--timeout needs a number of seconds above 0 (got '%s')", shown(value));
    }
  } else if (arg == "--max-memory") {
    if (value == nullptr || !parse_int(value, 1, INT32_MAX, number)) {
      return usage_error("--max-memory needs a number of megabytes (got '%s')", shown(value));
    }
    options.max_memory = number;
  } else if (arg == "--where") {
    Condition condition;
    if (value == nullptr) return usage_error("%s needs a condition", "--where");
    // parse_condition has already reported its own failure, so no usage text is added.
    if (parse_condition(value, condition) != STATUS_SUCCESS) return 1;
    // Conditions add up over repeated options, whereas the other options here keep their last
    // value.
    options.where.push_back(condition);
  } else if (arg == "--shard") {
    if (value == nullptr || !parse_shard(value, options)) {
      return usage_error(
          "--shard needs K/N with 1 <= K <= N, or N with SLURM_ARRAY_TASK_ID "
          "from 1 to N (got '%s')",
          shown(value));
    }
  } else {
    return kNotValueOption;
  }
  return 0;
}

// Parses the command line; 0 to go on, -1 after --help, else the exit status
// (after reporting).
int parse_options(int argc, char** argv, Options& options, bool& merge, std::string& merge_out) {
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      print_help();
      return -1;
    } else if (arg == "--merge") {
      merge = true;
    } else if (arg == "--up-to-isomorphism") {
      options.census.up_to_isomorphism = true;
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--mpi") {
      options.mpi = true;
    } else if (arg == "--no-progress") {
      // A lone "-" fails the length test below and becomes an input: the list on standard input.
      options.progress = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      int rc = take_value_option(arg, k + 1 < argc ? argv[k + 1] : nullptr, options, merge_out);
      if (rc == kNotValueOption) return usage_error("unknown option '%s'", arg.c_str());
      if (rc != 0) return rc;
      // Skips the value just consumed; without this it would be read again as an input or an
      // option.
      ++k;
    } else {
      options.inputs.push_back(arg);
    }
  }
  return 0;
}

}  // namespace

namespace {

void report(const char* format, va_list args) {
  std::fputs("tesq-batch: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

void batch_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
}

// tesq-batch shares the readers of tesq-convert; their reports carry our name.
void convert_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
}

StatusCode prepare_setup(const Options& options, RunnerSetup& setup) {
  std::string tesq = options.tesq.empty() ? default_tesq() : options.tesq;
  char resolved[PATH_MAX];
  // The path must be made absolute here, since each child changes to its work folder before execve
  // and a relative path such as ./tesq would no longer lead to the program.
  if (access(tesq.c_str(), X_OK) != 0 || realpath(tesq.c_str(), resolved) == nullptr) {
    batch_error("%s: cannot run the tesq program (give its path with --tesq)", tesq.c_str());
    return STATUS_FAILURE;
  }
  setup.tesq = resolved;
  if (load_template(options.template_path, setup.template_text) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  setup.work_root = options.out + "/work";
  setup.timeout = options.timeout;
  setup.max_memory = options.max_memory;
  setup.keep = options.keep;
  setup.census = options.census;
  prepare_environment(setup);
  return STATUS_SUCCESS;
}

int run_batch(const Options& options, const RunnerSetup& setup, Dispatch dispatch) {
  std::vector<Item> items;
  if (gather_items(options, items) != STATUS_SUCCESS) return 1;
  if (options.shard_n > 0) {
    std::vector<Item> part;
    for (Item& item : items) {
      // Indexes start at 1, so with K = 2 and N = 3 this keeps items 2, 5, 8 and so on. Items keep
      // their index in the whole input, so rows of different shards do not share one.
      if ((item.index - 1) % options.shard_n == options.shard_k - 1)
        part.push_back(std::move(item));
    }
    items = std::move(part);
  }
  BatchState state;
  // The key is built from the items left after sharding, so it describes this part and not the
  // whole input.
  if (open_state(options.out, batch_key(setup.template_text, items, options), state) !=
      STATUS_SUCCESS) {
    return 1;
  }
  std::set<int64_t> finished;
  for (const Row& row : state.rows) finished.insert(std::atoll(row.cells[kColumnIndex].c_str()));
  std::vector<const Item*> todo;
  for (const Item& item : items) {
    if (finished.count(item.index) == 0) todo.push_back(&item);
  }
  BatchEnd end = BatchEnd::kComplete;
  std::vector<Row> rows = dispatch(options, setup, todo, state, end);
  // Closes the journal only; state.rows is still read below for the totals and the table.
  close_state(state);
  int64_t total = static_cast<int64_t>(state.rows.size() + rows.size()), failed = 0;
  rows.insert(rows.end(), state.rows.begin(), state.rows.end());
  // Counted before the rows are moved into write_table. The totals cover every row, including
  // those that --where keeps out of the table.
  for (const Row& row : rows) failed += row.cells[kColumnStatus] != "ok";
  std::string table = options.out + "/results.tsv";
  if (write_table(table, std::move(rows), options.where) != STATUS_SUCCESS) return 1;
  if (!options.keep) {
    std::error_code error;
    std::filesystem::remove(setup.work_root, error);  // only when empty
  }
  std::fprintf(
      stderr, "tesq-batch: %lld of %zu algebra(s) done, %lld not ok%s; table %s\n",
      static_cast<long long>(total), items.size(), static_cast<long long>(failed),
      end == BatchEnd::kComplete ? "" : ", stopped (run again with the same --out to go on)",
      table.c_str());
  // The table is written even after a stop or a failure, and only then does the status tell them
  // apart: 0 complete, 130 stopped, 1 failed.
  return end == BatchEnd::kComplete ? 0 : end == BatchEnd::kStopped ? 130 : 1;
}

std::vector<Row> dispatch_local(const Options& options, const RunnerSetup& setup,
                                const std::vector<const Item*>& todo, BatchState& state,
                                BatchEnd& end) {
  // hardware_concurrency may return 0 when the number of cores is unknown; at least one child must
  // run.
  int jobs = options.jobs > 0 ? options.jobs
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return run_local(setup, todo, jobs, options.progress, state, end);
}

int batch_main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tesq-batch %s\n", TESQ_VERSION);
    return 0;
  }
  Options options;
  bool merge = false;
  std::string merge_out;
  int rc = parse_options(argc, argv, options, merge, merge_out);
  if (rc != 0) return rc < 0 ? 0 : rc;
  // With --merge the inputs are table files, so this comes before the checks that ask for
  // algebras.
  if (merge) return merge_main(options.inputs, options.where, merge_out);
  if (options.inputs.empty() && !options.has_census) {
    return usage_error("%s", "no algebras given");
  }
  if (options.census.up_to_isomorphism && !options.has_census) {
    return usage_error("%s", "--up-to-isomorphism needs --all");
  }
  // Each table is compared with its images under up to N! permutations: 720 for 6 elements, but
  // 5040 for 7.
  if (options.census.up_to_isomorphism && options.census.size > 6) {
    return usage_error("%s", "--up-to-isomorphism works up to 6 elements");
  }
  // census_count gives -1 above the limit, and census_numbers would then loop zero times and yield
  // no tables. For example 3:2 has 3^9 = 19683 tables and passes, while 4:2 has 4^16, over four
  // billion, and is refused.
  if (options.has_census && census_count(options.census) < 0) {
    return usage_error("--all: more than 10000000 algebras (%s)",
                       "choose fewer elements or operations");
  }
  RunnerSetup setup;
  if (options.mpi) {
#ifdef TESQ_BATCH_MPI
    // Taken before prepare_setup, so mpi_main receives only the options and `setup` is still empty
    // here.
    return mpi_main(options);
#else
    batch_error("this tesq-batch was built without MPI; build it where OpenMPI is installed");
    return 1;
#endif
  }
  if (prepare_setup(options, setup) != STATUS_SUCCESS) return 1;
  return run_batch(options, setup, dispatch_local);
}
