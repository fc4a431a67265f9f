// tesq-batch: runs one template project over many algebras, each in a child
// process of its own, and gathers what the runs report into one table.
//
// The pieces, in the order a run uses them: the inputs become a list of items
// (inputs.cpp, census.cpp), each item is run by a child `tesq` in a work folder of
// its own (child.cpp, with the template of template.cpp), the child's result lines
// become a row (results.cpp), and the rows, in input order whatever the order in
// which they finished, become DIR/results.tsv (table.cpp). The scheduler
// (scheduler.cpp) keeps -j children busy on one machine; mpi.cpp hands items out
// to the ranks of an MPI job.
//
// Every fallible function reports its failure itself, as one line on stderr that
// begins with "tesq-batch: ", and returns STATUS_FAILURE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run.h"

// Where an item's algebra file comes from.
enum class ItemSource {
  kFile,    // an .alg file: `path`
  kText,    // an algebra of a .ua list, held as .alg text: `text`
  kCensus,  // a table of a census: `census` is its number in lexicographic order
};

// One algebra of the batch: one row of the table.
struct Item {
  int64_t index = 0;    // position in the input, from 1
  std::string name;     // as the table shows it (control bytes and tabs made '?')
  std::string stem;     // safe form of the name: only [A-Za-z0-9._-], for folders and {name}
  int32_t size = 0;     // 0 when the algebra could not be read
  std::string arities;  // "2,1"; "-" without operations
  ItemSource source = ItemSource::kFile;
  std::string path;
  std::string text;
  uint64_t census = 0;
  std::string problem;  // non-empty: the input could not be read; the row is an error
};

// Every algebra on `size` elements with operations of the given arities.
struct CensusSpec {
  int32_t size = 0;
  std::vector<int32_t> arities;
  bool up_to_isomorphism = false;
};

// The columns of the table, in order. `other` holds every result line of the run
// that no other column takes, joined by " | ".
constexpr const char* kColumns[] = {"index",       "name",      "size",
                                    "arities",     "status",    "seconds",
                                    "congruences", "principal", "meet_irreducible",
                                    "biggest_si",  "types",     "other"};
constexpr int kColumnCount = 12;
constexpr int kColumnIndex = 0;
constexpr int kColumnName = 1;
constexpr int kColumnStatus = 4;
constexpr int kColumnSeconds = 5;

// A row of the table: one cell per column, no tab or line feed inside a cell.
struct Row {
  std::vector<std::string> cells;
};

// One condition of --where: column, operator ("=", "!=", "<", "<=", ">", ">=") and value.
struct Condition {
  int column = 0;
  std::string op;
  std::string value;
};

struct Options {
  std::vector<std::string> inputs;
  bool has_census = false;
  CensusSpec census;
  std::string template_path;  // empty: the default template
  std::string out = "batch-out";
  std::string tesq;        // empty: beside tesq-batch
  int jobs = 0;            // 0: every core
  double timeout = 0;      // seconds; 0: none
  int64_t max_memory = 0;  // MB; 0: none
  bool keep = false;
  std::vector<Condition> where;
  int64_t shard_k = 0, shard_n = 0;  // 1 <= k <= n, or both 0
  bool mpi = false;
  bool progress = true;
};

// ---- inputs.cpp ----

// Appends the items of every input (.alg files, folders, .ua files, list files,
// "-" for a list on standard input) and of the census, in order, numbering them
// from 1. -1, or -2 after reporting an input that does not exist or a list that
// cannot be read. An algebra file that cannot be read becomes an item with a problem.
[[nodiscard]] StatusCode gather_items(const Options& options, std::vector<Item>& items);

// The text of the algebra file of `item` (read from disk for kFile); -1, or -2
// after reporting.
[[nodiscard]] StatusCode item_algebra_text(const Item& item, const CensusSpec& census,
                                           std::string& text);

// `text` with control bytes, tabs and DEL replaced by '?': a name fit for a cell.
std::string shown_name(const std::string& text);

// ---- census.cpp ----

// Number of tables of the census (n^(sum of n^r)); -1 when above kCensusLimit.
constexpr int64_t kCensusLimit = 10000000;  // each item is held in memory: about 2 GB here
int64_t census_count(const CensusSpec& spec);
// The values of table number `number`, all operations in order, the first value
// most significant.
std::vector<int32_t> census_values(const CensusSpec& spec, uint64_t number);
// True when `values` is the least table of its isomorphism class: no permutation of
// the elements gives a lexicographically smaller table.
bool is_least_of_class(const CensusSpec& spec, const std::vector<int32_t>& values);
// The table numbers of the census, all or (spec.up_to_isomorphism) the least of
// each class, in increasing order.
std::vector<uint64_t> census_numbers(const CensusSpec& spec);
// The algebra file text and the name of a census table.
std::string census_alg_text(const CensusSpec& spec, uint64_t number);
std::string census_name(const CensusSpec& spec, uint64_t number);

// ---- template.cpp ----

// The template project: the default when `path` is empty. -1, or -2 after reporting.
[[nodiscard]] StatusCode load_template(const std::string& path, std::string& text);
// `text` with {algebra} replaced by the fixed name of the algebra file in the work
// folder and {name} by `stem` (which holds only [A-Za-z0-9._-]).
std::string expand_template(const std::string& text, const std::string& stem);
// The name of the algebra file in each work folder.
constexpr const char* kAlgebraFileName = "algebra.alg";
constexpr const char* kProjectName = "batch";

// ---- results.cpp ----

// How a child run ended, as the runner saw it.
struct RunOutcome {
  std::string status;  // ok, error, timeout, memory, interrupted
  double seconds = 0;
  std::string note;  // why, when not ok: an error line of the run, a signal
};

// The row of `item` from the files the run left in `folder`.
Row make_row(const Item& item, const RunOutcome& outcome, const std::string& folder);
// The row of an item that did not run (problem, or interrupted before its start).
Row make_plain_row(const Item& item, const std::string& status, const std::string& note);

// ---- child.cpp ----

// What every child run shares.
struct RunnerSetup {
  std::string tesq;  // absolute path
  std::string template_text;
  std::string work_root;  // DIR/work
  double timeout = 0;
  int64_t max_memory = 0;
  bool keep = false;
  CensusSpec census;
  std::vector<std::string> environment;  // the parent's, with TESQ_THREADS=1
};

// A started child: its process and its work folder.
struct Child {
  pid_t pid = -1;
  std::string folder;
  double start = 0;     // steady seconds
  double deadline = 0;  // 0: none
  bool timed_out = false;
  bool interrupted = false;
};

// Seconds on a steady clock.
double now_seconds();
// Prepares setup.environment from the current environment.
void prepare_environment(RunnerSetup& setup);
// Creates the work folder of `item`, writes the algebra and the project, and starts
// the child. -1 with `child` filled; -2 after reporting (nothing left running).
[[nodiscard]] StatusCode start_child(const RunnerSetup& setup, const Item& item, Child& child);
// The outcome of a child that has ended with wait status `wait_status`.
RunOutcome finish_child(const Child& child, int wait_status);
// Removes the work folder unless setup.keep.
void clean_child(const RunnerSetup& setup, const Child& child);
// Runs `item` to its end in the calling process; used by the MPI ranks.
Row run_item_blocking(const RunnerSetup& setup, const Item& item);
// Kills the process group of the child that run_item_blocking waits for, if any;
// async-signal-safe, for a signal handler that ends the process.
void kill_blocking_child();

// ---- table.cpp ----

// "index\tname\t...\tother".
std::string header_line();
std::string format_row(const Row& row);
// Parses a table line into a row of kColumnCount cells; false when it has another shape.
bool parse_row(const std::string& line, Row& row);
// Parses "column=value", "column!=value", "column<number", ...; -1, or -2 after reporting.
[[nodiscard]] StatusCode parse_condition(const std::string& text, Condition& condition);
bool row_matches(const Row& row, const std::vector<Condition>& conditions);
// Reads the rows of a table file (header line first); -1, or -2 after reporting.
[[nodiscard]] StatusCode read_table(const std::string& path, std::vector<Row>& rows);
// Writes header and the matching rows sorted by index to `path` via a temporary
// file renamed over it; -1, or -2 after reporting.
[[nodiscard]] StatusCode write_table(const std::string& path, std::vector<Row> rows,
                                     const std::vector<Condition>& where);
// tesq-batch --merge: joins tables into one on stdout or into `out_file`.
int merge_main(const std::vector<std::string>& tables, const std::vector<Condition>& where,
               const std::string& out_file);

// ---- state.cpp ----

// The batch folder: DIR/.batch/key names the inputs and the template, DIR/.batch/rows
// collects every finished row as it comes.
struct BatchState {
  std::string out;
  int journal_fd = -1;
  std::vector<Row> rows;  // the rows of earlier runs, finished ones only
};
// Opens (creating) DIR and its journal; checks that an earlier run in DIR ran the
// same batch (same `key`) and loads its finished rows. -1, or -2 after reporting.
[[nodiscard]] StatusCode open_state(const std::string& out, const std::string& key,
                                    BatchState& state);
// Appends a finished row to the journal; -1, or -2 after reporting.
[[nodiscard]] StatusCode journal_row(BatchState& state, const Row& row);
void close_state(BatchState& state);
// A fingerprint of the batch: the template and every item's name and source.
std::string batch_key(const std::string& template_text, const std::vector<Item>& items,
                      const Options& options);

// ---- scheduler.cpp ----

// How a dispatch ended: every item has its row, a stop request (SIGINT, SIGTERM,
// SIGHUP) ended it, or the journal or a work folder could not be written.
enum class BatchEnd { kComplete, kStopped, kFailed };

// Runs every item with options.jobs children at a time, journaling each row as it
// finishes. Returns the rows of this run (finished and interrupted) and sets `end`.
// `todo` in the order that a pool of ranks should take it: the largest algebras
// first (an algebra of unknown size, 0, last), input order among equal sizes.
std::vector<const Item*> largest_first(std::vector<const Item*> todo);

std::vector<Row> run_local(const RunnerSetup& setup, const std::vector<const Item*>& todo, int jobs,
                           bool progress, BatchState& state, BatchEnd& end);

// ---- progress.cpp ----
struct Progress {
  bool enabled = false;
  int64_t total = 0, done = 0, failed = 0;
  double start = 0, last = 0;
};
void progress_update(Progress& progress, bool force);
void progress_finish(Progress& progress);

// ---- cli.cpp ----
void batch_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
int batch_main(int argc, char** argv);
