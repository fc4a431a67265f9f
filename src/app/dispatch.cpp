// The command table and the dispatcher: the one place that knows every command.
//
// dispatch_command reads the command-name line and compares it, whole and byte for
// byte, with the names below in table order; the first equal name's handler runs
// with the parameter file positioned at its first argument line.
#include <cstring>
#include <new>

#include "closure/closure.h"
#include "commutator/commutator.h"
#include "congruence/congruence.h"
#include "lattice/lattice.h"
#include "construct/construct.h"
#include "app/app.h"
#include "tct/tct.h"

namespace {

using PlainHandler = StatusCode (*)(FILE*);
using SelectedHandler = StatusCode (*)(FILE*, int32_t);

// A command runs either a plain handler or the shared handler with its selector.
struct CommandEntry {
  const char* name;
  PlainHandler plain;
  SelectedHandler selected;
  int32_t selector;
};

constexpr CommandEntry kCommands[] = {
    {"\\generate_subalgebra", command_generate_subalgebra, nullptr, 0},
    {"\\create_direct_product", command_create_direct_product, nullptr, 0},
    {"\\create_factor_algebra", command_create_factor_algebra, nullptr, 0},
    {"\\create_subproduct_algebra", command_create_subproduct_algebra, nullptr, 0},
    {"\\product_congruence", command_product_congruence, nullptr, 0},
    {"\\find_congruence_number", command_find_congruence_number, nullptr, 0},
    {"\\generate_congruence", command_generate_congruence, nullptr, 0},
    {"\\compute_congruence_lattice", command_compute_congruence_lattice, nullptr, 0},
    {"\\centrality", nullptr, command_centrality, CENTRALITY_PLAIN},
    {"\\weak_centrality", nullptr, command_centrality, CENTRALITY_WEAK},
    {"\\strong_centrality", nullptr, command_centrality, CENTRALITY_STRONG},
    {"\\rectangular_centrality", nullptr, command_centrality, CENTRALITY_RECTANGULAR},
    {"\\compute_R(L,R)", command_compute_R, nullptr, 0},
    {"\\compute_min_sets", command_compute_min_sets, nullptr, 0},
    {"\\unary_polynomials", command_unary_polynomials, nullptr, 0},
    {"\\compute_type", command_compute_type, nullptr, 0},
    {"\\label_congruence_lattice", command_label_congruence_lattice, nullptr, 0},
    {"\\find_wexl_germ", command_find_wexl_germ, nullptr, 0},
};

// Runs one handler. Every place that can run out of memory reports it with its own
// message; should an allocation failure still escape a handler, it ends the command
// with an error line instead of ending the process.
StatusCode run_handler(const CommandEntry& command, FILE* parameter_file) {
  try {
    if (command.selected != nullptr) return command.selected(parameter_file, command.selector);
    return command.plain(parameter_file);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to complete the command.");
    return STATUS_FAILURE;
  }
}

}  // namespace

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
