// Runs the items on one machine, `jobs` children at a time.
//
// One thread does everything: it starts children while fewer than `jobs` run,
// then waits in sigtimedwait for a child's end (SIGCHLD), a stop (SIGINT, SIGTERM,
// SIGHUP) or the next deadline, with the three signals blocked so that none is
// lost between two waits. A stop kills the running children (each in its own
// process group, so Ctrl-C on the terminal reaches only tesq-batch) and gives
// their rows the status "interrupted"; rows already finished stay in the journal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>

#include "batch.h"

namespace {

struct Running {
  Child child;
  const Item* item = nullptr;
};

void record(const Row& row, BatchState& state, std::vector<Row>& rows, Progress& progress,
            bool& journal_failed) {
  if (journal_row(state, row) != STATUS_SUCCESS) journal_failed = true;
  rows.push_back(row);
  ++progress.done;
  if (row.cells[kColumnStatus] != "ok") ++progress.failed;
}

struct Ended {
  Running running;
  int status = 0;
};

// Takes every child that has ended out of `running`.
std::vector<Ended> collect_ended(std::map<pid_t, Running>& running) {
  std::vector<Ended> ended;
  for (;;) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid <= 0) return ended;
    auto found = running.find(pid);
    if (found == running.end()) continue;
    ended.push_back(Ended{found->second, status});
    running.erase(found);
  }
}

// Seconds to wait: until the nearest deadline, at most a fifth of a second.
timespec wait_time(const std::map<pid_t, Running>& running) {
  double wait = 0.2, now = now_seconds();
  for (const auto& entry : running) {
    const Child& c = entry.second.child;
    if (c.deadline > 0 && !c.timed_out) wait = std::min(wait, std::max(0.0, c.deadline - now));
  }
  timespec ts;
  ts.tv_sec = static_cast<time_t>(wait);
  ts.tv_nsec = static_cast<long>((wait - std::floor(wait)) * 1e9);
  return ts;
}

}  // namespace

std::vector<const Item*> largest_first(std::vector<const Item*> todo) {
  std::stable_sort(todo.begin(), todo.end(),
                   [](const Item* a, const Item* b) { return a->size > b->size; });
  return todo;
}

std::vector<Row> run_local(const RunnerSetup& setup, const std::vector<const Item*>& todo, int jobs,
                           bool progress_on, BatchState& state, BatchEnd& end) {
  sigset_t signals, old;
  sigemptyset(&signals);
  for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  sigprocmask(SIG_BLOCK, &signals, &old);
  std::vector<Row> rows;
  std::map<pid_t, Running> running;
  Progress progress;
  progress.enabled = progress_on && isatty(2);
  progress.total = static_cast<int64_t>(todo.size());
  progress.start = now_seconds();
  bool stopping = false, journal_failed = false;
  size_t next = 0;
  // Starts children while slots are free; a folder that cannot be prepared stops the batch.
  auto fill = [&]() {
    while (!stopping && static_cast<int>(running.size()) < jobs && next < todo.size()) {
      const Item* item = todo[next++];
      if (!item->problem.empty()) {
        record(make_plain_row(*item, "error", item->problem), state, rows, progress,
               journal_failed);
        continue;
      }
      Running r;
      r.item = item;
      if (start_child(setup, *item, r.child) != STATUS_SUCCESS) {
        stopping = journal_failed = true;  // a folder that cannot be prepared: the disk
        return;
      }
      running[r.child.pid] = r;
    }
    if (journal_failed) stopping = true;
  };
  for (;;) {
    fill();
    if (running.empty() && (stopping || next >= todo.size())) break;
    timespec ts = wait_time(running);
    int sig = sigtimedwait(&signals, nullptr, &ts);
    if ((sig == SIGINT || sig == SIGTERM || sig == SIGHUP) && !stopping) {
      stopping = true;
      end = BatchEnd::kStopped;
      for (auto& entry : running) {
        entry.second.child.interrupted = true;
        kill(-entry.first, SIGKILL);
      }
    }
    double now = now_seconds();
    for (auto& entry : running) {
      Child& c = entry.second.child;
      if (c.deadline > 0 && now >= c.deadline && !c.timed_out && !c.interrupted) {
        c.timed_out = true;
        kill(-entry.first, SIGKILL);
      }
    }
    // The free slots get new children before the ended ones are read and cleaned.
    std::vector<Ended> ended = collect_ended(running);
    std::vector<RunOutcome> outcomes;
    for (const Ended& e : ended) outcomes.push_back(finish_child(e.running.child, e.status));
    fill();
    for (size_t k = 0; k < ended.size(); ++k) {
      const Running& r = ended[k].running;
      Row row = make_row(*r.item, outcomes[k], r.child.folder);
      clean_child(setup, r.child);
      record(row, state, rows, progress, journal_failed);
    }
    progress_update(progress, false);
  }
  progress_finish(progress);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (journal_failed) end = BatchEnd::kFailed;
  return rows;
}
