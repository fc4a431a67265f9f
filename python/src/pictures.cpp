// Pictures of a congruence lattice: its Hasse diagram as DOT text and as SVG, through
// the code of tesq-draw (Graphviz), with the type of every cover when known.
#include <algorithm>
#include <numeric>
#include <string>

#include "bindings.h"

#ifdef TESQ_PYTHON_DRAW
#include "draw.h"
#endif

namespace tesq_python {

namespace {

#ifdef TESQ_PYTHON_DRAW
// The diagram of `lattice`; `labels` holds rows (a, b, t) for the covers, or
// nothing for an unlabelled picture.
HasseDiagram diagram_of(const LatticeData& lattice, const Rows& labels) {
  const LatticeRecord& r = lattice.record;
  const int32_t m = lattice.count();
  const int32_t n = r.members.length;
  HasseDiagram d;
  d.size = m;
  d.set_size = n;
  d.partitions = r.members.data;
  d.upper.resize(static_cast<size_t>(m));
  d.edge_type.resize(static_cast<size_t>(m));
  for (int32_t a = 0; a < m; ++a) {
    d.upper[static_cast<size_t>(a)].assign(r.upper_covers.begin() + r.cover_start[static_cast<size_t>(a)],
                                           r.upper_covers.begin() + r.cover_start[static_cast<size_t>(a) + 1]);
    d.edge_type[static_cast<size_t>(a)].assign(d.upper[static_cast<size_t>(a)].size(), 0);
  }
  for (const std::vector<int32_t>& row : labels) {
    if (row.size() != 3 || row[0] < 0 || row[0] >= m) throw py::value_error("bad type label");
    std::vector<int32_t>& up = d.upper[static_cast<size_t>(row[0])];
    auto at = std::find(up.begin(), up.end(), row[1]);
    if (at == up.end()) throw py::value_error("a type label names no cover of the lattice");
    d.edge_type[static_cast<size_t>(row[0])][static_cast<size_t>(at - up.begin())] = row[2];
  }
  d.labelled = !labels.empty();
  // Heights along the covers, lower members first: a member below another has
  // more blocks.
  std::vector<int32_t> blocks(static_cast<size_t>(m), 0);
  for (int32_t k = 0; k < m; ++k) {
    const int32_t* p = lattice.member(k);
    for (int32_t i = 0; i < n; ++i) blocks[static_cast<size_t>(k)] += p[i] == i;
  }
  std::vector<int32_t> order(static_cast<size_t>(m));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
    return blocks[static_cast<size_t>(x)] > blocks[static_cast<size_t>(y)];
  });
  d.height.assign(static_cast<size_t>(m), 0);
  for (int32_t a : order) {
    for (int32_t b : d.upper[static_cast<size_t>(a)])
      d.height[static_cast<size_t>(b)] =
          std::max(d.height[static_cast<size_t>(b)], d.height[static_cast<size_t>(a)] + 1);
  }
  return d;
}

std::string dot(const LatticeData& lattice, const Rows& labels) {
  return dot_text(diagram_of(lattice, labels));
}

py::object svg(const LatticeData& lattice, const Rows& labels) {
  std::string text = dot_text(diagram_of(lattice, labels));
  std::string out;
  StatusCode rc;
  {
    py::gil_scoped_release released;
    rc = render_svg(text, "lattice.svg", out);
  }
  if (rc != STATUS_SUCCESS) raise_error("Graphviz cannot draw the lattice.");
  return py::str(out);
}
#endif

}  // namespace

void register_pictures(py::module_& m) {
#ifdef TESQ_PYTHON_DRAW
  m.def("dot", &dot);
  m.def("svg", &svg);
  m.attr("has_pictures") = true;
#else
  m.attr("has_pictures") = false;
#endif
}

}  // namespace tesq_python
