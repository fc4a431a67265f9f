// The extension module tesq._tesq: the run controls (stop, log, threads) and the
// registration of every group of functions. The Python package tesq wraps it.
#include "bindings.h"

namespace tesq_python {
namespace {

void set_log(py::object target, int32_t verbosity) {
  if (target.is_none()) {
    set_log_off();
  } else if (py::isinstance<py::str>(target)) {
    set_log_path(target.cast<std::string>(), verbosity);
  } else {
    set_log_callable(std::move(target), verbosity);
  }
}

}  // namespace
}  // namespace tesq_python

PYBIND11_MODULE(_tesq, m) {
  using namespace tesq_python;
  m.doc() = "The computations of tesq (internal; use the package tesq).";
  error_type = PyErr_NewExceptionWithDoc(
      "tesq.Error", "A computation of tesq failed; the message is the program's error line.",
      PyExc_RuntimeError, nullptr);
  warning_type = PyErr_NewExceptionWithDoc("tesq.TesqWarning", "A warning line of tesq.",
                                           PyExc_UserWarning, nullptr);
  m.attr("Error") = py::handle(error_type);
  m.attr("TesqWarning") = py::handle(warning_type);
  m.attr("__version__") = TESQ_VERSION;
  default_threads();  // settles the count TESQ_THREADS asks for, before any call sets one
  m.def("stop", &request_stop, "Asks the computation under way to stop.");
  m.def("set_log", &set_log, py::arg("target"), py::arg("verbosity"));
  m.def("set_threads", &set_default_threads, py::arg("threads"));
  m.def("default_threads", &default_threads);
  register_records(m);
  register_computations(m);
  register_lattice(m);
  register_constructions(m);
  register_commutator(m);
  register_pictures(m);
}
