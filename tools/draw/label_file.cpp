// Reader of the type-label file of `\label_congruence_lattice`: the number of
// triplets, an empty line, then one line ",a,b,t" per cover Ca -< Cb of type t.
//
// The labels must match the diagram exactly: every triplet names a cover of the
// lattice and a type 1 to 5, no cover is named twice and none is left out.
#include <algorithm>
#include <new>

#include "draw.h"
#include "text_scanner.h"

namespace {

// Index of `b` among the upper covers of `a`, or -1.
int32_t cover_slot(const HasseDiagram& diagram, int32_t a, int32_t b) {
  const std::vector<int32_t>& up = diagram.upper[a];
  auto it = std::lower_bound(up.begin(), up.end(), b);
  return it != up.end() && *it == b ? static_cast<int32_t>(it - up.begin()) : -1;
}

// Reports a failed scan_number of the `what` at the cursor; `delimiter` says what
// must follow the number.
StatusCode scan_failure(const std::string& path, const TextCursor& cursor, Scan scan, const char* what,
                        const char* delimiter) {
  int32_t line = line_at(cursor, cursor.pos);
  bool after_digits = cursor.pos > 0 && cursor.text[cursor.pos - 1] >= '0' && cursor.text[cursor.pos - 1] <= '9';
  if (scan == Scan::kEnd && after_digits) {
    draw_error(path, "line %d: the %s is not followed by %s before the end of the file", line, what, delimiter);
  } else if (scan == Scan::kEnd) {
    draw_error(path, "line %d: the file ends where the %s is due", line, what);
  } else if (scan == Scan::kTooLarge) {
    draw_error(path, "line %d: the %s is too large", line, what);
  } else if (scan == Scan::kNotANumber) {
    draw_error(path, "line %d: a number expected for the %s, found %s", line, what, describe_here(cursor).c_str());
  } else {
    draw_error(path, "line %d: the %s must be followed by %s, not by %s", line, what, delimiter,
               describe_here(cursor).c_str());
  }
  return STATUS_FAILURE;
}

// Reads one line ",a,b,t" into `triplet`: a comma at the start of the line, then
// each number directly followed by its delimiter.
StatusCode read_triplet(const std::string& path, TextCursor& cursor, int32_t* triplet) {
  static const char* const kWhat[3] = {"lower congruence", "upper congruence", "type"};
  if (cursor.pos >= cursor.text.size()) {
    draw_error(path, "line %d: the file ends before the triplets its first line announces",
               line_at(cursor, cursor.pos));
    return STATUS_FAILURE;
  }
  if (cursor.text[cursor.pos] != ',') {
    draw_error(path, "line %d: a triplet line must start with `,', not with %s",
               line_at(cursor, cursor.pos), describe_here(cursor).c_str());
    return STATUS_FAILURE;
  }
  ++cursor.pos;
  for (int32_t k = 0; k < 3; ++k) {
    char delimiter = 0;
    Scan scan = scan_number(cursor, k < 2 ? "," : "\n\r", triplet[k], delimiter);
    if (scan != Scan::kNumber) return scan_failure(path, cursor, scan, kWhat[k], k < 2 ? "`,'" : "a line end");
  }
  return STATUS_SUCCESS;
}

// Reads the header: the number of triplets and the empty second line.
StatusCode read_label_header(const std::string& path, TextCursor& cursor, int32_t& count) {
  char delimiter = 0;
  Scan scan = scan_number(cursor, "\n\r", count, delimiter);
  if (scan != Scan::kNumber) return scan_failure(path, cursor, scan, "number of triplets", "a line end");
  if (cursor.pos >= cursor.text.size() || cursor.text[cursor.pos] != '\n') {
    draw_error(path, "line %d: the second line of a type-label file must be empty",
               line_at(cursor, cursor.pos));
    return STATUS_FAILURE;
  }
  ++cursor.pos;
  return STATUS_SUCCESS;
}

// Checks one triplet against the diagram and stores its type in `types`;
// `label_line` remembers the line of each cover's label.
StatusCode place_triplet(const std::string& path, const HasseDiagram& diagram, const int32_t* t,
                         int32_t line, std::vector<std::vector<int32_t>>& types,
                         std::vector<std::vector<int32_t>>& label_line) {
  const int32_t m = diagram.size;
  if (t[0] >= m || t[1] >= m) {
    draw_error(path, "line %d: C%d -< C%d names a congruence beyond C%d", line, t[0], t[1], m - 1);
    return STATUS_FAILURE;
  }
  int32_t slot = cover_slot(diagram, t[0], t[1]);
  if (slot < 0) {
    draw_error(path, "line %d: C%d -< C%d is not a cover of the lattice", line, t[0], t[1]);
    return STATUS_FAILURE;
  }
  if (t[2] < 1 || t[2] > 5) {
    draw_error(path, "line %d: type %d of C%d -< C%d is not in 1..5", line, t[2], t[0], t[1]);
    return STATUS_FAILURE;
  }
  if (label_line[t[0]][slot] != 0) {
    draw_error(path, "line %d: C%d -< C%d is labelled a second time (first in line %d)", line, t[0],
               t[1], label_line[t[0]][slot]);
    return STATUS_FAILURE;
  }
  types[t[0]][slot] = t[2];
  label_line[t[0]][slot] = line;
  return STATUS_SUCCESS;
}

StatusCode read_labels(const std::string& path, TextCursor& cursor, HasseDiagram& diagram) {
  int32_t count = 0;
  if (read_label_header(path, cursor, count) != STATUS_SUCCESS) return STATUS_FAILURE;
  std::vector<std::vector<int32_t>> types = diagram.edge_type, label_line = diagram.edge_type;
  for (auto& row : types) std::fill(row.begin(), row.end(), 0);
  for (auto& row : label_line) std::fill(row.begin(), row.end(), 0);
  for (int32_t r = 0; r < count; ++r) {
    int32_t line = line_at(cursor, cursor.pos), triplet[3];
    if (read_triplet(path, cursor, triplet) != STATUS_SUCCESS) return STATUS_FAILURE;
    if (place_triplet(path, diagram, triplet, line, types, label_line) != STATUS_SUCCESS) {
      return STATUS_FAILURE;
    }
  }
  if (cursor.text.find_first_not_of(" \t\n\r", cursor.pos) != std::string::npos) {
    draw_error(path, "line %d: more lines than the %d triplet(s) its first line announces",
               line_at(cursor, cursor.text.find_first_not_of(" \t\n\r", cursor.pos)), count);
    return STATUS_FAILURE;
  }
  for (int32_t a = 0; a < diagram.size; ++a) {
    for (size_t s = 0; s < types[a].size(); ++s) {
      if (types[a][s] == 0) {
        draw_error(path, "the cover C%d -< C%d has no type label", a, diagram.upper[a][s]);
        return STATUS_FAILURE;
      }
    }
  }
  diagram.edge_type = std::move(types);
  diagram.labelled = true;
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode read_type_labels(const std::string& path, HasseDiagram& diagram) {
  TextCursor cursor;
  if (load_text(path, cursor) != STATUS_SUCCESS) return STATUS_FAILURE;
  try {
    return read_labels(path, cursor, diagram);
  } catch (const std::bad_alloc&) {
    draw_error(path, "not enough memory to read the type labels");
    return STATUS_FAILURE;
  }
}
