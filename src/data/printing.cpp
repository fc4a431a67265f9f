// Printing of vectors, sets, partitions and operation tables: each continues the
// current message line with msg_append (the table printer starts its rows with
// msg_info).
//
// Nothing is formatted when the lines reach no channel. In console mode the
// pieces of a line are gathered into one buffer and written in few fragments,
// which gives the same bytes as writing them one by one; in host mode every piece
// stays a fragment of its own, so the host receives the same callbacks.
#include <cstdint>
#include <cstring>
#include <string>

#include "data/data.h"

namespace {

// Pieces of the current line waiting to be appended.
struct LineBuffer {
  static constexpr size_t kFlushAt = 960;  // a fragment stays below the host's 1,024 bytes
  char text[1024];
  size_t used = 0;
  bool piece_by_piece = run_mode == RUN_MODE_HOST;
};

void flush(LineBuffer& line) {
  if (line.used == 0) return;
  line.text[line.used] = '\0';
  msg_append("%s", line.text);
  line.used = 0;
}

void put(LineBuffer& line, const char* piece, size_t length) {
  if (line.used + length > LineBuffer::kFlushAt) flush(line);
  std::memcpy(line.text + line.used, piece, length);
  line.used += length;
  if (line.piece_by_piece) flush(line);
}

// Appends `value` right-aligned in `width` characters (wider numbers are not cut),
// then the text `after`: the layouts "%2d,", "%2d)" and "%2d " of the printers.
void put_number(LineBuffer& line, int32_t value, int width, const char* after) {
  char piece[32];
  char digits[12];
  int count = 0;
  int64_t rest = value < 0 ? -static_cast<int64_t>(value) : value;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  if (value < 0) digits[count++] = '-';
  size_t used = 0;
  for (int pad = count; pad < width; ++pad) piece[used++] = ' ';
  while (count > 0) piece[used++] = digits[--count];
  for (; *after != '\0'; ++after) piece[used++] = *after;
  put(line, piece, used);
}

// `open`, each entry but the last as "%2d,", the last as "%2d" and `close`.
void print_bracketed(int32_t length, const int32_t* v, const char* open, const char* close) {
  if (result_class_flags() == 0) return;
  LineBuffer line;
  put(line, open, std::strlen(open));
  if (length <= 0) put(line, close, std::strlen(close));  // nothing to show but "()"
  for (int32_t j = 0; j < length; ++j) put_number(line, v[j], 2, j + 1 < length ? "," : close);
  flush(line);
}

// One row of "%2d " values: table[first + stride * k] for k = 0 .. count-1. A
// table may hold 10,000,000 values, so `clock` counts them; false when a stop
// request cut the row short.
bool put_row(LineBuffer& line, const int32_t* table, int64_t first, int64_t stride, int32_t count,
             StopClock& clock) {
  bool complete = true;
  for (int32_t k = 0; k < count; ++k) {
    if (clock.advance(1)) {
      complete = false;
      break;
    }
    put_number(line, table[first + stride * k], 2, " ");
  }
  flush(line);
  return complete;
}

void put_labels(LineBuffer& line, int32_t n) {
  msg_info("     ");
  for (int32_t k = 0; k < n; ++k) put_number(line, k, 2, " ");
  flush(line);
}

}  // namespace

void print_vector(int32_t length, const int32_t* v) { print_bracketed(length, v, "(", ")"); }

void print_set(int32_t length, const int32_t* v) { print_bracketed(length, v, "{", "}"); }

void print_partition(int32_t n, const int32_t* v) {
  if (result_class_flags() == 0) return;
  std::string text;
  const int32_t blocks = format_partition(n, v, text);
  if (blocks == STATUS_INTERRUPTED) return;
  if (blocks >= 0) {
    msg_append("%s", text.c_str());
    msg_append(" (%2d block(s))", blocks);
    return;
  }
  msg_notice("Printing congruence as a vector:");
  msg_output_more("%s", "");
  print_vector(n, v);
}

bool print_operation_table(int32_t values, int32_t n, int32_t number, int32_t arity,
                           const int32_t* table) {
  if (!lines_reach_channel(message_depth)) return true;
  LineBuffer line;
  StopClock clock;
  const int64_t n1 = n;
  switch (arity) {
    case 1:
      put_labels(line, n);
      msg_info("   : ");
      return put_row(line, table, 0, 1, n, clock);
    case 2:
      put_labels(line, n);
      for (int32_t i = 0; i < n; ++i) {
        msg_info("%3d: ", i);
        if (!put_row(line, table, i, n1, n, clock)) return false;
      }
      return true;
    case 3:
      for (int32_t i = 0; i < n; ++i) {
        msg_info("f%d( , ,%2d)-table:", number, i);
        put_labels(line, n);
        for (int32_t j = 0; j < n; ++j) {
          msg_info("%3d: ", j);
          if (!put_row(line, table, i + n1 * j, n1 * n1, n, clock)) return false;
        }
      }
      return true;
    default:
      msg_info("Value(s): ");
      return put_row(line, table, 0, 1, values, clock);
  }
}
