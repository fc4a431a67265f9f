// Console routing when standard output and standard error are both terminals:
// every console-bound line, errors and progress included, goes to standard output.
// Each descriptor gets its own pseudo-terminal, so the test can tell them apart.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "run/capture.h"

namespace {

// A pseudo-terminal pair; the slave side stands in for a console stream.
struct Pty {
  int master = -1;
  int slave = -1;
  bool open_pair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const char* name = ptsname(master);
    if (name == nullptr) return false;
    slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) return false;
    return fcntl(master, F_SETFL, O_NONBLOCK) == 0;
  }
  // What arrived so far, with the carriage returns the terminal adds removed.
  std::string drain() const {
    std::string text;
    char buffer[512];
    ssize_t got;
    // Wait briefly for more: the terminal layer passes text on asynchronously.
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 200) > 0 && (got = read(master, buffer, sizeof buffer)) > 0) {
      text.append(buffer, got);
    }
    std::string plain;
    for (char c : text) {
      if (c != '\r') plain.push_back(c);
    }
    return plain;
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

}  // namespace

TEST(TerminalConsole, EverythingOnStandardOutput) {
  Pty out_pty, err_pty;
  if (!out_pty.open_pair() || !err_pty.open_pair()) GTEST_SKIP() << "no pseudo-terminals";
  test_capture::ChannelCapture files(1, 1, RUN_MODE_CONSOLE);
  test_capture::DescriptorSwap console;
  console.redirect(out_pty.slave, err_pty.slave);

  msg_error("e");
  msg_step("s");
  msg_progress("p");
  msg_result("r");
  msg_help_text("h");
  message_depth = 2;
  msg_step("deep");
  msg_result("deep");
  message_depth = 1;
  msg_warning("w");
  console.restore();
  EXPECT_EQ("\n!! e\n . o s\n . * p\n .>> r\n   h\n ! WARNING: w", out_pty.drain());
  EXPECT_EQ("", err_pty.drain());
  EXPECT_EQ("\n!! e\n . o s\n .>> r\n   h\n ! WARNING: w", files.log());
  EXPECT_EQ("\n .>> r", files.results());
}
