// tesq-draw: pictures of a congruence lattice and of its type labels.
//
// The program reads the lattice that `\compute_congruence_lattice` writes (an algebra
// file whose operation 0 is the join and operation 1 the meet) or the list of all
// congruences, optionally the type-label file of `\label_congruence_lattice`, and
// writes the Hasse diagram as Graphviz DOT, as SVG laid out by the Graphviz library,
// or as a `.lat` file of upper covers. Element k of the diagram is congruence Ck of
// the list. Every reader and check reports its failure itself, as one line
// "tesq-draw: FILE: problem" on standard error, and returns STATUS_FAILURE; callers
// pass the code up silently. Nothing here writes through the run's message channels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run.h"

// Above this many elements a picture is drawn ranked and without partition labels.
constexpr int32_t LEGIBLE_LATTICE_SIZE = 500;
// Largest lattice the readers accept (the limit of a congruence lattice).
constexpr int32_t MAX_LATTICE_SIZE = 9999;

// The Hasse diagram of a finite lattice, element k being congruence Ck.
struct HasseDiagram {
  int32_t size = 0;                             // number of elements m
  int32_t set_size = 0;                         // n when partitions are known, else 0
  std::vector<int32_t> partitions;              // m * n entries, least-element form
  std::vector<std::vector<int32_t>> upper;      // upper covers of each element, ascending
  std::vector<std::vector<int32_t>> edge_type;  // type 1..5 of each cover in `upper`, 0 unknown
  std::vector<int32_t> height;                  // longest chain from the bottom to each element
  bool labelled = false;                        // a type-label file has been read
};

// ---------------------------------------------------------------------------
// Messages of the tool itself.
// ---------------------------------------------------------------------------

// Writes "tesq-draw: <path>: <problem>" as one line on standard error; `path` may be
// empty, and then the line is "tesq-draw: <problem>".
void draw_error(const std::string& path, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The same with "warning: " before the problem; the program goes on.
void draw_warning(const std::string& path, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------
// Readers (lattice_files.cpp, label_file.cpp).
// ---------------------------------------------------------------------------

// Reads a lattice file or a congruence-list file, telling them apart by what follows
// the first number (a line end: lattice; a comma: congruence list), checks that it is
// a lattice, and fills `diagram` (which must come in empty) with its elements, covers
// and heights. STATUS_SUCCESS, or STATUS_FAILURE after reporting; `diagram` is left
// empty on failure.
[[nodiscard]] StatusCode read_lattice_or_conlist(const std::string& path, HasseDiagram& diagram);

// Reads a type-label file whose triplets (a, b, t) must be exactly the covers Ca -< Cb
// of `diagram`, each once, with t in 1..5, and stores the types in `diagram.edge_type`.
// STATUS_SUCCESS, or STATUS_FAILURE after reporting; `diagram` is unchanged on failure.
[[nodiscard]] StatusCode read_type_labels(const std::string& path, HasseDiagram& diagram);

// ---------------------------------------------------------------------------
// The order (hasse.cpp).
// ---------------------------------------------------------------------------

// Square bit matrix: row a holds the elements b with a <= b.
struct OrderBits {
  int32_t size = 0;
  int32_t words = 0;  // 64-bit words per row
  std::vector<uint64_t> bits;
};

inline bool order_leq(const OrderBits& order, int32_t a, int32_t b) {
  return (order.bits[static_cast<size_t>(a) * order.words + (b >> 6)] >> (b & 63)) & 1;
}
inline void order_set(OrderBits& order, int32_t a, int32_t b) {
  order.bits[static_cast<size_t>(a) * order.words + (b >> 6)] |= uint64_t{1} << (b & 63);
}

// Sizes `order` for m elements with no pair related. Returns false when the memory
// cannot be had (nothing is reported).
bool make_order(OrderBits& order, int32_t m);

// Checks that `order` is a partial order (reflexive, antisymmetric, transitive);
// reports the first violation against `path` and returns STATUS_FAILURE, else
// STATUS_SUCCESS.
[[nodiscard]] StatusCode check_partial_order(const OrderBits& order, const std::string& path);

// Fills `diagram.upper`, `diagram.edge_type` (all 0) and `diagram.height` from a
// partial order on `diagram.size` elements. Cannot fail.
void build_covers(const OrderBits& order, HasseDiagram& diagram);

// True when element c has at most one upper cover (the meet-irreducible congruences
// as `\compute_congruence_lattice` lists them: the top element counts).
bool is_meet_irreducible(const HasseDiagram& diagram, int32_t c);

// Text form |0-2|1| of the partition of element k; empty when partitions are unknown.
std::string partition_text(const HasseDiagram& diagram, int32_t k);

// ---------------------------------------------------------------------------
// Writers (dot_writer.cpp, lat_writer.cpp, svg_render.cpp, output_files.cpp).
// ---------------------------------------------------------------------------

// The DOT text of the diagram: rankdir=BT, nodes C0, C1, ..., one edge per cover,
// coloured and labelled by type with a legend when labelled, meet-irreducible
// elements drawn with a double outline. A diagram larger than LEGIBLE_LATTICE_SIZE is
// ranked by height and drawn without partition and edge labels.
std::string dot_text(const HasseDiagram& diagram);

// The `.lat` text: "(" on the first line, then one line "(k (u1 u2 ...))" per element
// with its upper covers (and, when labelled, a third list "(t1 t2 ...)" with the type
// of each of those edges), then ")".
std::string lat_text(const HasseDiagram& diagram);

// Lays out `dot` with the Graphviz engine "dot" and renders it as SVG into `svg`.
// STATUS_SUCCESS, or STATUS_FAILURE after reporting against `path` (the SVG file).
[[nodiscard]] StatusCode render_svg(const std::string& dot, const std::string& path, std::string& svg);

// One output file: its name and its whole contents.
struct OutputFile {
  std::string path;
  std::string contents;
};

// Writes every file in full or none: each goes to a temporary file beside its target
// and is renamed only when all have been written. STATUS_SUCCESS, or STATUS_FAILURE
// after reporting; on failure every temporary file is removed and no target is
// touched (unless a rename itself fails, which is reported).
[[nodiscard]] StatusCode write_output_files(const std::vector<OutputFile>& files);

// The default SVG name for an input: its extension replaced by ".svg" (appended when
// it has none, or when replacing would give the input's own name).
std::string default_svg_path(const std::string& input);
