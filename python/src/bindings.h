// The C++ side of the Python module tesq (the extension tesq._tesq): conversions
// between Python values and the library's records, the record of a congruence
// lattice that Python holds, and the registration of each group of functions.
//
// The extension is thin on purpose: it takes and gives plain ints, lists and
// tuples; the Python package (python/tesq) builds the objects a user sees, checks
// their arguments and carries the docstrings. Partitions cross the boundary as
// label vectors in least-element form.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <vector>

#include "call.h"
#include "closure/array_index.h"
#include "data/data.h"
#include "lattice_record_stub.h"

namespace tesq_python {

using Rows = std::vector<std::vector<int32_t>>;

// A list of equal-length rows as a vector list of that `length`; ValueError when a
// row has another length, or when there are too many rows.
VectorList vector_list_from(const Rows& rows, int32_t length);
// The vectors of a list as a Python list of tuples.
py::list tuples_of(const VectorList& list);
// One vector as a tuple.
py::tuple tuple_of(const int32_t* v, int32_t length);
// A partition given as labels (any labelling) of `size` elements in least-element
// form; ValueError when the length differs from `size`.
std::vector<int32_t> partition_from(const std::vector<int32_t>& labels, int32_t size);

// The congruence lattice as Python keeps it: the library's record and an index of
// its members for the congruence number of a partition.
struct LatticeData {
  LatticeRecord record;
  closure_index::ArrayIndex index;
  int32_t count() const { return record.members.count; }
  const int32_t* member(int32_t k) const { return vector_at(record.members, k); }
  // The number of the member equal to the least-element vector `p`, or -1.
  int32_t find(const int32_t* p) const;
};

void register_records(py::module_& module);
void register_computations(py::module_& module);
void register_lattice(py::module_& module);
void register_constructions(py::module_& module);
void register_commutator(py::module_& module);
void register_pictures(py::module_& module);

}  // namespace tesq_python
