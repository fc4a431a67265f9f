// The writers: the .lat text, the DOT text (nodes, covers, colours, marks, the ranked
// form of large lattices), the SVG through Graphviz, and all-or-nothing output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "fixture_files.h"

namespace {

// Checks the writers by searching their text for expected fragments, counting repeats with a small
// pattern matcher instead of a regex library. Diagrams are read from fixture files or from tables
// written to scratch files, so the readers must work before any writer is tested. The label file
// is read second, into the diagram the congruence list has filled. The SVG tests feed DOT text to
// render_svg and count elements in the result, and the final tests cover path naming and files on
// disk.
HasseDiagram labelled_square() {
  HasseDiagram diagram;
  EXPECT_EQ(STATUS_SUCCESS, read_lattice_or_conlist(draw_test::fixture("boolean2.con"), diagram));
  EXPECT_EQ(STATUS_SUCCESS, read_type_labels(draw_test::fixture("boolean2.typ"), diagram));
  return diagram;
}

// The length of the match of `pattern` at `at` in `text`, or 0. In the pattern
// "[0-9]+" stands for one or more decimal digits; every other character for itself.
size_t match_length(const std::string& text, size_t at, const std::string& pattern) {
  static const std::string kDigits = "[0-9]+";
  size_t t = at;
  for (size_t p = 0; p < pattern.size();) {
    // Near the end of the pattern compare() sees only the characters left, so a lone "[" is taken
    // literally.
    if (pattern.compare(p, kDigits.size(), kDigits) == 0) {
      size_t first = t;
      while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
      // Digits are consumed greedily without backtracking: a pattern with a digit right after
      // "[0-9]+" never matches.
      if (t == first) return 0;
      p += kDigits.size();
    } else {
      if (t >= text.size() || text[t] != pattern[p]) return 0;
      ++t;
      ++p;
    }
  }
  return t - at;
}

// The number of non-overlapping matches of `pattern` (see match_length), left to right.
size_t count(const std::string& text, const std::string& pattern) {
  size_t found = 0;
  for (size_t at = 0; at < text.size();) {
    size_t length = match_length(text, at, pattern);
    found += length > 0 ? 1 : 0;
    // Jumping past a match keeps matches from overlapping. Patterns for whole lines therefore
    // start with a line feed but do not end with one, or every second adjacent line would be
    // missed.
    at += length > 0 ? length : 1;
  }
  return found;
}

// A chain of m elements read from a lattice file.
HasseDiagram chain(int32_t m) {
  // For m = 2 the numbers are 2, then 2 and the maximum table 0 1 1 1, then 2 and the minimum
  // table 0 0 0 1, one per line.
  std::string text = std::to_string(m) + "\n";
  for (int32_t op = 0; op < 2; ++op) {
    text += "2\n";
    for (int32_t b = 0; b < m; ++b)
      for (int32_t a = 0; a < m; ++a) text += std::to_string(op == 0 ? std::max(a, b) : std::min(a, b)) + "\n";
  }
  HasseDiagram diagram;
  EXPECT_EQ(STATUS_SUCCESS, read_lattice_or_conlist(draw_test::scratch_file("chain.alg", text), diagram));
  return diagram;
}

TEST(LatText, UpperCoversAndEdgeColours) {
  HasseDiagram diagram = labelled_square();
  // Each row holds an element, its upper covers and their types in the same order: 0 is covered by
  // 1 with type 2 and by 2 with type 3.
  EXPECT_EQ("(\n(0 (1 2) (2 3))\n(1 (3) (3))\n(2 (3) (2))\n(3 () ())\n)\n", lat_text(diagram));
  diagram.labelled = false;
  EXPECT_EQ("(\n(0 (1 2))\n(1 (3))\n(2 (3))\n(3 ())\n)\n", lat_text(diagram));
}

TEST(DotText, NodesEdgesColoursAndMarks) {
  std::string dot = dot_text(labelled_square());
  EXPECT_NE(std::string::npos, dot.find("rankdir=BT"));
  // The " [" after the number keeps edge lines, which continue with " ->", out of the node count.
  EXPECT_EQ(4u, count(dot, "\n  C[0-9]+ ["));
  EXPECT_EQ(4u, count(dot, "\n  C[0-9]+ -> C[0-9]+"));
  EXPECT_NE(std::string::npos, dot.find("C0 [tooltip=\"|0|1|2|3|\", label=\"C0\\n|0|1|2|3|\"];"));
  EXPECT_NE(std::string::npos, dot.find("C0 -> C1 [color=\"#1f77b4\", fontcolor=\"#1f77b4\", label=\"2\""));
  EXPECT_NE(std::string::npos, dot.find("C0 -> C2 [color=\"#2ca02c\", fontcolor=\"#2ca02c\", label=\"3\""));
  // Atoms and top have at most one upper cover; the bottom has two.
  EXPECT_EQ(3u, count(dot, "peripheries=2"));
  EXPECT_EQ(std::string::npos, dot.find("C0 [tooltip=\"|0|1|2|3|\", label=\"C0\\n|0|1|2|3|\", peripheries"));
  // The legend names the types that occur, and only those.
  EXPECT_NE(std::string::npos, dot.find("2 affine"));
  EXPECT_NE(std::string::npos, dot.find("3 Boolean"));
  EXPECT_EQ(std::string::npos, dot.find("unary"));
  EXPECT_EQ(std::string::npos, dot.find("rank=same"));
}

TEST(DotText, LargeLatticeIsRankedWithoutLabels) {
  // The two chains sit on either side of the limit: the limit itself still gives the unranked
  // form.
  HasseDiagram small = chain(LEGIBLE_LATTICE_SIZE);
  EXPECT_EQ(std::string::npos, dot_text(small).find("rank=same"));
  HasseDiagram large = chain(LEGIBLE_LATTICE_SIZE + 1);
  std::string dot = dot_text(large);
  EXPECT_EQ(static_cast<size_t>(LEGIBLE_LATTICE_SIZE + 1), count(dot, "{ rank=same; C[0-9]+; }"));
  // A chain of m elements has m - 1 covers. The semicolon right after the second name shows that
  // the edge carries no attributes.
  EXPECT_EQ(static_cast<size_t>(LEGIBLE_LATTICE_SIZE), count(dot, "\n  C[0-9]+ -> C[0-9]+;"));
  EXPECT_EQ(std::string::npos, dot.find("tooltip"));
}

TEST(RenderSvg, OneNodePerElementAndOneEdgePerCover) {
  std::string svg;
  ASSERT_EQ(STATUS_SUCCESS, render_svg(dot_text(labelled_square()), "x.svg", svg));
  EXPECT_EQ(0u, svg.find("<?xml"));
  EXPECT_EQ(4u, count(svg, "<g id=\"node[0-9]+\" class=\"node\">\n<title>C[0-9]+</title>"));
  EXPECT_EQ(4u, count(svg, "<g id=\"edge[0-9]+\" class=\"edge\">"));
  // The arrow of an edge title appears escaped in the SVG.
  EXPECT_EQ(1u, count(svg, "<title>C0&#45;&gt;C1</title>"));
}

TEST(RenderSvg, RefusedDotIsReported) {
  std::string svg;
  testing::internal::CaptureStderr();
  // An edge without a head is a DOT syntax error.
  EXPECT_EQ(STATUS_FAILURE, render_svg("digraph { a -> }", "x.svg", svg));
  std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(0u, error.find("tesq-draw: x.svg: Graphviz does not accept the drawing: ")) << error;
  EXPECT_EQ(1u, count(error, "\n"));
  EXPECT_TRUE(svg.empty());
}

TEST(DefaultSvgPath, ReplacesTheExtension) {
  // Only the last extension is replaced; dots in folder names or at the start of a name do not
  // count. An .svg input gets a second extension, so the result differs from the input.
  const std::pair<const char*, const char*> cases[] = {
      {"s3.con", "s3.svg"},        {"dir/s3.lat.alg", "dir/s3.lat.svg"}, {"s3", "s3.svg"},
      {"dir.x/s3", "dir.x/s3.svg"}, {".hidden", ".hidden.svg"},          {"a.svg", "a.svg.svg"},
  };
  for (auto [input, expected] : cases) EXPECT_EQ(expected, default_svg_path(input)) << input;
}

TEST(WriteOutputFiles, AllOrNothing) {
  std::string dir = draw_test::scratch_path("outputs/");
  mkdir(dir.c_str(), 0777);
  // The folder "missing" is never created, so opening b fails even though a, listed first, could
  // be written.
  std::string a = dir + "a.dot", b = dir + "missing/b.svg";
  std::remove(a.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(STATUS_FAILURE, write_output_files({{a, "first"}, {b, "second"}}));
  EXPECT_EQ("tesq-draw: " + b + ": cannot create the output file (No such file or directory)\n",
            testing::internal::GetCapturedStderr());
  EXPECT_FALSE(draw_test::file_exists(a));
  EXPECT_EQ(STATUS_SUCCESS, write_output_files({{a, "first"}, {dir + "c.lat", "third"}}));
  EXPECT_EQ("first", draw_test::read_file(a));
  EXPECT_EQ("third", draw_test::read_file(dir + "c.lat"));
  struct stat info;
  ASSERT_EQ(0, stat(a.c_str(), &info));
  // The mask can be read only by setting it, so the second call restores it.
  mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022 this expects 0644, the mode of an ordinarily created file.
  EXPECT_EQ(0666u & ~mask, info.st_mode & 0777u);
}

}  // namespace
