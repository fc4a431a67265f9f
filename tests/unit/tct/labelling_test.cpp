// Labelling congruence lattices: cyclic groups and other groups (type 2),
// distributive lattices and M3 (type 4), the type-set text, the one-congruence
// list, covers that share a meet-irreducible cover, and the bitset order against
// the order matrix of the congruence module.
//
// The type sets of the research algebras in tests/data/research: every algebra of
// facts.tsv whose labelling takes a few seconds at most is labelled with its
// congruence list, and the type-set text must be the one recorded there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "run/capture.h"
#include "tct/fixtures.h"
#include "tct/tct.h"
#include "tct/tct_internal.h"

using namespace tct_test;

namespace {

// The congruences of Z_n: x ~ y modulo each divisor d of n.
ConList cyclic_congruences(int32_t n) {
  ConList list;
  list.length = n;
  // Counting d down puts the zero congruence (d = n) first and the one congruence (d = 1) last. x
  // % d is the least member of its class, so the rows are already in least-element form: n = 6
  // gives 012345, 012012, 010101, 000000.
  for (int32_t d = n; d >= 1; --d) {
    if (n % d != 0) continue;
    for (int32_t x = 0; x < n; ++x) list.data.push_back(x % d);
    ++list.count;
  }
  return list;
}

// The coset partition x ~ y iff x^-1 y lies in `normal` (a set of element indices).
void add_coset_partition(const Algebra& group, const std::vector<int32_t>& normal, ConList& list) {
  const int32_t n = group.size;
  const Operation& mult = group.operations[0];
  const Operation& inv = group.operations[1];
  std::vector<int32_t> p(static_cast<size_t>(n));
  for (int32_t y = 0; y < n; ++y) {
    // x runs upward, so the first hit is the least element of y's coset. `normal` must hold the
    // identity: then x = y matches at the latest. Without it an entry could stay 0 and join y to
    // element 0.
    for (int32_t x = 0; x <= y; ++x) {
      int32_t q = mult.table[static_cast<size_t>(inv.table[static_cast<size_t>(x)] + n * y)];
      if (std::find(normal.begin(), normal.end(), q) != normal.end()) {
        p[static_cast<size_t>(y)] = x;
        break;
      }
    }
  }
  list.data.insert(list.data.end(), p.begin(), p.end());
  ++list.count;
  list.length = n;
}

// Returns the type set as text, cut from the captured results. "none" means that the sentence is
// absent, which keeps that case apart from the "empty" of a list without covers.
std::string label_type_set(const Algebra& a, const ConList& list, TypeLabelList& labels) {
  test_capture::ChannelCapture capture(0, 0);
  EXPECT_EQ(STATUS_SUCCESS, label_congruence_lattice(a, list, labels));
  std::string results = test_capture::joined(test_capture::host_results);
  size_t at = results.rfind("The type set is ");
  if (at == std::string::npos) return "none";
  // The prefix has 16 characters and the closing period is dropped too: for "The type set is {2}."
  // the length is 20 - 17 = 3. This needs the sentence to be the last text in the results.
  return results.substr(at + 16, results.size() - at - 17);
}

// p lies below q when q joins every pair that p joins. Only equality of labels counts, so neither
// needs least-element form, and equal partitions give YES.
int32_t brute_leq(int32_t n, const int32_t* p, const int32_t* q) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (p[i] == p[j] && q[i] != q[j]) return NO;
  return YES;
}

// Counts covers straight from the definition, independently of the labelling. The rows must be
// distinct, since two equal ones would pass as covers of each other. In a chain 0 < a < 1, the
// pair (0,1) is rejected by k = a, which leaves 2.
int32_t cover_count(const ConList& list) {
  int32_t covers = 0;
  for (int32_t i = 0; i < list.count; ++i)
    for (int32_t j = 0; j < list.count; ++j) {
      if (i == j || brute_leq(list.length, vector_at(list, i), vector_at(list, j)) != YES) continue;
      bool cover = true;
      for (int32_t k = 0; k < list.count && cover; ++k)
        cover = k == i || k == j ||
                brute_leq(list.length, vector_at(list, i), vector_at(list, k)) != YES ||
                brute_leq(list.length, vector_at(list, k), vector_at(list, j)) != YES;
      covers += cover;
    }
  return covers;
}

// The type-set text alone would not reveal a missing or repeated cover, so the row count is
// compared with cover_count as well. The third entry of a label row is its type.
void expect_all_of_type(const Algebra& a, const ConList& list, int32_t type) {
  TypeLabelList labels;
  std::string expected = "{";
  expected += std::to_string(type);
  expected += "}";
  EXPECT_EQ(expected, label_type_set(a, list, labels));
  EXPECT_EQ(cover_count(list), labels.count);
  for (int32_t r = 0; r < labels.count; ++r)
    EXPECT_EQ(type, vector_at(labels, r)[2]) << "row " << r;
}

}  // namespace

TEST(LabelCongruenceLattice, CyclicGroupsAreAffine) {
  // A cover links two divisors that differ by one prime factor: 30 = 2*3*5 has 8 divisors and 12
  // covers, while 8 gives a chain with 3.
  for (int32_t n : {2, 3, 4, 6, 8, 9, 12, 30}) {
    SCOPED_TRACE(n);
    expect_all_of_type(cyclic_group(n), cyclic_congruences(n), 2);
  }
}

TEST(LabelCongruenceLattice, GroupsAreAffineOrBoolean) {
  {
    SCOPED_TRACE("S3");
    Algebra s3 = symmetric_group(3, false);
    expect_all_of_type(s3, brute_congruences(s3), 2);
  }
  {
    SCOPED_TRACE("S4");
    Algebra s4 = symmetric_group(4, false);
    ConList list;
    // 24 elements are too many for a search over all partitions, so the congruences are built from
    // the four normal subgroups.
    std::vector<int32_t> everything(24), even, klein;
    // Starting sorted makes next_permutation visit all 24 in the order symmetric_group uses, so i
    // is the element's index. `klein` becomes {0, 7, 16, 23}.
    std::vector<int32_t> p = {0, 1, 2, 3};
    int32_t i = 0;
    do {
      everything[static_cast<size_t>(i)] = i;
      if (parity(p) == 0) even.push_back(i);
      if (p == std::vector<int32_t>{0, 1, 2, 3} || p == std::vector<int32_t>{1, 0, 3, 2} ||
          p == std::vector<int32_t>{2, 3, 0, 1} || p == std::vector<int32_t>{3, 2, 1, 0})
        klein.push_back(i);
      ++i;
    } while (std::next_permutation(p.begin(), p.end()));
    // Element 0 is the identity. The one congruence is added before the two middle ones, so list
    // order does not follow inclusion here.
    add_coset_partition(s4, {0}, list);
    add_coset_partition(s4, everything, list);
    add_coset_partition(s4, klein, list);
    add_coset_partition(s4, even, list);
    expect_all_of_type(s4, list, 2);
  }
  {
    SCOPED_TRACE("A5");
    Algebra a5 = symmetric_group(5, true);
    ConList list;
    std::vector<int32_t> everything(60);
    for (int32_t x = 0; x < 60; ++x) everything[static_cast<size_t>(x)] = x;
    // A5 is simple, so these two rows are all its congruences and there is a single cover.
    add_coset_partition(a5, {0}, list);
    add_coset_partition(a5, everything, list);
    expect_all_of_type(a5, list, 3);
  }
}

TEST(LabelCongruenceLattice, DistributiveLatticesAreType4) {
  // The products stay within the 9 elements brute_congruences can handle. A chain of k elements
  // has 2^(k-1) congruences, and products multiply: {3, 3} has 4 * 4 = 16, with 32 covers.
  const std::vector<std::vector<int32_t>> shapes = {{2},    {3},    {5},       {2, 2},
                                                    {2, 3}, {3, 3}, {2, 2, 2}, {2, 4}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(testing::Message() << "chains " << shape.size() << " first " << shape[0]);
    Algebra a = chain_product(shape);
    expect_all_of_type(a, brute_congruences(a), 4);
  }
}

TEST(LabelCongruenceLattice, M3IsSimpleOfType4) {
  Algebra a = m3();
  ConList list = brute_congruences(a);
  EXPECT_EQ(2, list.count);
  expect_all_of_type(a, list, 4);
}

TEST(LabelCongruenceLattice, OneCongruenceGivesEmptyTypeSet) {
  Algebra a = lattice2();
  ConList list;
  list.length = 2;
  list.count = 1;
  list.data = {0, 1};
  TypeLabelList labels;
  EXPECT_EQ("empty", label_type_set(a, list, labels));
  EXPECT_EQ(0, labels.count);
  // The row width is set even when there are no rows.
  EXPECT_EQ(3, labels.length);
}

TEST(LabelCongruenceLattice, SharedMeetIrreducibleCoverIsTypedOnce) {
  // The four-element Boolean lattice 2x2 has Con = 2x2: C0 = zero, two atoms and
  // the one. The covers from the zero move up to the covers of the atoms.
  Algebra a = chain_product({2, 2});
  ConList list = brute_congruences(a);
  ASSERT_EQ(4, list.count);
  test_capture::ChannelCapture capture(0, 2);
  TypeLabelList labels;
  ASSERT_EQ(STATUS_SUCCESS, label_congruence_lattice(a, list, labels));
  std::string log = test_capture::read_all(log_file);
  // `typed` counts reported covers and `computed` counts actual type computations. They differ
  // because zero-<a takes its type from b-<one, and zero-<b from a-<one.
  size_t typed = 0, computed = 0;
  for (size_t at = log.find("typ(C"); at != std::string::npos; at = log.find("typ(C", at + 1))
    ++typed;
  for (size_t at = log.find("Computing typ<alpha,beta>."); at != std::string::npos;
       at = log.find("Computing typ<alpha,beta>.", at + 1))
    ++computed;
  EXPECT_EQ(4u, typed);     // one line per cover
  EXPECT_EQ(2u, computed);  // only the two meet-irreducible covers are typed
  EXPECT_NE(log.find("The type set is {4}."), std::string::npos);
}

TEST(LabelCongruenceLattice, NonLatticeListHasNoMeetIrreducibleCover) {
  // The zero, two atoms and no top: each atom has no upper cover.
  Algebra a = chain_product({2, 2});
  ConList full = brute_congruences(a);
  ConList list;
  list.length = full.length;
  for (int32_t k = 0; k < full.count; ++k) {
    const int32_t* p = vector_at(full, k);
    // In least-element form only the one congruence is all zeros. Filtering keeps the order, so
    // the zero congruence stays C0, the index named in the expected message.
    if (std::count(p, p + 4, 0) == 4) continue;  // drop the one congruence
    list.data.insert(list.data.end(), p, p + 4);
    ++list.count;
  }
  test_capture::ChannelCapture capture(0, 2);
  TypeLabelList labels;
  EXPECT_EQ(STATUS_FAILURE, label_congruence_lattice(a, list, labels));
  // The searched text stops before the upper index, so either atom may be the one reported.
  EXPECT_NE(test_capture::read_all(log_file).find("\n!! No meet-irred for C0-<C"),
            std::string::npos);
  EXPECT_EQ(0, labels.count);
}

TEST(TypeSetText, AscendingWithCommas) {
  struct Case {
    int32_t counters[5];
    const char* text;
  };
  // Entry t - 1 counts type t, and only whether it is nonzero matters: {0, 0, 0, 1, 7} gives
  // "{4,5}".
  const Case cases[] = {{{0, 0, 0, 0, 0}, "empty"},
                        {{0, 3, 0, 0, 0}, "{2}"},
                        {{0, 0, 0, 1, 7}, "{4,5}"},
                        {{1, 1, 1, 1, 1}, "{1,2,3,4,5}"},
                        {{2, 0, 5, 0, 0}, "{1,3}"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, type_set_text(c.counters));
}

TEST(MeetIrreducibleCover, BitsetOrderAgreesWithOrderMatrix) {
  std::mt19937 rng(20261222);
  int32_t compared = 0;
  for (int32_t trial = 0; trial < 300; ++trial) {
    int32_t n = 2 + static_cast<int32_t>(rng() % 4);
    Algebra a = random_algebra(
        rng, n, trial % 2 == 0 ? std::vector<int32_t>{1, 1} : std::vector<int32_t>{1});
    ConList list = brute_congruences(a);
    // Shuffle the list so that the indices do not follow the order.
    std::vector<int32_t> perm(static_cast<size_t>(list.count));
    for (int32_t i = 0; i < list.count; ++i) perm[static_cast<size_t>(i)] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    ConList shuffled;
    shuffled.length = n;
    for (int32_t i : perm) {
      shuffled.data.insert(shuffled.data.end(), vector_at(list, i), vector_at(list, i) + n);
      ++shuffled.count;
    }
    std::vector<int32_t> by_bits, by_codes;
    // A complete congruence lattice has a meet-irreducible cover above each of its covers, so both
    // orders must succeed however the list is shuffled.
    ASSERT_EQ(STATUS_SUCCESS, moved_covers(shuffled, false, by_bits));
    ASSERT_EQ(STATUS_SUCCESS, moved_covers(shuffled, true, by_codes));
    EXPECT_EQ(by_codes, by_bits) << algebra_text(a);
    // Each result row takes four entries, so a vector of 8 adds 2.
    compared += static_cast<int32_t>(by_bits.size() / 4);
  }
  // Guards against a pass in which nearly all compared vectors were empty.
  EXPECT_GT(compared, 300);
}

namespace {

// Algebras whose labelling takes longer than a few seconds here. S5: the closure in
// A^4 for the cover <A5,S5> (type 2, so it is never stopped early) grows past the
// engine's 9,999,999 records, and the labelling ends on that error after about
// 20 seconds and 600 MB, at every verbosity.
const std::set<std::string> kSlow = {"S5"};

// Type sets that facts.tsv does not record (its entry is "timeout"), worked out
// by hand: Con(S5) is 0 < A5 < S5; A5 is a non-abelian simple minimal normal
// subgroup (type 3) and S5/A5 is Z_2 (type 2). (S5 is in kSlow, see there.)
const std::map<std::string, std::string> kWorkedOut = {{"S5", "{2,3}"}};

// The research-algebra folder and its facts.tsv, past the header
// line; every test is skipped when TESQ_RESEARCH_DIR is not set.
class SharedAlgebras : public testing::Test {
 protected:
  void SetUp() override {
    const char* research = std::getenv("TESQ_RESEARCH_DIR");
    if (research == nullptr) GTEST_SKIP() << "TESQ_RESEARCH_DIR is not set";
    folder = std::string(research) + "/";
    facts.open(folder + "facts.tsv");
    ASSERT_TRUE(facts.good());
    std::string header;
    std::getline(facts, header);
  }

  std::string folder;
  std::ifstream facts;
};

}  // namespace

TEST_F(SharedAlgebras, TypeSetsMatchTheRecordedFacts) {
  std::string line;
  int32_t checked = 0;
  const bool timing = std::getenv("TESQ_TCT_TIMING") != nullptr;
  while (std::getline(facts, line)) {
    std::istringstream fields(line);
    std::string name, n_text, ops, con, principals, meetirr, typeset;
    std::getline(fields, name, '\t');
    std::getline(fields, n_text, '\t');
    std::getline(fields, ops, '\t');
    std::getline(fields, con, '\t');
    std::getline(fields, principals, '\t');
    std::getline(fields, meetirr, '\t');
    std::getline(fields, typeset, '\t');
    if (typeset == "timeout" && kWorkedOut.count(name) != 0) typeset = kWorkedOut.at(name);
    if (typeset == "timeout" || kSlow.count(name) != 0) continue;
    SCOPED_TRACE(name);
    message_depth = 5;
    verbosity = 0;
    Algebra algebra;
    ASSERT_EQ(STATUS_SUCCESS, read_algebra((folder + name + ".alg").c_str(), algebra));
    ConList congruences;
    ASSERT_TRUE(tct_test::read_cons(folder + name + ".cons", algebra.size, congruences));
    auto start = std::chrono::steady_clock::now();
    TypeLabelList labels;
    test_capture::ChannelCapture capture(1, 0);
    ASSERT_EQ(STATUS_SUCCESS, label_congruence_lattice(algebra, congruences, labels));
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string results = test_capture::joined(test_capture::host_results);
    EXPECT_NE(results.find("The type set is " + typeset + "."), std::string::npos) << results;
    if (timing)
      printf("%s\t%d\t%d\t%.3f\n", name.c_str(), algebra.size, congruences.count, seconds);
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

// The logged closures against the quiet ones on every research algebra of at most 20
// elements (up to 24 they agree as well; the logged labelling of S4 alone takes
// about 100 seconds).
TEST_F(SharedAlgebras, QuietAndLoggedLabelsAgreeOnTheSmallOnes) {
  std::string line;
  int32_t compared = 0;
  while (std::getline(facts, line)) {
    std::istringstream fields(line);
    std::string name, n_text;
    std::getline(fields, name, '\t');
    std::getline(fields, n_text, '\t');
    if (std::stoi(n_text) > 20) continue;
    SCOPED_TRACE(name);
    Algebra algebra;
    ConList congruences;
    {
      tct_test::Silence silence(false);
      ASSERT_EQ(STATUS_SUCCESS, read_algebra((folder + name + ".alg").c_str(), algebra));
      ASSERT_TRUE(tct_test::read_cons(folder + name + ".cons", algebra.size, congruences));
    }
    TypeLabelList quiet, logged;
    {
      tct_test::Silence silence(false);
      ASSERT_EQ(STATUS_SUCCESS, label_congruence_lattice(algebra, congruences, quiet));
    }
    {
      tct_test::Silence silence(true);
      ASSERT_EQ(STATUS_SUCCESS, label_congruence_lattice(algebra, congruences, logged));
    }
    EXPECT_EQ(logged.data, quiet.data);
    ++compared;
  }
  EXPECT_GT(compared, 300);
}
