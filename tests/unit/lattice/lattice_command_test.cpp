// The lattice command at every verbosity: its log is the full log without the
// deeper lines, its results and files the same bytes (see verbosity_support.h).
#include "congruence/verbosity_support.h"

namespace {

using namespace verbosity_test;

const char kLatticeBlock[] =
    "\\begin_command\n\\compute_congruence_lattice\n\\algebra_file{a.alg}\n"
    "\\output_file{l.alg}\n\\output_file{all.con}\n\\output_file{pri.con}\n"
    "\\output_file{mi.con}\n\\end_command\n";

TEST(Verbosity, LatticeLinesAndFilesAgreeAtEveryVerbosity) {
  WorkDir dir;
  std::mt19937 rng(2718);
  std::vector<Algebra> algebras = {chain_lattice(4), m3_lattice(), n5_lattice(),
                                   cyclic_group(6)};
  Algebra bare;  // no operations: every partition is a congruence
  bare.size = 4;
  algebras.push_back(bare);
  algebras.push_back(chain_lattice(1));
  for (int32_t k = 0; k < 6; ++k) algebras.push_back(random_algebra(rng, 2 + k % 3, 2, 2));
  for (const Algebra& a : algebras) {
    SCOPED_TRACE(algebra_text(a));
    write_algebra_text("a.alg", a);
    expect_same_at_every_verbosity(kLatticeBlock, {"l.alg", "all.con", "pri.con", "mi.con"});
  }
}

}  // namespace
