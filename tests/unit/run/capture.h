// Test fixture helpers for the run module: capture what the message channels write.
//
// ChannelCapture points log_file and results_file at temporary files and, in host
// mode, records every fragment that reaches the two host senders. ConsoleCapture
// redirects the stdout and stderr descriptors into temporary files, so the console
// routing of the redirected case can be checked.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run/run.h"

namespace test_capture {

inline std::vector<std::string> host_results;
inline std::vector<std::string> host_progress;

inline void record_result(const char* text) { host_results.emplace_back(text); }
inline void record_progress(const char* text) { host_progress.emplace_back(text); }

// Reads a whole stream from its beginning.
inline std::string read_all(FILE* file) {
  fflush(file);
  rewind(file);
  std::string text;
  int c;
  while ((c = fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
  return text;
}

inline std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

// Log and results go to temporary files; the console is replaced by recorders.
struct ChannelCapture {
  ChannelCapture(int32_t depth, int32_t verbosity_level, int32_t mode = RUN_MODE_HOST) {
    log_file = tmpfile();
    results_file = tmpfile();
    message_depth = depth;
    verbosity = verbosity_level;
    run_mode = mode;
    host_results.clear();
    host_progress.clear();
    host_result_sender = record_result;
    host_progress_sender = record_progress;
  }
  ~ChannelCapture() {
    fclose(log_file);
    fclose(results_file);
    log_file = nullptr;
    results_file = nullptr;
    host_result_sender = nullptr;
    host_progress_sender = nullptr;
    run_mode = RUN_MODE_CONSOLE;
    message_depth = 0;
  }
  std::string log() const { return read_all(log_file); }
  std::string results() const { return read_all(results_file); }
  std::string host_result_text() const { return joined(host_results); }
  std::string host_progress_text() const { return joined(host_progress); }
};

// Points descriptors 1 and 2 at two other descriptors until restore(); the
// standard streams are flushed at both changes.
struct DescriptorSwap {
  int saved_out = -1;
  int saved_err = -1;
  void redirect(int out_fd, int err_fd) {
    fflush(stdout);
    fflush(stderr);
    saved_out = dup(STDOUT_FILENO);
    saved_err = dup(STDERR_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
  }
  bool active() const { return saved_out >= 0; }
  void restore() {
    if (!active()) return;
    fflush(stdout);
    fflush(stderr);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(saved_out);
    close(saved_err);
    saved_out = saved_err = -1;
  }
};

// Redirects descriptors 1 and 2 into temporary files until stop() or destruction.
struct ConsoleCapture {
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  DescriptorSwap swap;
  std::string out_text, err_text;
  ConsoleCapture() { swap.redirect(fileno(out), fileno(err)); }
  void stop() {
    if (!swap.active()) return;
    swap.restore();
    out_text = read_all(out);
    err_text = read_all(err);
    fclose(out);
    fclose(err);
  }
  ~ConsoleCapture() { stop(); }
};

// A temporary file holding `text`, positioned at its start (a parameter file for
// the readers and the dispatcher); it disappears when closed.
inline FILE* file_with(const std::string& text) {
  FILE* file = tmpfile();
  fwrite(text.data(), 1, text.size(), file);
  rewind(file);
  return file;
}

}  // namespace test_capture
