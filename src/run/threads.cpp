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
#include <chrono>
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

// The worker threads and the job they share, handed over without a lock: the
// caller publishes a job by bumping `generation`, workers claim its lanes by
// compare-and-swap on `claim` (the generation in the high half, the next lane in
// the low half), and the caller closes the claim when its own lane is done, so a
// lane no worker took in time is simply not run. A thread that has to wait for
// the other side first watches for a short while, because jobs come in quick
// succession (a block of pairs, a block of rows) and waking a sleeping thread
// costs tens of microseconds; then it sleeps on the atomic.
struct Pool {
  std::vector<std::thread> threads;  // changed only by the job's caller
  std::mutex job_mutex;              // held by the caller for the whole job
  LaneBody body = nullptr;
  void* data = nullptr;
  std::atomic<uint32_t> generation{0};  // the jobs published so far
  std::atomic<uint64_t> claim{0};
  std::atomic<int32_t> lanes{0};     // lanes of the current job, the caller's lane 0 included
  std::atomic<int32_t> finished{0};  // workers done with the current job
  std::atomic<bool> shutting_down{false};

  ~Pool() {
    shutting_down.store(true);
    generation.fetch_add(1);
    generation.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

Pool& pool() {
  static Pool the_pool;
  return the_pool;
}

constexpr uint32_t kClosed = 0xFFFFFFFFu;
constexpr std::chrono::microseconds kWatch{100};

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until `value` differs from `old` and returns the new value: watched for up
// to kWatch, then slept on.
template <typename T>
T wait_for_change(const std::atomic<T>& value, T old) {
  T now = value.load(std::memory_order_acquire);
  if (now != old) return now;
  const auto until = std::chrono::steady_clock::now() + kWatch;
  for (int32_t round = 1;; ++round) {
    relax();
    now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    if ((round & 63) == 0 && std::chrono::steady_clock::now() > until) break;
  }
  for (;;) {
    value.wait(old, std::memory_order_acquire);
    now = value.load(std::memory_order_acquire);
    if (now != old) return now;
  }
}

// A lane of job `job`, or -1 when that job has no lane left (or is over).
int32_t claim_lane(Pool* p, uint32_t job) {
  uint64_t c = p->claim.load(std::memory_order_acquire);
  while (static_cast<uint32_t>(c >> 32) == job) {
    uint32_t lane = static_cast<uint32_t>(c);
    if (lane == kClosed || lane >= static_cast<uint32_t>(p->lanes.load(std::memory_order_relaxed)))
      return -1;
    if (p->claim.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
      return static_cast<int32_t>(lane);
  }
  return -1;
}

void worker_loop(Pool* p) {
  pool_thread = true;
  uint32_t seen = 0;
  for (;;) {
    seen = wait_for_change(p->generation, seen);
    if (p->shutting_down.load(std::memory_order_acquire)) return;
    const int32_t lane = claim_lane(p, seen);
    if (lane < 0) continue;
    p->body(p->data, lane);
    p->finished.fetch_add(1, std::memory_order_release);
    p->finished.notify_one();
  }
}

// Starts workers until the pool has `wanted` of them; fewer when threads cannot be
// had. Called by the job's caller only.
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
  grow_pool(p, lanes - 1);
  lanes = std::min<int32_t>(lanes, static_cast<int32_t>(p.threads.size()) + 1);
  p.body = body;
  p.data = data;
  p.lanes.store(lanes, std::memory_order_relaxed);
  p.finished.store(0, std::memory_order_relaxed);
  const uint32_t g = p.generation.load(std::memory_order_relaxed) + 1;
  p.claim.store((static_cast<uint64_t>(g) << 32) | 1u, std::memory_order_release);
  p.generation.store(g, std::memory_order_release);
  p.generation.notify_all();
  body(data, 0);
  // Lanes that no worker has taken yet are dropped: the job is done without them.
  const uint64_t c = p.claim.exchange((static_cast<uint64_t>(g) << 32) | kClosed,
                                      std::memory_order_acq_rel);
  const int32_t taken = static_cast<int32_t>(static_cast<uint32_t>(c)) - 1;
  for (int32_t done = p.finished.load(std::memory_order_acquire); done < taken;)
    done = wait_for_change(p.finished, done);
  return taken + 1;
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
