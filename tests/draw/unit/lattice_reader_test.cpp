// The readers of lattice files and congruence lists: accepted inputs, every refusal
// with its exact error line, and the congruence lattices of random unary algebras
// against covers found from the partitions directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture_files.h"

namespace {

using draw_test::read_text;

// Tests read_lattice_or_conlist, which takes either a pair of join and meet tables or a list of
// partitions and turns it into a cover relation. Fixtures and short literal texts pin the accepted
// forms, and a table of refused texts pins the exact error lines. The last test builds congruence
// lists from random unary operations and compares the reader's covers with covers computed here by
// brute force from refinement.
TEST(ReadLatticeOrConlist, CongruenceListOfTheBooleanSquare) {
  HasseDiagram diagram;
  ASSERT_EQ(STATUS_SUCCESS, read_lattice_or_conlist(draw_test::fixture("boolean2.con"), diagram));
  EXPECT_EQ(4, diagram.size);
  EXPECT_EQ(4, diagram.set_size);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 2}, {3}, {3}, {}}), diagram.upper);
  EXPECT_EQ("|0-1|2-3|", partition_text(diagram, 1));
  EXPECT_FALSE(diagram.labelled);
}

TEST(ReadLatticeOrConlist, LatticeFileOfN5) {
  HasseDiagram diagram;
  ASSERT_EQ(STATUS_SUCCESS, read_lattice_or_conlist(draw_test::fixture("n5.alg"), diagram));
  EXPECT_EQ(5, diagram.size);
  // A lattice file says nothing about an underlying set, so its size stays 0; the congruence list
  // above gives 4.
  EXPECT_EQ(0, diagram.set_size);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 2}, {3}, {4}, {4}, {}}), diagram.upper);
  // Height is the length of the longest chain from the bottom: C4 has 3 by way of 0, 1, 3, 4,
  // although the path through C2 takes only two steps.
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 2, 3}), diagram.height);
}

// Inputs that are read; `upper` is the expected cover relation.
struct GoodCase {
  const char* name;
  const char* text;
  std::vector<std::vector<int32_t>> upper;
};

TEST(ReadLatticeOrConlist, AcceptedForms) {
  // In the relabelled list only equality of entries counts: 2,2,1 joins 0 and 1, 2,1,0 separates
  // all three and 1,1,1 joins all. The chain is therefore C1, C0, C2, which gives the covers {2},
  // {0}, {}. The least element of a congruence list may stand anywhere, while a lattice file must
  // have it as C0.
  const GoodCase cases[] = {
      {"one-element lattice", "1\n2\n0\n2\n0\n", {{}}},
      {"two-element chain, values on one line", "2\n2\n0 1 1 1\n2\n0 0 0 1\n", {{1}, {}}},
      {"dangling arity at the end is ignored", "2\n2\n0 1 1 1\n2\n0 0 0 1\n2", {{1}, {}}},
      {"CRLF line ends", "2\r\n2\r\n0\r\n1\r\n1\r\n1\r\n2\r\n0\r\n0\r\n0\r\n1\r\n", {{1}, {}}},
      {"conlist with any labelling and header text", "3,perm\n,2,2,1\n,2,1,0\n,1,1,1\n", {{2}, {0}, {}}},
      {"conlist entries after blanks", "2,0\n, 0, 1\n,0,0\n", {{1}, {}}},
      {"one-element set", "1,0\n,0\n", {{}}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    HasseDiagram diagram;
    std::string error;
    EXPECT_EQ(STATUS_SUCCESS, read_text(c.text, diagram, error));
    EXPECT_EQ("", error);
    EXPECT_EQ(c.upper, diagram.upper);
  }
}

// Inputs that are refused; `message` is the error line after "tesq-draw: PATH: ".
struct BadCase {
  const char* name;
  const char* text;
  const char* message;
};

// The list is built on the first call and kept for the life of the process. Each message also
// fixes which check fires first, so reordering checks in the reader can change the expected text.
const std::vector<BadCase>& bad_cases() {
  // Tables have the first argument fastest and join comes first. In "not commutative" the join 0 0
  // 1 1 gives 0 for (1,0) but 1 for (0,1). In "meet does not absorb" both tables are the join, so
  // C0 meet (C0 join C1) is C1 instead of C0. The list not closed under meet holds 01|2 and 0|12,
  // whose meet separates all three elements and is not listed; the one not closed under join lacks
  // the partition with a single block.
  static const std::vector<BadCase> cases = {
      {"empty file", "", "the file is empty"},
      {"blank first line", "  \n", "the file is empty"},
      {"text", "lattice\n", "line 1: the size of the lattice or of the congruences expected, found `l'"},
      {"size then blank", "2 \n",
       "line 1: the size of the lattice or of the congruences must be followed by a line end (lattice "
       "file) or `,' (congruence list), not by a blank"},
      {"size 0", "0\n", "line 1: illegal lattice size 0 (should be in [1, 9999])"},
      {"size too large for a table", "3163\n", "line 1: a lattice of 3163 elements does not fit an algebra file (at most 3162)"},
      {"huge number", "99999999999\n", "line 1: the size of the lattice or of the congruences is too large"},
      {"no operations", "2\n", "holds 0 operation(s); a lattice file holds two binary operations, join and meet"},
      {"one operation", "2\n2\n0 1 1 1\n", "holds 1 operation(s); a lattice file holds two binary operations, join and meet"},
      {"unary operation", "2\n1\n0 1\n", "line 2: operation 0 has arity 1; join and meet are binary"},
      {"three operations", "1\n2\n0\n2\n0\n2\n0\n", "line 6: a third operation; a lattice file holds only join and meet"},
      {"value out of range", "2\n2\n0 1 2 1\n", "line 3: value 2 of operation 0 is outside [0, 1]"},
      {"value with comma", "2\n2\n0,1 1 1\n",
       "line 3: value #0 of operation 0 must be followed by a blank or a line end, not by `,'"},
      {"table cut short", "2\n2\n0 1 1 1\n2\n0 0 0\n", "line 6: the file ends where value #3 of operation 1 is due"},
      {"not idempotent", "2\n2\n1 1 1 1\n2\n0 0 0 1\n", "not a lattice: C0 join C0 is C1 and C0 meet C0 is C0"},
      {"not commutative", "2\n2\n0 0 1 1\n2\n0 0 0 1\n", "not a lattice: join or meet of C0 and C1 depends on the order"},
      {"join and meet swapped", "2\n2\n0 0 0 1\n2\n0 1 1 1\n", "C0 is not the least element (C0 join C1 is C0); in a congruence lattice C0 is the zero "
       "congruence and f0 the join"},
      {"meet does not absorb", "2\n2\n0 1 1 1\n2\n0 1 1 1\n", "not a lattice: absorption fails for C0 and C1"},
      {"conlist without line end after header", "2,0", "line 1 does not end with a line end"},
      {"conlist size 0", "0,0\n", "line 1: illegal length 0 of congruences (should be in [1, 9999])"},
      {"conlist without congruences", "2,0\n", "holds no congruences"},
      {"conlist line without comma", "2,0\n0,1\n", "line 2: a congruence line must start with `,', not with `0'"},
      {"conlist empty line at the end", "2,0\n,0,1\n\n", "line 3: a congruence line must start with `,', not with a line end"},
      {"conlist entry out of range", "3,0\n,0,0,3\n", "line 2: entry 2 of C0 is 3, outside [0, 2]"},
      {"conlist short line", "3,0\n,0,1\n", "line 2: entry 1 of C0 must be followed by `,', not by a line end"},
      {"conlist last line without line end", "2,0\n,0,1\n,0,0",
       "line 3: entry 1 of C1 is not followed by a line end before the end of the file"},
      {"last value without line end", "1\n2\n0\n2\n0",
       "line 5: value #0 of operation 1 is not followed by a blank or a line end before the end of the file"},
      {"conlist repeated partition", "2,0\n,0,1\n,1,0\n", "C0 and C1 are the same partition"},
      {"conlist not closed under meet", "3,0\n,0,0,1\n,0,1,1\n,0,0,0\n",
       "not a lattice: the meet of C0 and C1 is not on the list"},
      {"conlist not closed under join", "3,0\n,0,1,2\n,0,0,1\n,0,1,1\n",
       "not a lattice: the join of C1 and C2 is not on the list"},
  };
  return cases;
}

TEST(ReadLatticeOrConlist, RefusalsNameFileLineAndProblem) {
  for (const BadCase& c : bad_cases()) {
    SCOPED_TRACE(c.name);
    HasseDiagram diagram;
    std::string error;
    EXPECT_EQ(STATUS_FAILURE, read_text(c.text, diagram, error));
    // read_text writes to this same scratch path, so the path in the message can be rebuilt here.
    // Comparing the whole captured text also rules out a second error line.
    EXPECT_EQ("tesq-draw: " + draw_test::scratch_path("input.txt") + ": " + c.message + "\n", error);
    // A refusal must leave the new diagram empty, even when the fault is found late, such as a
    // meet missing from a fully read list.
    EXPECT_EQ(0, diagram.size);
    EXPECT_TRUE(diagram.upper.empty());
  }
}

TEST(ReadLatticeOrConlist, MissingFile) {
  HasseDiagram diagram;
  // Captured by hand because read_text would create the file first.
  testing::internal::CaptureStderr();
  EXPECT_EQ(STATUS_FAILURE, read_lattice_or_conlist("/nonexistent/x.con", diagram));
  EXPECT_EQ("tesq-draw: /nonexistent/x.con: cannot open the file (No such file or directory)\n",
            testing::internal::GetCapturedStderr());
}

// All partitions of {0, ..., n-1} in least-element form.
void all_partitions(int32_t n, std::vector<int32_t>& current, std::vector<std::vector<int32_t>>& out) {
  // The vector holds the blocks chosen so far, so its length is the next element to place; callers
  // must start with an empty one.
  int32_t i = static_cast<int32_t>(current.size());
  if (i == n) {
    out.push_back(current);
    return;
  }
  // Element i either joins an earlier block, named by its least element, or opens its own with
  // root equal to i. A smaller root counts only if it is its own root, so no partition comes out
  // twice: after 0,0 the choice 1 is skipped, and n = 3 gives the 5 partitions 000, 002, 010, 011,
  // 012.
  for (int32_t root = 0; root <= i; ++root) {
    if (root < i && current[root] != root) continue;
    current.push_back(root);
    all_partitions(n, current, out);
    // Restores the prefix for the next root.
    current.pop_back();
  }
}

// Tells whether f maps equivalent elements to equivalent elements. Comparing each i with its root
// is enough, because two members of a block share the root and their images are then linked
// through its image. This needs p[i] to be a member of the block of i, so shifted labels must not
// be passed here.
bool compatible(const std::vector<int32_t>& p, const std::vector<int32_t>& f) {
  for (size_t i = 0; i < p.size(); ++i)
    if (p[f[i]] != p[f[p[i]]]) return false;
  return true;
}

// True when each block of p lies inside a block of q, which includes p equal to q. Only equality
// of entries is used.
bool refines(const std::vector<int32_t>& p, const std::vector<int32_t>& q) {
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = 0; j < p.size(); ++j)
      if (p[i] == p[j] && q[i] != q[j]) return false;
  return true;
}

// Congruence lattices of random unary algebras on up to 6 elements, listed in random
// order with random labels: the reader's covers are those of refinement.
TEST(ReadLatticeOrConlist, CongruencesOfRandomUnaryAlgebras) {
  // The fixed seed repeats the same generator output on every run, though the order made by
  // std::shuffle may differ between standard libraries.
  std::mt19937 random(4711);
  for (int32_t round = 0; round < 40; ++round) {
    int32_t n = 1 + static_cast<int32_t>(random() % 6);
    std::vector<int32_t> current;
    std::vector<std::vector<int32_t>> partitions, congruences;
    all_partitions(n, current, partitions);
    std::vector<int32_t> f(n), g(n);
    for (int32_t i = 0; i < n; ++i) f[i] = static_cast<int32_t>(random() % n), g[i] = static_cast<int32_t>(random() % n);
    // Even rounds keep the partitions compatible with f alone, odd rounds those compatible with
    // both f and g. The partition into single elements and the one with a single block always
    // pass, so the list is never empty, and congruences are closed under meet and join, so the
    // reader has to accept it.
    for (const auto& p : partitions)
      if (compatible(p, f) && (round % 2 == 0 || compatible(p, g))) congruences.push_back(p);
    // After this, a position in the list says nothing about the place in the order, so the reader
    // cannot rely on the bottom coming first.
    std::shuffle(congruences.begin(), congruences.end(), random);
    std::string text = std::to_string(n) + ",0\n";
    for (const auto& p : congruences) {
      // One shift for a whole line renames its blocks without merging them: for n = 3, the
      // partition 0,0,2 with shift 2 is written 2,2,1. The stored partition stays unshifted for
      // the check below.
      int32_t shift = static_cast<int32_t>(random() % n);
      for (int32_t i = 0; i < n; ++i) {
        text += ',';
        text += std::to_string((p[i] + shift) % n);
      }
      text += "\n";
    }
    HasseDiagram diagram;
    std::string error;
    ASSERT_EQ(STATUS_SUCCESS, read_text(text, diagram, error)) << text << error;
    int32_t m = static_cast<int32_t>(congruences.size());
    // Line a of the text is congruences[a], so the indices here agree with the reader's. Since b
    // runs upwards, the comparison also requires each row of upper to be in ascending order.
    for (int32_t a = 0; a < m; ++a) {
      std::vector<int32_t> covers;
      for (int32_t b = 0; b < m; ++b) {
        // The partitions are distinct, so once b == a is excluded, refinement means strictly
        // below.
        if (b == a || !refines(congruences[a], congruences[b])) continue;
        // A cover has no third congruence strictly between its ends; the search stops at the first
        // one found.
        bool between = false;
        for (int32_t c = 0; c < m && !between; ++c)
          between = c != a && c != b && refines(congruences[a], congruences[c]) && refines(congruences[c], congruences[b]);
        if (!between) covers.push_back(b);
      }
      ASSERT_EQ(covers, diagram.upper[a]) << text;
    }
  }
}

}  // namespace
