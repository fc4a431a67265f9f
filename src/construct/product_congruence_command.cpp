// The command \product_congruence: read the list of vectors, one congruence per
// coordinate and the output file, compute the product congruence on the list and
// write it as a congruence list of one row.
//
// A failure of an argument line returns the code of its reader, every other
// failure -2 after it has been reported, a stop request seen while reading,
// computing or writing -21; the closing line is written only on success. The
// records are owned by locals, so every path releases what it loaded.
#include "construct/command_lines.h"
#include "construct/construct.h"

namespace {

// The body of \product_congruence after its section line.
StatusCode create_product_congruence(FILE* parameter_file) {
  VectorList universe;
  StatusCode rc = read_universe_line(parameter_file, universe, help_product_congruence);
  if (rc != STATUS_SUCCESS) return rc;
  const int32_t k = universe.length;
  // Without vectors every coordinate would have size 0 and the congruence no
  // element; there is nothing to compute or to write.
  if (universe.count == 0) {
    msg_error("The set of vectors is empty, it has no product congruence.");
    help_product_congruence();
    return STATUS_FAILURE;
  }
  std::vector<int32_t> sizes;
  if (resize_or_report(sizes, static_cast<size_t>(k), "store component sizes",
                       help_product_congruence) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  coordinate_sizes(universe, sizes.data());
  std::vector<Partition> thetas;
  if (resize_or_report(thetas, static_cast<size_t>(k), "store partitions",
                       help_product_congruence) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  for (size_t i = 0; i < static_cast<size_t>(k); ++i) {
    rc = read_argument_line(
        parameter_file,
        [&](const char* line) { return read_congruence_argument(line, thetas[i], -sizes[i]); },
        [k] {
          msg_notice("%d congruence description lines needed.", k);
          help_product_congruence();
        });
    if (rc != STATUS_SUCCESS) return rc;
  }
  char output_name[OUTPUT_NAME_SIZE];
  rc = read_output_line(parameter_file, output_name,
                        "%d congruence lines and an output line needed.", k,
                        help_product_congruence, help_conlist_file_format);
  if (rc != STATUS_SUCCESS) return rc;
  ConList product;
  rc = product_congruence(universe, thetas.data(), product.data);
  if (rc != STATUS_SUCCESS) return rc;
  product.count = 1;
  product.length = universe.count;
  rc = write_conlist_unless_stopped(output_name, product);
  return rc == STATUS_SUCCESS || rc == STATUS_INTERRUPTED ? rc : STATUS_FAILURE;
}

}  // namespace

void help_product_congruence() {
  msg_help_title("HELP (\\product_congruence).");
  msg_help_text("Compute the product of congruences.");
  help_arguments_item();
  msg_help_text("1:     vectors forming the subuniverse.");
  msg_help_text("2,...: component congruences.");
  msg_help_text("last : resulting congruence (conlist file with one vector).");
}

StatusCode command_product_congruence(FILE* parameter_file) {
  msg_begin("Creating a product congruence.");
  const StatusCode rc = create_product_congruence(parameter_file);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of creating a product congruence.");
  return STATUS_SUCCESS;
}
