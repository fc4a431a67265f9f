// Allocation failures inside congruence generation, on the union-find path and
// through the closure engine.
#include "congruence/memory_failure_support.h"

namespace {

using namespace memory_failure;

Outcome generate(const Algebra& a, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  Outcome o;
  VectorList list = pair_list(pairs);
  std::vector<int32_t> result;
  armed = true;
  o.rc = generate_congruence(a, list, result);
  armed = false;
  if (o.rc == STATUS_SUCCESS) o.result = vector_text(result.data(), result.size());
  return o;
}

// Cg(X) on both paths (union-find when the engine's lines would not be seen, the
// closure engine at verbosity 4): every shortage is one of the generation's own.
TEST(MemoryFailure, CongruenceGeneration) {
  Algebra group = cyclic_group(6);
  Algebra chain = chain_lattice(4);
  for (int32_t v : {0, 4}) {
    SCOPED_TRACE(testing::Message() << "verbosity " << v);
    std::set<std::string> dropped;
    std::set<std::string> seen = fail_each_allocation(
        [&] { return generate(group, {{0, 2}, {3, 3}}); }, v, dropped);
    std::set<std::string> more = fail_each_allocation(
        [&] { return generate(chain, {{1, 2}}); }, v, dropped);
    seen.insert(more.begin(), more.end());
    EXPECT_TRUE(dropped.empty());
    if (v == 4) {
      EXPECT_TRUE(seen.contains("Not enough memory to store congruence."));
    }
    std::set<std::string> p = fail_each_allocation(
        [&] {
          Outcome o;
          std::vector<int32_t> result;
          armed = true;
          o.rc = principal_congruence(group, 1, 4, result);
          armed = false;
          if (o.rc == STATUS_SUCCESS) o.result = vector_text(result.data(), result.size());
          return o;
        },
        v, dropped);
    EXPECT_TRUE(p.contains("Not enough memory to compute principal congruence."));
  }
}

}  // namespace
