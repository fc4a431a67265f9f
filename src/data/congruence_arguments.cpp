// The congruence and relation arguments of the parameter file: \conlist_file{...},
// \congruence{...} (the zero or one congruence, or a member of a congruence-list
// file), the form that accepts either of them, and \bin_rel{...} (a congruence or a
// vector-list file of pairs).
//
// A congruence taken from a list is copied out of the list, which is released at
// once. Every parser builds into a local record and hands it over only on success,
// so its records are left as they came (empty) when it fails.
#include <cstdint>
#include <new>
#include <utility>

#include "data/data.h"
#include "data/description.h"

namespace {

// Partitions of |expected| elements; a value too large for a set is kept large, so
// that the size check refuses it.
int32_t set_size(int32_t expected) {
  return expected == INT32_MIN ? INT32_MAX : (expected < 0 ? -expected : expected);
}

// \zero_congruence{} or \one_congruence{} on |expected| elements.
StatusCode build_constant_congruence(bool zero, Partition& partition, int32_t expected) {
  const char* name = zero ? "zero" : "one";
  if (expected == 0) {
    msg_error("Must have a set to create the %s congruence on.", name);
    return STATUS_FAILURE;
  }
  Partition built;
  built.size = set_size(expected);
  const StatusCode rc = zero ? make_zero_partition(built) : make_one_partition(built);
  if (rc != STATUS_SUCCESS) return rc;
  partition = std::move(built);
  msg_input("The congruence is the %s_congruence on a %d element set.", name, partition.size);
  return STATUS_SUCCESS;
}

// The number description after a file name: congruence number k of `list`.
StatusCode read_congruence_number(const char* rest, const ConList& list, int32_t& k) {
  if (match_keyword(rest, "\\number") != KEYWORD_MATCH) {
    msg_error("Number description expected.");
    help_congruence_argument();
    return STATUS_FAILURE;
  }
  char text[LINE_BUFFER_SIZE];
  if (read_argument(rest, text, sizeof text, "Number argument expected.",
                    help_congruence_argument) == nullptr) {
    return STATUS_FAILURE;
  }
  if (parse_number(text, 0, list.count - 1, k) != STATUS_SUCCESS) {
    help_congruence_argument();
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// \conlist_file{<file name>}\number{<congnum>}: congruence congnum of the file.
StatusCode pick_congruence_from_file(const char* text, Partition& partition, int32_t expected) {
  char name[LINE_BUFFER_SIZE];
  const char* rest = read_argument(text, name, sizeof name, "Conlist argument expected.",
                                   help_congruence_argument);
  if (rest == nullptr) return STATUS_FAILURE;
  ConList list;
  const StatusCode rc = read_conlist(name, list, expected);
  if (rc != STATUS_SUCCESS) {
    release_conlist(list);
    return rc == STATUS_INTERRUPTED ? rc : STATUS_FAILURE;
  }
  int32_t k = 0;
  if (read_congruence_number(rest, list, k) != STATUS_SUCCESS) {
    release_conlist(list);
    return STATUS_FAILURE;
  }
  Partition built;
  built.size = list.length;
  try {
    built.entries.assign(vector_at(list, k), vector_at(list, k) + list.length);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store congruences.");
    release_conlist(list);
    return STATUS_FAILURE;
  }
  release_conlist(list);
  partition = std::move(built);
  msg_input("The congruence is congruence C%d.", k);
  return STATUS_SUCCESS;
}

}  // namespace

StatusCode read_conlist_argument(const char* line, ConList& list, int32_t expected) {
  char name[LINE_BUFFER_SIZE];
  if (!read_description(line, "\\conlist_file", name, sizeof name, "Conlist description expected.",
                        help_conlist_description)) {
    return STATUS_FAILURE;
  }
  return read_conlist(name, list, expected);
}

StatusCode read_congruence_argument(const char* line, Partition& partition, int32_t expected) {
  char text[LINE_BUFFER_SIZE];
  if (!read_description(line, "\\congruence", text, sizeof text, "Congruence description expected.",
                        help_congruence_description)) {
    return STATUS_FAILURE;
  }
  return parse_congruence(text, partition, expected);
}

StatusCode read_congruence_or_conlist_argument(const char* line, Partition& partition,
                                               ConList& list, int32_t expected) {
  partition = Partition{};
  list = ConList{};
  char text[LINE_BUFFER_SIZE];
  if (match_keyword(line, "\\conlist_file") == KEYWORD_MATCH) {
    if (read_argument(line, text, sizeof text, "Conlist argument expected.",
                      help_conlist_description) == nullptr) {
      return STATUS_FAILURE;
    }
    return read_conlist(text, list, expected);
  }
  if (match_keyword(line, "\\congruence") == KEYWORD_MATCH) {
    if (read_argument(line, text, sizeof text, "Congruence argument expected.",
                      help_congruence_description) == nullptr) {
      return STATUS_FAILURE;
    }
    return parse_congruence(text, partition, expected);
  }
  msg_error("Congruence or conlist description expected.");
  help_congruence_description();
  help_conlist_description();
  return STATUS_FAILURE;
}

StatusCode parse_congruence(const char* text, Partition& partition, int32_t expected) {
  if (match_keyword(text, "\\zero_congruence") == KEYWORD_MATCH) {
    return build_constant_congruence(true, partition, expected);
  }
  if (match_keyword(text, "\\one_congruence") == KEYWORD_MATCH) {
    return build_constant_congruence(false, partition, expected);
  }
  if (match_keyword(text, "\\conlist_file") == KEYWORD_MATCH) {
    return pick_congruence_from_file(text, partition, expected);
  }
  msg_error("Congruence argument expected.");
  help_congruence_argument();
  return STATUS_FAILURE;
}

StatusCode read_bin_rel_argument(const char* line, VectorList& list, int32_t size) {
  char text[LINE_BUFFER_SIZE];
  if (!read_description(line, "\\bin_rel", text, sizeof text,
                        "Binary relation description expected.", help_bin_rel_description)) {
    return STATUS_FAILURE;
  }
  return parse_bin_rel(text, list, size);
}

StatusCode parse_bin_rel(const char* text, VectorList& list, int32_t size) {
  char argument[LINE_BUFFER_SIZE];
  if (match_keyword(text, "\\congruence") == KEYWORD_MATCH) {
    if (read_argument(text, argument, sizeof argument, "Congruence argument expected.",
                      help_bin_rel_argument) == nullptr) {
      return STATUS_FAILURE;
    }
    Partition partition;
    StatusCode rc = parse_congruence(argument, partition, size);
    if (rc == STATUS_SUCCESS) rc = partition_to_pairs(list, partition);
    if (rc != STATUS_SUCCESS) return rc == STATUS_INTERRUPTED ? rc : STATUS_FAILURE;
    msg_input("The binrel is this congruence.");
    return STATUS_SUCCESS;
  }
  if (match_keyword(text, "\\vectorlist_file") == KEYWORD_MATCH) {
    if (read_argument(text, argument, sizeof argument, "Vectorlist file argument expected.",
                      help_bin_rel_argument) == nullptr) {
      return STATUS_FAILURE;
    }
    const StatusCode rc = read_vector_list(argument, list, size);
    if (rc != STATUS_SUCCESS) return rc == STATUS_INTERRUPTED ? rc : STATUS_FAILURE;
    if (list.length != 2) {
      // The vectors read stay in the list; the caller releases them.
      msg_error("The length of these vectors must be 2, and not %d.", list.length);
      help_bin_rel_argument();
      return STATUS_FAILURE;
    }
    msg_input("The binrel is the set of these pairs.");
    return STATUS_SUCCESS;
  }
  msg_error("Binary relation argument expected.");
  help_bin_rel_argument();
  return STATUS_FAILURE;
}
