// Round trip through the two programs: `tesq` computes a congruence lattice (and its
// type labels), `tesq-draw --lat` draws it from the lattice file and from the list
// of all congruences, and the upper covers in the .lat file must be exactly the
// pairs that order_partitions marks ORDER_COVERED, with the colours of the type file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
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

// The upper covers and, when present, the edge colours of a .lat file.
bool parse_lat(const std::string& text, Covers& upper, Covers& colours) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  if (line != "(") return false;
  std::regex element(R"(\((\d+) \(([\d ]*)\)(?: \(([\d ]*)\))?\))");
  auto numbers = [](const std::string& list) {
    std::vector<int32_t> values;
    std::istringstream items(list);
    int32_t v;
    while (items >> v) values.push_back(v);
    return values;
  };
  while (std::getline(in, line) && line != ")") {
    std::smatch match;
    if (!std::regex_match(line, match, element)) return false;
    if (std::stoi(match[1]) != static_cast<int32_t>(upper.size())) return false;
    upper.push_back(numbers(match[2]));
    colours.push_back(numbers(match[3]));
  }
  return line == ")" && !std::getline(in, line);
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
    std::regex title("<title>(C[0-9]+(&#45;&gt;C[0-9]+)?)</title>");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), title); it != std::sregex_iterator(); ++it)
      found.push_back((*it)[1]);
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(titles(made), titles(committed));
  EXPECT_EQ(24u + 43u, titles(made).size());
}

}  // namespace
