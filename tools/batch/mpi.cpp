// tesq-batch --mpi: one batch across the ranks of an MPI job.
//
// Rank 0 gathers the algebras, keeps the batch folder and the journal and hands
// the algebras out one at a time, the largest first where sizes are known, to the
// ranks 1 to P-1, each of which runs one child at a time and sends the row back.
// The table is the one a single machine writes: only the seconds differ. With a
// single rank, rank 0 runs the algebras itself. The batch folder must be one that
// every rank sees (a shared file system), since the ranks work in its work folder.
#include <mpi.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "batch_run.h"

namespace {

constexpr int kTagWork = 1;  // rank 0 -> worker: an item; empty: stop
constexpr int kTagRow = 2;   // worker -> rank 0: the row of the last item

void send_text(const std::string& text, int rank, int tag) {
  MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, rank, tag, MPI_COMM_WORLD);
}

std::string receive_text(int source, int tag, int& from) {
  MPI_Status status;
  MPI_Probe(source, tag, MPI_COMM_WORLD, &status);
  int count = 0;
  MPI_Get_count(&status, MPI_CHAR, &count);
  std::string text(static_cast<size_t>(count), '\0');
  MPI_Recv(text.data(), count, MPI_CHAR, status.MPI_SOURCE, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  from = status.MPI_SOURCE;
  return text;
}

// An item as a message: index, size, name, stem, arities on one line each, then
// the algebra file text.
std::string encode_item(const Item& item, const std::string& algebra) {
  return std::to_string(item.index) + "\n" + std::to_string(item.size) + "\n" + item.name + "\n" +
         item.stem + "\n" + item.arities + "\n" + item.problem + "\n" + algebra;
}

Item decode_item(const std::string& text) {
  Item item;
  std::string fields[6];
  size_t at = 0;
  for (std::string& field : fields) {
    size_t end = text.find('\n', at);
    field = text.substr(at, end - at);
    at = end + 1;
  }
  item.index = std::atoll(fields[0].c_str());
  item.size = std::atoi(fields[1].c_str());
  item.name = fields[2];
  item.stem = fields[3];
  item.arities = fields[4];
  item.problem = fields[5];
  item.source = ItemSource::kText;
  item.text = text.substr(at);
  return item;
}

int g_ranks = 1;
std::vector<bool> g_stopped;  // rank 0: workers already told to stop

void stop_workers() {
  for (int r = 1; r < g_ranks; ++r) {
    if (!g_stopped[static_cast<size_t>(r)]) send_text(std::string(), r, kTagWork);
    g_stopped[static_cast<size_t>(r)] = true;
  }
}

std::vector<Row> dispatch_mpi(const Options& options, const RunnerSetup& setup,
                              const std::vector<const Item*>& todo_in, BatchState& state,
                              BatchEnd& end) {
  if (g_ranks < 2) {
    Options one = options;
    one.jobs = 1;
    return dispatch_local(one, setup, todo_in, state, end);
  }
  std::vector<const Item*> todo = largest_first(todo_in);
  std::vector<Row> rows;
  size_t next = 0;
  int busy = 0;
  auto hand_out = [&](int rank) {
    while (next < todo.size()) {
      const Item* item = todo[next++];
      std::string algebra;
      if (item->problem.empty() &&
          item_algebra_text(*item, setup.census, algebra) != STATUS_SUCCESS) {
        Row row = make_plain_row(*item, "error", "the algebra file cannot be read");
        if (journal_row(state, row) != STATUS_SUCCESS) end = BatchEnd::kFailed;
        rows.push_back(row);
        continue;
      }
      send_text(encode_item(*item, algebra), rank, kTagWork);
      ++busy;
      return;
    }
    send_text(std::string(), rank, kTagWork);
    g_stopped[static_cast<size_t>(rank)] = true;
  };
  for (int r = 1; r < g_ranks; ++r) hand_out(r);
  while (busy > 0) {
    int from = 0;
    std::string line = receive_text(MPI_ANY_SOURCE, kTagRow, from);
    --busy;
    Row row;
    if (parse_row(line, row)) {
      if (journal_row(state, row) != STATUS_SUCCESS) end = BatchEnd::kFailed;
      rows.push_back(row);
    }
    if (end != BatchEnd::kComplete) {
      send_text(std::string(), from, kTagWork);
      g_stopped[static_cast<size_t>(from)] = true;
    } else {
      hand_out(from);
    }
  }
  return rows;
}

// A rank that mpirun stops takes its running child with it; the child is in a
// process group of its own and would otherwise run on.
void stop_with_child(int signal_number) {
  kill_blocking_child();
  _exit(128 + signal_number);
}

void worker(const RunnerSetup& setup) {
  struct sigaction action {};
  action.sa_handler = stop_with_child;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  for (;;) {
    int from = 0;
    std::string text = receive_text(0, kTagWork, from);
    if (text.empty()) return;
    Item item = decode_item(text);
    send_text(format_row(run_item_blocking(setup, item)), 0, kTagRow);
  }
}

}  // namespace

int mpi_main(const Options& options) {
  MPI_Init(nullptr, nullptr);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &g_ranks);
  g_stopped.assign(static_cast<size_t>(g_ranks), false);
  RunnerSetup setup;
  // Every rank checks the program and the template; one that cannot run stops all.
  int ready = prepare_setup(options, setup) == STATUS_SUCCESS ? 1 : 0, all_ready = 0;
  MPI_Allreduce(&ready, &all_ready, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  int rc = 0;
  if (all_ready == 0) {
    rc = 1;
  } else if (rank == 0) {
    rc = run_batch(options, setup, dispatch_mpi);
    stop_workers();
  }
  if (rank != 0 && rc == 0) worker(setup);
  MPI_Finalize();
  return rc;
}
