// Commutator theory: the four centrality checks with the witness of a failure,
// R(L,R) modulo a congruence with the witness of every pair, and wexl-germs.
#include <optional>
#include <string>

#include "bindings.h"
#include "commutator/commutator.h"

namespace tesq_python {

namespace {

constexpr int32_t kVariants[] = {CENTRALITY_PLAIN, CENTRALITY_WEAK, CENTRALITY_STRONG,
                                 CENTRALITY_RECTANGULAR};

StatusCode check_pairs(const VectorList& pairs, int32_t size) {
  const int32_t bounds[2] = {size, size};
  return check_vector_entries(pairs, bounds);
}

// (holds, pattern, index, element, term) of one check: `single` a congruence, or
// `many` a list of them.
py::tuple centrality(const Algebra& algebra, int32_t variant, const Rows& left, const Rows& right,
                     const std::optional<std::vector<int32_t>>& single,
                     const std::optional<Rows>& many, int32_t threads) {
  if (variant < 0 || variant > 3) throw py::value_error("unknown centrality condition");
  VectorList l = vector_list_from(left, 2);
  VectorList r = vector_list_from(right, 2);
  std::vector<int32_t> partition;
  ConList list;
  if (single) partition = partition_from(*single, algebra.size);
  if (many) {
    Rows normal;
    for (const std::vector<int32_t>& p : *many) normal.push_back(partition_from(p, algebra.size));
    list = vector_list_from(normal, algebra.size);
  }
  if (!single && list.count == 0) throw py::value_error("no congruence to check");
  CentralityOutcome outcome;
  run_guarded(threads, [&] {
    StatusCode rc = check_pairs(l, algebra.size);
    if (rc == STATUS_SUCCESS) rc = check_pairs(r, algebra.size);
    if (rc != STATUS_SUCCESS) return rc;
    return check_centrality(algebra, l, r, single ? partition.data() : nullptr, list,
                            kVariants[variant], &outcome);
  });
  return py::make_tuple(outcome.holds, py::str(outcome.pattern), outcome.index, outcome.element,
                        py::str(outcome.term));
}

py::list relation_r(const Algebra& algebra, const Rows& left, const Rows& right,
                    const std::vector<int32_t>& delta, bool witnesses, int32_t threads) {
  VectorList l = vector_list_from(left, 2);
  VectorList r = vector_list_from(right, 2);
  std::vector<int32_t> partition = partition_from(delta, algebra.size);
  VectorList pairs;
  RelationWitnesses found;
  run_guarded(threads, [&] {
    StatusCode rc = check_pairs(l, algebra.size);
    if (rc == STATUS_SUCCESS) rc = check_pairs(r, algebra.size);
    if (rc != STATUS_SUCCESS) return rc;
    return compute_relation_r(algebra, l, r, partition.data(), pairs,
                              witnesses ? &found : nullptr);
  });
  if (!witnesses) return tuples_of(pairs);
  py::list out;
  for (int32_t k = 0; k < pairs.count; ++k)
    out.append(py::make_tuple(tuple_of(vector_at(pairs, k), 2),
                              tuple_of(vector_at(found.elements, k), 4),
                              py::str(found.terms[static_cast<size_t>(k)])));
  return out;
}

bool is_wexl_germ(const Algebra& algebra, const Rows& tolerance, const std::vector<int32_t>& uv,
                  int32_t threads) {
  VectorList t = vector_list_from(tolerance, 2);
  if (uv.size() != 4) throw py::value_error("a germ is two pairs");
  for (int32_t x : uv) {
    if (x < 0 || x >= algebra.size) throw py::value_error("an element of the germ is outside the algebra");
  }
  const int32_t verdict = run_guarded(threads, [&] {
    StatusCode rc = check_pairs(t, algebra.size);
    if (rc != STATUS_SUCCESS) return rc;
    return check_germ(algebra, t, uv[0], uv[1], uv[2], uv[3]);
  });
  return verdict == YES;
}

py::list wexl_germs(const Algebra& algebra, const Rows& tolerance, const Rows& relation,
                    int32_t threads) {
  VectorList t = vector_list_from(tolerance, 2);
  VectorList rel = vector_list_from(relation, 2);
  VectorList germs;
  run_guarded(threads, [&] {
    StatusCode rc = check_pairs(t, algebra.size);
    if (rc == STATUS_SUCCESS) rc = check_pairs(rel, algebra.size);
    if (rc != STATUS_SUCCESS) return rc;
    return scan_germs(algebra, t, rel, &germs);
  });
  return tuples_of(germs);
}

}  // namespace

void register_commutator(py::module_& m) {
  m.def("centrality", &centrality);
  m.def("relation_r", &relation_r);
  m.def("is_wexl_germ", &is_wexl_germ);
  m.def("wexl_germs", &wexl_germs);
}

}  // namespace tesq_python
