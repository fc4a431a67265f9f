// Records between Python and the library: vector lists and partitions, the
// algebra record (tesq._tesq.AlgebraData), and the readers and writers of the
// data files.
#include <string>

#include "bindings.h"

#ifdef TESQ_PYTHON_UA
#include "convert.h"
#endif

namespace tesq_python {

// Packs the rows end to end into one array, row k starting at k * length. The length is stored
// even when there are no rows, so an empty list still knows the size of its vectors.
VectorList vector_list_from(const Rows& rows, int32_t length) {
  // Checked before the row count is narrowed to int32_t below.
  if (rows.size() > static_cast<size_t>(MAX_VECTORS))
    throw py::value_error("too many vectors: at most 9999999 fit in one list");
  VectorList list;
  list.length = length;
  list.count = static_cast<int32_t>(rows.size());
  list.data.reserve(rows.size() * static_cast<size_t>(length));
  for (const std::vector<int32_t>& row : rows) {
    if (row.size() != static_cast<size_t>(length))
      throw py::value_error("every vector must have " + std::to_string(length) + " entries");
    list.data.insert(list.data.end(), row.begin(), row.end());
  }
  return list;
}

// Copies the values into new Python integers, so the tuple stays valid after the array behind `v`
// is gone.
py::tuple tuple_of(const int32_t* v, int32_t length) {
  py::tuple t(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) t[static_cast<size_t>(i)] = py::int_(v[i]);
  return t;
}

py::list tuples_of(const VectorList& list) {
  py::list out;
  for (int32_t k = 0; k < list.count; ++k) out.append(tuple_of(vector_at(list, k), list.length));
  return out;
}

std::vector<int32_t> partition_from(const std::vector<int32_t>& labels, int32_t size) {
  if (labels.size() != static_cast<size_t>(size))
    throw py::value_error("a partition of " + std::to_string(labels.size()) +
                          " elements given where " + std::to_string(size) + " are needed");
  std::vector<int32_t> p = labels;
  // Works on the copy, so the caller's labels stay as they were. An empty partition has no entries
  // to relabel and is returned as it is.
  if (size > 0) to_least_elements(size, p.data());
  return p;
}

namespace {

// An algebra from its size and tables, each table of n^r values for its arity r.
Algebra make_algebra(int32_t size, const std::vector<int32_t>& arities, const Rows& tables) {
  // The size is checked first because the power and the range of table values below both depend on
  // it.
  if (size < 1 || size > MAX_SET_SIZE)
    throw py::value_error("the size of an algebra must lie in 1..9999");
  if (arities.size() != tables.size())
    throw py::value_error("one arity is needed for every table");
  Algebra algebra;
  algebra.size = size;
  for (size_t k = 0; k < tables.size(); ++k) {
    const int32_t arity = arities[k];
    if (arity < 0 || arity > 9) throw py::value_error("arities must lie in 0..9");
    // A negative result marks a table over the limit, so it must be tested before the cast to
    // size_t. With size 10, arity 8 would need 100000000 values and is refused. Arity 0 needs
    // exactly one value, the constant.
    const int32_t values = bounded_power(size, arity);
    if (values < 0)
      throw py::value_error("operation f" + std::to_string(k) +
                            " would have more than 10000000 values");
    if (tables[k].size() != static_cast<size_t>(values))
      throw py::value_error("the table of f" + std::to_string(k) + " needs " +
                            std::to_string(values) + " values");
    // Every entry must itself be an element, so a result read from one table can serve as an
    // argument of another.
    for (int32_t value : tables[k]) {
      if (value < 0 || value >= size)
        throw py::value_error("a value of f" + std::to_string(k) + " is outside 0.." +
                              std::to_string(size - 1));
    }
    algebra.operations.push_back(Operation{arity, tables[k]});
  }
  return algebra;
}

// Each table comes out as one flat tuple in its stored order. Together with the size and
// arities_of this is what make_algebra takes, so an algebra can be rebuilt from its properties.
py::list tables_of(const Algebra& algebra) {
  py::list out;
  for (const Operation& op : algebra.operations)
    out.append(tuple_of(op.table.data(), static_cast<int32_t>(op.table.size())));
  return out;
}

std::vector<int32_t> arities_of(const Algebra& algebra) {
  std::vector<int32_t> out;
  for (const Operation& op : algebra.operations) out.push_back(op.arity);
  return out;
}

int32_t value_of(const Algebra& algebra, int32_t k, const std::vector<int32_t>& args) {
  if (k < 0 || static_cast<size_t>(k) >= algebra.operations.size())
    throw py::index_error("no operation f" + std::to_string(k));
  const Operation& op = algebra.operations[static_cast<size_t>(k)];
  if (args.size() != static_cast<size_t>(op.arity))
    throw py::type_error("f" + std::to_string(k) + " takes " + std::to_string(op.arity) +
                         " arguments");
  // The first argument varies fastest in a table, so the loop runs from the last argument down.
  // With size 3 and arguments (1, 2) the index goes 0, 2, 2 * 3 + 1 = 7. An operation of arity 0
  // skips the loop and reads entry 0.
  size_t index = 0;
  for (size_t i = args.size(); i-- > 0;) {
    // Each argument is checked before it enters the index; one out of range could otherwise land
    // on the entry of other arguments or beyond the table.
    if (args[i] < 0 || args[i] >= algebra.size)
      throw py::value_error("an argument is outside 0.." + std::to_string(algebra.size - 1));
    index = index * static_cast<size_t>(algebra.size) + static_cast<size_t>(args[i]);
  }
  return op.table[index];
}

Algebra read_algebra_file(const std::string& path) {
  Algebra algebra;
  run_guarded(1, [&] { return read_algebra(path.c_str(), algebra); });
  return algebra;
}

void write_algebra_file(const std::string& path, const Algebra& algebra) {
  run_guarded(1, [&] { return write_algebra(path.c_str(), algebra); });
}

py::list read_vectors_file(const std::string& path) {
  VectorList list;
  run_guarded(1, [&] { return read_vector_list(path.c_str(), list, INT32_MAX); });
  return tuples_of(list);
}

void write_vectors_file(const std::string& path, const Rows& rows, int32_t length) {
  // The rows are packed and checked before the writer is called, so a row of the wrong length
  // raises ValueError without the file being touched.
  VectorList list = vector_list_from(rows, length);
  run_guarded(1, [&] { return write_vector_list(path.c_str(), list); });
}

py::list read_conlist_file(const std::string& path) {
  ConList list;
  run_guarded(1, [&] { return read_conlist(path.c_str(), list, 0); });
  return tuples_of(list);
}

void write_conlist_file(const std::string& path, const Rows& rows, int32_t size) {
  // Only the length of each row is checked here; unlike index_of, this does not pass the rows
  // through partition_from.
  ConList list = vector_list_from(rows, size);
  run_guarded(1, [&] { return write_conlist(path.c_str(), list); });
}

void write_labels_file(const std::string& path, const Rows& rows) {
  // The fixed length 3 makes every row a triple, the shape (a, b, t) that the labels of a picture
  // have too.
  TypeLabelList list = vector_list_from(rows, 3);
  run_guarded(1, [&] { return write_type_labels(path.c_str(), list); });
}

#ifdef TESQ_PYTHON_UA
// The algebras of a .ua file with their names: [(name, AlgebraData), ...].
py::list read_ua(const std::string& path) {
  std::vector<NamedAlgebra> algebras;
  run_guarded(1, [&] {
    // The sink is set only around the read. The status is kept in rc so that the sink can be
    // cleared before either a success or a failure code is returned.
    convert_error_sink = note_error_line;
    StatusCode rc = read_ua_file(path.c_str(), algebras);
    convert_error_sink = nullptr;
    return rc;
  });
  py::list out;
  // Each algebra is moved into its Python object, which spares a copy of its tables; the local
  // vector is not used afterwards.
  for (NamedAlgebra& named : algebras)
    out.append(py::make_tuple(named.name, py::cast(std::move(named.algebra))));
  return out;
}

void write_ua(const std::string& path, const Algebra& algebra, const std::string& name) {
  std::string text = format_ua_text(name, algebra);
  std::string directory = ".";
  std::string file = path;
  // Splits the path at its last slash: "out/a.ua" gives "out" and "a.ua", and a bare "a.ua" keeps
  // the directory ".". For "/a.ua" the part before the slash is empty, so the root is named
  // explicitly.
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    directory = slash == 0 ? "/" : path.substr(0, slash);
    file = path.substr(slash + 1);
  }
  run_guarded(1, [&] {
    convert_error_sink = note_error_line;
    StatusCode rc = write_files_atomically(directory, {file}, {text});
    convert_error_sink = nullptr;
    return rc;
  });
}
#endif

}  // namespace

void register_records(py::module_& m) {
  py::class_<Algebra>(m, "AlgebraData", "The operation tables of a finite algebra (internal).")
      .def(py::init(&make_algebra), py::arg("size"), py::arg("arities"), py::arg("tables"))
      .def_readonly("size", &Algebra::size)
      .def_property_readonly("arities", &arities_of)
      .def_property_readonly("tables", &tables_of)
      .def("value", &value_of)
      .def("__eq__", [](const Algebra& a, const Algebra& b) {
        // Equal operation counts are settled first, so that k is a valid index into both lists.
        if (a.size != b.size || a.operations.size() != b.operations.size()) return false;
        for (size_t k = 0; k < a.operations.size(); ++k) {
          // Arities are compared as well because tables alone can agree: over one element,
          // operations of arity 0 and arity 2 both have the single value 0.
          if (a.operations[k].arity != b.operations[k].arity ||
              a.operations[k].table != b.operations[k].table)
            return false;
        }
        return true;
      });
  m.def("read_algebra", &read_algebra_file);
  m.def("write_algebra", &write_algebra_file);
  m.def("read_vectors", &read_vectors_file);
  m.def("write_vectors", &write_vectors_file);
  m.def("read_conlist", &read_conlist_file);
  m.def("write_conlist", &write_conlist_file);
  m.def("write_labels", &write_labels_file);
#ifdef TESQ_PYTHON_UA
  m.def("read_ua", &read_ua);
  m.def("write_ua", &write_ua);
  // Set in both builds, so Python can test has_ua directly; read_ua and write_ua exist only where
  // it is true.
  m.attr("has_ua") = true;
#else
  m.attr("has_ua") = false;
#endif
}

}  // namespace tesq_python
