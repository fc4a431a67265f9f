// Round trip through the two programs: `tesq` computes a congruence lattice (and its
// type labels), `tesq-draw --lat` draws it from the lattice file and from the list
// of all congruences, and the upper covers in the .lat file must be exactly the
// pairs that order_partitions marks ORDER_COVERED, with the colours of the type file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "congruence/congruence.h"
#include "data/data.h"
#include "run/run.h"

namespace {

using Covers = std::vector<std::vector<int32_t>>;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder of this test process, removed when the process ends: test programs run
// in parallel, also from other builds, and share the system's temporary folder.
const std::string& process_folder() {
  struct Folder {
    std::string path;
    Folder() {
      std::string pattern = testing::TempDir() + "draw_roundtrip_XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static Folder folder;
  return folder.path;
}

// A fresh folder for one case, named after the running test.
std::string work_folder(const std::string& label) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = process_folder() + "/" + test->name() + "_" + label;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  EXPECT_TRUE(std::filesystem::create_directories(dir));
  return dir;
}

int run(const std::string& dir, const std::string& command) {
  return std::system(("cd '" + dir + "' && " + command + " > /dev/null 2> stderr.txt").c_str());
}

// The length of the run of decimal digits at `at` in `text`.
size_t digits_at(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at;
}

// One element line of a .lat file, "(k (u1 u2 ...))" or "(k (u1 ...) (t1 ...))":
// the element number and its one or two lists. False for a line of another form.
bool parse_lat_line(const std::string& line, int32_t& element, std::vector<int32_t>& first,
                    std::vector<int32_t>& second) {
  size_t at = 0;
  auto expect = [&](char c) {
    if (at >= line.size() || line[at] != c) return false;
    ++at;
    return true;
  };
  auto number = [&](int32_t& value) {
    size_t length = digits_at(line, at);
    if (length == 0 || length > 9) return false;
    value = std::stoi(line.substr(at, length));
    at += length;
    return true;
  };
  auto list = [&](std::vector<int32_t>& values) {
    if (!expect('(')) return false;
    for (int32_t value = 0; at < line.size() && line[at] != ')'; values.push_back(value)) {
      if ((!values.empty() && !expect(' ')) || !number(value)) return false;
    }
    return expect(')');
  };
  if (!expect('(') || !number(element) || !expect(' ') || !list(first)) return false;
  if (expect(' ') && !list(second)) return false;
  return expect(')') && at == line.size();
}

// The upper covers and, when present, the edge colours of a .lat file.
bool parse_lat(const std::string& text, Covers& upper, Covers& colours) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  if (line != "(") return false;
  while (std::getline(in, line) && line != ")") {
    int32_t element = -1;
    std::vector<int32_t> covers, types;
    if (!parse_lat_line(line, element, covers, types)) return false;
    if (element != static_cast<int32_t>(upper.size())) return false;
    upper.push_back(covers);
    colours.push_back(types);
  }
  return line == ")" && !std::getline(in, line);
}

// True for the title of a node, "C12", or of an edge, "C3&#45;&gt;C12".
bool is_node_or_edge_title(const std::string& title) {
  auto node_at = [&](size_t at) {
    size_t length = title.compare(at, 1, "C") == 0 ? digits_at(title, at + 1) : 0;
    return length == 0 ? std::string::npos : at + 1 + length;
  };
  static const std::string kArrow = "&#45;&gt;";
  size_t end = node_at(0);
  if (end == title.size()) return true;
  if (end == std::string::npos || title.compare(end, kArrow.size(), kArrow) != 0) return false;
  return node_at(end + kArrow.size()) == title.size();
}

// The covers of the congruence list in `path`, as order_partitions finds them.
Covers covers_of_conlist(const std::string& path) {
  ConList list;
  verbosity = 0;
  testing::internal::CaptureStdout();  // the reader echoes the congruences on the console
  StatusCode rc = read_conlist(path.c_str(), list, 0);
  std::string echo = testing::internal::GetCapturedStdout();
  EXPECT_EQ(STATUS_SUCCESS, rc) << echo;
  std::vector<int32_t> matrix;
  EXPECT_EQ(STATUS_SUCCESS, order_partitions(list, matrix));
  const int32_t m = list.count;
  Covers upper(m);
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b)
      if (matrix[static_cast<size_t>(a) + static_cast<size_t>(m) * b] == ORDER_COVERED) upper[a].push_back(b);
  return upper;
}

const char* kLatticeBlock =
    "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{a.alg}\n\\output_file{l.alg}\n"
    "\\output_file{all.con}\n\\output_file{pri.con}\n\\output_file{mi.con}\n\\end_command\n"
    "\\begin_command\n\\label_congruence_lattice\n\\algebra_file{a.alg}\n\\conlist_file{all.con}\n"
    "\\output_file{all.typ}\n\\end_command\n";

// Runs the lattice and labelling blocks on `algebra` (file text) and checks both
// pictures against order_partitions and the type file.
void check_round_trip(const std::string& label, const std::string& algebra) {
  SCOPED_TRACE(label + ":\n" + algebra);
  std::string dir = work_folder(label);
  std::ofstream(dir + "/a.alg") << algebra;
  std::ofstream(dir + "/p.par") << kLatticeBlock;
  ASSERT_EQ(0, run(dir, std::string("'") + TESQ_BINARY + "' p")) << read_file(dir + "/p.log");
  Covers expected = covers_of_conlist(dir + "/all.con");
  for (const char* input : {"l.alg", "all.con"}) {
    SCOPED_TRACE(input);
    ASSERT_EQ(0, run(dir, std::string("'") + TESQ_DRAW_BINARY + "' --labels all.typ --lat out.lat " + input))
        << read_file(dir + "/stderr.txt");
    Covers upper, colours;
    ASSERT_TRUE(parse_lat(read_file(dir + "/out.lat"), upper, colours)) << read_file(dir + "/out.lat");
    EXPECT_EQ(expected, upper);
    // Every triplet of the type file is the colour of its edge.
    std::istringstream typ(read_file(dir + "/all.typ"));
    std::string line;
    std::getline(typ, line);
    int32_t count = std::stoi(line), seen = 0;
    std::getline(typ, line);
    while (std::getline(typ, line)) {
      int32_t a, b, t;
      ASSERT_EQ(3, std::sscanf(line.c_str(), ",%d,%d,%d", &a, &b, &t)) << line;
      size_t slot = std::find(upper[a].begin(), upper[a].end(), b) - upper[a].begin();
      ASSERT_LT(slot, upper[a].size()) << line;
      EXPECT_EQ(t, colours[a][slot]) << line;
      ++seen;
    }
    EXPECT_EQ(count, seen);
  }
}

// A binary operation's table in file order (first argument fastest).
std::string random_algebra(std::mt19937& random, int32_t n, int32_t operations) {
  std::string text = std::to_string(n) + "\n";
  for (int32_t op = 0; op < operations; ++op) {
    int32_t arity = 1 + static_cast<int32_t>(random() % 2);
    text += std::to_string(arity) + "\n";
    int32_t values = arity == 1 ? n : n * n;
    for (int32_t k = 0; k < values; ++k) text += std::to_string(random() % n) + "\n";
  }
  return text;
}

TEST(LatticeRoundTrip, SmallAlgebras) {
  check_round_trip("one_element", "1\n2\n0\n");
  check_round_trip("two_element_set", "2\n1\n0\n1\n");
  check_round_trip("four_element_set", "4\n1\n0\n1\n2\n3\n");  // the partition lattice of 4
  check_round_trip("chain3_lattice", "3\n2\n0 1 2 1 1 2 2 2 2\n2\n0 0 0 0 1 1 0 1 2\n");
}

TEST(LatticeRoundTrip, RandomAlgebras) {
  std::mt19937 random(1222);
  for (int32_t round = 0; round < 25; ++round) {
    int32_t n = 2 + static_cast<int32_t>(random() % 4);
    check_round_trip("random" + std::to_string(round), random_algebra(random, n, 1 + round % 2));
    if (HasFatalFailure()) return;
  }
}

// The example project of the README: its lattice and labels, and its picture's size.
TEST(LatticeRoundTrip, ReadmeExample) {
  std::string dir = work_folder("example");
  ASSERT_EQ(0, std::system(("cp '" EXAMPLES_DIR "/lattice/'* '" + dir + "/'").c_str()));
  ASSERT_EQ(0, run(dir, std::string("'") + TESQ_BINARY + "' draw")) << read_file(dir + "/draw.log");
  ASSERT_EQ(0, run(dir, std::string("'") + TESQ_DRAW_BINARY + "' --labels a.typ --svg lattice.svg --lat a.lat a.con"))
      << read_file(dir + "/stderr.txt");
  Covers upper, colours;
  ASSERT_TRUE(parse_lat(read_file(dir + "/a.lat"), upper, colours));
  EXPECT_EQ(covers_of_conlist(dir + "/a.con"), upper);
  EXPECT_EQ(24u, upper.size());
  // The committed picture was made by this example: same nodes and edges.
  std::string made = read_file(dir + "/lattice.svg"), committed = read_file(DOCS_DIR "/lattice.svg");
  auto titles = [](const std::string& svg) {
    std::vector<std::string> found;
    for (size_t at = svg.find("<title>"); at != std::string::npos; at = svg.find("<title>", at)) {
      at += 7;
      size_t end = svg.find("</title>", at);
      if (end == std::string::npos) break;
      std::string title = svg.substr(at, end - at);
      if (is_node_or_edge_title(title)) found.push_back(title);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(titles(made), titles(committed));
  EXPECT_EQ(24u + 43u, titles(made).size());
}

}  // namespace
