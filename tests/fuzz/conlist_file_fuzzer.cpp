// Fuzz target: the congruence-list reader. The first byte, as a signed number
// modulo 10, is the expected set size (0 any, m exactly m, -m at least m); the
// rest is the file. A list that reads must hold partitions in least-element form
// of a size that `expected` allows, and must read back unchanged after
// write_conlist.
#include <cstdint>
#include <cstdlib>

#include "data/data.h"
#include "fuzz_support.h"

namespace {

void check_conlist(const ConList& list, int32_t expected) {
  if (list.length < 1 || list.count < 0) fuzz_fail("count or length out of range");
  if (expected > 0 && list.length != expected) fuzz_fail("length differs from expected");
  if (expected < 0 && list.length < -expected) fuzz_fail("length below expected");
  if (expected == 0 && list.length > MAX_SET_SIZE) fuzz_fail("length above 9999");
  if (list.data.size() != static_cast<size_t>(list.count) * static_cast<size_t>(list.length)) {
    fuzz_fail("entry storage differs from count x length");
  }
  for (int32_t k = 0; k < list.count; ++k) {
    const int32_t* p = vector_at(list, k);
    for (int32_t i = 0; i < list.length; ++i) {
      if (p[i] < 0 || p[i] > i || p[p[i]] != p[i]) fuzz_fail("not in least-element form");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  if (size == 0) return 0;
  int32_t expected = static_cast<int8_t>(data[0]) % 10;
  if (!fuzz_write_file("in.con", data + 1, size - 1)) return 0;
  ConList list;
  if (read_conlist("in.con", list, expected) == STATUS_SUCCESS) {
    check_conlist(list, expected);
    if (write_conlist("out.con", list) != STATUS_SUCCESS) fuzz_fail("cannot write back");
    ConList again;
    if (read_conlist("out.con", again, expected) != STATUS_SUCCESS) {
      fuzz_fail("written list unreadable");
    }
    if (again.count != list.count || again.length != list.length || again.data != list.data) {
      fuzz_fail("list changed by writing and reading");
    }
  } else if (!list.data.empty()) {
    fuzz_fail("failing reader left congruences behind");
  }
  return 0;
}
