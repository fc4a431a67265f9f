// The congruence generation command at every verbosity: its log is the full log
// without the deeper lines, its results and output file the same bytes (see
// verbosity_support.h).
#include "congruence/verbosity_support.h"

namespace {

using namespace verbosity_test;

TEST(Verbosity, GeneratedCongruenceAgreesAtEveryVerbosity) {
  WorkDir dir;
  write_algebra_text("a.alg", cyclic_group(6));
  const char* kPairFiles[] = {"2,2\n\n0, 2\n4, 4\n", "0,2\n\n", "2,2\n\n1, 3\n1, 3\n"};
  for (const char* pairs : kPairFiles) {
    SCOPED_TRACE(pairs);
    FILE* f = std::fopen("pairs.p1", "w");
    std::fputs(pairs, f);
    std::fclose(f);
    expect_same_at_every_verbosity(
        "\\begin_command\n\\generate_congruence\n\\algebra_file{a.alg}\n"
        "\\vectorlist_file{pairs.p1}\n\\output_file{cg.con}\n\\end_command\n",
        {"cg.con"});
  }
}

}  // namespace
