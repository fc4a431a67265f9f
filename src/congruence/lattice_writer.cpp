// Writer of a congruence lattice as an algebra file.
//
// The layout is that of every algebra file (size, then arity and values of each
// operation, one number per line), but a lattice of m congruences has tables of
// m^2 entries, up to about 10^8 for the largest lattices, beyond the limit of
// 10,000,000 values that ordinary operations respect. The numbers are formatted
// from a table of digit strings into a large buffer. Like the other writers, it
// fills a temporary file beside the target and renames it over the target only
// when complete, so a failed write leaves no partial lattice behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "congruence/lattice_internal.h"

namespace congruence_internal {

namespace {

constexpr size_t kBufferSize = size_t{1} << 22;
constexpr int32_t kTableLimit = 10000;  // numbers below this come from the digit table

struct DigitTable {
  char text[kTableLimit][8];
  uint8_t length[kTableLimit];
  DigitTable() {
    for (int32_t v = 0; v < kTableLimit; ++v)
      length[v] = static_cast<uint8_t>(std::snprintf(text[v], sizeof text[v], "%d\n", v));
  }
};

const DigitTable& digits() {
  static const DigitTable table;
  return table;
}

struct Output {
  FILE* file = nullptr;
  std::vector<char> buffer;
  size_t used = 0;
  bool failed = false;
  int32_t operation = 0;  // the table being written: 0 join, 1 meet
};

void flush(Output& out) {
  if (out.used > 0 && !out.failed &&
      std::fwrite(out.buffer.data(), 1, out.used, out.file) != out.used)
    out.failed = true;
  out.used = 0;
}

void put_line(Output& out, int32_t value) {
  if (out.buffer.size() - out.used < 16) flush(out);
  char* at = out.buffer.data() + out.used;
  if (value >= 0 && value < kTableLimit) {
    const DigitTable& d = digits();
    std::memcpy(at, d.text[value], 8);
    out.used += d.length[value];
  } else {
    out.used += static_cast<size_t>(std::snprintf(at, 16, "%d\n", value));
  }
}

void put_values(Output& out, const int32_t* values, size_t count) {
  const DigitTable& d = digits();
  constexpr size_t kChunk = 4096;  // values per pass; each takes at most 8 bytes here
  for (size_t start = 0; start < count; start += kChunk) {
    size_t end = std::min(count, start + kChunk);
    if (out.buffer.size() - out.used < 8 * kChunk + 16) flush(out);
    char* at = out.buffer.data() + out.used;
    for (size_t i = start; i < end; ++i) {
      int32_t v = values[i];
      if (v >= 0 && v < kTableLimit) {
        std::memcpy(at, d.text[v], 8);
        at += d.length[v];
      } else {
        out.used = static_cast<size_t>(at - out.buffer.data());
        put_line(out, v);
        at = out.buffer.data() + out.used;
      }
    }
    out.used = static_cast<size_t>(at - out.buffer.data());
  }
}

// A regular file (or none yet) is replaced through a temporary beside it; any
// other target (a device, a pipe) is written in place.
bool replace_by_rename(const char* path) {
  struct stat s;
  return stat(path, &s) != 0 || S_ISREG(s.st_mode);
}

FILE* open_temporary(const char* path, std::string& temporary) {
  temporary = std::string(path) + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    temporary.clear();
    return nullptr;
  }
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    unlink(temporary.c_str());
    temporary.clear();
  }
  return file;
}

// Opens the output, lets `body` fill it, and commits it. -1 written, or dropped
// for lack of memory (reported; no file is left); -2 (reported).
template <typename Body>
StatusCode write_algebra_file(const char* path, Body body) {
  msg_step("Writing algebra to `%s'.", path);
  Output out;
  std::string temporary;
  try {
    if (replace_by_rename(path))
      out.file = open_temporary(path, temporary);
    else
      out.file = std::fopen(path, "w");
  } catch (const std::bad_alloc&) {
    out.file = nullptr;
  }
  if (out.file == nullptr) {
    msg_error("Cannot open output file.");
    return STATUS_FAILURE;
  }
  try {
    out.buffer.resize(kBufferSize);
    body(out);
    flush(out);
  } catch (const std::bad_alloc&) {
    // Like a lattice that cannot be tabulated: it is dropped, the rest goes on.
    std::fclose(out.file);
    if (!temporary.empty()) unlink(temporary.c_str());
    if (out.operation == 0)
      msg_error("Not enough memory to store lattice join.");
    else
      msg_error("Not enough memory to store lattice meet.");
    return STATUS_SUCCESS;
  }
  bool closed = std::fclose(out.file) == 0;
  if (out.failed || !closed || (!temporary.empty() && std::rename(temporary.c_str(), path) != 0)) {
    if (!temporary.empty()) unlink(temporary.c_str());
    msg_error("Error writing file.");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode write_lattice(const char* path, const Algebra& lattice) {
  return write_algebra_file(path, [&](Output& out) {
    put_line(out, lattice.size);
    for (const Operation& op : lattice.operations) {
      out.operation = static_cast<int32_t>(&op - lattice.operations.data());
      put_line(out, op.arity);
      put_values(out, op.table.data(), op.table.size());
    }
  });
}

StatusCode write_compact_lattice(const char* path, JoinLattice& lattice, int32_t m) {
  return write_algebra_file(path, [&](Output& out) {
    LatticeRows rows;
    prepare_rows(rows, lattice, m);
    std::vector<int32_t> row(static_cast<size_t>(m));
    put_line(out, m);
    for (int32_t operation = 0; operation < 2; ++operation) {
      out.operation = operation;
      put_line(out, 2);
      for (int32_t b = 0; b < m; ++b) {
        if (operation == 0) {
          join_row(rows, b, row.data());
        } else if (!meet_row(rows, b, row.data())) {
          out.failed = true;  // cannot happen for a whole congruence lattice
          return;
        }
        put_values(out, row.data(), row.size());
      }
    }
  });
}

}  // namespace congruence_internal
