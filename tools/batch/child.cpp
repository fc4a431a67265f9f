// One algebra's run: its work folder, the child process and how it ended.
//
// The work folder DIR/work/<index>_<stem> receives the algebra as algebra.alg and
// the expanded template as batch.par; the child runs `tesq batch` there with
// TESQ_THREADS=1, its console output in console.txt, in a process group of its own
// (so that a time-out kills whatever it started) and, with --max-memory, under an
// address-space limit. Everything the child needs is prepared before the vfork, so
// the child only makes system calls before exec.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "batch.h"

extern char** environ;

namespace {

// Writes `text` to `path`, creating or emptying it; -1, or -2 after reporting.
StatusCode write_text(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    batch_error("%s: cannot create the file: %s", path.c_str(), std::strerror(errno));
    return STATUS_FAILURE;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      batch_error("%s: cannot write the file: %s", path.c_str(), std::strerror(errno));
      close(fd);
      return STATUS_FAILURE;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) {
    batch_error("%s: cannot write the file: %s", path.c_str(), std::strerror(errno));
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

[[noreturn]] void exec_child(const RunnerSetup& setup, const char* folder, char* const* argv,
                             char* const* envp) {
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (chdir(folder) != 0) _exit(126);
  int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int in = open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (setup.max_memory > 0) {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(setup.max_memory) * 1024 * 1024;
    setrlimit(RLIMIT_AS, &limit);
  }
  execve(argv[0], argv, envp);
  static const char kMessage[] = "tesq-batch: cannot run tesq\n";
  if (write(2, kMessage, sizeof kMessage - 1) < 0) _exit(127);
  _exit(127);
}

// The child that run_item_blocking waits for (0: none), for kill_blocking_child.
volatile sig_atomic_t blocking_child = 0;

}  // namespace

void kill_blocking_child() {
  pid_t pid = blocking_child;
  if (pid > 0) kill(-pid, SIGKILL);
}

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void prepare_environment(RunnerSetup& setup) {
  setup.environment.clear();
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TESQ_THREADS=", 13) != 0) setup.environment.emplace_back(*e);
  }
  setup.environment.emplace_back("TESQ_THREADS=1");
}

StatusCode start_child(const RunnerSetup& setup, const Item& item, Child& child) {
  child = Child{};
  child.folder = setup.work_root + "/" + std::to_string(item.index) + "_" + item.stem;
  std::error_code error;
  std::filesystem::remove_all(child.folder, error);  // left by a run that was killed
  if (mkdir(child.folder.c_str(), 0755) != 0) {
    batch_error("%s: cannot create the work folder: %s", child.folder.c_str(),
                std::strerror(errno));
    return STATUS_FAILURE;
  }
  std::string algebra;
  if (item_algebra_text(item, setup.census, algebra) != STATUS_SUCCESS ||
      write_text(child.folder + "/" + kAlgebraFileName, algebra) != STATUS_SUCCESS ||
      write_text(child.folder + "/" + kProjectName + ".par",
                 expand_template(setup.template_text, item.stem)) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  std::vector<char*> envp;
  for (const std::string& e : setup.environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char project[] = "batch";
  char* argv[] = {const_cast<char*>(setup.tesq.c_str()), project, nullptr};
  child.start = now_seconds();
  // vfork: no copy of the parent's page tables (the MPI build maps many libraries,
  // and fork cost a quarter of a millisecond there); the child touches no memory
  // of the parent before execve or _exit.
  pid_t pid = vfork();
  if (pid < 0) {
    batch_error("cannot start a child process: %s", std::strerror(errno));
    return STATUS_FAILURE;
  }
  if (pid == 0) exec_child(setup, child.folder.c_str(), argv, envp.data());
  setpgid(pid, pid);  // also here, so that a kill right after the fork finds the group
  child.pid = pid;
  if (setup.timeout > 0) child.deadline = child.start + setup.timeout;
  return STATUS_SUCCESS;
}

RunOutcome finish_child(const Child& child, int wait_status) {
  RunOutcome outcome;
  outcome.seconds = now_seconds() - child.start;
  if (child.interrupted) {
    outcome.status = "interrupted";
  } else if (child.timed_out) {
    outcome.status = "timeout";
  } else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) {
    outcome.status = "ok";
  } else {
    outcome.status = "error";
    if (WIFSIGNALED(wait_status)) {
      outcome.note = std::string("killed by signal ") + std::to_string(WTERMSIG(wait_status)) +
                     " (" + strsignal(WTERMSIG(wait_status)) + ")";
    } else if (WEXITSTATUS(wait_status) == 126 || WEXITSTATUS(wait_status) == 127) {
      outcome.note = "tesq could not be started";
    }
  }
  return outcome;
}

void clean_child(const RunnerSetup& setup, const Child& child) {
  if (setup.keep) return;
  std::error_code error;
  std::filesystem::remove_all(child.folder, error);
}

Row run_item_blocking(const RunnerSetup& setup, const Item& item) {
  if (!item.problem.empty()) return make_plain_row(item, "error", item.problem);
  Child child;
  if (start_child(setup, item, child) != STATUS_SUCCESS) {
    return make_plain_row(item, "error", "the work folder could not be prepared");
  }
  int status = 0;
  blocking_child = child.pid;
  for (;;) {
    pid_t done = waitpid(child.pid, &status, child.deadline > 0 ? WNOHANG : 0);
    if (done == child.pid) break;
    if (done < 0 && errno != EINTR) break;
    if (child.deadline > 0 && now_seconds() >= child.deadline && !child.timed_out) {
      child.timed_out = true;
      kill(-child.pid, SIGKILL);
    }
    if (done == 0) usleep(1000);
  }
  blocking_child = 0;
  Row row = make_row(item, finish_child(child, status), child.folder);
  clean_child(setup, child);
  return row;
}
