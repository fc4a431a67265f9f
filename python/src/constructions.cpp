// Constructions: direct products, algebras on a subuniverse of a product, factor
// algebras and product congruences.
#include <string>

#include "bindings.h"
#include "construct/construct.h"

namespace tesq_python {

namespace {

// The copies lie side by side in one vector, which is the form the build takes, and they are made
// before the run starts, while the GIL is still held.
std::vector<Algebra> copies_of(const std::vector<const Algebra*>& components) {
  if (components.empty()) throw py::value_error("a product needs at least one component");
  std::vector<Algebra> out;
  for (const Algebra* a : components) out.push_back(*a);
  return out;
}

// The direct product and its universe (the whole product, lexicographic).
py::tuple product(const std::vector<const Algebra*>& components, int32_t threads) {
  std::vector<Algebra> algebras = copies_of(components);
  VectorList universe;
  // Only the length is set. The build that subproduct also calls takes a list without vectors as
  // the whole product and fills it in for the tuples made below.
  universe.length = static_cast<int32_t>(algebras.size());
  Algebra result;
  // The returned code can be dropped: run_guarded raises on failure or interruption, so the result
  // is read only after success.
  run_guarded(threads, [&] { return build_product_algebra(algebras, universe, result); });
  return py::make_tuple(py::cast(std::move(result)), tuples_of(universe));
}

// The algebra on the vectors `rows` of the product of `components`.
Algebra subproduct(const std::vector<const Algebra*>& components, const Rows& rows,
                   int32_t threads) {
  std::vector<Algebra> algebras = copies_of(components);
  // An empty list must stop here, since the build would take it for a request for the whole
  // product.
  if (rows.empty())
    throw py::value_error("The universe of this algebra is empty, it cannot be created.");
  VectorList universe = vector_list_from(rows, static_cast<int32_t>(algebras.size()));
  Algebra result;
  run_guarded(threads, [&] {
    std::vector<int32_t> bounds;
    // The bound of coordinate i is the size of component i: with sizes 2 and 3, the row (1, 2)
    // fits and (2, 0) does not.
    for (const Algebra& a : algebras) bounds.push_back(a.size);
    StatusCode rc = check_vector_entries(universe, bounds.data());
    if (rc != STATUS_SUCCESS) return rc;
    return build_product_algebra(algebras, universe, result);
  });
  return result;
}

Algebra factor(const Algebra& algebra, const std::vector<int32_t>& theta, int32_t threads) {
  // Any labelling will do: 7, 7, 3 becomes 0, 0, 2.
  std::vector<int32_t> p = partition_from(theta, algebra.size);
  Algebra result;
  run_guarded(threads, [&] { return build_factor_algebra(algebra, p.data(), result); });
  return result;
}

// theta_0 x ... x theta_(k-1) on the vectors `rows`; thetas[i] a partition of the
// entries at coordinate i (labels).
std::vector<int32_t> product_congruence_of(const Rows& rows, const Rows& thetas, int32_t threads) {
  if (rows.empty()) throw py::value_error("the universe is empty");
  VectorList universe = vector_list_from(rows, static_cast<int32_t>(rows.front().size()));
  if (thetas.size() != static_cast<size_t>(universe.length))
    throw py::value_error("one partition is needed for every coordinate");
  std::vector<int32_t> sizes(static_cast<size_t>(universe.length));
  coordinate_sizes(universe, sizes.data());
  std::vector<Partition> parts;
  for (size_t i = 0; i < thetas.size(); ++i) {
    // A partition may be longer than needed: for size 3, five labels pass and two are refused.
    if (thetas[i].size() < static_cast<size_t>(sizes[i]))
      throw py::value_error("the partition of coordinate " + std::to_string(i) +
                            " does not cover every entry there");
    Partition p;
    p.size = static_cast<int32_t>(thetas[i].size());
    p.entries = partition_from(thetas[i], p.size);
    parts.push_back(std::move(p));
  }
  std::vector<int32_t> result;
  // The partitions go in without a count, so the check of one for each coordinate has to come
  // first.
  run_guarded(threads, [&] { return product_congruence(universe, parts.data(), result); });
  return result;
}

}  // namespace

void register_constructions(py::module_& m) {
  // No argument has a name or default here, so callers pass all of them by position, with 0
  // threads for the module's default.
  m.def("product", &product);
  m.def("subproduct", &subproduct);
  m.def("factor", &factor);
  m.def("product_congruence", &product_congruence_of);
}

}  // namespace tesq_python
