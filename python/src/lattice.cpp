// The congruence lattice of an algebra as Python holds it (tesq._tesq.LatticeData):
// its members in the order the lattice command numbers them, the principal and
// meet-irreducible ones, the covers, and joins and meets found through the index
// of the members.
#include <string>

#include "bindings.h"
#include "congruence/congruence.h"

namespace tesq_python {

// Looks a partition up by its content: the index holds member numbers, and the entries they stand
// for are read from members.data. `p` must have members.length entries in the form the members are
// stored in, and the index must already be filled, as compute_lattice does. A negative result
// means no member equals `p`.
int32_t LatticeData::find(const int32_t* p) const {
  return closure_index::index_find(index, record.members.data.data(), p);
}

namespace {

std::unique_ptr<LatticeData> compute_lattice(const Algebra& algebra, int32_t threads) {
  auto lattice = std::make_unique<LatticeData>();
  run_guarded(threads, [&] {
    StatusCode rc = compute_lattice_record(algebra, lattice->record);
    if (rc != STATUS_SUCCESS) return rc;
    const ConList& members = lattice->record.members;
    // The index is built only once the record is complete, because it stores positions in
    // members.data. Adding or reordering members later would leave it out of step with the list.
    closure_index::index_reset(lattice->index, members.length, members.count);
    for (int32_t k = 0; k < members.count; ++k)
      closure_index::index_insert(lattice->index, members.data.data(), k);
    return STATUS_SUCCESS;
  });
  return lattice;
}

// Accepts 0..count-1 only, so a negative number is an IndexError and does not count from the end
// as in a Python list. The functions here that take a member number call this before they read the
// member's data.
void check_member(const LatticeData& lattice, int32_t k) {
  if (k < 0 || k >= lattice.count())
    throw py::index_error("no congruence C" + std::to_string(k) + " in a lattice of " +
                          std::to_string(lattice.count()));
}

py::tuple member(const LatticeData& lattice, int32_t k) {
  check_member(lattice, k);
  return tuple_of(lattice.member(k), lattice.record.members.length);
}

// The member number of a partition (labels of any form), or -1.
int32_t index_of(const LatticeData& lattice, const std::vector<int32_t>& labels) {
  // Labels only have to tell the blocks apart: 5, 5, 7 becomes 0, 0, 2, each element carrying the
  // least element of its block. Without this step an equal partition written with other labels
  // would not be found.
  std::vector<int32_t> p = partition_from(labels, lattice.record.members.length);
  return lattice.find(p.data());
}

// The member number of Ci v Cj (join) or Ci ^ Cj.
int32_t combine(const LatticeData& lattice, int32_t i, int32_t j, bool join) {
  check_member(lattice, i);
  check_member(lattice, j);
  const int32_t n = lattice.record.members.length;
  std::vector<int32_t> result;
  StatusCode rc = join ? join_partitions(n, lattice.member(i), lattice.member(j), result)
                       : meet_partitions(n, lattice.member(i), lattice.member(j), result);
  // Any failure code of the join or meet is passed on as bad_alloc, which pybind11 turns into a
  // MemoryError.
  if (rc != STATUS_SUCCESS) throw std::bad_alloc();
  const int32_t k = lattice.find(result.data());
  if (k < 0) raise_error("This set of partitions is not closed under meet.");
  return k;
}

std::vector<int32_t> upper_covers(const LatticeData& lattice, int32_t k) {
  check_member(lattice, k);
  const LatticeRecord& r = lattice.record;
  // The covers of k fill the positions from cover_start[k] up to, but not including, cover_start[k
  // + 1]. With starts 0, 2, 3, 3 member 0 has two covers, member 1 has one and member 2 none.
  return std::vector<int32_t>(r.upper_covers.begin() + r.cover_start[static_cast<size_t>(k)],
                              r.upper_covers.begin() + r.cover_start[static_cast<size_t>(k) + 1]);
}

// Gives pairs (a, b) where b covers a, grouped by rising a, from the same slices that upper_covers
// returns for one member.
py::list covers(const LatticeData& lattice) {
  const LatticeRecord& r = lattice.record;
  py::list out;
  for (int32_t a = 0; a < lattice.count(); ++a) {
    for (int32_t at = r.cover_start[static_cast<size_t>(a)];
         at < r.cover_start[static_cast<size_t>(a) + 1]; ++at)
      out.append(py::make_tuple(a, r.upper_covers[static_cast<size_t>(at)]));
  }
  return out;
}

bool leq(const LatticeData& lattice, int32_t i, int32_t j) {
  check_member(lattice, i);
  check_member(lattice, j);
  return partition_leq(lattice.record.members.length, lattice.member(i), lattice.member(j)) == YES;
}

// The number of the member with `blocks` blocks among the extremes (zero: n blocks,
// one: a single block).
int32_t extreme(const LatticeData& lattice, bool top) {
  const int32_t n = lattice.record.members.length;
  std::vector<int32_t> p(static_cast<size_t>(n));
  // For n = 3 this builds 0, 1, 2 for zero and 0, 0, 0 for one, already in least-element form, so
  // find can compare it directly. The result is negative if that partition is not a member.
  for (int32_t i = 0; i < n; ++i) p[static_cast<size_t>(i)] = top ? 0 : i;
  return lattice.find(p.data());
}

}  // namespace

void register_lattice(py::module_& m) {
  py::class_<LatticeData>(m, "LatticeData", "The congruence lattice of an algebra (internal).")
      .def_property_readonly("count", &LatticeData::count)
      .def_property_readonly("size", [](const LatticeData& l) { return l.record.members.length; })
      .def_property_readonly("principal_count",
                             [](const LatticeData& l) { return l.record.principal_count; })
      .def_property_readonly("meet_irreducible",
                             [](const LatticeData& l) { return l.record.meet_irreducible; })
      .def_property_readonly("covers", &covers)
      .def_property_readonly("zero", [](const LatticeData& l) { return extreme(l, false); })
      .def_property_readonly("one", [](const LatticeData& l) { return extreme(l, true); })
      .def_property_readonly("members",
                             [](const LatticeData& l) { return tuples_of(l.record.members); })
      .def("member", &member)
      .def("index", &index_of)
      .def("join", [](const LatticeData& l, int32_t i, int32_t j) { return combine(l, i, j, true); })
      .def("meet", [](const LatticeData& l, int32_t i, int32_t j) { return combine(l, i, j, false); })
      .def("upper_covers", &upper_covers)
      .def("leq", &leq);
  // The arguments have no names here, so Python must pass the algebra and the thread count by
  // position. The returned unique_ptr hands the lattice over to the Python object.
  m.def("congruence_lattice", &compute_lattice);
}

}  // namespace tesq_python
