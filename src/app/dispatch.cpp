// The command table and the dispatcher: the one place that knows every command.
//
// dispatch_command reads the command-name line and compares it, whole and byte for
// byte, with the names below in table order; the first equal name's handler runs
// with the parameter file positioned at its first argument line. Each entry also
// carries the command's help, and the list of commands is printed from the table.
#include <cstring>
#include <new>

#include "app/app.h"
#include "closure/closure.h"
#include "commutator/commutator.h"
#include "congruence/congruence.h"
#include "construct/construct.h"
#include "lattice/lattice.h"
#include "tct/tct.h"

namespace {

// In the order of the printed list of commands (help_commands), two a line.
constexpr CommandEntry kCommands[] = {
    {"\\create_direct_product", command_create_direct_product, help_create_direct_product},
    {"\\create_factor_algebra", command_create_factor_algebra, help_create_factor_algebra},
    {"\\generate_subalgebra", command_generate_subalgebra, help_generate_subalgebra},
    {"\\create_subproduct_algebra", command_create_subproduct_algebra,
     help_create_subproduct_algebra},
    {"\\generate_congruence", command_generate_congruence, help_generate_congruence},
    {"\\compute_congruence_lattice", command_compute_congruence_lattice,
     help_compute_congruence_lattice},
    {"\\product_congruence", command_product_congruence, help_product_congruence},
    {"\\find_congruence_number", command_find_congruence_number, help_find_congruence_number},
    {"\\centrality", command_centrality, help_centrality},
    {"\\strong_centrality", command_strong_centrality, help_strong_centrality},
    {"\\weak_centrality", command_weak_centrality, help_weak_centrality},
    {"\\rectangular_centrality", command_rectangular_centrality, help_rectangular_centrality},
    {"\\compute_type", command_compute_type, help_compute_type},
    {"\\label_congruence_lattice", command_label_congruence_lattice,
     help_label_congruence_lattice},
    {"\\compute_min_sets", command_compute_min_sets, help_compute_min_sets},
    {"\\unary_polynomials", command_unary_polynomials, help_unary_polynomials},
    {"\\compute_R(L,R)", command_compute_R, help_compute_R},
    {"\\find_wexl_germ", command_find_wexl_germ, help_find_wexl_germ},
};

// Runs one handler. Every place that can run out of memory reports it with its own
// message; should an allocation failure still escape a handler, it ends the command
// with an error line instead of ending the process.
StatusCode run_handler(const CommandEntry& command, FILE* parameter_file) {
  try {
    return command.handler(parameter_file);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to complete the command.");
    return STATUS_FAILURE;
  }
}

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

StatusCode dispatch_command(FILE* parameter_file) {
  if (read_param_line(line_buffer, LINE_BUFFER_SIZE, parameter_file) != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  for (const CommandEntry& command : kCommands) {
    if (strcmp(line_buffer, command.name) != 0) continue;
    return run_handler(command, parameter_file);
  }
  msg_error("Unrecognized command `%s'.", line_buffer);
  help_commands();
  return STATUS_FAILURE;
}
