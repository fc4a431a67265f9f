// Stop requests during long computations: a project runs through run_project in
// host mode on the test's thread while a second thread waits until the console
// text shows that the computation of interest has begun, then sets stop_flag to
// STOP_REQUESTED. So that no case depends on how fast the machine is, the run
// waits at the line that opens the phase until the other thread has set the flag;
// only the closure engine, whose run here would take years, is stopped a tenth
// of a second after its opening line. The run must end promptly with -21 and
// "Calculation interrupted.", and must leave no half-written output file. Every
// stop ends within a second even in a sanitizer build; the bound of the test is
// wider so that a loaded machine cannot fail it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "project_fixture.h"
#include "app/app.h"
#include "run/run.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest time a stopped run may take to return in this test.
constexpr double kPromptSeconds = 5.0;

// Console text of the run; written on the run's thread only.
std::string console_text;
// The fragment that starts the computation to interrupt, and whether it came.
const char* start_marker = nullptr;
std::atomic<bool> marker_seen{false};
// Whether the run waits at the marker until the stop request has been made.
bool wait_at_marker = false;
std::atomic<bool> stop_made{false};

void capture(const char* text) {
  console_text += text;
  if (start_marker != nullptr && strcmp(text, start_marker) == 0) {
    marker_seen.store(true);
    while (wait_at_marker && !stop_made.load()) std::this_thread::yield();
  }
}

struct InterruptCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  std::string par;
  const char* marker;                  // console fragment that starts the computation
  int delay_ms;                        // from the marker to the stop; -1 the run waits
  std::vector<const char*> not_shown;  // console texts that must not appear
  std::vector<const char*> shown;      // console texts that must appear
  std::vector<const char*> absent;     // files that must not exist afterwards
  std::vector<const char*> present;    // files that must exist, ending with a line feed
};

int identity(int x, int) { return x; }
int successor_mod(int x, int n) { return (x + 1) % n; }
int successor_capped(int x, int n) { return x + 1 < n ? x + 1 : n - 1; }
int maximum(int x, int y, int) { return x > y ? x : y; }

// Two elements, the 9-ary parity operation, and 30 generators in A^8: the first
// pass alone has 30^9 tuples, so the engine runs until it is stopped.
std::string parity9_algebra() {
  std::string text = "2\n9\n";
  for (int i = 0; i < 512; ++i) text += std::to_string(__builtin_popcount(i) % 2) + " ";
  text.back() = '\n';
  return text;
}
std::string thirty_vectors() {
  std::string text = "30,8\n\n";
  for (int v = 1; v <= 30; ++v) {
    for (int j = 0; j < 8; ++j) text += std::to_string((v >> j) & 1) + (j < 7 ? ", " : "\n");
  }
  return text;
}
const char kEngineBlock[] =
    "\\begin_command\n\\generate_subalgebra\n\\algebra_file{parity9.alg}\n"
    "\\vectorlist_file{g.p1}\n\\output_file{s.p1}\n\\end_command\n";

std::string lattice_block(const char* algebra) {
  std::string text = "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{";
  text += algebra;
  text += "}\n\\output_file{l.alg}\n\\output_file{l.con}\n\\output_file{p.con}\n";
  text += "\\output_file{m.con}\n\\end_command\n";
  return text;
}

// The chain 0 < 1 < ... < n-1 as a semilattice, with alpha collapsing all but the
// top: the subtrace search rejects (0, n-1), (1, n-1), ... before it accepts
// (n-2, n-1).
std::string chain_alpha(int n) {
  std::string text = std::to_string(n) + ",0\n";
  for (int i = 0; i < n; ++i) text += i + 1 < n ? ",0" : ",1";
  return text + "\n";
}
// Every congruence of the chain semilattice with the capped successor: the
// partitions {0}, ..., {k-1}, {k, ..., n-1} for k = 0 .. n-1.
std::string tail_congruences(int n) {
  std::string text = std::to_string(n) + ",0\n";
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      text += ',';
      text += std::to_string(i < k ? i : k);
    }
    text += "\n";
  }
  return text;
}

// The two-element algebra with three binary operations (each x + y mod 2), and a
// direct product of eleven copies of it: 2048 elements, three tables of 4,194,304
// entries, seconds of work in a sanitizer build.
std::string xor3_algebra() { return "2\n2\n0 1 1 0\n2\n0 1 1 0\n2\n0 1 1 0\n"; }
std::string product_block(int components) {
  std::string text = "\\begin_command\n\\create_direct_product\n\\number{";
  text += std::to_string(components) + "}\n";
  for (int i = 0; i < components; ++i) text += "\\algebra_file{xor3.alg}\n";
  return text + "\\output_file{b.alg}\n\\output_file{b.p1}\n\\end_command\n";
}
// An algebra of n elements with one binary operation that is constantly 0 (a
// file of 2 n^2 bytes).
std::string constant_binary(int n) {
  std::string text = std::to_string(n) + "\n2\n";
  text.reserve(text.size() + 2 * static_cast<size_t>(n) * n);
  for (int i = 0; i < n * n; ++i) text += "0 ";
  text.back() = '\n';
  return text;
}

std::vector<InterruptCase> cases() {
  constexpr int kChain = 700;
  constexpr int kLabelled = 400;
  constexpr int kPlainSet = 245;  // 60,025 pairs in its one congruence
  return {
      // Long stretches outside the closure engine and the lattice: the stop is
      // made as the command opens its section, before any of its work. The product
      // is stopped while its first table is built, the centrality check while the
      // engine enters its 120,000 generators (an algebra without operations has no
      // tuples to try), the factor algebra while its table is read.
      {"direct_product",
       {{"xor3.alg", xor3_algebra()}},
       product_block(11),
       "Creating a direct product.", -1,
       {"End of creating a direct product."},
       {},
       {"b.alg", "b.p1"},
       {}},
      {"generators_of_a_closure",
       {{"set.alg", std::to_string(kPlainSet) + "\n"}},
       "\\begin_command\n\\centrality\n\\algebra_file{set.alg}\n"
       "\\bin_rel{\\congruence{\\one_congruence{}}}\n\\bin_rel{\\congruence{\\one_congruence{}}}\n"
       "\\congruence{\\zero_congruence{}}\n\\end_command\n",
       "Checking centrality C(left, right, cong).", -1,
       {"RESULT:", "End of checking centrality."},
       {"Brellin's routine invoked."},
       {},
       {}},
      {"reading_a_big_table",
       {{"big.alg", constant_binary(1000)}},
       "\\begin_command\n\\create_factor_algebra\n\\algebra_file{big.alg}\n"
       "\\congruence{\\one_congruence{}}\n\\output_file{f.alg}\n\\end_command\n",
       "Creating factor algebra.", -1,
       {"End of creating factor algebra.", "HELP"},
       {},
       {"f.alg"},
       {}},
      {"engine",
       {{"parity9.alg", parity9_algebra()}, {"g.p1", thirty_vectors()}},
       kEngineBlock,
       "Brellin's routine invoked.", 100,
       {"generated subpower contains"},
       {},
       {"s.p1"},
       {}},
      {"principal_congruences",
       {{"cyc.alg", unary_algebra(1000, successor_mod)}},
       lattice_block("cyc.alg"),
       "Generating all principal congruences.", -1,
       {"End of generating principal congruences."},
       {},
       {"l.alg", "l.con", "p.con", "m.con"},
       {}},
      {"joins",
       {{"set8.alg", unary_algebra(8, identity)}},
       lattice_block("set8.alg"),
       "Generating all joins of principal congruences.", -1,
       {"End of generating all joins."},
       {},
       {"l.alg", "l.con", "m.con"},
       {"p.con"}},
      // A stop during the meets only drops the lattice; the run ends in the
      // engine of the next block.
      {"meets",
       {{"set8.alg", unary_algebra(8, identity)},
        {"parity9.alg", parity9_algebra()},
        {"g.p1", thirty_vectors()}},
       lattice_block("set8.alg") + kEngineBlock,
       "Computing all meets.", -1,
       {"End of computing all meets.", "generated subpower contains"},
       {"End of computing a congruence lattice.", "Brellin's routine invoked."},
       {"l.alg", "s.p1"},
       {"l.con", "p.con", "m.con"}},
      {"subtrace_search",
       {{"chain.alg", binary_algebra(kChain, maximum)}, {"alpha.con", chain_alpha(kChain)}},
       "\\begin_command\n\\compute_type\n\\algebra_file{chain.alg}\n"
       "\\congruence{\\conlist_file{alpha.con}\\number{0}}\n\\congruence{\\one_congruence{}}\n"
       "\\end_command\n",
       "Computing typ<alpha,beta>.", -1,
       {"RESULT:"},
       {},
       {},
       {}},
      {"labelling",
       {{"chain.alg", binary_algebra(kLabelled, maximum, successor_capped)},
        {"all.con", tail_congruences(kLabelled)}},
       "\\begin_command\n\\label_congruence_lattice\n\\algebra_file{chain.alg}\n"
       "\\conlist_file{all.con}\n\\output_file{l.typ}\n\\end_command\n",
       "Computing labels.", -1,
       {"End of computing labels.", "The type set is"},
       {},
       {"l.typ"},
       {}},
  };
}

class Interrupt : public ProjectDirectory {
 protected:
  void expect_prompt_stop(const InterruptCase& c);
};

void Interrupt::expect_prompt_stop(const InterruptCase& c) {
  for (const auto& [name, text] : c.files) write_file(name, text);
  write_file("p.par", c.par);

  console_text.clear();
  start_marker = c.marker;
  marker_seen.store(false);
  wait_at_marker = c.delay_ms < 0;
  stop_made.store(false);
  run_mode = RUN_MODE_HOST;
  host_progress_sender = capture;
  host_result_sender = capture;
  verbosity = 1;
  stop_flag.store(STOP_RUN);

  Clock::time_point stopped_at{};
  std::thread stopper([&] {
    Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
    while (!marker_seen.load() && Clock::now() < give_up) std::this_thread::yield();
    if (c.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.delay_ms));
    stopped_at = Clock::now();
    stop_flag.store(STOP_REQUESTED);
    stop_made.store(true);
  });
  StatusCode rc = run_project("p");
  Clock::time_point returned_at = Clock::now();
  stopper.join();
  host_progress_sender = nullptr;
  host_result_sender = nullptr;
  stop_flag.store(STOP_RUN);

  EXPECT_TRUE(marker_seen.load()) << "the computation never started:\n" << console_text;
  EXPECT_EQ(STATUS_INTERRUPTED, rc) << console_text;
  double seconds = std::chrono::duration<double>(returned_at - stopped_at).count();
  EXPECT_LT(seconds, kPromptSeconds) << "the run went on after the stop request";
  const std::string final_line = "!! Calculation interrupted.\n";
  EXPECT_TRUE(console_text.ends_with(final_line)) << console_text;
  EXPECT_TRUE(read_file("p.log").ends_with(final_line)) << read_file("p.log");
  EXPECT_EQ(nullptr, log_file);
  EXPECT_EQ(nullptr, results_file);
  for (const char* text : c.not_shown) {
    EXPECT_EQ(std::string::npos, console_text.find(text)) << text << " in\n" << console_text;
  }
  for (const char* text : c.shown) {
    EXPECT_NE(std::string::npos, console_text.find(text)) << text << " not in\n" << console_text;
  }
  for (const char* name : c.absent) EXPECT_FALSE(file_exists(name)) << name;
  for (const char* name : c.present) {
    std::string text = read_file(name);
    EXPECT_TRUE(text != "<missing>" && text.ends_with("\n")) << name << ": " << text;
  }
}

TEST_F(Interrupt, StopIsHonouredPromptly) {
  for (const InterruptCase& c : cases()) {
    SCOPED_TRACE(c.name);
    expect_prompt_stop(c);
  }
}

// Labelling a list that repeats a partition orders it by the pairwise comparison
// and a transitive pass of m^3 steps, seconds for a thousand copies of the one
// partition of a one-element set: the ordering answers a stop with -21, and the
// labelling passes it up.
TEST_F(Interrupt, StopWhileOrderingARepeatingList) {
  std::string congruences = "1,0\n";
  for (int i = 0; i < 1000; ++i) congruences += ",0\n";
  expect_prompt_stop({"ordering",
                      {{"one.alg", "1\n1\n0\n"}, {"all.con", congruences}},
                      "\\begin_command\n\\label_congruence_lattice\n\\algebra_file{one.alg}\n"
                      "\\conlist_file{all.con}\n\\output_file{l.typ}\n\\end_command\n",
                      "Computing labels.", -1,
                      {"End of computing labels.", "The type set is"},
                      {},
                      {"l.typ"},
                      {}});
}

}  // namespace
