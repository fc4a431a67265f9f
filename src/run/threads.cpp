// The number of threads computations may use, and a small pool that runs the lanes
// of one fork-join job.
//
// The count is all hardware threads unless TESQ_THREADS holds a whole number from 1
// to kMostThreads; it is settled on first use and then fixed for the process, so an
// unusable value is reported once. The pool's threads are started when a job first
// needs them and wait for the next job between jobs. One job runs at a time: a
// job started while another one runs (from another thread, or from inside a lane)
// gets only its calling thread, which is why a job must be shared out by claiming.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "run/run.h"

namespace {

constexpr int32_t kMostThreads = 1024;

thread_local bool pool_thread = false;
std::atomic<int32_t> chosen_count{0};  // 0 until settled or set

// A whole number from 1 to kMostThreads, nothing else around it; 0 otherwise.
int32_t parse_thread_count(const char* text) {
  if (*text < '1' || *text > '9') return 0;
  int64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = value * 10 + (*c - '0');
    if (value > kMostThreads) return 0;
  }
  return static_cast<int32_t>(value);
}

int32_t settle_thread_count() {
  const unsigned hardware = std::thread::hardware_concurrency();
  int32_t count = hardware == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(hardware, kMostThreads));
  const char* setting = getenv("TESQ_THREADS");
  if (setting == nullptr) return count;
  const int32_t chosen = parse_thread_count(setting);
  if (chosen > 0) return chosen;
  msg_warning("TESQ_THREADS=\"%s\" is not a whole number from 1 to %d and is ignored; "
              "using %d thread(s).",
              setting, kMostThreads, count);
  return count;
}

// The worker threads and the job they share. `generation` counts jobs, so a worker
// takes part in each job once; `running` counts the workers still inside the job.
struct Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::vector<std::thread> threads;
  std::mutex job_mutex;  // held by the caller for the whole job
  LaneBody body = nullptr;
  void* data = nullptr;
  int32_t lanes = 0;        // lanes of the current job, the caller's lane 0 included
  int32_t next_lane = 1;    // next lane a worker takes
  int32_t running = 0;
  uint64_t generation = 0;
  bool shutting_down = false;

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      shutting_down = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

Pool& pool() {
  static Pool the_pool;
  return the_pool;
}

void worker_loop(Pool* p) {
  pool_thread = true;
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(p->mutex);
  for (;;) {
    p->wake.wait(lock, [&] { return p->shutting_down || (p->generation != seen && p->next_lane < p->lanes); });
    if (p->shutting_down) return;
    seen = p->generation;
    const int32_t lane = p->next_lane++;
    ++p->running;
    LaneBody body = p->body;
    void* data = p->data;
    lock.unlock();
    body(data, lane);
    lock.lock();
    if (--p->running == 0) p->finished.notify_all();
  }
}

// Starts workers until the pool has `wanted` of them; fewer when threads cannot be
// had. The pool's mutex is held.
void grow_pool(Pool& p, int32_t wanted) {
  while (static_cast<int32_t>(p.threads.size()) < wanted) {
    try {
      p.threads.emplace_back(worker_loop, &p);
    } catch (...) {  // std::system_error or std::bad_alloc: go on with what there is
      return;
    }
  }
}

}  // namespace

int32_t thread_count() {
  const int32_t chosen = chosen_count.load(std::memory_order_relaxed);
  if (chosen > 0) return chosen;
  static const int32_t settled = settle_thread_count();
  int32_t unset = 0;
  chosen_count.compare_exchange_strong(unset, settled);
  return chosen_count.load(std::memory_order_relaxed);
}

void set_thread_count(int32_t count) {
  chosen_count.store(std::clamp(count, 1, kMostThreads), std::memory_order_relaxed);
}

bool on_pool_thread() { return pool_thread; }

int32_t run_lanes(int32_t lanes, LaneBody body, void* data) {
  Pool& p = pool();
  std::unique_lock<std::mutex> job(p.job_mutex, std::try_to_lock);
  if (lanes <= 1 || pool_thread || !job.owns_lock()) {
    body(data, 0);
    return 1;
  }
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    grow_pool(p, lanes - 1);
    lanes = std::min<int32_t>(lanes, static_cast<int32_t>(p.threads.size()) + 1);
    p.body = body;
    p.data = data;
    p.lanes = lanes;
    p.next_lane = 1;
    ++p.generation;
  }
  p.wake.notify_all();
  body(data, 0);
  std::unique_lock<std::mutex> lock(p.mutex);
  // Lanes that no worker has taken yet are dropped: the job is done without them.
  p.lanes = p.next_lane;
  p.finished.wait(lock, [&] { return p.running == 0; });
  return p.lanes;
}

namespace {

struct ForJob {
  int64_t count;
  IndexBody body;
  void* data;
  std::atomic<int64_t> next{0};
};

void run_indices(void* data, int32_t lane) {
  ForJob& job = *static_cast<ForJob*>(data);
  for (int64_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) {
    job.body(job.data, i, lane);
  }
}

}  // namespace

void parallel_for(int64_t count, IndexBody body, void* data) {
  if (count <= 0) return;
  ForJob job{count, body, data};
  const int64_t lanes = std::min<int64_t>(count, thread_count());
  (void)run_lanes(static_cast<int32_t>(lanes), run_indices, &job);
}
