// The four pattern tests of the centrality checks and the eight element callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commutator/fixtures.h"

namespace {

using PatternTest = int32_t (*)(const int32_t*, const int32_t*, char*);

// Pairs a test with the label shown in the trace when a loop over all four fails.
struct Named {
  const char* name;
  PatternTest test;
};
constexpr Named kTests[] = {{"C", centrality_pattern_c},
                            {"CW", centrality_pattern_cw},
                            {"CR", centrality_pattern_cr},
                            {"C*", centrality_pattern_cstar}};

// Runs `test` and returns the pattern name, or "" when the rectangle passes.
std::string verdict(PatternTest test, const int32_t* r, const int32_t* cong) {
  // The buffer starts with a known text, so a test that passes a rectangle but still writes a
  // pattern is noticed.
  char pattern[PATTERN_NAME_SIZE] = "unchanged";
  if (test(r, cong, pattern) == NO) {
    EXPECT_STREQ("unchanged", pattern);
    return "";
  }
  return pattern;
}

// Rectangles modulo the zero congruence on 0..4, so equal values mean one class.
struct RectangleCase {
  // The entries are top left, top right, bottom left and bottom right, so the rows are (0,1) and
  // (2,3) and the diagonals (0,3) and (1,2). The four names that follow are the expected verdicts
  // of the four tests.
  int32_t r[4];
  const char* c;
  const char* cw;
  const char* cr;
  const char* cstar;
};
// For CR the outer diagonal is looked at before the inner one, and ? marks an entry that does not
// matter: (0,1,1,0) has both diagonals equal and gives (cd?c). Where C and CR both fail, C*
// reports the name from C, as for (0,0,1,0).
constexpr RectangleCase kRectangles[] = {
    {{0, 0, 1, 2}, "(cc,de)", "", "", "(cc,de)"},      // top row in cong only
    {{1, 2, 0, 0}, "(de,cc)", "", "", "(de,cc)"},      // bottom row only
    {{0, 0, 1, 0}, "(cc,de)", "(ccdc)", "(c?dc)", "(cc,de)"},
    {{0, 0, 0, 1}, "(cc,de)", "(cccd)", "(?ccd)", "(cc,de)"},
    {{0, 1, 0, 0}, "(de,cc)", "(cdcc)", "(cd?c)", "(de,cc)"},
    {{1, 0, 0, 0}, "(de,cc)", "(dccc)", "(dcc?)", "(de,cc)"},
    {{0, 1, 1, 0}, "", "", "(cd?c)", "(cd?c)"},        // both diagonals, two classes
    {{0, 1, 2, 0}, "", "", "(cd?c)", "(cd?c)"},
    {{1, 0, 0, 2}, "", "", "(dcc?)", "(dcc?)"},
    {{0, 0, 0, 0}, "", "", "", ""},
    {{0, 0, 1, 1}, "", "", "", ""},                    // a left generator
    {{0, 1, 0, 1}, "", "", "", ""},                    // a right generator
    {{0, 1, 2, 3}, "", "", "", ""},
};

TEST(CentralityPatterns, NamesOnSmallRectangles) {
  const std::vector<int32_t> zero = fixtures::zero_partition(5);
  for (const RectangleCase& c : kRectangles) {
    SCOPED_TRACE(testing::Message() << "(" << c.r[0] << "," << c.r[1] << "," << c.r[2] << ","
                                    << c.r[3] << ")");
    EXPECT_EQ(c.c, verdict(centrality_pattern_c, c.r, zero.data()));
    EXPECT_EQ(c.cw, verdict(centrality_pattern_cw, c.r, zero.data()));
    EXPECT_EQ(c.cr, verdict(centrality_pattern_cr, c.r, zero.data()));
    EXPECT_EQ(c.cstar, verdict(centrality_pattern_cstar, c.r, zero.data()));
  }
}

// The tests read classes through the congruence, not the values themselves.
TEST(CentralityPatterns, ClassesComeFromTheCongruence) {
  const int32_t cong[5] = {0, 0, 2, 2, 4};  // blocks {0,1}, {2,3}, {4}
  // The values 0 and 1 differ but share a block, while 2 and 4 do not, so only the top row is
  // equal modulo cong.
  const int32_t top_in_class[4] = {0, 1, 2, 4};
  EXPECT_EQ("(cc,de)", verdict(centrality_pattern_c, top_in_class, cong));
  const int32_t rows_in_class[4] = {0, 1, 2, 3};
  EXPECT_EQ("", verdict(centrality_pattern_c, rows_in_class, cong));
  // Modulo cong this reads (0,0,0,2), three equal classes and one apart, though only two of the
  // values are equal.
  const int32_t three[4] = {0, 1, 1, 3};
  EXPECT_EQ("(cccd)", verdict(centrality_pattern_cw, three, cong));
  const std::vector<int32_t> one = fixtures::one_partition(5);
  for (const Named& t : kTests) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ("", verdict(t.test, top_in_class, one.data()));
  }
}

// Every rectangle over four values under every partition of them: each test fails
// exactly when its condition of commutator theory says so.
TEST(CentralityPatterns, AgreeWithTheirDefinitionsExhaustively) {
  std::vector<std::vector<int32_t>> partitions;
  // The code is read as four base-4 digits, lowest first: 228 gives (0,1,2,3). All 256 labellings
  // are normalised by to_least_elements, and each distinct partition is kept once.
  for (int32_t code = 0; code < 256; ++code) {
    std::vector<int32_t> p(4);
    for (int32_t i = 0; i < 4; ++i) p[static_cast<size_t>(i)] = (code >> (2 * i)) & 3;
    to_least_elements(4, p.data());
    bool known = false;
    for (const auto& q : partitions) known |= q == p;
    if (!known) partitions.push_back(p);
  }
  ASSERT_EQ(15u, partitions.size());  // the Bell number B4
  for (const auto& p : partitions) {
    for (int32_t code = 0; code < 256; ++code) {
      int32_t r[4];
      for (int32_t i = 0; i < 4; ++i) r[i] = (code >> (2 * i)) & 3;
      int32_t v[4];
      // From here on only the classes matter, so the conditions below are written on v and not on
      // the entries of r.
      for (int32_t i = 0; i < 4; ++i) v[i] = p[static_cast<size_t>(r[i])];
      const bool all = v[0] == v[1] && v[1] == v[2] && v[2] == v[3];
      // C fails when exactly one of the two rows lies in one class.
      const bool c = (v[0] == v[1]) != (v[2] == v[3]);
      bool cw = false;
      for (int32_t k = 0; k < 4; ++k) {
        int32_t same = 0;
        for (int32_t i = 0; i < 4; ++i) same += v[i] == v[k];
        // The count includes entry k itself, so 3 means exactly one entry is apart. Four equal
        // entries count 4 and two pairs count 2, and neither is a failure.
        cw |= same == 3;
      }
      // A diagonal lies in one class while the whole rectangle does not.
      const bool cr = (v[0] == v[3] || v[1] == v[2]) && !all;
      SCOPED_TRACE(testing::Message() << "code " << code);
      char buffer[PATTERN_NAME_SIZE];
      // Only the answers are compared here; the names written to the buffer are covered by the
      // table test above.
      EXPECT_EQ(c ? YES : NO, centrality_pattern_c(r, p.data(), buffer));
      EXPECT_EQ(cw ? YES : NO, centrality_pattern_cw(r, p.data(), buffer));
      EXPECT_EQ(cr ? YES : NO, centrality_pattern_cr(r, p.data(), buffer));
      EXPECT_EQ(c || cr ? YES : NO, centrality_pattern_cstar(r, p.data(), buffer));
    }
  }
}

// A hand-made closure state: two generators and two produced vectors.
struct FakeRun {
  // Vectors 0 and 3 hold the same rectangle, so a different answer for them can only come from
  // their records.
  VectorList vectors = fixtures::vectors(4, {{0, 0, 1, 2}, {0, 1, 0, 1}, {0, 1, 2, 3},
                                             {0, 0, 1, 2}});
  ArgumentStructureList structures;
  FakeRun() {
    structures.count = 4;
    structures.records.resize(4);
    structures.arguments = {0, 1, 1, 0};
    for (int32_t i = 0; i < 4; ++i) {
      ArgumentStructure& r = structures.records[static_cast<size_t>(i)];
      r.element = i;
      r.is_generator = i < 2;
      r.arity = 2;
      // Arguments are stored back to back, two per vector: vector 2 reads (0,1) from offset 0 and
      // vector 3 reads (1,0) from offset 2.
      r.first_argument = i == 3 ? 2 : 0;
    }
  }
  ClosureContext at(int32_t element) const {
    ClosureContext c;
    // The context points into this object, so the run must outlive every context taken from it.
    c.vectors = &vectors;
    c.structures = &structures;
    c.element = element;
    return c;
  }
};

TEST(CentralityCallbacks, GeneratorsAreNotTested) {
  FakeRun run;
  const std::vector<int32_t> zero = fixtures::zero_partition(4);
  CentralityProbe probe;
  probe.partition = zero.data();
  // Vector 0 would fail C modulo zero if it were tested.
  EXPECT_EQ(STATUS_SUCCESS, centrality_callback_c(run.at(0), &probe));
  // Vector 2 is produced and therefore tested, but (0,1,2,3) has no equal row and passes.
  EXPECT_EQ(STATUS_SUCCESS, centrality_callback_c(run.at(2), &probe));
  EXPECT_EQ(STATUS_STOPPED_EARLY, centrality_callback_c(run.at(3), &probe));
  EXPECT_STREQ("(cc,de)", probe.pattern);
}

TEST(CentralityCallbacks, EachVariantUsesItsTest) {
  FakeRun run;
  const std::vector<int32_t> zero = fixtures::zero_partition(4);
  struct Case {
    ElementCallback callback;
    int32_t expected;
    const char* pattern;
  };
  const Case cases[] = {{centrality_callback_c, STATUS_STOPPED_EARLY, "(cc,de)"},
                        {centrality_callback_cw, STATUS_SUCCESS, ""},
                        {centrality_callback_cstar, STATUS_STOPPED_EARLY, "(cc,de)"},
                        {centrality_callback_cr, STATUS_SUCCESS, ""}};
  for (const Case& c : cases) {
    // A fresh probe for each case, so that a pattern left by an earlier failure cannot show up in
    // a case that passes.
    CentralityProbe probe;
    probe.partition = zero.data();
    EXPECT_EQ(c.expected, c.callback(run.at(3), &probe));
    EXPECT_STREQ(c.pattern, probe.pattern);
  }
}

TEST(CentralityCallbacks, ListReportsTheFirstFailingCongruence) {
  FakeRun run;
  // Vector 3 is (0,0,1,2): it passes modulo one and modulo {1,2}, fails modulo zero.
  ConList list = fixtures::vectors(4, {{0, 0, 0, 0}, {0, 1, 1, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}});
  const ElementCallback callbacks[] = {centrality_list_callback_c, centrality_list_callback_cstar};
  for (ElementCallback callback : callbacks) {
    CentralityProbe probe;
    probe.list = &list;
    EXPECT_EQ(STATUS_SUCCESS, callback(run.at(0), &probe));
    // A generator is not tested against the list, so the index keeps its initial -1.
    EXPECT_EQ(-1, probe.failed_index);
    EXPECT_EQ(STATUS_STOPPED_EARLY, callback(run.at(3), &probe));
    EXPECT_EQ(2, probe.failed_index);
    EXPECT_STREQ("(cc,de)", probe.pattern);
  }
  // One probe serves both calls, because neither may fail: no member gives (0,0,1,2) exactly three
  // equal classes, or an equal diagonal without all four being equal.
  CentralityProbe probe;
  probe.list = &list;
  EXPECT_EQ(STATUS_SUCCESS, centrality_list_callback_cw(run.at(3), &probe));
  EXPECT_EQ(STATUS_SUCCESS, centrality_list_callback_cr(run.at(3), &probe));
  EXPECT_EQ(-1, probe.failed_index);
}

TEST(CentralityCallbacks, EmptyListPassesEverything) {
  FakeRun run;
  ConList empty;
  // The length is that of a partition of four elements while the count stays 0, so there is no
  // member that could fail, even for vector 3, which fails C modulo zero.
  empty.length = 4;
  CentralityProbe probe;
  probe.list = &empty;
  EXPECT_EQ(STATUS_SUCCESS, centrality_list_callback_c(run.at(3), &probe));
}

}  // namespace
