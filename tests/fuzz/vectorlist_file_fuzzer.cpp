// Fuzz target: the vector-list reader. The first byte chooses the entry bound
// (1 to 16, or 9999 for a byte of 240 or more); the rest is the file. A list
// that reads must hold count x length entries in [0, bound-1], and must read
// back unchanged after write_vector_list.
#include <cstdint>

#include "data/data.h"
#include "fuzz_support.h"

namespace {

void check_list(const VectorList& list, int32_t bound) {
  if (list.length < 1 || list.count < 0 || list.count > MAX_VECTORS) {
    fuzz_fail("count or length out of range");
  }
  if (list.data.size() != static_cast<size_t>(list.count) * static_cast<size_t>(list.length)) {
    fuzz_fail("entry storage differs from count x length");
  }
  for (int32_t v : list.data) {
    if (v < 0 || v >= bound) fuzz_fail("entry out of range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  if (size == 0) return 0;
  int32_t bound = data[0] >= 240 ? 9999 : 1 + data[0] % 16;
  if (!fuzz_write_file("in.p1", data + 1, size - 1)) return 0;
  VectorList list;
  if (read_vector_list("in.p1", list, bound) == STATUS_SUCCESS) {
    check_list(list, bound);
    if (write_vector_list("out.p1", list) != STATUS_SUCCESS) fuzz_fail("cannot write back");
    VectorList again;
    if (read_vector_list("out.p1", again, bound) != STATUS_SUCCESS) {
      fuzz_fail("written list unreadable");
    }
    if (again.count != list.count || again.length != list.length || again.data != list.data) {
      fuzz_fail("list changed by writing and reading");
    }
  } else if (!list.data.empty()) {
    fuzz_fail("failing reader left vectors behind");
  }
  return 0;
}
