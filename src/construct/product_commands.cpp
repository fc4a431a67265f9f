// The commands \create_direct_product and \create_subproduct_algebra: read the
// components and the universe or its description, build the algebra on the
// vectors, and write it (and, for the direct product, the universe) to the named
// files.
//
// Both commands answer a failure of an argument line with the code of its reader,
// every other failure with -2 after it has been reported, and a stop request seen
// while reading, building or writing with -21; they write their closing line only
// on success. The records are owned by locals, so every
// path releases what it loaded.
#include "construct/command_lines.h"
#include "construct/construct.h"

namespace {

// Reads the k component lines; -1, -21 (stop flag), or the failing line's code
// after reporting with `help`.
StatusCode read_components(FILE* parameter_file, std::vector<Algebra>& components,
                           void (*help)()) {
  const int32_t k = static_cast<int32_t>(components.size());
  for (Algebra& component : components) {
    const StatusCode rc = read_argument_line(
        parameter_file,
        [&component](const char* line) { return read_algebra_argument(line, component); },
        [k, help] {
          msg_notice("%d algebra description lines needed.", k);
          help();
        });
    if (rc != STATUS_SUCCESS) return rc;
  }
  return STATUS_SUCCESS;
}

// Checks every universe entry against its component's size; -1 or -2 after reporting.
StatusCode check_universe(const VectorList& universe, const std::vector<Algebra>& components) {
  std::vector<int32_t> bounds;
  if (resize_or_report(bounds, components.size(), "check vector entries",
                       help_create_subproduct_algebra) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  for (size_t i = 0; i < components.size(); ++i) bounds[i] = components[i].size;
  return check_vector_entries(universe, bounds.data()) == STATUS_SUCCESS ? STATUS_SUCCESS
                                                                       : STATUS_FAILURE;
}

// Builds the algebra and writes it, then writes the universe when `universe_name`
// is given; the status of the first step that fails.
StatusCode build_and_write(const std::vector<Algebra>& components, VectorList& universe,
                           const char* algebra_name, const char* universe_name) {
  Algebra result;
  StatusCode rc = build_product_algebra(components, universe, result);
  if (rc == STATUS_SUCCESS) rc = write_algebra(algebra_name, result);
  if (rc == STATUS_SUCCESS && universe_name != nullptr) {
    rc = write_vector_list(universe_name, universe);
  }
  return rc == STATUS_SUCCESS || rc == STATUS_INTERRUPTED ? rc : STATUS_FAILURE;
}

// The body of \create_subproduct_algebra after its section line.
StatusCode create_subproduct_algebra(FILE* parameter_file) {
  VectorList universe;
  StatusCode rc = read_universe_line(parameter_file, universe, help_create_subproduct_algebra);
  if (rc != STATUS_SUCCESS) return rc;
  const int32_t k = universe.length;
  if (universe.count == 0) {
    msg_result("The universe of this algebra is empty, it cannot be created.");
    return STATUS_FAILURE;
  }
  std::vector<Algebra> components;
  if (resize_or_report(components, static_cast<size_t>(k), "store algebras",
                       help_create_subproduct_algebra) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  rc = read_components(parameter_file, components, help_create_subproduct_algebra);
  if (rc != STATUS_SUCCESS) return rc;
  if (check_universe(universe, components) != STATUS_SUCCESS) return STATUS_FAILURE;
  char output_name[OUTPUT_NAME_SIZE];
  rc = read_output_line(parameter_file, output_name, "%d algebra lines and an output line needed.",
                        k, help_create_subproduct_algebra, help_algebra_file_format);
  if (rc != STATUS_SUCCESS) return rc;
  return build_and_write(components, universe, output_name, nullptr);
}

// The body of \create_direct_product after its section line.
StatusCode create_direct_product(FILE* parameter_file) {
  int32_t k = 0;
  StatusCode rc = read_argument_line(
      parameter_file,
      [&k](const char* line) { return read_number_argument(line, 0, MAX_COMPONENTS, k); },
      help_create_direct_product);
  if (rc != STATUS_SUCCESS) return rc;
  // A count of 0 would leave nothing to multiply; refuse it before any output file
  // is touched.
  if (k == 0) {
    msg_error("A product needs at least one component.");
    help_create_direct_product();
    return STATUS_FAILURE;
  }
  std::vector<Algebra> components;
  if (resize_or_report(components, static_cast<size_t>(k), "store algebras",
                       help_create_direct_product) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  rc = read_components(parameter_file, components, help_create_direct_product);
  if (rc != STATUS_SUCCESS) return rc;
  const char* notice = "%d algebra lines and two output lines needed.";
  char algebra_name[OUTPUT_NAME_SIZE];
  char universe_name[OUTPUT_NAME_SIZE];
  rc = read_output_line(parameter_file, algebra_name, notice, k, help_create_direct_product,
                        help_algebra_file_format);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_output_line(parameter_file, universe_name, notice, k, help_create_direct_product,
                        help_vectorlist_file_format);
  if (rc != STATUS_SUCCESS) return rc;
  VectorList universe;
  universe.length = k;
  return build_and_write(components, universe, algebra_name, universe_name);
}

}  // namespace

void help_create_subproduct_algebra() {
  msg_help_title("HELP (\\create_subproduct_algebra).");
  msg_help_text("Create algebra from a subuniverse in a product.");
  help_arguments_item();
  msg_help_text("1:     vectors forming the subuniverse.");
  msg_help_text("2,...: component algebras.");
  msg_help_text("last : resulting algebra (algebra file).");
}

StatusCode command_create_subproduct_algebra(FILE* parameter_file) {
  msg_begin("Creating an algebra in a subproduct.");
  const StatusCode rc = create_subproduct_algebra(parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of creating an algebra in a subproduct.");
  return STATUS_SUCCESS;
}

void help_create_direct_product() {
  msg_help_title("HELP (\\create_direct_product).");
  msg_help_text("Create and store the direct product of algebras.");
  help_arguments_item();
  msg_help_text("1:      number of components.");
  msg_help_text("2,... : component algebras.");
  msg_help_text("last-1: resulting algebra (algebra file).");
  msg_help_text("last  : resulting universe (vectorlist file).");
}

StatusCode command_create_direct_product(FILE* parameter_file) {
  msg_begin("Creating a direct product.");
  const StatusCode rc = create_direct_product(parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of creating a direct product.");
  return STATUS_SUCCESS;
}
