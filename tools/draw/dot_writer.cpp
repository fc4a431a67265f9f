// The DOT text of a Hasse diagram (see draw.h for what it shows).
//
// Edges go from the lower to the upper congruence and rankdir=BT puts the bottom at
// the bottom. Types have fixed colours, so pictures of different lattices compare.
#include <algorithm>
#include <string>

#include "draw.h"

namespace {

struct TypeStyle {
  const char* name;
  const char* colour;
};
// Index t-1 for type t.
constexpr TypeStyle kTypes[5] = {{"unary", "#d62728"},
                                 {"affine", "#1f77b4"},
                                 {"Boolean", "#2ca02c"},
                                 {"lattice", "#9467bd"},
                                 {"semilattice", "#ff7f0e"}};
constexpr const char* kUntyped = "#404040";
constexpr const char* kMeetIrreducibleFill = "#fff2b3";
// Above this many elements the layout spends little time on edge crossings.
constexpr int32_t kQuickLayoutSize = 2000;
// A partition text longer than this goes into the tooltip only.
constexpr size_t kLongestPartitionLabel = 40;

std::string node_name(int32_t k) {
  std::string name = "C";
  name += std::to_string(k);
  return name;
}

// The legend as an HTML-like graph label: the types that occur, then the marking.
std::string legend(const HasseDiagram& diagram) {
  bool used[5] = {false, false, false, false, false};
  for (const auto& row : diagram.edge_type) {
    for (int32_t t : row) {
      if (t >= 1 && t <= 5) used[t - 1] = true;
    }
  }
  std::string html = "<<table border=\"0\" cellborder=\"0\" cellspacing=\"1\">";
  if (diagram.labelled) {
    for (int32_t t = 1; t <= 5; ++t) {
      if (!used[t - 1]) continue;
      html += "<tr><td align=\"left\"><font color=\"" + std::string(kTypes[t - 1].colour) + "\">&#8212;&#8212; " +
              std::to_string(t) + " " + kTypes[t - 1].name + "</font></td></tr>";
    }
  }
  html += "<tr><td align=\"left\">double outline: meet-irreducible</td></tr></table>>";
  return html;
}

void write_nodes(const HasseDiagram& diagram, bool legible, std::string& out) {
  for (int32_t k = 0; k < diagram.size; ++k) {
    out += "  " + node_name(k) + " [";
    std::string label = node_name(k);
    if (legible && diagram.set_size > 0) {
      std::string partition = partition_text(diagram, k);
      if (partition.size() <= kLongestPartitionLabel) label += "\\n" + partition;
      out += "tooltip=\"" + partition + "\", ";
    }
    out += "label=\"" + label + "\"";
    if (is_meet_irreducible(diagram, k)) {
      out += ", peripheries=2, fillcolor=\"" + std::string(kMeetIrreducibleFill) + "\"";
    }
    out += "];\n";
  }
}

void write_edges(const HasseDiagram& diagram, bool legible, std::string& out) {
  for (int32_t a = 0; a < diagram.size; ++a) {
    for (size_t s = 0; s < diagram.upper[a].size(); ++s) {
      int32_t b = diagram.upper[a][s];
      int32_t t = diagram.edge_type[a][s];
      out += "  " + node_name(a) + " -> " + node_name(b);
      if (t >= 1 && t <= 5) {
        std::string colour = kTypes[t - 1].colour;
        out += " [color=\"" + colour + "\"";
        if (legible) out += ", fontcolor=\"" + colour + "\", label=\"" + std::to_string(t) + "\"";
        out += ", tooltip=\"C" + std::to_string(a) + " -< C" + std::to_string(b) + ": type " +
               std::to_string(t) + " (" + kTypes[t - 1].name + ")\"]";
      }
      out += ";\n";
    }
  }
}

// One rank=same group per height, so a large lattice is laid out level by level.
void write_ranks(const HasseDiagram& diagram, std::string& out) {
  int32_t top = 0;
  for (int32_t h : diagram.height) top = std::max(top, h);
  std::vector<std::vector<int32_t>> levels(top + 1);
  for (int32_t k = 0; k < diagram.size; ++k) levels[diagram.height[k]].push_back(k);
  for (const auto& level : levels) {
    out += "  { rank=same;";
    for (int32_t k : level) {
      out += ' ';
      out += node_name(k);
      out += ';';
    }
    out += " }\n";
  }
}

}  // namespace

std::string dot_text(const HasseDiagram& diagram) {
  const bool legible = diagram.size <= LEGIBLE_LATTICE_SIZE;
  std::string out = "digraph conlat {\n";
  out += "  graph [rankdir=BT, fontname=\"Helvetica\", fontsize=10, labelloc=b, labeljust=l";
  if (!legible) {
    // Crossing minimisation dominates the layout time of large lattices; above a few
    // thousand elements it is cut short, since no order makes them legible.
    out += ", ranksep=0.6, nodesep=0.05, nslimit=3, searchsize=10, splines=line, mclimit=";
    out += diagram.size > kQuickLayoutSize ? "0.05" : "0.3";
  }
  out += ",\n         label=" + legend(diagram) + "];\n";
  if (legible) {
    out += "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontname=\"Helvetica\", "
           "fontsize=10, margin=\"0.08,0.03\", height=0.3];\n";
  } else {
    out += "  node [shape=circle, style=filled, fillcolor=white, fontname=\"Helvetica\", "
           "fontsize=7, margin=0, width=0.3, fixedsize=true];\n";
  }
  out += "  edge [arrowhead=none, color=\"" + std::string(kUntyped) +
         "\", fontname=\"Helvetica\", fontsize=9];\n";
  write_nodes(diagram, legible, out);
  write_edges(diagram, legible, out);
  if (!legible) write_ranks(diagram, out);
  out += "}\n";
  return out;
}
