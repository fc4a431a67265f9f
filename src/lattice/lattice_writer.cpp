// Writer of a congruence lattice as an algebra file.
//
// The layout is that of every algebra file (size, then arity and values of each
// operation, one number per line), but a lattice of m congruences has tables of
// m^2 entries, up to about 10^8 for the largest lattices, beyond the limit of
// 10,000,000 values that ordinary operations respect. The numbers are formatted
// from a table of digit strings into a large buffer. Like the other writers, it
// fills a temporary file beside the target and renames it over the target only
// when complete, so a failed write leaves no partial lattice behind; which
// targets are replaced, written in place or refused follows the same rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <memory>
#include <vector>

#include "lattice/lattice_internal.h"
#include "data/block_files.h"

namespace lattice_internal {

namespace {

constexpr size_t kBufferSize = size_t{1} << 22;
constexpr int32_t kTableLimit = 10000;  // numbers below this come from the digit table

// The line of each number below the limit (at most 5 bytes), its length in the
// last of its 8 bytes: one load gives both, and the 8 bytes are stored whole,
// the next line overwriting what lies beyond this one.
struct DigitTable {
  char text[kTableLimit][8];
  DigitTable() {
    for (int32_t v = 0; v < kTableLimit; ++v) {
      char line[16];
      int length = std::snprintf(line, sizeof line, "%d\n", v);
      std::memset(text[v], 0, 8);
      std::memcpy(text[v], line, static_cast<size_t>(length));
      text[v][7] = static_cast<char>(length);
    }
  }
};

// Appends the line of v (0 <= v < kTableLimit) at `at`, which has room for 8
// bytes; the end of the line.
inline char* put_digits(const DigitTable& d, int32_t v, char* at) {
  const char* line = d.text[v];
  std::memcpy(at, line, 8);
  return at + line[7];
}

const DigitTable& digits() {
  static const DigitTable table;
  return table;
}

// A text buffer whose bytes are not initialised: the pages of a large buffer are
// touched only as the text fills them, so a small lattice pays for a few pages
// instead of zeroing (and faulting in) all of them.
struct TextBuffer {
  std::unique_ptr<char[]> bytes;
  size_t length = 0;
  char* data() { return bytes.get(); }
  size_t size() const { return length; }
  void allocate(size_t n) {
    bytes.reset(new char[n]);
    length = n;
  }
};

struct Output {
  FILE* file = nullptr;
  TextBuffer buffer;
  size_t used = 0;
  bool failed = false;
  bool stopped = false;   // a stop request was seen: the lattice is dropped
  int32_t operation = 0;  // the table being written: 0 join, 1 meet
};

// Tested before each block of rows: a stop request drops the lattice, as one
// seen while its meets are computed does.
bool stop_seen(Output& out) {
  if (stop_requested()) out.stopped = true;
  return out.stopped;
}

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
    out.used = static_cast<size_t>(put_digits(digits(), value, at) - out.buffer.data());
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
        at = put_digits(d, v, at);
      } else {
        out.used = static_cast<size_t>(at - out.buffer.data());
        put_line(out, v);
        at = out.buffer.data() + out.used;
      }
    }
    out.used = static_cast<size_t>(at - out.buffer.data());
  }
}

// The `count` pieces at `pieces` straight to the file, after what the buffer and
// the stream hold, in as few system calls as the system allows: a write of a few
// tens of kilobytes costs about as much as one of megabytes.
void write_pieces(Output& out, struct iovec* pieces, int32_t count) {
  flush(out);
  if (out.failed) return;
  if (std::fflush(out.file) != 0) {
    out.failed = true;
    return;
  }
  int fd = fileno(out.file);
  while (count > 0) {
    int32_t batch = std::min<int32_t>(count, IOV_MAX);
    ssize_t written = writev(fd, pieces, batch);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      out.failed = true;
      return;
    }
    // Skips what was written, the last piece perhaps only in part.
    size_t left = static_cast<size_t>(written);
    while (count > 0 && left >= pieces->iov_len) {
      left -= pieces->iov_len;
      ++pieces;
      --count;
    }
    if (left > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
      pieces->iov_len -= left;
    }
  }
}

// Rows of values formatted on the pool's lanes, each into its own stretch of
// `text` (`stride` bytes apart), then written in order. A row with a value beyond
// the digit table is left to put_values (length SIZE_MAX).
struct FormatJob {
  const int32_t* values = nullptr;
  size_t m = 0;
  int32_t rows = 0;
  char* text = nullptr;
  size_t stride = 0;
  size_t* length = nullptr;
  std::atomic<int32_t> next{0};
};

// The m values of `row` as lines at `out` (room for 8 bytes per value): their
// length, or SIZE_MAX when a value lies beyond the digit table.
size_t format_row(const int32_t* row, size_t m, char* out) {
  const DigitTable& d = digits();
  char* at = out;
  for (size_t i = 0; i < m; ++i) {
    int32_t v = row[i];
    if (v < 0 || v >= kTableLimit) return SIZE_MAX;
    at = put_digits(d, v, at);
  }
  return static_cast<size_t>(at - out);
}

void format_lane(void* data, int32_t) {
  FormatJob& job = *static_cast<FormatJob*>(data);
  for (int32_t r = job.next.fetch_add(1); r < job.rows; r = job.next.fetch_add(1))
    job.length[r] = format_row(job.values + job.m * static_cast<size_t>(r), job.m,
                               job.text + job.stride * static_cast<size_t>(r));
}

// Writes `rows` rows of m values: formatted on the lanes when there are several
// rows and room for their text (`text` and `length` are scratch), else by put_values.
void put_rows(Output& out, const int32_t* values, size_t m, int32_t rows, std::vector<char>& text,
              std::vector<size_t>& length, std::vector<struct iovec>& pieces) {
  if (rows < 2) {
    put_values(out, values, m * static_cast<size_t>(rows));
    return;
  }
  FormatJob job;
  job.values = values;
  job.m = m;
  job.rows = rows;
  job.stride = 5 * m + 8;  // a value below the table limit takes at most 5 bytes
  try {
    resize_present(text, job.stride * static_cast<size_t>(rows));
    length.resize(static_cast<size_t>(rows));
    pieces.reserve(static_cast<size_t>(rows));
  } catch (const std::bad_alloc&) {
    put_values(out, values, m * static_cast<size_t>(rows));  // needs no more memory
    return;
  }
  job.text = text.data();
  job.length = length.data();
  run_lanes(std::min(thread_count(), rows), format_lane, &job);
  // Whole rows past the buffer: it is flushed and each run of formatted rows
  // written as it stands.
  for (int32_t r = 0; r < rows;) {
    if (length[static_cast<size_t>(r)] == SIZE_MAX) {
      put_values(out, values + m * static_cast<size_t>(r), m);
      ++r;
      continue;
    }
    pieces.clear();
    for (; r < rows && length[static_cast<size_t>(r)] != SIZE_MAX; ++r) {
      char* row = text.data() + job.stride * static_cast<size_t>(r);
      pieces.push_back({row, length[static_cast<size_t>(r)]});
    }
    write_pieces(out, pieces.data(), static_cast<int32_t>(pieces.size()));
  }
}

// A compact lattice's tables by blocks of rows: the lanes read and format the
// rows of a block while the caller, as lane 0, first writes the block before it,
// so the disk and the lanes work at the same time. Two text buffers alternate.
struct RowPipeline {
  Output* out = nullptr;
  LatticeRows* rows = nullptr;
  size_t m = 0;
  size_t stride = 0;  // bytes per row of text
  std::vector<char> text[2];
  std::vector<size_t> length[2];
  std::vector<std::vector<int32_t>> values;  // a row of values per lane
  std::vector<struct iovec> pending;         // the formatted block not yet written
  int32_t current = 0;                       // the buffer the next block fills
};

struct PipelineJob {
  RowPipeline* pipe = nullptr;
  bool meet = false;
  int32_t first = 0;
  int32_t count = 0;
  std::atomic<int32_t> next{0};
};

// Writes the pending block, if any.
void write_pending(RowPipeline& p) {
  if (p.pending.empty()) return;
  write_pieces(*p.out, p.pending.data(), static_cast<int32_t>(p.pending.size()));
  p.pending.clear();
}

void pipeline_lane(void* data, int32_t lane) {
  PipelineJob& job = *static_cast<PipelineJob*>(data);
  RowPipeline& p = *job.pipe;
  if (lane == 0) write_pending(p);
  int32_t* values = p.values[static_cast<size_t>(lane)].data();
  char* text = p.text[p.current].data();
  size_t* length = p.length[p.current].data();
  for (int32_t r = job.next.fetch_add(1); r < job.count; r = job.next.fetch_add(1)) {
    char* at = text + p.stride * static_cast<size_t>(r);
    length[r] = read_table_row(*p.rows, job.meet, job.first + r, values)
                    ? format_row(values, p.m, at)
                    : SIZE_MAX;
  }
}

// Rows first .. first+count-1 of one table through the pipeline. A row the lanes
// could not read is computed here after them, and its block written at once
// around it; false when some meet is not a member (may throw bad_alloc).
bool pipeline_block(RowPipeline& p, bool meet, int32_t first, int32_t count) {
  PipelineJob job;
  job.pipe = &p;
  job.meet = meet;
  job.first = first;
  job.count = count;
  run_lanes(std::min(thread_count(), count), pipeline_lane, &job);
  char* text = p.text[p.current].data();
  const size_t* length = p.length[p.current].data();
  for (int32_t r = 0; r < count; ++r)
    p.pending.push_back({text + p.stride * static_cast<size_t>(r), length[static_cast<size_t>(r)]});
  p.current ^= 1;
  if (std::none_of(length, length + count, [](size_t l) { return l == SIZE_MAX; })) return true;
  // Written now, in order, with the rows left over computed in their places
  // (the pending pieces are this block's rows).
  struct iovec* block = p.pending.data();
  int32_t* values = p.values[0].data();
  for (int32_t r = 0; r < count;) {
    if (block[r].iov_len != SIZE_MAX) {
      int32_t end = r;
      while (end < count && block[end].iov_len != SIZE_MAX) ++end;
      write_pieces(*p.out, block + r, end - r);
      r = end;
      continue;
    }
    if (!meet) {
      join_row(*p.rows, first + r, values);
    } else if (!meet_row(*p.rows, first + r, values)) {
      return false;
    }
    put_values(*p.out, values, p.m);
    ++r;
  }
  p.pending.clear();
  return true;
}

enum PipelineResult { PIPELINE_WRITTEN, PIPELINE_NOT_CLOSED, PIPELINE_NO_ROOM };

// Both tables of a compact lattice of m members by the pipeline. NO_ROOM, with
// nothing written, when its buffers cannot be had; NOT_CLOSED when some meet is
// not a member (may throw bad_alloc once writing).
PipelineResult pipeline_tables(Output& out, LatticeRows& rows, int32_t m, int32_t block) {
  RowPipeline p;
  p.out = &out;
  p.rows = &rows;
  p.m = static_cast<size_t>(m);
  p.stride = 5 * p.m + 8;  // a value below the table limit takes at most 5 bytes
  try {
    for (int32_t b = 0; b < 2; ++b) {
      resize_present(p.text[b], p.stride * static_cast<size_t>(block));
      p.length[b].resize(static_cast<size_t>(block));
    }
    p.values.resize(static_cast<size_t>(thread_count()));
    for (std::vector<int32_t>& v : p.values) v.resize(p.m);
    p.pending.reserve(2 * static_cast<size_t>(block));
  } catch (const std::bad_alloc&) {
    return PIPELINE_NO_ROOM;
  }
  for (int32_t operation = 0; operation < 2; ++operation) {
    out.operation = operation;
    write_pending(p);
    put_line(out, 2);
    int32_t b = 0;
    if (operation == 1 && !rows.meets_prepared) {
      // The meets' first row may prepare their table; it is taken alone.
      if (!meet_row(rows, 0, p.values[0].data())) return PIPELINE_NOT_CLOSED;
      put_values(out, p.values[0].data(), p.m);
      b = 1;
    }
    for (; b < m; b += block) {
      if (stop_seen(out)) return PIPELINE_WRITTEN;
      if (!pipeline_block(p, operation == 1, b, std::min(block, m - b)))
        return PIPELINE_NOT_CLOSED;
    }
  }
  write_pending(p);
  return PIPELINE_WRITTEN;
}

// Where the lattice is written: `target` is the entry named (a symbolic link
// there is replaced, not followed); `temporary` is the file being filled, empty
// when writing in place (a device or a pipe); `no_temporary` says that a file or
// link stood there that no temporary file could be made to replace.
struct Target {
  std::string target;
  std::string temporary;
  bool no_temporary = false;
};

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens the output under the rules of the other data writers: an existing
// regular file that may be written, a link, or a new name, is replaced through a
// temporary file beside it that keeps the permissions of the file it replaces;
// a device or a pipe is written in place; an existing file that may not be
// written, or whose directory takes no temporary file, is refused. Null when
// nothing is opened (may throw bad_alloc).
FILE* open_output_file(const char* path, Target& t) {
  t.target = path;
  struct stat info;
  mode_t mode = 0;
  bool exists = lstat(path, &info) == 0;
  if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return std::fopen(t.target.c_str(), "w");
  }
  if (exists && S_ISREG(info.st_mode)) {
    if (access(t.target.c_str(), W_OK) != 0) return nullptr;
    mode = info.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
    if (recorded_output_mode(path) >= 0) mode = static_cast<mode_t>(recorded_output_mode(path));
  }
  t.temporary = directory_of(t.target) + ".tesq-lattice-XXXXXX";
  int fd = mkstemp(t.temporary.data());
  if (fd >= 0) {
    register_temporary_file(t.temporary.c_str());
    (void)fchmod(fd, mode);
    FILE* file = fdopen(fd, "w");
    if (file != nullptr) return file;
    close(fd);
    unlink(t.temporary.c_str());
    unregister_temporary_file(t.temporary.c_str());
  }
  t.temporary.clear();
  t.no_temporary = exists;
  return nullptr;
}

// Removes what was written for a lattice that is not kept.
void discard_output(const Target& t) {
  if (!t.temporary.empty()) {
    unlink(t.temporary.c_str());
    unregister_temporary_file(t.temporary.c_str());
  }
}

// Opens the output, lets `body` fill it, and commits it. -1 written, or dropped
// for lack of memory (reported; no file is left); -2 (reported).
template <typename Body>
StatusCode write_algebra_file(const char* path, Body body) {
  msg_step("Writing algebra to `%s'.", path);
  Output out;
  Target target;
  try {
    out.file = open_output_file(path, target);
  } catch (const std::bad_alloc&) {
    out.file = nullptr;
  }
  if (out.file == nullptr) {
    if (target.no_temporary) {
      msg_error("Output file `%s' is not written: no temporary file can be created in its folder.",
                path);
    } else {
      msg_error("Cannot open output file.");
    }
    return STATUS_FAILURE;
  }
  try {
    out.buffer.allocate(kBufferSize);
    body(out);
    flush(out);
  } catch (const std::bad_alloc&) {
    // Like a lattice that cannot be tabulated: it is dropped, the rest goes on.
    std::fclose(out.file);
    discard_output(target);
    if (out.operation == 0)
      msg_error("Not enough memory to store lattice join.");
    else
      msg_error("Not enough memory to store lattice meet.");
    return STATUS_SUCCESS;
  }
  bool closed = std::fclose(out.file) == 0;
  if (out.stopped) {
    discard_output(target);
    return STATUS_SUCCESS;
  }
  if (out.failed || !closed ||
      (!target.temporary.empty() &&
       std::rename(target.temporary.c_str(), target.target.c_str()) != 0)) {
    discard_output(target);
    msg_error("Error writing file.");
    return STATUS_FAILURE;
  }
  if (!target.temporary.empty()) unregister_temporary_file(target.temporary.c_str());
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode write_lattice(const char* path, const Algebra& lattice) {
  return write_algebra_file(path, [&](Output& out) {
    put_line(out, lattice.size);
    // Rows of m values, a block of them formatted on the pool's lanes where that pays.
    size_t m = static_cast<size_t>(std::max(lattice.size, 1));
    int32_t block = table_block_rows(lattice.size);
    std::vector<char> text;
    std::vector<size_t> length;
    std::vector<struct iovec> pieces;
    for (const Operation& op : lattice.operations) {
      out.operation = static_cast<int32_t>(&op - lattice.operations.data());
      put_line(out, op.arity);
      size_t rows = op.table.size() / m;
      for (size_t b = 0; b < rows; b += static_cast<size_t>(block)) {
        if (stop_seen(out)) return;
        int32_t count = static_cast<int32_t>(std::min(rows - b, static_cast<size_t>(block)));
        put_rows(out, op.table.data() + m * b, m, count, text, length, pieces);
      }
      put_values(out, op.table.data() + m * rows, op.table.size() - m * rows);
    }
  });
}

StatusCode write_compact_lattice(const char* path, JoinLattice& lattice, int32_t m) {
  return write_algebra_file(path, [&](Output& out) {
    LatticeRows rows;
    prepare_rows(rows, lattice, m);
    // A block of rows at a time, read on the pool's lanes where that pays.
    int32_t block = table_block_rows(m);
    put_line(out, m);
    if (block > 1) {
      PipelineResult result = pipeline_tables(out, rows, m, block);
      if (result == PIPELINE_NOT_CLOSED) out.failed = true;  // cannot happen
      if (result != PIPELINE_NO_ROOM) return;
    }
    // One thread, or no room for the pipeline: a row at a time.
    std::vector<int32_t> values(static_cast<size_t>(m));
    for (int32_t operation = 0; operation < 2; ++operation) {
      out.operation = operation;
      put_line(out, 2);
      for (int32_t b = 0; b < m; ++b) {
        if (stop_seen(out)) return;
        if (operation == 0) {
          join_row(rows, b, values.data());
        } else if (!meet_row(rows, b, values.data())) {
          out.failed = true;  // cannot happen for a whole congruence lattice
          return;
        }
        put_values(out, values.data(), static_cast<size_t>(m));
      }
    }
  });
}

}  // namespace lattice_internal
