// The witnesses the commutator checks hand to callers: the outcome of a centrality
// check, the element and term behind each pair of R(L,R), the wexl-germs of a scan.
// Each is held against the lines the commands write and, on its own, against the
// algebra: a witness lies in the subuniverse, shows what it is said to show, and
// its term evaluates to it from the generators.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "commutator/fixtures.h"
#include "failing_new.h"

namespace {

using Vector = std::vector<int32_t>;
using VectorSet = std::set<Vector>;

// Reads a term text (f<k>(t1,...,tr) and G(<entries>)) and evaluates it entrywise
// in A^length. `ok` turns false on a malformed text, an unknown operation, a wrong
// number of arguments or a G(...) that is not among `generators`.
struct TermReader {
  const Algebra& algebra;
  const VectorSet& generators;
  const std::string& text;
  size_t length;
  size_t at = 0;
  bool ok = true;

  char peek() const { return at < text.size() ? text[at] : '\0'; }
  void expect(char c) {
    if (peek() == c) {
      ++at;
    } else {
      ok = false;
    }
  }
  int32_t number() {
    if (peek() < '0' || peek() > '9') ok = false;
    int32_t value = 0;
    while (peek() >= '0' && peek() <= '9') value = 10 * value + (text[at++] - '0');
    return value;
  }
  Vector generator() {
    Vector v{number()};
    while (ok && peek() == ',') {
      ++at;
      v.push_back(number());
    }
    expect(')');
    if (generators.count(v) == 0) ok = false;
    return v;
  }
  Vector apply(int32_t operation, const std::vector<Vector>& arguments) {
    if (operation >= static_cast<int32_t>(algebra.operations.size())) ok = false;
    if (!ok) return {};
    const Operation& op = algebra.operations[static_cast<size_t>(operation)];
    if (static_cast<size_t>(op.arity) != arguments.size()) ok = false;
    for (const Vector& argument : arguments) ok = ok && argument.size() == length;
    if (!ok) return {};
    Vector value(length);
    for (size_t m = 0; m < length; ++m) {
      size_t index = 0;
      for (size_t a = arguments.size(); a-- > 0;) {
        index = index * static_cast<size_t>(algebra.size) + static_cast<size_t>(arguments[a][m]);
      }
      value[m] = op.table[index];
    }
    return value;
  }
  Vector term() {
    if (text.compare(at, 2, "G(") == 0) {
      at += 2;
      return generator();
    }
    expect('f');
    const int32_t operation = number();
    expect('(');
    std::vector<Vector> arguments;
    if (ok && peek() != ')') {
      arguments.push_back(term());
      while (ok && peek() == ',') {
        ++at;
        arguments.push_back(term());
      }
    }
    expect(')');
    return apply(operation, arguments);
  }
};

// The value of `text`, or an empty vector when the text is not a term over
// `generators` (or has something after it).
Vector evaluate(const Algebra& algebra, const VectorSet& generators, const std::string& text,
                size_t length) {
  TermReader reader{algebra, generators, text, length};
  Vector value = reader.term();
  if (!reader.ok || reader.at != text.size()) return {};
  return value;
}

VectorSet rows(const VectorList& list) {
  VectorSet s;
  for (int32_t i = 0; i < list.count; ++i) s.insert(fixtures::row(list, i));
  return s;
}

std::string entries_text(const Vector& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) s.push_back(',');
    s.append(std::to_string(v[i]));
  }
  return s;
}

// The end of a term line as write_term writes it: "V<k>=" comes before this.
std::string term_line_tail(const Vector& element, const std::string& term) {
  return "=(" + entries_text(element) + ")=" + term;
}

using PatternTest = int32_t (*)(const int32_t*, const int32_t*, char*);

PatternTest pattern_test(int32_t variant) {
  switch (variant) {
    case CENTRALITY_PLAIN: return centrality_pattern_c;
    case CENTRALITY_WEAK: return centrality_pattern_cw;
    case CENTRALITY_STRONG: return centrality_pattern_cstar;
    default: return centrality_pattern_cr;
  }
}

// A failing outcome checked against the algebra alone: its element lies in the
// subuniverse spanned by the rectangle generators and is none of them, its term
// evaluates to it, the congruence at `index` (or `partition`) shows the named
// pattern on it and no earlier member of `list` shows any.
void expect_sound_failure(const Algebra& a, const VectorList& left, const VectorList& right,
                          const int32_t* partition, const ConList& list, int32_t variant,
                          const CentralityOutcome& outcome) {
  ASSERT_FALSE(outcome.holds);
  VectorList generators;
  ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(generators, left, right));
  const VectorSet gens = rows(generators);
  EXPECT_EQ(1u, fixtures::naive_closure(a, generators).count(outcome.element));
  EXPECT_EQ(0u, gens.count(outcome.element));
  EXPECT_EQ(outcome.element, evaluate(a, gens, outcome.term, 4));
  ASSERT_EQ(4u, outcome.element.size());
  const PatternTest test = pattern_test(variant);
  char shown[PATTERN_NAME_SIZE] = {};
  if (partition != nullptr) {
    EXPECT_EQ(-1, outcome.index);
    EXPECT_EQ(YES, test(outcome.element.data(), partition, shown));
  } else {
    ASSERT_GE(outcome.index, 0);
    ASSERT_LT(outcome.index, list.count);
    for (int32_t k = 0; k < outcome.index; ++k) {
      EXPECT_EQ(NO, test(outcome.element.data(), vector_at(list, k), shown)) << "member " << k;
    }
    EXPECT_EQ(YES, test(outcome.element.data(), vector_at(list, outcome.index), shown));
  }
  EXPECT_STREQ(shown, outcome.pattern);
}

void expect_holds(const CentralityOutcome& outcome) {
  EXPECT_TRUE(outcome.holds);
  EXPECT_STREQ("", outcome.pattern);
  EXPECT_EQ(-1, outcome.index);
  EXPECT_TRUE(outcome.element.empty());
  EXPECT_TRUE(outcome.term.empty());
}

// The congruence of S3 whose blocks are the cosets of A3 = {0,3,4}.
const Vector kA3 = {0, 1, 1, 0, 0, 1};

VectorList pairs_of(const Vector& partition) {
  VectorList list;
  list.length = 2;
  const int32_t n = static_cast<int32_t>(partition.size());
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (partition[static_cast<size_t>(i)] == partition[static_cast<size_t>(j)]) {
        list.data.insert(list.data.end(), {i, j});
        ++list.count;
      }
  return list;
}

// Worked out along the engine's order (generators first; the first index of an
// argument tuple runs fastest). Z2 = ({0,1}, +) with left = right = all pairs has
// the generators (0,0,0,0), (0,0,1,1), (1,1,0,0), (1,1,1,1), (0,1,0,1), (1,0,1,0);
// tuples (x,0) give G_x again, (0,1) to (3,1) give generators, and (4,1) gives the
// first new element (0,1,1,0), whose diagonal is equal and its other corners not.
// Z2 is abelian, so C holds modulo 0. The S3 cases are those of centrality_test:
// left = {(0,1)}, right = {(0,2)}, V3 = (0,2,1,4) = G1 G0, V6 = (0,0,1,5) = V3 G1
// and V7 = (0,0,0,3) = V3 V3; modulo A3, V3 reads (0,1,1,0).
struct HandCase {
  const char* name;
  Algebra algebra;
  VectorList left, right;
  Vector cong;  // empty: check `list`
  ConList list;
  int32_t variant;
  bool holds;
  const char* pattern;
  int32_t index;
  Vector element;
  const char* term;
};

std::vector<HandCase> hand_cases() {
  const Algebra z2 = fixtures::cyclic_group(2);
  const Algebra s3 = fixtures::s3_group();
  const VectorList all2 = fixtures::all_pairs(2);
  const VectorList left = fixtures::vectors(2, {{0, 1}});
  const VectorList right = fixtures::vectors(2, {{0, 2}});
  const Vector zero6 = fixtures::zero_partition(6);
  const ConList no_list;
  return {
      {"Z2 C mod 0", z2, all2, all2, fixtures::zero_partition(2), no_list, CENTRALITY_PLAIN, true,
       "", -1, {}, ""},
      {"Z2 C* mod 1", z2, all2, all2, fixtures::one_partition(2), no_list, CENTRALITY_STRONG, true,
       "", -1, {}, ""},
      {"Z2 CR mod 0", z2, all2, all2, fixtures::zero_partition(2), no_list,
       CENTRALITY_RECTANGULAR, false, "(cd?c)", -1, {0, 1, 1, 0}, "f0(G(0,1,0,1),G(0,0,1,1))"},
      {"S3 C mod 0", s3, left, right, zero6, no_list, CENTRALITY_PLAIN, false, "(cc,de)", -1,
       {0, 0, 1, 5}, "f0(f0(G(0,2,0,2),G(0,0,1,1)),G(0,2,0,2))"},
      {"S3 CW mod 0", s3, left, right, zero6, no_list, CENTRALITY_WEAK, false, "(cccd)", -1,
       {0, 0, 0, 3}, "f0(f0(G(0,2,0,2),G(0,0,1,1)),f0(G(0,2,0,2),G(0,0,1,1)))"},
      {"S3 CR list 0, A3", s3, left, right, {}, fixtures::vectors(6, {zero6, kA3}),
       CENTRALITY_RECTANGULAR, false, "(cd?c)", 1, {0, 2, 1, 4}, "f0(G(0,2,0,2),G(0,0,1,1))"},
      {"S3 C list 1", s3, left, right, {}, fixtures::vectors(6, {fixtures::one_partition(6)}),
       CENTRALITY_PLAIN, true, "", -1, {}, ""},
  };
}

TEST(CentralityOutcome, HandCheckedCasesMatchTheResultLines) {
  for (const HandCase& c : hand_cases()) {
    SCOPED_TRACE(c.name);
    const int32_t* partition = c.cong.empty() ? nullptr : c.cong.data();
    CentralityOutcome outcome;
    outcome.term = "left over";
    std::vector<std::string> lines;
    {
      fixtures::LogCapture log;
      ASSERT_EQ(STATUS_SUCCESS, check_centrality(c.algebra, c.left, c.right, partition, c.list,
                                                 c.variant, &outcome));
      lines = log.lines();
    }
    EXPECT_EQ(c.holds, outcome.holds);
    EXPECT_STREQ(c.pattern, outcome.pattern);
    EXPECT_EQ(c.index, outcome.index);
    EXPECT_EQ(c.element, outcome.element);
    EXPECT_EQ(c.term, outcome.term);
    if (c.holds) {
      expect_holds(outcome);
    } else {
      expect_sound_failure(c.algebra, c.left, c.right, partition, c.list, c.variant, outcome);
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(lines.back().starts_with("V")) << lines.back();
      EXPECT_TRUE(lines.back().ends_with(term_line_tail(c.element, c.term))) << lines.back();
    }
    // The same lines without the outcome; with it and nothing shown, the same outcome.
    {
      fixtures::LogCapture log;
      ASSERT_EQ(STATUS_SUCCESS,
                check_centrality(c.algebra, c.left, c.right, partition, c.list, c.variant));
      EXPECT_EQ(lines, log.lines());
    }
    fixtures::LogCapture silent;
    verbosity = 0;
    CentralityOutcome quiet;
    ASSERT_EQ(STATUS_SUCCESS, check_centrality(c.algebra, c.left, c.right, partition, c.list,
                                               c.variant, &quiet));
    EXPECT_EQ("", silent.text());
    EXPECT_EQ(outcome.holds, quiet.holds);
    EXPECT_STREQ(outcome.pattern, quiet.pattern);
    EXPECT_EQ(outcome.element, quiet.element);
    EXPECT_EQ(outcome.term, quiet.term);
  }
}

// S3 with alpha the congruence of A3: [1, alpha] = alpha, [alpha, alpha] = 0 since
// A3 is abelian, and [1, 1] = alpha. So C(1, alpha; 0) and C(alpha, 1; 0) fail,
// C(alpha, alpha; 0) and C(1, 1; alpha) hold; of the list (alpha, 0) the first
// member holds for (1, alpha) and the second fails.
TEST(CentralityOutcome, S3CommutatorsOfItsNormalSubgroup) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList one = fixtures::all_pairs(6);
  const VectorList alpha = pairs_of(kA3);
  const Vector zero = fixtures::zero_partition(6);
  const ConList no_list;
  const ConList alpha_then_zero = fixtures::vectors(6, {kA3, zero});
  const struct {
    const char* name;
    const VectorList& left;
    const VectorList& right;
    const int32_t* partition;
    bool holds;
    int32_t index;
  } cases[] = {
      {"C(1,alpha;0)", one, alpha, zero.data(), false, -1},
      {"C(alpha,1;0)", alpha, one, zero.data(), false, -1},
      {"C(alpha,alpha;0)", alpha, alpha, zero.data(), true, -1},
      {"C(1,1;alpha)", one, one, kA3.data(), true, -1},
      {"C(1,alpha;(alpha,0))", one, alpha, nullptr, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ConList& list = c.partition == nullptr ? alpha_then_zero : no_list;
    CentralityOutcome outcome;
    fixtures::LogCapture log;
    verbosity = 0;
    ASSERT_EQ(STATUS_SUCCESS, check_centrality(s3, c.left, c.right, c.partition, list,
                                               CENTRALITY_PLAIN, &outcome));
    EXPECT_EQ(c.holds, outcome.holds);
    EXPECT_EQ(c.index, outcome.index);
    if (!c.holds) {
      expect_sound_failure(s3, c.left, c.right, c.partition, list, CENTRALITY_PLAIN, outcome);
    }
  }
}

// Pair k of R(L,R) and its witness k: the witness's top row is the pair, its
// diagonal lies in cong, it lies in the subuniverse and its term evaluates to it.
void expect_sound_witnesses(const Algebra& a, const VectorList& left, const VectorList& right,
                            const Vector& cong, const VectorList& pairs,
                            const RelationWitnesses& witnesses) {
  ASSERT_EQ(4, witnesses.elements.length);
  ASSERT_EQ(pairs.count, witnesses.elements.count);
  ASSERT_EQ(static_cast<size_t>(pairs.count), witnesses.terms.size());
  VectorList generators;
  ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(generators, left, right));
  const VectorSet gens = rows(generators);
  const VectorSet closure = fixtures::naive_closure(a, generators);
  for (int32_t k = 0; k < pairs.count; ++k) {
    SCOPED_TRACE(testing::Message() << "pair " << k);
    const Vector e = fixtures::row(witnesses.elements, k);
    EXPECT_EQ(fixtures::row(pairs, k), Vector({e[0], e[1]}));
    EXPECT_EQ(cong[static_cast<size_t>(e[0])], cong[static_cast<size_t>(e[3])]);
    EXPECT_EQ(1u, closure.count(e));
    EXPECT_EQ(e, evaluate(a, gens, witnesses.terms[static_cast<size_t>(k)], 4));
  }
}

// The two-element lattice with left = right = all pairs and cong = 1: the six
// generators (0,0,0,0), (0,0,1,1), (1,1,0,0), (1,1,1,1), (0,1,0,1), (1,0,1,0) bring
// the four pairs, each from the first generator with that top row. S3 with
// left = {(0,1)}, right = {(0,2)} and cong = 0 brings (0,0) first from
// V2 = G0 G0 = (0,0,0,0).
TEST(RelationWitnesses, LineUpWithThePairsAndTheReportLines) {
  const Algebra lattice = fixtures::two_element_lattice();
  const Algebra s3 = fixtures::s3_group();
  const VectorList all2 = fixtures::all_pairs(2);
  const VectorList left = fixtures::vectors(2, {{0, 1}});
  const VectorList right = fixtures::vectors(2, {{0, 2}});
  const struct {
    const char* name;
    const Algebra& algebra;
    const VectorList& left;
    const VectorList& right;
    Vector cong;
    std::vector<Vector> elements;  // the first witnesses, worked out by hand
    std::vector<std::string> terms;
  } cases[] = {
      {"lattice mod 1", lattice, all2, all2, fixtures::one_partition(2),
       {{0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}},
       {"G(0,0,0,0)", "G(1,1,0,0)", "G(0,1,0,1)", "G(1,0,1,0)"}},
      {"S3 mod 0", s3, left, right, fixtures::zero_partition(6), {{0, 0, 0, 0}},
       {"f0(G(0,0,1,1),G(0,0,1,1))"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VectorList pairs;
    RelationWitnesses witnesses;
    witnesses.elements = fixtures::vectors(2, {{7, 7}});  // dropped
    witnesses.terms = {"dropped"};
    std::vector<std::string> lines;
    {
      fixtures::LogCapture log;
      ASSERT_EQ(STATUS_SUCCESS,
                compute_relation_r(c.algebra, c.left, c.right, c.cong.data(), pairs, &witnesses));
      lines = log.lines();
    }
    expect_sound_witnesses(c.algebra, c.left, c.right, c.cong, pairs, witnesses);
    ASSERT_GE(pairs.count, static_cast<int32_t>(c.elements.size()));
    for (size_t k = 0; k < c.elements.size(); ++k) {
      EXPECT_EQ(c.elements[k], fixtures::row(witnesses.elements, static_cast<int32_t>(k)));
      EXPECT_EQ(c.terms[k], witnesses.terms[k]);
    }
    // Every "Details:" line, in order, is the witness of the pair reported above it.
    std::vector<std::string> details;
    for (const std::string& l : lines)
      if (l.starts_with("Details: V")) details.push_back(l);
    ASSERT_EQ(static_cast<size_t>(pairs.count), details.size());
    for (int32_t k = 0; k < pairs.count; ++k) {
      const size_t at = static_cast<size_t>(k);
      const std::string tail =
          term_line_tail(fixtures::row(witnesses.elements, k), witnesses.terms[at]);
      EXPECT_TRUE(details[at].ends_with(tail)) << details[at];
    }
    // Without the witnesses the lines are the same.
    {
      VectorList plain;
      fixtures::LogCapture log;
      ASSERT_EQ(STATUS_SUCCESS,
                compute_relation_r(c.algebra, c.left, c.right, c.cong.data(), plain));
      EXPECT_EQ(lines, log.lines());
    }
  }
}

// With nothing shown the terms are built all the same, because they were asked for.
TEST(RelationWitnesses, AgreeWithBruteForceOnRandomGroupoidsWithNothingShown) {
  std::mt19937 random(41);
  for (int32_t round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const Algebra a = fixtures::random_groupoid(random);
    const int32_t n = a.size;
    VectorList rel[2];
    for (VectorList& r : rel) r = fixtures::random_relation(random, n, false, 2);
    Vector cong = fixtures::zero_partition(n);
    if (random() % 2 == 0) cong[1] = 0;
    VectorList pairs;
    RelationWitnesses witnesses;
    fixtures::LogCapture log;
    verbosity = 0;
    ASSERT_EQ(STATUS_SUCCESS,
              compute_relation_r(a, rel[0], rel[1], cong.data(), pairs, &witnesses));
    EXPECT_EQ("", log.text());
    expect_sound_witnesses(a, rel[0], rel[1], cong, pairs, witnesses);
  }
}

// Forty steps of the squaring chain give terms of 2^39 generators, which no run can
// finish writing: asked for with nothing shown, they are built, and a stop request
// from another thread ends the run with -21, the pairs still lined up with their
// witnesses.
TEST(RelationWitnesses, LongTermsObeyTheStopFlag) {
  const Algebra chain = fixtures::squaring_chain(40);
  const VectorList left = fixtures::vectors(2, {{0, 0}});
  VectorList right;
  right.length = 2;
  const Vector zero = fixtures::zero_partition(40);
  VectorList pairs;
  RelationWitnesses witnesses;
  fixtures::LogCapture log;
  verbosity = 0;
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop_flag.store(STOP_REQUESTED);
  });
  const StatusCode rc =
      compute_relation_r(chain, left, right, zero.data(), pairs, &witnesses);
  stopper.join();
  stop_flag.store(STOP_RUN);
  EXPECT_EQ(STATUS_INTERRUPTED, rc);
  EXPECT_LT(pairs.count, 40);
  EXPECT_EQ(static_cast<size_t>(pairs.count), witnesses.terms.size());
  EXPECT_EQ(pairs.count, witnesses.elements.count);
  EXPECT_EQ("", log.text());
}

// Without operations the subuniverse is the generators, so u1-v1, u2-v2 is a germ
// exactly when u1 != v1. From R = ((1,0), (2,2), (0,1)) the candidates with
// v1 != v2, in the scan's order, are 0-1,2-2; 0-1,1-0; 2-2,0-1 (no); 2-2,1-0 (no);
// 1-0,0-1; 1-0,2-2. The meet semilattice on {0,1} with T = {(0,1)} has 0-1, 1-0 as
// its only germ (see germ_test).
TEST(ScanGerms, ListsTheGermsInTheOrderOfTheVerdictLines) {
  Algebra bare;
  bare.size = 3;
  const Algebra meet = fixtures::binary_algebra(2, {0, 0, 0, 1});
  const struct {
    const char* name;
    const Algebra& algebra;
    VectorList tolerance;
    VectorList relation;
    std::vector<Vector> germs;
  } cases[] = {
      {"bare", bare, fixtures::vectors(2, {{0, 1}, {1, 0}, {2, 2}}),
       fixtures::vectors(2, {{1, 0}, {2, 2}, {0, 1}}),
       {{0, 1, 2, 2}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 2, 2}}},
      {"meet", meet, fixtures::vectors(2, {{0, 1}}), fixtures::vectors(2, {{0, 1}, {1, 0}}),
       {{0, 1, 1, 0}}},
      {"none", meet, fixtures::vectors(2, {{0, 1}}), fixtures::vectors(2, {{1, 0}, {1, 1}}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VectorList germs = fixtures::vectors(2, {{5, 5}});  // dropped
    fixtures::LogCapture log;
    ASSERT_EQ(STATUS_SUCCESS, scan_germs(c.algebra, c.tolerance, c.relation, &germs));
    EXPECT_EQ(4, germs.length);
    std::vector<Vector> got;
    for (int32_t k = 0; k < germs.count; ++k) got.push_back(fixtures::row(germs, k));
    EXPECT_EQ(c.germs, got);
    std::vector<std::string> verdicts;
    for (const std::string& l : log.lines())
      if (l.ends_with(" is a wexl-germ.")) verdicts.push_back(l);
    ASSERT_EQ(c.germs.size(), verdicts.size());
    for (size_t k = 0; k < verdicts.size(); ++k) {
      const Vector& g = c.germs[k];
      EXPECT_EQ("u1-v1, u2-v2 = " + std::to_string(g[0]) + "-" + std::to_string(g[1]) + ", " +
                    std::to_string(g[2]) + "-" + std::to_string(g[3]) + " is a wexl-germ.",
                verdicts[k]);
    }
    EXPECT_EQ("The number of wexl-germs found is " + std::to_string(c.germs.size()) + ".",
              log.lines().back());
  }
}

// What one run with witnesses left, as text, so that runs can be compared.
struct RunResult {
  StatusCode rc = STATUS_SUCCESS;
  std::string result;
};

std::string list_text(const VectorList& list) {
  return std::to_string(list.count) + "x" + std::to_string(list.length) + ":" +
         entries_text(list.data);
}

// Runs `compute` once counting its allocations, then once with each of them
// failing in turn: nothing may escape, a failed run returns -2 after a "Not enough
// ..." line, and a run that succeeds gives the result of the first run. `compute`
// is called armed and disarms as soon as its computation returns.
template <class Compute>
void fail_each_allocation(const Compute& compute) {
  // Host mode without senders keeps the many error lines off the console.
  struct QuietConsole {
    int32_t mode = run_mode;
    HostSender results = host_result_sender;
    HostSender progress = host_progress_sender;
    QuietConsole() {
      run_mode = RUN_MODE_HOST;
      host_result_sender = nullptr;
      host_progress_sender = nullptr;
    }
    ~QuietConsole() {
      run_mode = mode;
      host_result_sender = results;
      host_progress_sender = progress;
    }
  } quiet;
  RunResult reference;
  long total = 0;
  {
    fixtures::LogCapture log;
    failing_new::allocation_count = 0;
    failing_new::fail_at = 0;
    failing_new::armed = true;
    reference = compute();
    failing_new::armed = false;
    total = failing_new::allocation_count;
  }
  ASSERT_EQ(STATUS_SUCCESS, reference.rc);
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << total);
    fixtures::LogCapture log;
    failing_new::allocation_count = 0;
    failing_new::fail_at = k;
    failing_new::fired = false;
    RunResult got;
    bool escaped = false;
    failing_new::armed = true;
    try {
      got = compute();
    } catch (const std::bad_alloc&) {
      escaped = true;
    }
    failing_new::armed = false;
    EXPECT_FALSE(escaped);
    if (escaped || !failing_new::fired) continue;
    if (got.rc == STATUS_SUCCESS) {
      EXPECT_EQ(reference.result, got.result);
      continue;
    }
    EXPECT_EQ(STATUS_FAILURE, got.rc);
    const std::string text = log.text();
    const size_t error = text.find("!! ");
    ASSERT_NE(std::string::npos, error) << text;
    EXPECT_EQ(0u, text.compare(error, 14, "!! Not enough ")) << text;
  }
}

TEST(Witnesses, AllocationFailuresAreReported) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList left = fixtures::vectors(2, {{0, 1}});
  const VectorList right = fixtures::vectors(2, {{0, 2}});
  const Vector zero = fixtures::zero_partition(6);
  const ConList no_list;
  fail_each_allocation([&] {
    CentralityOutcome outcome;
    RunResult run;
    run.rc = check_centrality(s3, left, right, zero.data(), no_list, CENTRALITY_WEAK, &outcome);
    failing_new::armed = false;
    run.result = std::string(outcome.pattern) + entries_text(outcome.element) + outcome.term;
    return run;
  });
  fail_each_allocation([&] {
    VectorList pairs;
    RelationWitnesses witnesses;
    RunResult run;
    run.rc = compute_relation_r(s3, left, right, zero.data(), pairs, &witnesses);
    failing_new::armed = false;
    EXPECT_EQ(pairs.count, witnesses.elements.count);
    EXPECT_EQ(static_cast<size_t>(pairs.count), witnesses.terms.size());
    run.result = list_text(pairs) + list_text(witnesses.elements);
    for (const std::string& t : witnesses.terms) run.result += "|" + t;
    return run;
  });
  const Algebra meet = fixtures::binary_algebra(2, {0, 0, 0, 1});
  const VectorList tolerance = fixtures::vectors(2, {{0, 1}});
  const VectorList relation = fixtures::vectors(2, {{0, 1}, {1, 0}});
  fail_each_allocation([&] {
    VectorList germs;
    RunResult run;
    run.rc = scan_germs(meet, tolerance, relation, &germs);
    failing_new::armed = false;
    run.result = list_text(germs);
    return run;
  });
}

}  // namespace
