// Centrality checks C, CW, C* and CR of a pair of relations modulo a congruence
// or every congruence of a list, and the handlers and helps of their four commands.
//
// The closure engine generates the left-right rectangles in A^4; every element it
// produces is tested against the variant's forbidden patterns, and the first
// element that shows one stops the run. Generators never show a pattern, so they
// are passed untested. A failing condition is a successful answer.
#include <cstring>
#include <new>

#include "commutator/argument_lines.h"
#include "commutator/commutator.h"
#include "commutator/witness_term.h"

namespace {

// `pattern` must have room for PATTERN_NAME_SIZE bytes. strncpy writes no terminator when the name
// fills the space it is given, so the last byte is set by hand.
void name_pattern(char* pattern, const char* name) {
  std::strncpy(pattern, name, PATTERN_NAME_SIZE - 1);
  pattern[PATTERN_NAME_SIZE - 1] = '\0';
}

using PatternTest = int32_t (*)(const int32_t*, const int32_t*, char*);

}  // namespace

// cong[x] is the class number of x, so two vertices are congruent exactly when their entries are
// equal. The edges are (r[0], r[1]) and (r[2], r[3]), and both directions are tested: classes
// 4,4,1,2 give "(cc,de)" and 1,2,4,4 give "(de,cc)". On NO, `pattern` is left untouched, as in the
// other tests.
int32_t centrality_pattern_c(const int32_t* r, const int32_t* cong, char* pattern) {
  const int32_t p0 = cong[r[0]], p1 = cong[r[1]], p2 = cong[r[2]], p3 = cong[r[3]];
  if (p0 == p1 && p2 != p3) {
    name_pattern(pattern, "(cc,de)");
    return YES;
  }
  if (p2 == p3 && p0 != p1) {
    name_pattern(pattern, "(de,cc)");
    return YES;
  }
  return NO;
}

// Looks for exactly three vertices in one class; the position of d in the name is the odd one out.
// Classes 4,4,7,4 give "(ccdc)", while 4,4,4,4 and 4,4,7,7 give NO. The four cases exclude each
// other, so their order does not matter.
int32_t centrality_pattern_cw(const int32_t* r, const int32_t* cong, char* pattern) {
  const int32_t p0 = cong[r[0]], p1 = cong[r[1]], p2 = cong[r[2]], p3 = cong[r[3]];
  const char* name = nullptr;
  if (p0 == p1 && p1 == p2 && p3 != p2) {
    name = "(cccd)";
  } else if (p0 == p1 && p1 == p3 && p2 != p3) {
    name = "(ccdc)";
  } else if (p0 == p2 && p2 == p3 && p1 != p0) {
    name = "(cdcc)";
  } else if (p1 == p2 && p2 == p3 && p0 != p1) {
    name = "(dccc)";
  } else {
    return NO;
  }
  name_pattern(pattern, name);
  return YES;
}

// The diagonals are vertices 0 and 3, and vertices 1 and 2. When one lies in a single class, some
// other vertex outside that class is a failure; "?" marks the vertex that the chosen case does not
// look at. Several cases can apply at once and the first gives the name: 5,6,6,5 matches both
// diagonals and is reported as "(cd?c)". Reordering the cases changes the names but not the
// answer.
int32_t centrality_pattern_cr(const int32_t* r, const int32_t* cong, char* pattern) {
  const int32_t p0 = cong[r[0]], p1 = cong[r[1]], p2 = cong[r[2]], p3 = cong[r[3]];
  const char* name = nullptr;
  if (p0 == p3 && p1 != p0) {
    name = "(cd?c)";
  } else if (p0 == p3 && p2 != p0) {
    name = "(c?dc)";
  } else if (p1 == p2 && p0 != p1) {
    name = "(dcc?)";
  } else if (p1 == p2 && p3 != p2) {
    name = "(?ccd)";
  } else {
    return NO;
  }
  name_pattern(pattern, name);
  return YES;
}

// C is tested first, so its name wins when both conditions fail: 1,1,1,2 is reported as "(cc,de)",
// although the CR test alone would say "(?ccd)".
int32_t centrality_pattern_cstar(const int32_t* r, const int32_t* cong, char* pattern) {
  if (centrality_pattern_c(r, cong, pattern) == YES) return YES;
  return centrality_pattern_cr(r, cong, pattern);
}

namespace {

// The tests are template arguments so that each callback inlines its own test.
template <PatternTest test>
int32_t single_callback(const ClosureContext& context, void* user_data) {
  if (context.structures->records[static_cast<size_t>(context.element)].is_generator) {
    return STATUS_SUCCESS;
  }
  CentralityProbe& probe = *static_cast<CentralityProbe*>(user_data);
  const int32_t* r = vector_at(*context.vectors, context.element);
  // Stopping here makes the failing element the last one recorded, which report_failure relies on.
  // By then the test has written the pattern name into the probe.
  return test(r, probe.partition, probe.pattern) == YES ? STATUS_STOPPED_EARLY : STATUS_SUCCESS;
}

// Tests one new element against the whole list before the closure goes on. The index reported is
// therefore the first failing congruence for the first failing element, which need not be the
// lowest index that would fail over the whole closure. An empty list stops nothing.
template <PatternTest test>
int32_t list_callback(const ClosureContext& context, void* user_data) {
  if (context.structures->records[static_cast<size_t>(context.element)].is_generator) {
    return STATUS_SUCCESS;
  }
  CentralityProbe& probe = *static_cast<CentralityProbe*>(user_data);
  const int32_t* r = vector_at(*context.vectors, context.element);
  const ConList& list = *probe.list;
  for (int32_t k = 0; k < list.count; ++k) {
    if (test(r, vector_at(list, k), probe.pattern) == YES) {
      probe.failed_index = k;
      return STATUS_STOPPED_EARLY;
    }
  }
  return STATUS_SUCCESS;
}

}  // namespace

// These plain functions give each template instance a name that the variant table can hold. `p`
// must point to a CentralityProbe whose partition is set; the list versions below read its list
// instead.
int32_t centrality_callback_c(const ClosureContext& c, void* p) {
  return single_callback<centrality_pattern_c>(c, p);
}
int32_t centrality_callback_cw(const ClosureContext& c, void* p) {
  return single_callback<centrality_pattern_cw>(c, p);
}
int32_t centrality_callback_cstar(const ClosureContext& c, void* p) {
  return single_callback<centrality_pattern_cstar>(c, p);
}
int32_t centrality_callback_cr(const ClosureContext& c, void* p) {
  return single_callback<centrality_pattern_cr>(c, p);
}
int32_t centrality_list_callback_c(const ClosureContext& c, void* p) {
  return list_callback<centrality_pattern_c>(c, p);
}
int32_t centrality_list_callback_cw(const ClosureContext& c, void* p) {
  return list_callback<centrality_pattern_cw>(c, p);
}
int32_t centrality_list_callback_cstar(const ClosureContext& c, void* p) {
  return list_callback<centrality_pattern_cstar>(c, p);
}
int32_t centrality_list_callback_cr(const ClosureContext& c, void* p) {
  return list_callback<centrality_pattern_cr>(c, p);
}

// ---------------------------------------------------------------------------
// Help texts.
// ---------------------------------------------------------------------------
namespace {

// The argument lines, the same for the four commands.
void help_centrality_arguments() {
  help_arguments_item();
  msg_help_text("1: input algebra.");
  msg_help_text("2: binary relation `left'.");
  msg_help_text("3: binary relation `right'.");
  msg_help_text("4: congruence `cong', OR");
  msg_help_text("        congruence-list for `cong'.");
  msg_help_text("   If a list is given, all of its elements are checked,");
  msg_help_text("   and the program stops at the first failure.");
  help_answer_on_terminal();
}

}  // namespace

// Reached through Variant::help when an argument line is read. The argument section is shared, so
// a change to it shows in the helps of all four commands.
void help_centrality() {
  msg_help_title("HELP (\\centrality).");
  msg_help_text("The relation C(left, right; cong) is checked.");
  msg_help_text("(if the top edge of a left-right rectangle is in cong,");
  msg_help_text("then the bottom edge must also be in cong).");
  help_centrality_arguments();
}

void help_weak_centrality() {
  msg_help_title("HELP (\\weak_centrality).");
  msg_help_text("The relation CW(left, right; cong) is checked.");
  msg_help_text("(if any three vertices of a left-right rectangle are in cong,");
  msg_help_text("then all four vertices must be in cong).");
  help_centrality_arguments();
}

void help_strong_centrality() {
  msg_help_title("HELP (\\strong_centrality).");
  msg_help_text("The relation C*(left, right; cong) is checked.");
  msg_help_text("(C(left, right; cong) and CR(left, right; cong)).");
  help_centrality_arguments();
}

// The condition in this text is the one centrality_pattern_cr tests, and the strong variant refers
// to it as CR.
void help_rectangular_centrality() {
  msg_help_title("HELP (\\rectangular_centrality).");
  msg_help_text("The rectangularity CR(left, right; cong) is checked.");
  msg_help_text("(if a diagonal of a left-right rectangle is in cong,");
  msg_help_text("then all four vertices must be in cong).");
  help_centrality_arguments();
}

// ---------------------------------------------------------------------------
// The check.
// ---------------------------------------------------------------------------
namespace {

// Everything in which the four commands differ, so that reading, checking and reporting are
// written once.
struct Variant {
  int32_t selector;
  const char* short_name;
  const char* opening;
  const char* closing;
  // Used when one partition is given, while `list` serves a congruence list. Both must apply the
  // same pattern test, or the answer would depend on how the congruence was passed.
  ElementCallback single;
  ElementCallback list;
  void (*help)();
};

constexpr Variant kVariants[] = {
    {CENTRALITY_PLAIN, "C", "Checking centrality C(left, right, cong).",
     "End of checking centrality.", centrality_callback_c, centrality_list_callback_c,
     help_centrality},
    {CENTRALITY_WEAK, "CW", "Checking weak centrality CW(left, right, cong).",
     "End of checking weak centrality.", centrality_callback_cw, centrality_list_callback_cw,
     help_weak_centrality},
    {CENTRALITY_STRONG, "C*", "Checking strong centrality C*(left, right, cong).",
     "End of checking strong centrality.", centrality_callback_cstar,
     centrality_list_callback_cstar, help_strong_centrality},
    {CENTRALITY_RECTANGULAR, "CR", "Checking rectangulation CR(left, right, cong).",
     "End of checking rectangulation.", centrality_callback_cr, centrality_list_callback_cr,
     help_rectangular_centrality},
};
// These references go by position, so reordering the table means changing the subscripts too.
// find_variant goes by selector and does not depend on the order.
constexpr const Variant& kPlain = kVariants[0];
constexpr const Variant& kWeak = kVariants[1];
constexpr const Variant& kStrong = kVariants[2];
constexpr const Variant& kRectangular = kVariants[3];

// The variant of a selector; null for a value that is none of the four.
const Variant* find_variant(int32_t selector) {
  for (const Variant& v : kVariants) {
    if (v.selector == selector) return &v;
  }
  return nullptr;
}

// Fills `outcome` with the failing element `element` and its written term (moved
// out of `term`). -1, or -2 after reporting that memory ran out.
StatusCode record_failure(const VectorList& elements, int32_t element, const int32_t* partition,
                          const CentralityProbe& probe, std::string& term,
                          CentralityOutcome& outcome) {
  outcome.holds = false;
  std::memcpy(outcome.pattern, probe.pattern, sizeof outcome.pattern);
  // -1 tells the caller that a single congruence was given and there is no list index.
  outcome.index = partition != nullptr ? -1 : probe.failed_index;
  const int32_t* e = vector_at(elements, element);
  try {
    // The entries are copied because check_centrality releases the element list before it returns.
    outcome.element.assign(e, e + elements.length);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store the failing element.");
    return STATUS_FAILURE;
  }
  // The header is cut off after report_failure has printed the term, so the terminal shows the
  // text with it and the outcome holds the text without it.
  drop_term_header(term);
  outcome.term = std::move(term);
  return STATUS_SUCCESS;
}

// -1, or -21 when the stop flag was seen while the term was written (nothing is
// reported then). With `outcome`, -2 when the term or the element could not be
// stored (reported; the RESULT lines are written all the same).
StatusCode report_failure(const Algebra& algebra, const VectorList& elements,
                          const ArgumentStructureList& structures, const int32_t* partition,
                          const ConList& list, const Variant& variant,
                          const CentralityProbe& probe, CentralityOutcome* outcome) {
  std::string term;
  // The run stops at the element that fails, so that is the last record.
  const int32_t element = structures.count - 1;
  const StatusCode written = write_term(elements, structures, element, term);
  if (written == STATUS_INTERRUPTED) return written;
  // Any other failure to write the term costs only the term: the RESULT lines below still appear.
  const bool have_term = written == STATUS_SUCCESS;
  if (partition != nullptr) {
    msg_result("RESULT: %s(left, right; cong) %s-fails. Details: ", variant.short_name,
               probe.pattern);
    msg_output_more("cong=");
    print_partition(algebra.size, partition);
  } else {
    // With variant CW, index 2 and pattern "(cccd)" this prints "CW(left, right; C2)
    // (cccd)-fails", and the partition follows as "C2=".
    msg_result("RESULT: %s(left, right; C%d) %s-fails. Details: ", variant.short_name,
               probe.failed_index, probe.pattern);
    msg_output_more("C%d=", probe.failed_index);
    print_partition(list.length, vector_at(list, probe.failed_index));
  }
  if (have_term) msg_output_more("%s", term.c_str());
  // Without an outcome a missing term is no error, as the answer itself has been printed. A caller
  // that passed one asked for the term, so there it counts as a failure.
  if (outcome == nullptr) return STATUS_SUCCESS;
  if (!have_term) return STATUS_FAILURE;
  return record_failure(elements, element, partition, probe, term, *outcome);
}

}  // namespace

// A non-null `partition` is checked alone and `list` is then not consulted; with null, every
// congruence of `list` is checked. `outcome` may be null.
StatusCode check_centrality(const Algebra& algebra, const VectorList& left,
                            const VectorList& right, const int32_t* partition,
                            const ConList& list, int32_t variant, CentralityOutcome* outcome) {
  // Reset before the first early return, so that a reused outcome keeps nothing from an earlier
  // check.
  if (outcome != nullptr) *outcome = CentralityOutcome{};
  const Variant* found = find_variant(variant);
  if (found == nullptr) {
    msg_error("Internal error: invalid centr value.");
    return STATUS_FAILURE;
  }
  const Variant& v = *found;
  VectorList elements;
  StatusCode rc = make_rectangle_generators(elements, left, right);
  if (rc != STATUS_SUCCESS) {
    release_vectors(elements);
    return rc;
  }
  // Carries data both ways: the callbacks read the congruences from it and leave the pattern name
  // and list index in it for report_failure.
  CentralityProbe probe;
  probe.partition = partition;
  probe.list = &list;
  ArgumentStructureList structures;
  rc = generate_subpower(algebra, elements, &structures,
                         partition != nullptr ? v.single : v.list, &probe);
  // The closure ran to its end without a stop, so no element showed a pattern.
  if (rc == STATUS_SUCCESS) {
    if (partition != nullptr) {
      msg_result("RESULT: %s(left, right; cong) holds.", v.short_name);
    } else {
      msg_result("RESULT: %s(left, right; cong) holds for every cong.", v.short_name);
    }
  } else if (rc == STATUS_STOPPED_EARLY) {
    // The early stop is the negative answer, not an error, so its code is replaced by that of the
    // report. Other codes pass through unchanged.
    rc = report_failure(algebra, elements, structures, partition, list, v, probe, outcome);
  }
  // Released only now, because report_failure reads both the elements and their structures.
  release_vectors(elements);
  release_argument_structures(structures);
  return rc;
}

namespace {

// The four argument lines of a centrality command; every record the handler
// loads, so that one release covers every path.
struct CentralityArguments {
  Algebra algebra;
  VectorList left;
  VectorList right;
  // Stays empty when the fourth line named a list; run_centrality_command tells the two cases
  // apart by this.
  Partition cong;
  ConList list;
};

void release_arguments(CentralityArguments& a) {
  release_operations(a.algebra);
  release_vectors(a.left);
  release_vectors(a.right);
  a.cong.entries.clear();
  release_conlist(a.list);
}

StatusCode read_centrality_arguments(FILE* parameter_file, const Variant& v,
                                     CentralityArguments& a) {
  // The algebra has to come first: its size is needed to read the relations and the congruence.
  StatusCode rc = read_algebra_and_relations(parameter_file, a.algebra, a.left, a.right, v.help);
  if (rc != STATUS_SUCCESS) return rc;
  return read_argument_line(
      parameter_file,
      [&a](const char* line) {
        return read_congruence_or_conlist_argument(line, a.cong, a.list, a.algebra.size);
      },
      v.help);
}

// The body of the four handlers.
StatusCode run_centrality_command(FILE* parameter_file, const Variant& v) {
  msg_begin("%s", v.opening);
  CentralityArguments a;
  StatusCode rc = read_centrality_arguments(parameter_file, v, a);
  if (rc == STATUS_SUCCESS) {
    // The pointer leads into `a`, so the arguments may be released only after the check.
    const int32_t* partition = a.cong.entries.empty() ? nullptr : a.cong.entries.data();
    rc = check_centrality(a.algebra, a.left, a.right, partition, a.list, v.selector);
  }
  // Comes before the test of rc, so that a failed read, which may have loaded some of the
  // arguments, is covered too.
  release_arguments(a);
  // The closing line appears only after a completed check. A condition that fails also arrives
  // here as STATUS_SUCCESS.
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("%s", v.closing);
  return STATUS_SUCCESS;
}

}  // namespace

// The handlers differ only in the table row they pass on.
StatusCode command_centrality(FILE* parameter_file) {
  return run_centrality_command(parameter_file, kPlain);
}
StatusCode command_weak_centrality(FILE* parameter_file) {
  return run_centrality_command(parameter_file, kWeak);
}
StatusCode command_strong_centrality(FILE* parameter_file) {
  return run_centrality_command(parameter_file, kStrong);
}
StatusCode command_rectangular_centrality(FILE* parameter_file) {
  return run_centrality_command(parameter_file, kRectangular);
}
