// The commands \create_direct_product and \create_subproduct_algebra: read the
// components and the universe or its description, build the algebra on the
// vectors, and write it (and, for the direct product, the universe) to the named
// files.
//
// Both commands answer every failure with -2 after it has been reported, and write
// their closing line only on success. The records are owned by locals, so every
// path releases what it loaded.
#include <new>

#include "construct/construct.h"

namespace {

constexpr int32_t MAX_COMPONENTS = 199;
constexpr int32_t UNIVERSE_ENTRY_BOUND = 10000;

// Reads the next argument line; -1, or -2 after the line reader has reported.
StatusCode next_line(FILE* parameter_file) {
  if (read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Makes room for k components; -1, or -2 after reporting with `help`.
StatusCode allocate_components(std::vector<Algebra>& components, int32_t k, void (*help)()) {
  try {
    components.resize(static_cast<size_t>(k));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store algebras.");
    help();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Reads the k component lines; -1, or -2 after reporting with `help`.
StatusCode read_components(FILE* parameter_file, std::vector<Algebra>& components,
                           void (*help)()) {
  const int32_t k = static_cast<int32_t>(components.size());
  for (Algebra& component : components) {
    if (next_line(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
    if (read_algebra_argument(line_buffer, component) != STATUS_SUCCESS) {
      msg_notice("%d algebra description lines needed.", k);
      help();
      return STATUS_FAILURE;
    }
  }
  return STATUS_SUCCESS;
}

// Reads an output line into `name`; -1, or -2 after the notice `notice` (with k),
// the command help and the format help.
StatusCode read_output_line(FILE* parameter_file, char* name, const char* notice, int32_t k,
                            void (*help)(), void (*format_help)()) {
  if (next_line(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  if (read_output_file_argument(line_buffer, name) != STATUS_SUCCESS) {
    msg_notice(notice, k);
    help();
    format_help();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Checks every universe entry against its component's size; -1 or -2 after reporting.
StatusCode check_universe(const VectorList& universe, const std::vector<Algebra>& components) {
  std::vector<int32_t> bounds;
  try {
    bounds.resize(components.size());
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to check vector entries.");
    help_create_subproduct_algebra();
    return STATUS_FAILURE;
  }
  for (size_t i = 0; i < components.size(); ++i) bounds[i] = components[i].size;
  return check_vector_entries(universe, bounds.data()) == STATUS_SUCCESS ? STATUS_SUCCESS
                                                                       : STATUS_FAILURE;
}

// The body of \create_subproduct_algebra after its section line.
StatusCode create_subproduct_algebra(FILE* parameter_file) {
  VectorList universe;
  if (next_line(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  if (read_vector_list_argument(line_buffer, universe, UNIVERSE_ENTRY_BOUND) != STATUS_SUCCESS) {
    help_create_subproduct_algebra();
    return STATUS_FAILURE;
  }
  const int32_t k = universe.length;
  if (k > MAX_COMPONENTS) {
    msg_error("Illegal number %d of components (should be at most %d).", k, MAX_COMPONENTS);
    return STATUS_FAILURE;
  }
  if (universe.count == 0) {
    msg_result("The universe of this algebra is empty, it cannot be created.");
    return STATUS_FAILURE;
  }
  std::vector<Algebra> components;
  if (allocate_components(components, k, help_create_subproduct_algebra) != STATUS_SUCCESS ||
      read_components(parameter_file, components, help_create_subproduct_algebra) !=
          STATUS_SUCCESS ||
      check_universe(universe, components) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  char output_name[OUTPUT_NAME_SIZE];
  if (read_output_line(parameter_file, output_name, "%d algebra lines and an output line needed.",
                       k, help_create_subproduct_algebra,
                       help_algebra_file_format) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  Algebra result;
  if (build_product_algebra(components, universe, result) != STATUS_SUCCESS ||
      write_algebra(output_name, result) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// The body of \create_direct_product after its section line.
StatusCode create_direct_product(FILE* parameter_file) {
  int32_t k = 0;
  if (next_line(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  if (read_number_argument(line_buffer, 0, MAX_COMPONENTS, k) != STATUS_SUCCESS) {
    help_create_direct_product();
    return STATUS_FAILURE;
  }
  // A count of 0 would leave nothing to multiply; refuse it before any output file
  // is touched.
  if (k == 0) {
    msg_error("A product needs at least one component.");
    help_create_direct_product();
    return STATUS_FAILURE;
  }
  std::vector<Algebra> components;
  if (allocate_components(components, k, help_create_direct_product) != STATUS_SUCCESS ||
      read_components(parameter_file, components, help_create_direct_product) !=
          STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  const char* notice = "%d algebra lines and two output lines needed.";
  char algebra_name[OUTPUT_NAME_SIZE];
  char universe_name[OUTPUT_NAME_SIZE];
  if (read_output_line(parameter_file, algebra_name, notice, k, help_create_direct_product,
                       help_algebra_file_format) != STATUS_SUCCESS ||
      read_output_line(parameter_file, universe_name, notice, k, help_create_direct_product,
                       help_vectorlist_file_format) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  VectorList universe;
  universe.length = k;
  Algebra result;
  if (build_product_algebra(components, universe, result) != STATUS_SUCCESS ||
      write_algebra(algebra_name, result) != STATUS_SUCCESS ||
      write_vector_list(universe_name, universe) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode command_create_subproduct_algebra(FILE* parameter_file) {
  msg_begin("Creating an algebra in a subproduct.");
  if (create_subproduct_algebra(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  msg_end("End of creating an algebra in a subproduct.");
  return STATUS_SUCCESS;
}

StatusCode command_create_direct_product(FILE* parameter_file) {
  msg_begin("Creating a direct product.");
  if (create_direct_product(parameter_file) != STATUS_SUCCESS) return STATUS_FAILURE;
  msg_end("End of creating a direct product.");
  return STATUS_SUCCESS;
}
