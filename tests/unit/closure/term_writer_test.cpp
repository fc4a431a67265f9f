// The term writer: headers and terms of generators, unary, binary and nullary
// operations, repeated arguments, and derivations far deeper than the call stack
// would allow a recursion to go.
#include <gtest/gtest.h>

#include "closure/closure.h"
#include "closure_support.h"
#include "run/capture.h"

namespace {

using closure_test::make_list;
using closure_test::Rows;
using test_capture::ChannelCapture;

struct Step {
  int32_t operation;  // -1 for a generator
  std::vector<int32_t> arguments;
};

// Only a generator's record passes a null argument array; a nullary operation's
// passes a present, empty one.
ArgumentStructureList records_of(const std::vector<Step>& steps) {
  static const int32_t kEmpty[1] = {0};
  ArgumentStructureList list;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const int32_t* arguments = s.arguments.empty() ? kEmpty : s.arguments.data();
    StatusCode rc = append_argument_structure(
        list, s.operation, static_cast<int32_t>(s.arguments.size()),
        s.operation < 0 ? nullptr : arguments, static_cast<int32_t>(i));
    EXPECT_EQ(STATUS_SUCCESS, rc);
  }
  return list;
}

struct TermCase {
  const char* name;
  int32_t length;
  Rows rows;
  std::vector<Step> steps;
  int32_t index;
  const char* text;
};

TEST(WriteTerm, Texts) {
  const std::vector<int32_t> none;
  const TermCase cases[] = {
      {"generator", 2, {{1, 0}}, {{-1, {}}}, 0, "V0=(1,0)=G(1,0)"},
      {"length 1", 1, {{7}, {3}}, {{-1, {}}, {2, {0}}}, 1, "V1=(3)=f2(G(7))"},
      {"unary", 3, {{0, 1, 2}, {1, 2, 0}}, {{-1, {}}, {0, {0}}}, 1, "V1=(1,2,0)=f0(G(0,1,2))"},
      {"example with two generators", 3, {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {0, 1, 1}},
       {{-1, {}}, {-1, {}}, {0, {1, 0}}, {1, {0, 2}}}, 3,
       "V3=(0,1,1)=f1(G(0,1,0),f0(G(1,1,0),G(0,1,0)))"},
      {"same argument twice", 2, {{0, 1}, {1, 1}}, {{-1, {}}, {0, {0, 0}}}, 1,
       "V1=(1,1)=f0(G(0,1),G(0,1))"},
      {"nullary", 2, {{2, 2}}, {{4, none}}, 0, "V0=(2,2)=f4()"},
      {"nullary inside", 2, {{2, 2}, {0, 1}, {1, 1}}, {{3, none}, {-1, {}}, {0, {1, 0, 1}}}, 2,
       "V2=(1,1)=f0(G(0,1),f3(),G(0,1))"},
      {"nested repeats", 1, {{5}, {6}, {7}},
       {{-1, {}}, {1, {0, 0}}, {2, {1, 0, 1}}}, 2,
       "V2=(7)=f2(f1(G(5),G(5)),G(5),f1(G(5),G(5)))"},
      {"large numbers", 2, {{9999, 12}, {0, 10000}}, {{-1, {}}, {11, {0}}}, 1,
       "V1=(0,10000)=f11(G(9999,12))"},
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelCapture capture(0, 9);
    VectorList list = make_list(c.length, c.rows);
    ArgumentStructureList structures = records_of(c.steps);
    std::string text = "left over";
    EXPECT_EQ(STATUS_SUCCESS, write_term(list, structures, c.index, text));
    EXPECT_EQ(c.text, text);
    EXPECT_EQ("", capture.log());
  }
}

TEST(WriteSubterm, AppendsWithoutHeader) {
  VectorList list = make_list(2, {{0, 1}, {1, 0}});
  ArgumentStructureList structures = records_of({{-1, {}}, {0, {0}}});
  std::string text = "x=";
  ASSERT_EQ(STATUS_SUCCESS, write_subterm(list, structures, 1, text));
  EXPECT_EQ("x=f0(G(0,1))", text);
}

// The term of V<depth> in a chain: a generator V0 and `depth` steps
// V(i) = f<operation>(V(i-1), ..., V(i-1)) with `arity` arguments, all of them
// vectors of length 1 holding `value`; write_term must answer `expected`.
void write_chain_term(int32_t depth, int32_t operation, int32_t arity, int32_t value,
                      std::string& text, StatusCode expected = STATUS_SUCCESS) {
  VectorList list;
  ArgumentStructureList structures;
  list.length = 1;
  list.count = depth + 1;
  list.data.assign(static_cast<size_t>(depth) + 1, value);
  ASSERT_EQ(STATUS_SUCCESS, append_argument_structure(structures, 0, 0, nullptr, 0));
  for (int32_t i = 1; i <= depth; ++i) {
    const std::vector<int32_t> previous(static_cast<size_t>(arity), i - 1);
    ASSERT_EQ(STATUS_SUCCESS,
              append_argument_structure(structures, operation, arity, previous.data(), i));
  }
  ASSERT_EQ(expected, write_term(list, structures, depth, text));
}

// A chain of 200,000 unary steps: V(i) = f0(V(i-1)); a recursive writer would need a
// stack frame per step.
TEST(WriteTerm, DeepChainWithoutRecursion) {
  const int32_t depth = 200000;
  std::string text;
  ASSERT_NO_FATAL_FAILURE(write_chain_term(depth, 0, 1, 0, text));
  std::string expected = "V200000=(0)=";
  for (int32_t i = 0; i < depth; ++i) expected += "f0(";
  expected += "G(0)";
  expected.append(static_cast<size_t>(depth), ')');
  EXPECT_EQ(expected, text);
}

// A binary derivation of depth 20 that uses its argument twice at every level:
// 2^20 generator occurrences, written out in full.
TEST(WriteTerm, ExpandsSharedArgumentsInFull) {
  const int32_t depth = 20;
  std::string text;
  ASSERT_NO_FATAL_FAILURE(write_chain_term(depth, 1, 2, 1, text));
  size_t generators = 0;
  for (size_t at = text.find("G(1)"); at != std::string::npos; at = text.find("G(1)", at + 1)) {
    ++generators;
  }
  EXPECT_EQ(size_t{1} << depth, generators);
  EXPECT_EQ(0u, text.find("V20=(1)=f1(f1(f1("));
}

// Depth 24 with every argument used twice: 2^24 generator occurrences, a text of
// about 150 MB, seconds under the sanitizers (and each level more doubles it). A stop
// request ends the writing early with -21 and no message.
TEST(WriteTerm, StopRequestEndsALongTerm) {
  ChannelCapture capture(0, 9);
  std::string text;
  stop_flag.store(STOP_REQUESTED);
  write_chain_term(24, 1, 2, 1, text, STATUS_INTERRUPTED);
  stop_flag.store(STOP_RUN);
  EXPECT_EQ(0u, text.find("V24=(1)=f1(f1("));
  EXPECT_LT(text.size(), size_t{1} << 20);
  EXPECT_EQ("", capture.log());
}

}  // namespace
