// Congruence generation: Cg(X) for a set of pairs, Cg(a,b), and the block merge
// of least-element partitions (the command is in generate_command.cpp).
//
// When the closure engine's own lines would be seen (a verbose log), Cg(X) is the
// equivalence spanned by the subuniverse of A^2 that the engine generates from X
// and the diagonal, so the log shows the engine's trace. Otherwise the union-find
// path of cg_engine.cpp gives the same partition without building the relation.
#include <new>
#include <unordered_set>

#include "congruence/cg_engine.h"
#include "congruence/congruence.h"

using namespace congruence_internal;

namespace {

// The equivalence spanned by the pairs of `relation`, in least-element form.
void spanned_equivalence(int32_t n, const VectorList& relation, int32_t* result) {
  std::vector<int32_t> parent(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) parent[i] = i;
  for (int32_t k = 0; k < relation.count; ++k) {
    const int32_t* pair = vector_at(relation, k);
    unite(parent.data(), pair[0], pair[1]);
  }
  // Roots are the least members, so the root is the least element of the block.
  for (int32_t i = 0; i < n; ++i) result[i] = find_root(parent.data(), i);
}

// True when some pair occurs twice in the first `count` pairs of `pairs`.
bool has_repeated_pair(const VectorList& pairs, int32_t n) {
  if (pairs.count < 2) return false;
  std::unordered_set<int64_t> seen;
  seen.reserve(static_cast<size_t>(pairs.count) * 2);
  for (int32_t k = 0; k < pairs.count; ++k) {
    const int32_t* pair = vector_at(pairs, k);
    if (!seen.insert(static_cast<int64_t>(pair[0]) * n + pair[1]).second) return true;
  }
  return false;
}

// The union-find path. The engine would open its section one level deeper and
// leave it open on failure and interruption; the depth follows it.
StatusCode generate_fast(const Algebra& algebra, CgEngine* engine, VectorList& pairs,
                         std::vector<int32_t>& result) {
  int32_t n = algebra.size;
  bool repeated = false;
  try {
    repeated = has_repeated_pair(pairs, n);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruence.");
    return STATUS_FAILURE;
  }
  if (repeated) {
    ++message_depth;
    msg_error("Error: same generator used twice. EC 0008");
    return STATUS_FAILURE;
  }
  CgEngine local;
  if (engine == nullptr) {
    if (!prepare_cg_engine(algebra, local)) {
      msg_error("Not enough memory to store congruence.");
      return STATUS_FAILURE;
    }
    engine = &local;
  }
  try {
    result.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruence.");
    return STATUS_FAILURE;
  }
  if (cg_generate(*engine, pairs.data.data(), pairs.count, result.data()) != STATUS_SUCCESS) {
    ++message_depth;
    return STATUS_INTERRUPTED;
  }
  return STATUS_SUCCESS;
}

StatusCode generate_with_closure(const Algebra& algebra, VectorList& pairs,
                                 std::vector<int32_t>& result) {
  int32_t n = algebra.size;
  StatusCode rc = add_constant_vectors(pairs, n);
  if (rc != STATUS_SUCCESS) return rc;
  rc = generate_subpower(algebra, pairs, nullptr, nullptr, nullptr);
  if (rc == STATUS_INTERRUPTED) return rc;
  if (rc != STATUS_SUCCESS) return STATUS_FAILURE;
  try {
    result.resize(static_cast<size_t>(n));
    spanned_equivalence(n, pairs, result.data());
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruence.");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

}  // namespace

void join_blocks(int32_t a, int32_t b, int32_t n, int32_t* p) {
  int32_t x = p[a];
  int32_t y = p[b];
  if (x == y) return;
  int32_t hi = x > y ? x : y;
  int32_t lo = x > y ? y : x;
  for (int32_t i = hi; i < n; ++i)
    if (p[i] == hi) p[i] = lo;
}

StatusCode congruence_internal::generate_congruence_using(const Algebra& algebra, CgEngine* engine, VectorList& pairs,
                                     std::vector<int32_t>& result) {
  msg_begin("Generating the congruence.");
  StatusCode rc = cg_fast_path_allowed(algebra, pairs.count)
                      ? generate_fast(algebra, engine, pairs, result)
                      : generate_with_closure(algebra, pairs, result);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of generating the congruence.");
  if (result_class_flags() != 0) {
    msg_output("RESULT: ");
    print_partition(algebra.size, result.data());
  }
  return STATUS_SUCCESS;
}

StatusCode generate_congruence(const Algebra& algebra, VectorList& pairs,
                               std::vector<int32_t>& result) {
  return generate_congruence_using(algebra, nullptr, pairs, result);
}

StatusCode congruence_internal::principal_congruence_using(const Algebra& algebra, CgEngine* engine, int32_t a,
                                      int32_t b, std::vector<int32_t>& result) {
  VectorList pair;
  try {
    pair.length = 2;
    pair.data.push_back(a);
    pair.data.push_back(b);
    pair.count = 1;
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to compute principal congruence.");
    return STATUS_FAILURE;
  }
  return generate_congruence_using(algebra, engine, pair, result);
}

StatusCode principal_congruence(const Algebra& algebra, int32_t a, int32_t b,
                                std::vector<int32_t>& result) {
  return principal_congruence_using(algebra, nullptr, a, b, result);
}
