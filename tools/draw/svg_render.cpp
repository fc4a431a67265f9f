// SVG through the Graphviz library: the DOT text is parsed, laid out by the engine
// "dot" and rendered by the library's own SVG renderer.
#include <gvc.h>

#include <string>

#include "draw.h"

namespace {

// The library's own diagnostics would print on standard error in its own words;
// they are collected here and the first one goes into the tool's error line.
std::string* graphviz_messages = nullptr;

int collect_message(char* text) {
  if (graphviz_messages != nullptr && graphviz_messages->empty()) {
    *graphviz_messages = text;
    while (!graphviz_messages->empty() && (graphviz_messages->back() == '\n' || graphviz_messages->back() == ' ')) {
      graphviz_messages->pop_back();
    }
  }
  return 0;
}

}  // namespace

StatusCode render_svg(const std::string& dot, const std::string& path, std::string& svg) {
  std::string messages;
  graphviz_messages = &messages;
  agseterr(AGERR);
  agseterrf(collect_message);
  GVC_t* context = gvContext();
  Agraph_t* graph = context != nullptr ? agmemread(dot.c_str()) : nullptr;
  StatusCode rc = STATUS_FAILURE;
  if (context == nullptr) {
    draw_error(path, "the Graphviz library cannot be started");
  } else if (graph == nullptr) {
    draw_error(path, "Graphviz does not accept the drawing: %s", messages.c_str());
  } else if (gvLayout(context, graph, "dot") != 0) {
    draw_error(path, "Graphviz cannot lay out the lattice with the engine dot%s%s",
               messages.empty() ? "" : ": ", messages.c_str());
  } else {
    char* data = nullptr;
    unsigned int length = 0;
    if (gvRenderData(context, graph, "svg", &data, &length) != 0 || data == nullptr) {
      draw_error(path, "Graphviz cannot render SVG%s%s", messages.empty() ? "" : ": ", messages.c_str());
    } else {
      svg.assign(data, length);
      rc = STATUS_SUCCESS;
    }
    if (data != nullptr) gvFreeRenderData(data);
    gvFreeLayout(context, graph);
  }
  if (graph != nullptr) agclose(graph);
  if (context != nullptr) gvFreeContext(context);
  agseterrf(nullptr);
  graphviz_messages = nullptr;
  return rc;
}
