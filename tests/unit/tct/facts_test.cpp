// The type sets of the research algebras in tests/data/research: every algebra of
// facts.tsv whose labelling takes a few seconds at most is labelled with its
// congruence list, and the type-set text must be the one recorded there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "run/capture.h"
#include "tct/fixtures.h"
#include "tct/tct.h"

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
