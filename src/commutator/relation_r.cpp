// The relation R(L,R) modulo a congruence: the top rows (a, b) of the left-right
// rectangles (a, b, c, d) whose diagonal (a, d) lies in the congruence, and the
// handler of \compute_R(L,R).
//
// The callback sees every rectangle the engine produces, generators included, and
// never stops the run. A bit per possible pair remembers which pairs are already
// on the list, so a rectangle costs one comparison of two congruence values and,
// when those agree, one bit test.
#include <new>

#include "commutator/argument_lines.h"
#include "commutator/commutator.h"
#include "commutator/witness_term.h"

namespace {

// Empties the pairs and the witnesses, so that pair k still goes with witness k.
void release_collected(RelationCollector& collector) {
  release_vectors(*collector.pairs);
  collector.pairs->count = 0;
  if (collector.witnesses == nullptr) return;
  release_vectors(collector.witnesses->elements);
  collector.witnesses->elements.count = 0;
  collector.witnesses->terms = std::vector<std::string>();
}

// -1, or -2 after reporting (and releasing what was collected).
StatusCode store_failed(RelationCollector& collector) {
  msg_error("Not enough memory to store R(left, right).");
  release_collected(collector);
  return STATUS_FAILURE;
}

StatusCode store_pair(RelationCollector& collector, const int32_t* r) {
  const int32_t pair[2] = {r[0], r[1]};
  // append_vector reports a failed growth itself and never throws.
  if (append_vector(pair, *collector.pairs) != STATUS_SUCCESS) return store_failed(collector);
  if (collector.witnesses == nullptr) return STATUS_SUCCESS;
  if (append_vector(r, collector.witnesses->elements) != STATUS_SUCCESS) {
    return store_failed(collector);
  }
  return STATUS_SUCCESS;
}

// Drops the pair just stored and its witness element, whose term was cut short.
void drop_last(RelationCollector& collector) {
  for (VectorList* list : {collector.pairs, &collector.witnesses->elements}) {
    --list->count;
    list->data.resize(static_cast<size_t>(list->count) * static_cast<size_t>(list->length));
  }
}

// Stores the written `term` of the pair just stored as its witness term.
StatusCode store_term(RelationCollector& collector, std::string& term) {
  drop_term_header(term);
  try {
    collector.witnesses->terms.push_back(std::move(term));
  } catch (const std::bad_alloc&) {
    return store_failed(collector);
  }
  return STATUS_SUCCESS;
}

}  // namespace

int32_t relation_r_callback(const ClosureContext& context, void* user_data) {
  RelationCollector& collector = *static_cast<RelationCollector*>(user_data);
  const int32_t* r = vector_at(*context.vectors, context.element);
  if (collector.partition[r[0]] != collector.partition[r[3]]) return STATUS_SUCCESS;
  const uint64_t bit = static_cast<uint64_t>(r[0]) * static_cast<uint64_t>(collector.size) +
                       static_cast<uint64_t>(r[1]);
  uint64_t& word = collector.seen[bit >> 6];
  const uint64_t mask = uint64_t{1} << (bit & 63);
  if ((word & mask) != 0) return STATUS_SUCCESS;
  if (store_pair(collector, r) != STATUS_SUCCESS) return STATUS_FAILURE;
  word |= mask;
  // Both report lines stand one level up. Terms are expanded in full and can be far
  // longer than the run, so none is built for lines that reach no channel unless
  // the caller asked for the witnesses.
  const bool report = result_class_flags_at(message_depth - 1) != 0;
  if (!report && collector.witnesses == nullptr) return STATUS_SUCCESS;
  std::string term;
  const StatusCode written =
      write_term(*context.vectors, *context.structures, context.structures->count - 1, term);
  if (written == STATUS_INTERRUPTED) {
    if (collector.witnesses != nullptr) drop_last(collector);
    return written;
  }
  const bool have_term = written == STATUS_SUCCESS;
  if (report) {
    msg_result_up("(%d,%d) in R(left, right) mod cong.", r[0], r[1]);
    if (have_term) msg_output_more_up("Details: %s", term.c_str());
  }
  if (collector.witnesses == nullptr) return STATUS_SUCCESS;
  if (!have_term) {
    release_collected(collector);
    return STATUS_FAILURE;
  }
  return store_term(collector, term);
}

StatusCode compute_relation_r(const Algebra& algebra, const VectorList& left,
                              const VectorList& right, const int32_t* partition,
                              VectorList& pairs, RelationWitnesses* witnesses) {
  msg_begin("Begin computing R(left, right).");
  VectorList rectangles;
  StatusCode rc = make_rectangle_generators(rectangles, left, right);
  if (rc != STATUS_SUCCESS) {
    release_vectors(rectangles);
    return rc;
  }
  RelationCollector collector;
  collector.partition = partition;
  collector.size = algebra.size;
  collector.pairs = &pairs;
  collector.witnesses = witnesses;
  release_collected(collector);
  pairs.length = 2;
  if (witnesses != nullptr) witnesses->elements.length = 4;
  try {
    const uint64_t bits = static_cast<uint64_t>(algebra.size) * static_cast<uint64_t>(algebra.size);
    collector.seen.assign(static_cast<size_t>((bits + 63) / 64), 0);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store R(left, right).");
    release_vectors(rectangles);
    return STATUS_FAILURE;
  }
  rc = generate_subpower(algebra, rectangles, nullptr, relation_r_callback, &collector);
  msg_end("Finished computing R(left, right).");
  if (rc == STATUS_SUCCESS) {
    msg_result("R(left, right) mod cong contains %d pair(s).", pairs.count);
  }
  release_vectors(rectangles);
  return rc;
}

namespace {

struct RelationArguments {
  Algebra algebra;
  VectorList left;
  VectorList right;
  Partition cong;
  char output[OUTPUT_NAME_SIZE] = {};
};

StatusCode read_relation_arguments(FILE* parameter_file, RelationArguments& a) {
  StatusCode rc =
      read_algebra_and_relations(parameter_file, a.algebra, a.left, a.right, help_compute_R);
  if (rc != STATUS_SUCCESS) return rc;
  rc = read_argument_line(
      parameter_file,
      [&a](const char* line) { return read_congruence_argument(line, a.cong, a.algebra.size); },
      help_compute_R);
  if (rc != STATUS_SUCCESS) return rc;
  return read_argument_line(
      parameter_file, [&a](const char* line) { return read_output_file_argument(line, a.output); },
      [] {
        help_compute_R();
        help_vectorlist_file_format();
      });
}

}  // namespace

void help_compute_R() {
  msg_help_title("HELP (\\compute_R(L,R)).");
  msg_help_text("Compute the relation R(L,R) mod a congruence.");
  msg_help_text("This is the set of all pairs (a,b) for which");
  msg_help_text("there exists an L,R-matrix (a,b,c,d) with (a,d) in cong.");
  help_arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: binary relation `left'.");
  msg_help_text("3: binary relation `right'.");
  msg_help_text("4: congruence `cong'.");
  msg_help_text("5: resulting list of pairs in R(L,R).");
  msg_help_item("The result is formally a vectorlist file.");
  msg_help_text("The details of generation are written to the log file.");
}

StatusCode command_compute_R(FILE* parameter_file) {
  msg_begin("Computing R(left, right) modulo cong.");
  RelationArguments a;
  VectorList pairs;
  StatusCode rc = read_relation_arguments(parameter_file, a);
  if (rc == STATUS_SUCCESS) {
    rc = compute_relation_r(a.algebra, a.left, a.right, a.cong.entries.data(), pairs);
  }
  if (rc == STATUS_SUCCESS) rc = write_vector_list(a.output, pairs);
  release_operations(a.algebra);
  release_vectors(a.left);
  release_vectors(a.right);
  release_vectors(pairs);
  a.cong.entries.clear();
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of computing R(L,R).");
  return STATUS_SUCCESS;
}
