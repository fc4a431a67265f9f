// The `.lat` text of a Hasse diagram: every element with its upper covers and, when
// the covers are labelled, the colour (the type, 1 to 5) of each of those edges.
#include <string>

#include "draw.h"

namespace {

void append_list(const std::vector<int32_t>& values, std::string& out) {
  out += '(';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ' ';
    out += std::to_string(values[i]);
  }
  out += ')';
}

}  // namespace

std::string lat_text(const HasseDiagram& diagram) {
  std::string out = "(\n";
  for (int32_t k = 0; k < diagram.size; ++k) {
    out += '(' + std::to_string(k) + ' ';
    append_list(diagram.upper[k], out);
    if (diagram.labelled) {
      out += ' ';
      append_list(diagram.edge_type[k], out);
    }
    out += ")\n";
  }
  out += ")\n";
  return out;
}
