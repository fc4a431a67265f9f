// Readers of the two lattice inputs: the lattice file (an algebra whose operation 0
// is the join and operation 1 the meet) and the list of all congruences.
//
// Both are checked to be lattices before anything is drawn: the lattice file's
// operations must be idempotent, commutative and absorbing and give a partial order
// (a <= b when a join b = b); the congruence list must hold distinct partitions and
// be closed under meets and joins of partitions. The order is then the bit matrix
// from which the covers are read off.
#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>

#include "draw.h"
#include "text_scanner.h"

namespace {

// A table of m elements holds m * m values, so 3162 elements fit (9998244 values) and 3163 do not
// (10004569).
constexpr int64_t MAX_TABLE_VALUES = 10000000;

// Reports a failed scan_number of `what` at the cursor's position.
StatusCode report_scan(const std::string& path, const TextCursor& cursor, Scan scan,
                       const std::string& what, const char* delimiters_text) {
  int32_t line = line_at(cursor, cursor.pos);
  switch (scan) {
    case Scan::kEnd:
      // A digit just before the cursor means the number itself was read and only its delimiter is
      // missing; without one, the number never began.
      if (cursor.pos > 0 && cursor.text[cursor.pos - 1] >= '0' && cursor.text[cursor.pos - 1] <= '9') {
        draw_error(path, "line %d: %s is not followed by %s before the end of the file", line,
                   what.c_str(), delimiters_text);
      } else {
        draw_error(path, "line %d: the file ends where %s is due", line, what.c_str());
      }
      break;
    case Scan::kNotANumber:
      draw_error(path, "line %d: %s expected, found %s", line, what.c_str(),
                 describe_here(cursor).c_str());
      break;
    case Scan::kTooLarge:
      draw_error(path, "line %d: %s is too large", line, what.c_str());
      break;
    // What is left is a number that was read but runs into a character outside its delimiters.
    default:
      draw_error(path, "line %d: %s must be followed by %s, not by %s", line, what.c_str(),
                 delimiters_text, describe_here(cursor).c_str());
      break;
  }
  // The result is the same on every path, so callers can return this call directly.
  return STATUS_FAILURE;
}

// Reads the operations of a lattice file of `m` elements into `tables`.
StatusCode read_operations(const std::string& path, TextCursor& cursor, int32_t m,
                           std::vector<std::vector<int32_t>>& tables) {
  const size_t values = static_cast<size_t>(m) * static_cast<size_t>(m);
  for (;;) {
    // Kept from before the scan, so that a third operation is reported at the place where its
    // reading began.
    size_t start = cursor.pos;
    int32_t arity = 0;
    char delimiter = 0;
    std::string what = "the arity of operation " + std::to_string(tables.size());
    Scan scan = scan_number(cursor, "\n\r", arity, delimiter);
    // Running out of text where an arity is due is the normal end of the list; read_lattice_file
    // then checks that there were two operations.
    if (scan == Scan::kEnd) return STATUS_SUCCESS;
    if (scan != Scan::kNumber) return report_scan(path, cursor, scan, what, "a line end");
    if (tables.size() == 2) {
      draw_error(path, "line %d: a third operation; a lattice file holds only join and meet",
                 line_at(cursor, start));
      return STATUS_FAILURE;
    }
    if (arity != 2) {
      // The scan has already moved past the delimiter, which may be the line end, so one position
      // back still counts as the line of the number.
      draw_error(path, "line %d: operation %zu has arity %d; join and meet are binary",
                 line_at(cursor, cursor.pos - 1), tables.size(), arity);
      return STATUS_FAILURE;
    }
    std::vector<int32_t> table(values);
    for (size_t k = 0; k < values; ++k) {
      Scan s = scan_number(cursor, " \n\r", table[k], delimiter);
      if (s != Scan::kNumber) {
        std::string value = "value #" + std::to_string(k) + " of operation " + std::to_string(tables.size());
        return report_scan(path, cursor, s, value, "a blank or a line end");
      }
      // The values serve as indices into the tables in check_lattice_laws, so m itself is already
      // too large. This has to be settled before the table is stored.
      if (table[k] >= m) {
        draw_error(path, "line %d: value %d of operation %zu is outside [0, %d]",
                   line_at(cursor, cursor.pos - 1), table[k], tables.size(), m - 1);
        return STATUS_FAILURE;
      }
    }
    tables.push_back(std::move(table));
  }
}

// Checks the lattice laws that can be tested pair by pair.
StatusCode check_lattice_laws(const std::string& path, int32_t m, const std::vector<int32_t>& join,
                              const std::vector<int32_t>& meet) {
  // The first argument runs fastest in a table: with m = 3, J(1, 2) is entry 1 + 3 * 2 = 7. The
  // widening to size_t comes before the product.
  auto J = [&](int32_t a, int32_t b) { return join[static_cast<size_t>(a) + static_cast<size_t>(m) * b]; };
  auto M = [&](int32_t a, int32_t b) { return meet[static_cast<size_t>(a) + static_cast<size_t>(m) * b]; };
  for (int32_t a = 0; a < m; ++a) {
    if (J(a, a) != a || M(a, a) != a) {
      draw_error(path, "not a lattice: C%d join C%d is C%d and C%d meet C%d is C%d", a, a, J(a, a),
                 a, a, M(a, a));
      return STATUS_FAILURE;
    }
    // b runs over all elements and not just those above a, because absorption treats its two
    // arguments differently: the pair (a, b) says nothing about (b, a).
    for (int32_t b = 0; b < m; ++b) {
      if (J(a, b) != J(b, a) || M(a, b) != M(b, a)) {
        draw_error(path, "not a lattice: join or meet of C%d and C%d depends on the order", a, b);
        return STATUS_FAILURE;
      }
      if (J(a, M(a, b)) != a || M(a, J(a, b)) != a) {
        draw_error(path, "not a lattice: absorption fails for C%d and C%d", a, b);
        return STATUS_FAILURE;
      }
      // As a <= x is read as a join x = x, this states that a lies below a join b. Transitivity
      // involves three elements and is left to check_partial_order.
      if (J(a, J(a, b)) != J(a, b)) {
        draw_error(path, "not a lattice: C%d join C%d = C%d is not above C%d", a, b, J(a, b), a);
        return STATUS_FAILURE;
      }
    }
  }
  return STATUS_SUCCESS;
}

StatusCode read_lattice_file(const std::string& path, TextCursor& cursor, int32_t m,
                             HasseDiagram& diagram) {
  if (m < 1 || m > MAX_LATTICE_SIZE) {
    draw_error(path, "line 1: illegal lattice size %d (should be in [1, %d])", m, MAX_LATTICE_SIZE);
    return STATUS_FAILURE;
  }
  // Multiplied in 64 bits, and tested before read_operations allocates tables of this size.
  if (static_cast<int64_t>(m) * m > MAX_TABLE_VALUES) {
    draw_error(path, "line 1: a lattice of %d elements does not fit an algebra file (at most 3162)", m);
    return STATUS_FAILURE;
  }
  std::vector<std::vector<int32_t>> tables;
  if (read_operations(path, cursor, m, tables) != STATUS_SUCCESS) return STATUS_FAILURE;
  if (tables.size() != 2) {
    draw_error(path, "holds %zu operation(s); a lattice file holds two binary operations, join and meet",
               tables.size());
    return STATUS_FAILURE;
  }
  if (check_lattice_laws(path, m, tables[0], tables[1]) != STATUS_SUCCESS) return STATUS_FAILURE;
  // The lattice's elements are numbered as the congruence list, whose C0 is the zero
  // congruence; a file with join and meet swapped would show the dual lattice.
  for (int32_t b = 0; b < m; ++b) {
    // Entry m * b is 0 join b, which equals b exactly when C0 <= Cb.
    if (tables[0][static_cast<size_t>(m) * b] != b) {
      draw_error(path, "C0 is not the least element (C0 join C%d is C%d); in a congruence lattice "
                 "C0 is the zero congruence and f0 the join", b, tables[0][static_cast<size_t>(m) * b]);
      return STATUS_FAILURE;
    }
  }
  OrderBits order;
  if (!make_order(order, m)) {
    draw_error(path, "not enough memory for the order of %d elements", m);
    return STATUS_FAILURE;
  }
  for (int32_t a = 0; a < m; ++a) {
    for (int32_t b = 0; b < m; ++b) {
      // Idempotence, checked above, makes a join a = a, so this sets the diagonal bits too.
      if (tables[0][static_cast<size_t>(a) + static_cast<size_t>(m) * b] == b) order_set(order, a, b);
    }
  }
  // Must come before build_covers, which sorts elements by how many lie below them. That yields a
  // linear extension only if the relation is antisymmetric and transitive.
  if (check_partial_order(order, path) != STATUS_SUCCESS) return STATUS_FAILURE;
  diagram.size = m;
  build_covers(order, diagram);
  return STATUS_SUCCESS;
}

// Relabels a partition into least-element form.
void to_least_element_form(int32_t n, int32_t* v, std::vector<int32_t>& first) {
  // Indexed by label, so every label must lie in [0, n). For example, 2,0,2,1 becomes 0,1,0,3:
  // label 2 is first seen at element 0, label 0 at 1 and label 1 at 3. Working in place is fine,
  // as each label is read before it is overwritten.
  first.assign(n, -1);
  for (int32_t i = 0; i < n; ++i) {
    int32_t label = v[i];
    if (first[label] < 0) first[label] = i;
    v[i] = first[label];
  }
}

// Reads the congruence lines after line 1 into `partitions` (least-element form).
StatusCode read_congruence_lines(const std::string& path, TextCursor& cursor, int32_t n,
                                 std::vector<int32_t>& partitions, int32_t& m) {
  std::vector<int32_t> vector(n), scratch;
  m = 0;
  while (cursor.pos < cursor.text.size()) {
    int32_t line = line_at(cursor, cursor.pos);
    if (cursor.text[cursor.pos] != ',') {
      draw_error(path, "line %d: a congruence line must start with `,', not with %s", line,
                 describe_here(cursor).c_str());
      return STATUS_FAILURE;
    }
    ++cursor.pos;
    // Tested before the line is read, so a list of exactly MAX_LATTICE_SIZE congruences passes and
    // the next line is refused.
    if (m == MAX_LATTICE_SIZE) {
      draw_error(path, "line %d: more than %d congruences", line, MAX_LATTICE_SIZE);
      return STATUS_FAILURE;
    }
    for (int32_t i = 0; i < n; ++i) {
      char delimiter = 0;
      // The last entry must be closed by a line end and the others by a comma, which makes a line
      // with too few or too many entries fail. With n = 1 the first entry is also the last.
      bool last = i == n - 1;
      Scan scan = scan_number(cursor, last ? "\n\r" : ",", vector[i], delimiter);
      if (scan != Scan::kNumber) {
        std::string what = "entry " + std::to_string(i) + " of C" + std::to_string(m);
        return report_scan(path, cursor, scan, what, last ? "a line end" : "`,'");
      }
      // to_least_element_form uses the entries as indices into an array of n slots.
      if (vector[i] >= n) {
        draw_error(path, "line %d: entry %d of C%d is %d, outside [0, %d]",
                   line_at(cursor, cursor.pos - 1), i, m, vector[i], n - 1);
        return STATUS_FAILURE;
      }
    }
    // Two lines may label the same blocks differently. In least-element form they become equal
    // vectors, which the lookup by bytes and partition_order rely on.
    to_least_element_form(n, vector.data(), scratch);
    partitions.insert(partitions.end(), vector.begin(), vector.end());
    ++m;
  }
  return STATUS_SUCCESS;
}

// Meets and joins of the partitions of a list, and their lookup in the list.
struct PartitionTools {
  int32_t n = 0;
  // Borrowed from the caller: the vector must outlive this object and keep its size while at()
  // pointers are in use.
  const std::vector<int32_t>* partitions = nullptr;
  // The key is the raw bytes of the n labels, so it finds a partition only when both sides are in
  // least-element form.
  std::unordered_map<std::string, int32_t> index;  // partition bytes -> number
  std::vector<int32_t> grouped;                    // per partition: elements by block
  // For each block root of the second partition, the clock value at which meet last saw it.
  std::vector<int64_t> stamp;
  std::vector<int32_t> first, parent, result;
  // Grows across calls and is never reset, so old stamps can't match and the stamp array needs no
  // clearing between meets.
  int64_t clock = 0;
  std::string key;

  const int32_t* at(int32_t k) const { return partitions->data() + static_cast<size_t>(k) * n; }

  int32_t find_partition(const int32_t* v) {
    key.assign(reinterpret_cast<const char*>(v), static_cast<size_t>(n) * sizeof(int32_t));
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
  }

  // Walks the blocks of a and splits each by the blocks of b. Elements ascend within a block, so
  // the first one seen of each piece is its least, and `result` comes out in least-element form.
  // With a = 0,0,0,3 and b = 0,1,1,1 the result is 0,1,1,3: element 3 shares a b-block with 1 and
  // 2 but lies in another a-block.
  void meet(int32_t a, int32_t b) {
    const int32_t* q = at(b);
    const int32_t* g = grouped.data() + static_cast<size_t>(a) * n;
    const int32_t* p = at(a);
    // No element has root -1, so the first block also advances the clock, past the initial stamps
    // of 0.
    int32_t root = -1;
    for (int32_t k = 0; k < n; ++k) {
      int32_t i = g[k];
      if (p[i] != root) {
        root = p[i];
        ++clock;
      }
      if (stamp[q[i]] != clock) {
        stamp[q[i]] = clock;
        first[q[i]] = i;
      }
      result[i] = first[q[i]];
    }
  }

  // Follows parents to the root and shortens the path on the way. A parent is never larger than
  // its child, so the walk ends at the least element of the block.
  int32_t find_root(int32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }

  // Union-find started from the blocks of a, then each i is united with its b-root. With a =
  // 0,0,0,3 and b = 0,1,1,1, element 3 is united with 1, whose root is 0, giving 0,0,0,0.
  void join(int32_t a, int32_t b) {
    const int32_t* p = at(a);
    const int32_t* q = at(b);
    for (int32_t i = 0; i < n; ++i) parent[i] = p[i];
    for (int32_t i = 0; i < n; ++i) {
      int32_t x = find_root(i), y = find_root(q[i]);
      // The smaller root wins, which keeps each root the least element of its block and so puts
      // `result` in least-element form. Equal roots need no link.
      if (x < y) parent[y] = x;
      if (y < x) parent[x] = y;
    }
    for (int32_t i = 0; i < n; ++i) result[i] = find_root(i);
  }
};

// Groups the elements of every partition by block (blocks by least element, elements
// ascending), so that a meet can walk one block at a time.
void group_by_blocks(PartitionTools& tools, int32_t m) {
  const int32_t n = tools.n;
  tools.grouped.resize(static_cast<size_t>(m) * n);
  std::vector<int32_t> start(n + 1);
  for (int32_t k = 0; k < m; ++k) {
    const int32_t* p = tools.at(k);
    std::fill(start.begin(), start.end(), 0);
    // A counting sort: block sizes are counted one slot late, so that the running sums give each
    // block's start. For 0,1,0,3 the sums are 0,2,3,3,4 and the grouped elements 0,2,1,3.
    for (int32_t i = 0; i < n; ++i) ++start[p[i] + 1];
    for (int32_t i = 0; i < n; ++i) start[i + 1] += start[i];
    int32_t* g = tools.grouped.data() + static_cast<size_t>(k) * n;
    // Taking i in ascending order keeps the elements ascending within each block, which meet
    // depends on.
    for (int32_t i = 0; i < n; ++i) g[start[p[i]]++] = i;
  }
}

// Checks that the partitions are distinct and closed under meets and joins; only
// incomparable pairs need it, the meet and join of comparable ones being themselves.
StatusCode check_conlist_lattice(const std::string& path, int32_t n, int32_t m,
                                 const std::vector<int32_t>& partitions, const OrderBits& order) {
  PartitionTools tools;
  tools.n = n;
  tools.partitions = &partitions;
  for (int32_t k = 0; k < m; ++k) {
    const int32_t* v = tools.at(k);
    std::string bytes(reinterpret_cast<const char*>(v), static_cast<size_t>(n) * sizeof(int32_t));
    // On a duplicate, emplace leaves the earlier entry in place, so it->second is the number of
    // the first copy.
    auto [it, fresh] = tools.index.emplace(std::move(bytes), k);
    if (!fresh) {
      draw_error(path, "C%d and C%d are the same partition", it->second, k);
      return STATUS_FAILURE;
    }
  }
  // Needs tools.n and tools.partitions to be set, and must run before the first meet.
  group_by_blocks(tools, m);
  tools.stamp.assign(n, 0);
  tools.first.assign(n, 0);
  tools.parent.assign(n, 0);
  tools.result.assign(n, 0);
  for (int32_t a = 0; a < m; ++a) {
    for (int32_t b = a + 1; b < m; ++b) {
      if (order_leq(order, a, b) || order_leq(order, b, a)) continue;
      tools.meet(a, b);
      // meet and join share `result`, so the meet has to be looked up before the join overwrites
      // it.
      if (tools.find_partition(tools.result.data()) < 0) {
        draw_error(path, "not a lattice: the meet of C%d and C%d is not on the list", a, b);
        return STATUS_FAILURE;
      }
      tools.join(a, b);
      if (tools.find_partition(tools.result.data()) < 0) {
        draw_error(path, "not a lattice: the join of C%d and C%d is not on the list", a, b);
        return STATUS_FAILURE;
      }
    }
  }
  return STATUS_SUCCESS;
}

// The refinement order of the partitions: p <= q when every element lies in the
// q-block of the least element of its p-block.
StatusCode partition_order(const std::string& path, int32_t n, int32_t m, const std::vector<int32_t>& partitions,
                           OrderBits& order) {
  if (!make_order(order, m)) {
    draw_error(path, "not enough memory for the order of %d elements", m);
    return STATUS_FAILURE;
  }
  for (int32_t a = 0; a < m; ++a) {
    const int32_t* p = partitions.data() + static_cast<size_t>(a) * n;
    for (int32_t b = 0; b < m; ++b) {
      const int32_t* q = partitions.data() + static_cast<size_t>(b) * n;
      // Stops at the first element that b separates from its a-root. With p = 0,0,2 and q = 0,0,0
      // all pass, so p <= q; the other way round, element 2 fails, as its label 2 differs from the
      // label 0 of its root.
      int32_t i = 0;
      while (i < n && q[i] == q[p[i]]) ++i;
      if (i == n) order_set(order, a, b);
    }
  }
  return STATUS_SUCCESS;
}

StatusCode read_conlist_file(const std::string& path, TextCursor& cursor, int32_t n,
                             HasseDiagram& diagram) {
  if (n < 1 || n > 9999) {
    draw_error(path, "line 1: illegal length %d of congruences (should be in [1, 9999])", n);
    return STATUS_FAILURE;
  }
  size_t end = cursor.text.find('\n', cursor.pos);
  if (end == std::string::npos) {
    draw_error(path, "line 1 does not end with a line end");
    return STATUS_FAILURE;
  }
  cursor.pos = end + 1;
  std::vector<int32_t> partitions;
  int32_t m = 0;
  if (read_congruence_lines(path, cursor, n, partitions, m) != STATUS_SUCCESS) return STATUS_FAILURE;
  if (m == 0) {
    draw_error(path, "holds no congruences");
    return STATUS_FAILURE;
  }
  OrderBits order;
  if (partition_order(path, n, m, partitions, order) != STATUS_SUCCESS) return STATUS_FAILURE;
  // Refinement is reflexive and transitive by itself, and antisymmetric once the partitions are
  // known to be distinct. That is why check_partial_order is not called here.
  if (check_conlist_lattice(path, n, m, partitions, order) != STATUS_SUCCESS) return STATUS_FAILURE;
  diagram.size = m;
  diagram.set_size = n;
  // Moved only after the last check that reads the partitions; build_covers needs the order alone.
  diagram.partitions = std::move(partitions);
  build_covers(order, diagram);
  return STATUS_SUCCESS;
}

}  // namespace

// Tells the two formats apart by what follows the first number: a comma means a congruence list,
// whose number is the length n, and a line end means a lattice file, whose number is the size m.
StatusCode read_lattice_or_conlist(const std::string& path, HasseDiagram& diagram) {
  TextCursor cursor;
  if (load_text(path, cursor) != STATUS_SUCCESS) return STATUS_FAILURE;
  int32_t first = 0;
  char delimiter = 0;
  Scan scan = scan_number(cursor, "\n\r,", first, delimiter);
  if (scan != Scan::kNumber) {
    // Searches from the start of the text, not from the cursor, so a file of nothing but blanks
    // counts as empty.
    if (cursor.text.find_first_not_of(" \t\n\r") == std::string::npos) {
      draw_error(path, "the file is empty");
      return STATUS_FAILURE;
    }
    return report_scan(path, cursor, scan, "the size of the lattice or of the congruences",
                       "a line end (lattice file) or `,' (congruence list)");
  }
  // Filled in place of the caller's diagram, which is replaced only on success and so stays
  // unchanged after a failure.
  HasseDiagram built;
  StatusCode rc;
  try {
    rc = delimiter == ',' ? read_conlist_file(path, cursor, first, built)
                          : read_lattice_file(path, cursor, first, built);
  } catch (const std::bad_alloc&) {
    draw_error(path, "not enough memory to read the lattice");
    return STATUS_FAILURE;
  }
  if (rc != STATUS_SUCCESS) return rc;
  diagram = std::move(built);
  return STATUS_SUCCESS;
}
