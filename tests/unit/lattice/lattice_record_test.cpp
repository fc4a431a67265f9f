// Unit tests of the in-memory congruence lattice: covers and meet-irreducibles
// worked out by hand, everything against a brute force over the order of the
// partitions (on small algebras and on the research algebras, with their
// recorded facts), the lines against those of the command, and the empty record
// left by a stop request or a failure.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "congruence/verbosity_support.h"
#include "lattice/lattice.h"

namespace {

using namespace cong_test;
using Vec = std::vector<int32_t>;

// The upper covers of member i of the record, as written in it.
Vec covers_of(const LatticeRecord& r, int32_t i) {
  return Vec(r.upper_covers.begin() + r.cover_start[static_cast<size_t>(i)],
             r.upper_covers.begin() + r.cover_start[static_cast<size_t>(i) + 1]);
}

// The covers of every member by definition: b covers a when a < b and no c lies
// strictly between, with the order taken from partition_leq. Rows of bits keep
// it quick on lattices of a thousand members.
std::vector<Vec> brute_force_covers(const ConList& members) {
  int32_t m = members.count;
  size_t words = (static_cast<size_t>(m) + 63) / 64;
  std::vector<uint64_t> above(static_cast<size_t>(m) * words), below(above.size());
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b)
      if (a != b &&
          partition_leq(members.length, vector_at(members, a), vector_at(members, b)) == YES) {
        above[a * words + b / 64] |= uint64_t{1} << (b % 64);
        below[b * words + a / 64] |= uint64_t{1} << (a % 64);
      }
  std::vector<Vec> covers(static_cast<size_t>(m));
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b) {
      if (((above[a * words + b / 64] >> (b % 64)) & 1) == 0) continue;
      bool between = false;
      for (size_t w = 0; w < words && !between; ++w)
        between = (above[a * words + w] & below[b * words + w]) != 0;
      if (!between) covers[static_cast<size_t>(a)].push_back(b);
    }
  return covers;
}

// The record of `a` against the brute force: the members and the principal
// count of all_principal_congruences then close_under_joins, the covers by
// definition, the meet-irreducibles as the members with at most one upper cover
// and as the partitions meet_irreducibles lists. `r` receives the record.
void expect_agrees_with_brute_force(const Algebra& a, LatticeRecord& r) {
  LogCapture capture(0, 1);
  ASSERT_EQ(STATUS_SUCCESS, compute_lattice_record(a, r));
  ConList all;
  ASSERT_EQ(STATUS_SUCCESS, all_principal_congruences(a, all));
  EXPECT_EQ(all.count, r.principal_count);
  ASSERT_EQ(STATUS_SUCCESS, close_under_joins(a, nullptr, all));
  EXPECT_EQ(all.count, r.members.count);
  EXPECT_EQ(all.length, r.members.length);
  EXPECT_EQ(all.data, r.members.data);
  int32_t m = all.count;
  ASSERT_EQ(static_cast<size_t>(m) + 1, r.cover_start.size());
  EXPECT_EQ(0, r.cover_start[0]);
  EXPECT_EQ(r.upper_covers.size(), static_cast<size_t>(r.cover_start.back()));
  std::vector<Vec> covers = brute_force_covers(all);
  Vec meet_irreducible;
  for (int32_t i = 0; i < m; ++i) {
    SCOPED_TRACE(testing::Message() << "C" << i);
    EXPECT_EQ(covers[static_cast<size_t>(i)], covers_of(r, i));
    if (covers[static_cast<size_t>(i)].size() <= 1) meet_irreducible.push_back(i);
  }
  EXPECT_EQ(meet_irreducible, r.meet_irreducible);
  ConList listed;
  ASSERT_EQ(STATUS_SUCCESS, meet_irreducibles(all, listed));
  Vec vectors;
  for (int32_t i : r.meet_irreducible)
    vectors.insert(vectors.end(), vector_at(all, i), vector_at(all, i) + all.length);
  EXPECT_EQ(listed.data, vectors);
}

// A unary algebra on 4 elements whose congruence lattice is N5 (found by a
// search over pairs of unary operations): C0 < C2 < C4 < C3 and C0 < C1 < C3.
Algebra n5_congruences() {
  return Algebra{4, {Operation{1, {0, 0, 2, 2}}, Operation{1, {2, 3, 0, 1}}}};
}

Algebra klein_group() {
  return Algebra{4, {binary_operation(4, [](int32_t x, int32_t y) { return x ^ y; })}};
}

// S3 as a group, its elements the permutations of {0,1,2} in lexicographic order.
Algebra symmetric_group3() {
  std::vector<Vec> perms = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  auto number = [&](const Vec& p) {
    return static_cast<int32_t>(std::find(perms.begin(), perms.end(), p) - perms.begin());
  };
  return Algebra{6, {binary_operation(6, [&](int32_t x, int32_t y) {
                   Vec p(3);
                   for (int32_t i = 0; i < 3; ++i) p[i] = perms[x][perms[y][i]];
                   return number(p);
                 })}};
}

struct HandCase {
  const char* name;
  Algebra algebra;
  int32_t principal_count;
  std::vector<Vec> covers;  // of C0, C1, ...
  Vec meet_irreducible;
};

TEST(LatticeRecord, CoversWorkedOutByHand) {
  const HandCase kCases[] = {
      // Z8: C0 zero, C1 = Cg(0,1) all, C2 = Cg(0,2) mod 2, C3 = Cg(0,4) mod 4.
      {"Z8, a chain", cyclic_group(8), 4, {{3}, {}, {1}, {2}}, {0, 1, 2, 3}},
      // Z2 x Z2 (xor): the three cosets of the subgroups of order 2, then their join.
      {"Z2xZ2, M3", klein_group(), 4, {{1, 2, 3}, {4}, {4}, {4}, {}}, {1, 2, 3, 4}},
      // C1 = Cg(0,1) = |0-1|2-3|, C2 = Cg(0,2) = |0-2|1|3|, C3 = Cg(0,3) all,
      // C4 = Cg(1,3) = |0-2|1-3|.
      {"N5", n5_congruences(), 5, {{1, 2}, {3}, {4}, {}, {3}}, {1, 2, 3, 4}},
      {"one element", chain_lattice(1), 1, {{}}, {0}},
  };
  for (const HandCase& c : kCases) {
    SCOPED_TRACE(c.name);
    LogCapture capture(0, 1);
    LatticeRecord r;
    ASSERT_EQ(STATUS_SUCCESS, compute_lattice_record(c.algebra, r));
    EXPECT_EQ(c.principal_count, r.principal_count);
    ASSERT_EQ(static_cast<int32_t>(c.covers.size()), r.members.count);
    for (int32_t i = 0; i < r.members.count; ++i) EXPECT_EQ(c.covers[i], covers_of(r, i)) << i;
    EXPECT_EQ(c.meet_irreducible, r.meet_irreducible);
  }
}

TEST(LatticeRecord, AgreesWithBruteForce) {
  std::vector<std::pair<std::string, Algebra>> algebras = {
      {"S3", symmetric_group3()},
      {"Z12", cyclic_group(12)},
      {"set of 6", Algebra{6, {}}},
      // Cycles of lengths 4, 3 and 2: many congruences, few of them principal.
      {"permutation of 9", Algebra{9, {Operation{1, {1, 2, 3, 0, 5, 6, 4, 8, 7}}}}},
      {"chains 2x3x2", chain_product({2, 3, 2})},
      {"N5 lattice", n5_lattice()},
      {"M3 lattice", m3_lattice()}};
  std::mt19937 rng(4242);
  for (int32_t k = 0; k < 40; ++k)
    algebras.push_back(
        {"random " + std::to_string(k), random_algebra(rng, 2 + k % 4, 1 + k % 2, 2)});
  for (const auto& [name, a] : algebras) {
    SCOPED_TRACE(name + "\n" + algebra_text(a));
    LatticeRecord r;
    expect_agrees_with_brute_force(a, r);
  }
}

// The research algebras of at most 60 elements: their recorded numbers of
// congruences, principal congruences and meet-irreducibles, and the brute force.
TEST(LatticeRecord, ResearchAlgebrasAgreeWithTheirFacts) {
  const char* env = std::getenv("TESQ_RESEARCH_DIR");
  std::string dir = env == nullptr ? std::string("tests/data/research") : std::string(env);
  std::ifstream facts(dir + "/facts.tsv");
  ASSERT_TRUE(facts.good()) << "facts.tsv not found in " << dir;
  std::string line;
  std::getline(facts, line);  // header
  int32_t checked = 0;
  while (std::getline(facts, line)) {
    std::istringstream fields(line);
    std::string name, ops;
    int32_t size = 0, congruences = 0, principals = 0, meet_irreducibles = 0;
    fields >> name >> size >> ops >> congruences >> principals >> meet_irreducibles;
    if (size > 60) continue;
    SCOPED_TRACE(name);
    Algebra a;
    {
      LogCapture capture(0, 1);
      ASSERT_EQ(STATUS_SUCCESS, read_algebra((dir + "/" + name + ".alg").c_str(), a));
    }
    LatticeRecord r;
    expect_agrees_with_brute_force(a, r);
    EXPECT_EQ(congruences, r.members.count);
    EXPECT_EQ(principals, r.principal_count);
    EXPECT_EQ(meet_irreducibles, static_cast<int32_t>(r.meet_irreducible.size()));
    ++checked;
  }
  EXPECT_EQ(463, checked);
}

// The command's log from its principal congruences to its meet-irreducibles,
// without the lines that write its files.
std::string command_lines(const std::string& log) {
  size_t from = log.find("\n . [ Generating all principal congruences.");
  size_t to = log.find("\n . > The biggest Si factor");
  if (from == std::string::npos || to == std::string::npos) return "(sections not found)";
  to = log.find('\n', to + 1);
  std::string kept;
  for (size_t at = from; at < to;) {
    size_t next = std::min(log.find('\n', at + 1), to);
    std::string piece = log.substr(at, next - at);
    if (!piece.starts_with("\n . o Writing ")) kept += piece;
    at = next;
  }
  return kept;
}

TEST(LatticeRecord, WritesTheCommandsLinesWithoutTheFiles) {
  verbosity_test::WorkDir dir;
  const char kBlock[] =
      "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{a.alg}\n"
      "\\output_file{l.alg}\n\\output_file{all.con}\n\\output_file{pri.con}\n"
      "\\output_file{mi.con}\n\\end_command\n";
  const Algebra algebras[] = {n5_congruences(), chain_lattice(4), cyclic_group(6), Algebra{4, {}}};
  for (const Algebra& a : algebras) {
    verbosity_test::write_algebra_text("a.alg", a);
    for (int32_t level = 0; level <= 5; ++level) {
      SCOPED_TRACE(testing::Message() << algebra_text(a) << "verbosity " << level);
      verbosity_test::Run run =
          verbosity_test::run_block(kBlock, {"l.alg", "all.con", "pri.con", "mi.con"}, level);
      ASSERT_EQ(STATUS_SUCCESS, run.status);
      // The command's sections sit at depth 1 inside its own.
      LogCapture capture(level, 1);
      LatticeRecord r;
      ASSERT_EQ(STATUS_SUCCESS, compute_lattice_record(a, r));
      std::string log = capture.text();
      if (level == 0) {
        EXPECT_EQ("", log);
      } else {
        EXPECT_EQ(command_lines(run.log), log);
      }
      EXPECT_EQ(1, message_depth);  // every section it opens is closed
    }
  }
}

TEST(LatticeRecord, StopOrFailureLeavesItEmpty) {
  LatticeRecord r;
  {
    LogCapture capture(0, 1);
    ASSERT_EQ(STATUS_SUCCESS, compute_lattice_record(cyclic_group(6), r));
    EXPECT_EQ(4, r.members.count);
    // A stop request before the first pair: nothing of the earlier record is kept.
    stop_flag = STOP_REQUESTED;
    EXPECT_EQ(STATUS_INTERRUPTED, compute_lattice_record(cyclic_group(6), r));
    stop_flag = STOP_RUN;
    EXPECT_EQ(0, r.members.count);
    EXPECT_TRUE(r.members.data.empty());
    EXPECT_EQ(0, r.principal_count);
    EXPECT_TRUE(r.cover_start.empty() && r.upper_covers.empty() && r.meet_irreducible.empty());
  }
  {
    // A set of nine elements has 21147 partitions, past the lattice's limit.
    LogCapture capture(0, 1);
    EXPECT_EQ(STATUS_FAILURE, compute_lattice_record(Algebra{9, {}}, r));
    EXPECT_NE(std::string::npos,
              capture.text().find("\n!! Illegal conlat size 10000 (should be at most 9999)."));
    EXPECT_EQ(0, r.members.count);
    EXPECT_TRUE(r.members.data.empty());
    EXPECT_EQ(0, r.principal_count);
    EXPECT_TRUE(r.cover_start.empty() && r.upper_covers.empty() && r.meet_irreducible.empty());
  }
}

}  // namespace
