// Fuzz target: the algebra-file reader. The input is the file. An algebra that
// reads must have every table of n^r values in [0, n-1], and must read back
// unchanged after write_algebra.
#include <cstdint>

#include "data/data.h"
#include "fuzz_support.h"

namespace {

// Size and arity are checked first because the expected table length is computed from them.
void check_algebra(const Algebra& algebra) {
  if (algebra.size < 1 || algebra.size > MAX_SET_SIZE) fuzz_fail("algebra size out of range");
  for (const Operation& op : algebra.operations) {
    if (op.arity < 0 || op.arity > 9) fuzz_fail("arity out of range");
    // A binary operation on 3 elements needs 9 values, and a constant (arity 0) needs one. Results
    // below 1 are refused before the cast to size_t, which would turn a negative number into a
    // huge one.
    int32_t values = bounded_power(algebra.size, op.arity);
    if (values < 1 || op.table.size() != static_cast<size_t>(values)) {
      fuzz_fail("table size differs from n^r");
    }
    for (int32_t v : op.table) {
      if (v < 0 || v >= algebra.size) fuzz_fail("table value out of range");
    }
  }
}

// The operation counts are compared first, so the index k is valid in both algebras.
bool same_algebra(const Algebra& a, const Algebra& b) {
  if (a.size != b.size || a.operations.size() != b.operations.size()) return false;
  for (size_t k = 0; k < a.operations.size(); ++k) {
    if (a.operations[k].arity != b.operations[k].arity) return false;
    if (a.operations[k].table != b.operations[k].table) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  // A scratch file that cannot be written says nothing about the reader, so the input is skipped.
  if (!fuzz_write_file("in.alg", data, size)) return 0;
  Algebra algebra;
  if (read_algebra("in.alg", algebra) == STATUS_SUCCESS) {
    check_algebra(algebra);
    if (write_algebra("out.alg", algebra) != STATUS_SUCCESS) fuzz_fail("cannot write back");
    Algebra again;
    if (read_algebra("out.alg", again) != STATUS_SUCCESS) fuzz_fail("written algebra unreadable");
    if (!same_algebra(algebra, again)) fuzz_fail("algebra changed by writing and reading");
  } else if (!algebra.operations.empty()) {
    // The algebra started out empty, so any operation found here was stored by the read that
    // failed.
    fuzz_fail("failing reader left operations behind");
  }
  return 0;
}
