// TEMPORARY: the commutator bindings come with the commutator module's witnesses.
#include "bindings.h"
namespace tesq_python {
void register_commutator(py::module_&) {}
}  // namespace tesq_python
