// The template project that every algebra of a batch runs.
//
// In the template, {algebra} stands for the algebra file and {name} for the
// algebra's name. Neither can carry text of the algebra's own choosing into the
// parameter file: the algebra is always copied into its work folder as
// algebra.alg, and {name} becomes the safe stem of the name (letters, digits, '.',
// '_' and '-' only), which cannot end a line, close a brace or leave the folder.
#include <fstream>
#include <iterator>

#include "batch.h"

namespace {

// The congruence lattice with its principal and meet-irreducible members, then the
// types of its covers.
constexpr const char* kDefaultTemplate =
    "% tesq-batch default template: the congruence lattice and its type labels.\n"
    "\\begin_command\n"
    "\\compute_congruence_lattice\n"
    "\\algebra_file{{algebra}}\n"
    "\\output_file{lattice.alg}\n"
    "\\output_file{congruences.con}\n"
    "\\output_file{principal.con}\n"
    "\\output_file{meet_irreducible.con}\n"
    "\\end_command\n"
    "\\begin_command\n"
    "\\label_congruence_lattice\n"
    "\\algebra_file{{algebra}}\n"
    "\\conlist_file{congruences.con}\n"
    "\\output_file{types.typ}\n"
    "\\end_command\n";

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

StatusCode load_template(const std::string& path, std::string& text) {
  if (path.empty()) {
    text = kDefaultTemplate;
    return STATUS_SUCCESS;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    batch_error("%s: cannot open the template", path.c_str());
    return STATUS_FAILURE;
  }
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    batch_error("%s: cannot read the template", path.c_str());
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

std::string expand_template(const std::string& text, const std::string& stem) {
  std::string out = text;
  replace_all(out, "{algebra}", kAlgebraFileName);
  replace_all(out, "{name}", stem);
  return out;
}
