// check_centrality on algebras whose answers are known from commutator theory or
// were worked out by hand along the engine's order.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "commutator/fixtures.h"

namespace {

using PatternTestFn = int32_t (*)(const int32_t*, const int32_t*, char*);

// S3 with left = {(0,1)}, right = {(0,2)} and cong = 0. In the engine's order the
// products are V2 = G0 G0 = (0,0,0,0), V3 = G1 G0 = (0,2,1,4), V4 = G0 G1 =
// (0,2,1,3); pass 2 gives V5 = V4 G0 = (0,2,0,5), V6 = V3 G1 = (0,0,1,5), whose top
// row is equal and bottom row is not, and later V7 = V3 V3 = (0,0,0,3), with three
// equal entries and the fourth apart.
struct S3Case {
  // The variant is passed to check_centrality; result and term are whole log lines, compared
  // without their depth prefix.
  int32_t variant;
  const char* result;
  const char* term;
};
// V6 has no three equal entries and no equal diagonal, so CW and CR let it pass and go on to V7. C
// and C* already stop at V6 because exactly one of its rows is equal.
const S3Case kS3Cases[] = {
    {CENTRALITY_PLAIN, "RESULT: C(left, right; cong) (cc,de)-fails. Details: ",
     "V6=(0,0,1,5)=f0(f0(G(0,2,0,2),G(0,0,1,1)),G(0,2,0,2))"},
    {CENTRALITY_STRONG, "RESULT: C*(left, right; cong) (cc,de)-fails. Details: ",
     "V6=(0,0,1,5)=f0(f0(G(0,2,0,2),G(0,0,1,1)),G(0,2,0,2))"},
    {CENTRALITY_WEAK, "RESULT: CW(left, right; cong) (cccd)-fails. Details: ",
     "V7=(0,0,0,3)=f0(f0(G(0,2,0,2),G(0,0,1,1)),f0(G(0,2,0,2),G(0,0,1,1)))"},
    {CENTRALITY_RECTANGULAR, "RESULT: CR(left, right; cong) (?ccd)-fails. Details: ",
     "V7=(0,0,0,3)=f0(f0(G(0,2,0,2),G(0,0,1,1)),f0(G(0,2,0,2),G(0,0,1,1)))"},
};

// Runs the four variants on the same input and reads the verdict from the log, since the return
// value does not carry it.
TEST(CheckCentrality, S3FailsWithHandCheckedPatternAndTerm) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList left = fixtures::vectors(2, {{0, 1}});
  const VectorList right = fixtures::vectors(2, {{0, 2}});
  const std::vector<int32_t> zero = fixtures::zero_partition(6);
  // With an empty list and a partition given, the report calls the congruence cong; the tests with
  // lists below expect names such as C2.
  const ConList no_list;
  for (const S3Case& c : kS3Cases) {
    SCOPED_TRACE(c.result);
    fixtures::LogCapture log;
    // A failing condition still returns STATUS_SUCCESS: the status says that the check ran to its
    // end, not that the condition holds.
    ASSERT_EQ(STATUS_SUCCESS, check_centrality(s3, left, right, zero.data(), no_list, c.variant));
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 3u);
    // A failure ends with three lines: the result, the congruence and the term of the failing
    // element. Counting from the end keeps the test independent of what is logged before them.
    EXPECT_EQ(c.result, lines[lines.size() - 3]);
    EXPECT_EQ("cong=|0|1|2|3|4|5| ( 6 block(s))", lines[lines.size() - 2]);
    EXPECT_EQ(c.term, lines[lines.size() - 1]);
  }
}

// The engine stops at a failing element; it lies in the subuniverse and fails.
TEST(CheckCentrality, S3FailsOnTheFullRelation) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList one = fixtures::all_pairs(6);
  VectorList elements;
  ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(elements, one, one));
  // Each relation has 36 pairs, and the 6 constant vectors arise from both, so 36 + 36 - 6 = 66
  // remain.
  EXPECT_EQ(66, elements.count);
  // This has to be computed before the engine runs, because generate_subpower appends the vectors
  // it finds to the same list.
  const std::set<std::vector<int32_t>> closure = fixtures::naive_closure(s3, elements);
  const std::vector<int32_t> zero = fixtures::zero_partition(6);
  CentralityProbe probe;
  // The probe only points to the partition, so the vector behind it must outlive the run.
  probe.partition = zero.data();
  ArgumentStructureList structures;
  fixtures::LogCapture log;
  ASSERT_EQ(STATUS_STOPPED_EARLY,
            generate_subpower(s3, elements, &structures, centrality_callback_c, &probe));
  // The run stops at the failing element, which makes it the last vector in the list.
  const std::vector<int32_t> last = fixtures::row(elements, elements.count - 1);
  EXPECT_EQ(1u, closure.count(last));
  // Under the zero partition equal values mean equal classes, so this says that exactly one of the
  // two rows lies in one class, which is how C fails.
  EXPECT_NE(last[0] == last[1], last[2] == last[3]);
  // The pattern names the equal row: (0,0,1,5) would give (cc,de), and (1,5,0,0) would give
  // (de,cc). Either is accepted, as the test does not fix which element comes first.
  EXPECT_EQ(last[0] == last[1] ? std::string("(cc,de)") : std::string("(de,cc)"), probe.pattern);
  release_argument_structures(structures);
}

// Each case owns its algebra and partition, so the pointer taken from cong stays valid during the
// check.
struct HoldsCase {
  const char* name;
  Algebra algebra;
  std::vector<int32_t> cong;
  int32_t variant;
  const char* result;  // the last line written
};

// For Z4 every element has the form (x, x+s, x+t, x+s+t), so both rows differ by the same s and
// are equal together, which gives C. Three equal entries force s = t = 0, which gives CW. Under
// the one partition all entries share a class, so no pattern can fail in any algebra.
TEST(CheckCentrality, AnswersKnownFromTheory) {
  const HoldsCase cases[] = {
      // Z4 is abelian: C and CW hold; CR fails, (0,1,3,0) = (x, x+s, x+t, x+s+t)
      // with s = 1, t = 3 has its diagonal in 0 and the rest outside.
      {"Z4 C", fixtures::cyclic_group(4), fixtures::zero_partition(4), CENTRALITY_PLAIN,
       "RESULT: C(left, right; cong) holds."},
      {"Z4 CW", fixtures::cyclic_group(4), fixtures::zero_partition(4), CENTRALITY_WEAK,
       "RESULT: CW(left, right; cong) holds."},
      {"Z4 one", fixtures::cyclic_group(4), fixtures::one_partition(4), CENTRALITY_STRONG,
       "RESULT: C*(left, right; cong) holds."},
      {"S3 one", fixtures::s3_group(), fixtures::one_partition(6), CENTRALITY_PLAIN,
       "RESULT: C(left, right; cong) holds."},
      {"lattice one", fixtures::two_element_lattice(), fixtures::one_partition(2),
       CENTRALITY_RECTANGULAR, "RESULT: CR(left, right; cong) holds."},
  };
  for (const HoldsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VectorList one = fixtures::all_pairs(c.algebra.size);
    const ConList no_list;
    fixtures::LogCapture log;
    ASSERT_EQ(STATUS_SUCCESS,
              check_centrality(c.algebra, one, one, c.cong.data(), no_list, c.variant));
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // A condition that holds ends with the result line alone, with no congruence or term after it.
    EXPECT_EQ(c.result, lines.back());
  }
}

// C* fails here although C holds for the same input, because C* also includes the rectangular
// condition.
TEST(CheckCentrality, Z4FailsRectangulation) {
  const Algebra z4 = fixtures::cyclic_group(4);
  const VectorList one = fixtures::all_pairs(4);
  const std::vector<int32_t> zero = fixtures::zero_partition(4);
  const ConList no_list;
  for (int32_t variant : {CENTRALITY_RECTANGULAR, CENTRALITY_STRONG}) {
    fixtures::LogCapture log;
    ASSERT_EQ(STATUS_SUCCESS, check_centrality(z4, one, one, zero.data(), no_list, variant));
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 3u);
    const std::string& result = lines[lines.size() - 3];
    // Only the fact of the failure is compared, not the pattern or the element, so the test does
    // not depend on which failing element is reached first.
    EXPECT_NE(std::string::npos, result.find("-fails. Details: ")) << result;
    EXPECT_EQ("cong=|0|1|2|3| ( 4 block(s))", lines[lines.size() - 2]);
  }
}

// The two-element lattice with left = right = all pairs: the generators are
// G0..G3 = (0,0,0,0), (0,0,1,1), (1,1,0,0), (1,1,1,1), G4 = (0,1,0,1),
// G5 = (1,0,1,0). The first new join is G4 v G1 = (0,1,1,1) at tuple (4,1).
TEST(CheckCentrality, LatticeFailsAtTheFirstJoin) {
  const Algebra lattice = fixtures::two_element_lattice();
  const VectorList one = fixtures::all_pairs(2);
  const std::vector<int32_t> zero = fixtures::zero_partition(2);
  const ConList no_list;
  // The element (0,1,1,1) fails all four tests at once: its bottom row is equal and its top row is
  // not, three entries agree, and the inner diagonal is equal with the first entry apart. Hence
  // the variants differ in the result line but share the term.
  const struct {
    int32_t variant;
    const char* result;
  } cases[] = {{CENTRALITY_PLAIN, "RESULT: C(left, right; cong) (de,cc)-fails. Details: "},
               {CENTRALITY_WEAK, "RESULT: CW(left, right; cong) (dccc)-fails. Details: "},
               {CENTRALITY_STRONG, "RESULT: C*(left, right; cong) (de,cc)-fails. Details: "},
               {CENTRALITY_RECTANGULAR, "RESULT: CR(left, right; cong) (dcc?)-fails. Details: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    fixtures::LogCapture log;
    ASSERT_EQ(STATUS_SUCCESS,
              check_centrality(lattice, one, one, zero.data(), no_list, c.variant));
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(c.result, lines[lines.size() - 3]);
    EXPECT_EQ("cong=|0|1| ( 2 block(s))", lines[lines.size() - 2]);
    EXPECT_EQ("V6=(0,1,1,1)=f0(G(0,1,0,1),G(0,0,1,1))", lines[lines.size() - 1]);
  }
}

// The S3 case above with lists. A3 = {0,3,4}{1,2,5} is (0,1,1,0,0,1): V3 =
// (0,2,1,4) reads (0,1,1,0) modulo A3, so CR fails there first; V6 = (0,0,1,5)
// reads (0,0,1,1) and passes C modulo A3.
TEST(CheckCentrality, ListReportsTheFirstFailingMember) {
  const Algebra s3 = fixtures::s3_group();
  const VectorList left = fixtures::vectors(2, {{0, 1}});
  const VectorList right = fixtures::vectors(2, {{0, 2}});
  const std::vector<int32_t> a3 = {0, 1, 1, 0, 0, 1};
  // The tail holds the last lines of the log: three for a failure and one for a condition that
  // holds.
  const struct {
    int32_t variant;
    ConList list;
    std::vector<std::string> tail;
  } cases[] = {
      {CENTRALITY_PLAIN,
       fixtures::vectors(6, {fixtures::one_partition(6), a3, fixtures::zero_partition(6)}),
       {"RESULT: C(left, right; C2) (cc,de)-fails. Details: ", "C2=|0|1|2|3|4|5| ( 6 block(s))",
        "V6=(0,0,1,5)=f0(f0(G(0,2,0,2),G(0,0,1,1)),G(0,2,0,2))"}},
      {CENTRALITY_PLAIN,
       fixtures::vectors(6, {fixtures::zero_partition(6), fixtures::zero_partition(6)}),
       {"RESULT: C(left, right; C0) (cc,de)-fails. Details: ", "C0=|0|1|2|3|4|5| ( 6 block(s))",
        "V6=(0,0,1,5)=f0(f0(G(0,2,0,2),G(0,0,1,1)),G(0,2,0,2))"}},
      {CENTRALITY_RECTANGULAR, fixtures::vectors(6, {fixtures::zero_partition(6), a3}),
       {"RESULT: CR(left, right; C1) (cd?c)-fails. Details: ", "C1=|0-3-4|1-2-5| ( 2 block(s))",
        "V3=(0,2,1,4)=f0(G(0,2,0,2),G(0,0,1,1))"}},
      {CENTRALITY_WEAK, fixtures::vectors(6, {fixtures::one_partition(6)}),
       {"RESULT: CW(left, right; cong) holds for every cong."}},
      {CENTRALITY_STRONG, fixtures::vectors(6, {}),
       {"RESULT: C*(left, right; cong) holds for every cong."}},
  };
  // The element found first decides, and the list order only breaks ties at that element. In the
  // CR case member 0 would fail later at V7, but V3 already fails member 1, so C1 is reported.
  // With two equal members the lower index wins, giving C0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail.front());
    fixtures::LogCapture log;
    // The partition pointer may be null here because the congruences come from the list; this also
    // holds for the empty list, which every element passes.
    ASSERT_EQ(STATUS_SUCCESS, check_centrality(s3, left, right, nullptr, c.list, c.variant));
    const std::vector<std::string> lines = log.lines();
    // Needed before the loop, because the index is unsigned and would wrap around if the log were
    // shorter than the tail.
    ASSERT_GE(lines.size(), c.tail.size());
    for (size_t i = 0; i < c.tail.size(); ++i) {
      EXPECT_EQ(c.tail[i], lines[lines.size() - c.tail.size() + i]);
    }
  }
}

// Brute force on random groupoids: the condition holds exactly when no element of
// the subuniverse fails the pattern; a reported failure is such an element.
TEST(CheckCentrality, AgreesWithBruteForceOnRandomGroupoids) {
  std::mt19937 random(2024);
  // The order must match the array of pattern tests below, since one index v selects from both.
  const ElementCallback callbacks[] = {centrality_callback_c, centrality_callback_cw,
                                       centrality_callback_cr, centrality_callback_cstar};
  for (int32_t round = 0; round < 60; ++round) {
    const Algebra a = fixtures::random_groupoid(random);
    const int32_t n = a.size;
    VectorList rel[2];
    for (VectorList& r : rel) r = fixtures::random_relation(random, n, true, 2);
    std::vector<int32_t> cong = fixtures::zero_partition(n);
    // Merging the last element with 0 gives classes {0,2} and {1} for n = 3. The partition need
    // not be compatible with the random operation: both sides read the same classes, so they must
    // still agree.
    if (random() % 2 == 0) cong[static_cast<size_t>(n - 1)] = 0;
    for (size_t v = 0; v < 4; ++v) {
      SCOPED_TRACE(testing::Message() << "round " << round << " variant " << v);
      // Built anew for each variant, because the run before has extended its list.
      VectorList elements;
      ASSERT_EQ(STATUS_SUCCESS, make_rectangle_generators(elements, rel[0], rel[1]));
      const int32_t generators = elements.count;
      const std::set<std::vector<int32_t>> closure = fixtures::naive_closure(a, elements);
      std::set<std::vector<int32_t>> gens;
      for (int32_t i = 0; i < generators; ++i) gens.insert(fixtures::row(elements, i));
      bool any_fails = false;
      for (const auto& e : closure) {
        // The callbacks do not test generators, so the brute force leaves them out as well.
        if (gens.count(e) != 0) continue;
        char buffer[PATTERN_NAME_SIZE];
        const PatternTestFn tests[] = {centrality_pattern_c, centrality_pattern_cw,
                                       centrality_pattern_cr, centrality_pattern_cstar};
        any_fails |= tests[v](e.data(), cong.data(), buffer) == YES;
      }
      CentralityProbe probe;
      probe.partition = cong.data();
      fixtures::LogCapture log;
      const StatusCode rc = generate_subpower(a, elements, nullptr, callbacks[v], &probe);
      EXPECT_EQ(any_fails ? STATUS_STOPPED_EARLY : STATUS_SUCCESS, rc);
      if (rc == STATUS_STOPPED_EARLY) {
        // A stopped run holds only part of the subuniverse, so just its last vector is looked up.
        // A finished run must have found all of it, which the equal sizes check.
        EXPECT_EQ(1u, closure.count(fixtures::row(elements, elements.count - 1)));
      } else {
        EXPECT_EQ(closure.size(), static_cast<size_t>(elements.count));
      }
    }
  }
}

}  // namespace

namespace {

// Sets the stop request for the lifetime of the guard.
struct StopRequest {
  StopRequest() { stop_flag.store(STOP_REQUESTED); }
  // The flag is global, so it has to be reset even when an assertion leaves the test early;
  // otherwise later tests in this process would be interrupted too.
  ~StopRequest() { stop_flag.store(STOP_RUN); }
};

// Each entry point that runs a closure must hand STATUS_INTERRUPTED to its caller instead of
// turning it into a verdict.
TEST(Commutator, StopRequestIsPassedOn) {
  const Algebra lattice = fixtures::two_element_lattice();
  const VectorList one_rel = fixtures::all_pairs(2);
  const std::vector<int32_t> zero = fixtures::zero_partition(2);
  const ConList no_list;
  fixtures::LogCapture log;
  // Declared after the inputs are built, so every call below starts with the request already set.
  StopRequest stop;
  EXPECT_EQ(STATUS_INTERRUPTED,
            check_centrality(lattice, one_rel, one_rel, zero.data(), no_list, CENTRALITY_PLAIN));
  const ConList list = fixtures::vectors(2, {zero});
  EXPECT_EQ(STATUS_INTERRUPTED,
            check_centrality(lattice, one_rel, one_rel, nullptr, list, CENTRALITY_WEAK));
  VectorList pairs;
  EXPECT_EQ(STATUS_INTERRUPTED, compute_relation_r(lattice, one_rel, one_rel, zero.data(), pairs));
  const Algebra meet = fixtures::binary_algebra(2, {0, 0, 0, 1});
  const VectorList tolerance = fixtures::vectors(2, {{0, 1}});
  EXPECT_EQ(STATUS_INTERRUPTED, check_germ(meet, tolerance, 0, 1, 1, 0));
  // The two pairs differ in their first component, so the scan has a candidate to check. Pairs
  // with equal first components give none, and no closure would run that could be interrupted.
  const VectorList relation = fixtures::vectors(2, {{1, 0}, {0, 1}});
  EXPECT_EQ(STATUS_INTERRUPTED, scan_germs(meet, tolerance, relation));
  // No verdict, no count and no RESULT line after an interruption.
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(std::string::npos, line.find("RESULT")) << line;
    EXPECT_EQ(std::string::npos, line.find("wexl-germ.")) << line;
    EXPECT_EQ(std::string::npos, line.find("pair(s)")) << line;
  }
}

// A selector that is none of the four is refused with an error and -2; the process
// goes on (the library runs inside the host's process), and nothing is computed.
TEST(CheckCentrality, UnknownVariantIsAnErrorNotAnExit) {
  const Algebra lattice = fixtures::two_element_lattice();
  const VectorList one_rel = fixtures::all_pairs(2);
  const std::vector<int32_t> zero = fixtures::zero_partition(2);
  const ConList no_list;
  for (int32_t variant : {-15, 0, CENTRALITY_WEAK - 10}) {
    SCOPED_TRACE(variant);
    fixtures::LogCapture log;
    EXPECT_EQ(STATUS_FAILURE,
              check_centrality(lattice, one_rel, one_rel, zero.data(), no_list, variant));
    EXPECT_EQ((std::vector<std::string>{"Internal error: invalid centr value."}), log.lines());
  }
}

}  // namespace
