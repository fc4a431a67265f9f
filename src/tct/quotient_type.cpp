// The type of a quotient <alpha,beta>: subtrace_type, compute_quotient_type,
// report_quotient_type and the command \compute_type.
//
// The binary polynomials restricted to a subtrace {a, b} are the closure in A^4 of
// the constants, (a,a,b,b) and (a,b,a,b); their tables modulo alpha show meet,
// join and one-snag patterns, which decide the type. The logged form runs that
// closure and follows the state table of pattern flags. Since alpha is a
// congruence, projecting A^4 onto (A/alpha)^4 is a homomorphism, so the quiet form
// closes the projected generators in (A/alpha)^4 instead: the same patterns occur.
// The logged verdict depends only on which patterns occur: the one order-dependent
// case would be a first pattern table that shows both meet and join, of shape
// (x,x,y,x) or (x,y,x,x), with no other join table; but the closure is symmetric
// under exchanging the middle entries (the generators are), so each such table
// comes with the other, and both are join tables.
#include <algorithm>
#include <new>

#include "tct/tct.h"
#include "tct/tct_internal.h"

namespace {

struct TypeProbe {
  const int32_t* alpha = nullptr;
  int32_t negation = NO;
  int32_t join_found = NO;
  int32_t meet_found = NO;
  int32_t snag_found = NO;
  int32_t type = 0;
};

// The three patterns of a table whose entries have the alpha values A, B, C, D.
struct Patterns {
  bool meet;
  bool join;
  bool snag;
};

Patterns classify(int32_t A, int32_t B, int32_t C, int32_t D) {
  Patterns p;
  p.meet = (A == B && C != D) || (A == C && B != D);
  p.join = (A != B && C == D) || (A != C && B == D);
  p.snag = (A == D || B == C) && !(A == B && C == D);
  return p;
}

// One row of the state table for a table that shows `p`; -1 go on or -3 stop.
int32_t type_step(TypeProbe& probe, const Patterns& p, const ClosureContext& context) {
  if (probe.meet_found == YES) {
    if (!p.join) return STATUS_SUCCESS;
    msg_output("Join found.");
    probe.join_found = YES;
    probe.type = 4;
    return STATUS_STOPPED_EARLY;
  }
  if (probe.join_found == YES) {
    if (!p.meet) return STATUS_SUCCESS;
    msg_output("Meet found.");
    probe.meet_found = YES;
    probe.type = 4;
    return STATUS_STOPPED_EARLY;
  }
  if (p.meet || p.join) {
    int32_t& own = p.meet ? probe.meet_found : probe.join_found;
    int32_t& other = p.meet ? probe.join_found : probe.meet_found;
    own = YES;
    probe.snag_found = YES;
    msg_output(p.meet ? "Meet found." : "Join found.");
    if (probe.negation == YES) {
      other = YES;
      probe.type = 3;
      return STATUS_STOPPED_EARLY;
    }
    write_term_line(context);
    return STATUS_SUCCESS;
  }
  if (probe.snag_found != YES && p.snag) {
    probe.snag_found = YES;
    msg_output("One-snag found.");
    write_term_line(context);
  }
  return STATUS_SUCCESS;
}

int32_t type_callback(const ClosureContext& context, void* user_data) {
  TypeProbe& probe = *static_cast<TypeProbe*>(user_data);
  if (context.structures->records[static_cast<size_t>(context.element)].is_generator) {
    return STATUS_SUCCESS;
  }
  const int32_t* t = vector_at(*context.vectors, context.element);
  const int32_t* alpha = probe.alpha;
  return type_step(probe, classify(alpha[t[0]], alpha[t[1]], alpha[t[2]], alpha[t[3]]), context);
}

// subtrace_type with the logged closure in A^4.
int32_t subtrace_type_logged(const Algebra& algebra, const Partition& alpha, int32_t a, int32_t b,
                             int32_t negation) {
  VectorList list;
  list.length = 4;
  if (add_constant_vectors(list, algebra.size) != STATUS_SUCCESS) return STATUS_FAILURE;
  const int32_t rows[2][4] = {{a, a, b, b}, {a, b, a, b}};
  for (const int32_t* row : rows) {
    if (add_unique_vector(row, list) == STATUS_FAILURE) return STATUS_FAILURE;
  }
  TypeProbe probe;
  probe.alpha = alpha.entries.data();
  probe.negation = negation;
  StatusCode rc = generate_subpower(algebra, list, nullptr, type_callback, &probe);
  release_vectors(list);
  if (rc == STATUS_SUCCESS) {
    if (probe.join_found == YES || probe.meet_found == YES) return 5;
    return probe.snag_found == YES ? 2 : 1;
  }
  if (rc == STATUS_STOPPED_EARLY) return probe.type;
  return rc == STATUS_INTERRUPTED ? STATUS_INTERRUPTED : STATUS_FAILURE;
}

int32_t no_class_visit(const QuietClosure&, int32_t, void*) { return STATUS_SUCCESS; }

// What the quiet closure has seen of the pattern classes of (A/alpha)^4.
struct ClassPatterns {
  int32_t negation = NO;
  bool meet = false;  // some class tuple shows the meet pattern
  bool join = false;  // some class tuple shows the join pattern
  bool snag = false;
};

int32_t class_visitor(const QuietClosure& closure, int32_t index, void* user_data) {
  ClassPatterns& seen = *static_cast<ClassPatterns*>(user_data);
  const int32_t* t = closure.tuples.data() + 4 * static_cast<size_t>(index);
  const Patterns p = classify(t[0], t[1], t[2], t[3]);
  seen.meet = seen.meet || p.meet;
  seen.join = seen.join || p.join;
  seen.snag = seen.snag || p.snag;
  if (seen.negation == YES && (seen.meet || seen.join)) return STATUS_STOPPED_EARLY;
  if (seen.meet && seen.join) return STATUS_STOPPED_EARLY;
  return STATUS_SUCCESS;
}

// The type the logged closure decides from the patterns that occur.
int32_t type_from_patterns(const ClassPatterns& seen) {
  const bool any = seen.meet || seen.join;
  if (!any) return seen.snag ? 2 : 1;
  if (seen.negation == YES) return 3;
  return seen.meet && seen.join ? 4 : 5;
}

// Block numbers of alpha and the least element of every block; false when alpha
// is not compatible with the operations (then the projection is no homomorphism).
bool quotient_of(const Algebra& algebra, const Partition& alpha, std::vector<int32_t>& block,
                 std::vector<int32_t>& representative, std::vector<Operation>& operations) {
  if (!is_compatible(algebra, alpha.entries)) return false;
  const int32_t n = algebra.size;
  block = alpha.entries;
  to_block_numbers(n, block.data());
  representative.clear();
  for (int32_t x = 0; x < n; ++x) {
    if (block[static_cast<size_t>(x)] == static_cast<int32_t>(representative.size())) {
      representative.push_back(x);
    }
  }
  operations = quotient_operations(algebra, block, representative);
  return true;
}

// The number of 4-tuples of alpha-blocks inside one beta-block, when beta is a
// congruence above alpha: every table of a binary polynomial on a beta-pair lies
// in one beta-block. Otherwise 0 (no bound known).
int64_t table_bound(const Algebra& algebra, const Partition& alpha, const Partition& beta) {
  const int32_t n = algebra.size;
  for (int32_t x = 0; x < n; ++x) {
    const size_t xs = static_cast<size_t>(x);
    if (beta.entries[static_cast<size_t>(alpha.entries[xs])] != beta.entries[xs]) return 0;
  }
  if (!is_compatible(algebra, beta.entries)) return 0;
  std::vector<int64_t> classes(static_cast<size_t>(n), 0);
  for (int32_t x = 0; x < n; ++x) {
    if (alpha.entries[static_cast<size_t>(x)] == x)
      ++classes[static_cast<size_t>(beta.entries[static_cast<size_t>(x)])];
  }
  int64_t bound = 0;
  for (int64_t c : classes) bound += c * c * c * c;
  return bound;
}

// The generators of the binary-polynomial tables on the blocks (A, B) in
// (A/alpha)^4: the q constants, taken as closed, then (A,A,B,B) and (A,B,A,B).
void seed_class_tables(QuietClosure& closure, int32_t q, int32_t A, int32_t B) {
  for (int32_t c = 0; c < q; ++c) {
    const int32_t constant[4] = {c, c, c, c};
    add_quiet_generator(closure, constant);
  }
  closure.closed_prefix = q;
  const int32_t rows[2][4] = {{A, A, B, B}, {A, B, A, B}};
  for (const int32_t* row : rows) add_quiet_generator(closure, row);
}

// subtrace_type in (A/alpha)^4: the type; 0 when alpha is not a congruence or the
// projected closure alone outgrows the engine's capacity (the logged closure then
// decides, or reports); -21.
int32_t subtrace_type_quiet(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                            int32_t a, int32_t b, int32_t negation) {
  std::vector<int32_t> block;
  std::vector<int32_t> representative;
  std::vector<Operation> operations;
  if (!quotient_of(algebra, alpha, block, representative, operations)) return 0;
  const int32_t q = static_cast<int32_t>(representative.size());
  QuietClosure closure;
  // A closure in A^4 holds at least as many tables as its projection; when the
  // projection alone outgrows the engine's capacity the logged run reports that.
  prepare_quiet_closure(closure, q, 4, operations, engine_capacity(algebra.size, 4));
  const int64_t bound = table_bound(algebra, alpha, beta);
  if (bound > 0) closure.bound = bound;
  seed_class_tables(closure, q, block[static_cast<size_t>(a)], block[static_cast<size_t>(b)]);
  ClassPatterns seen;
  seen.negation = negation;
  int32_t rc = run_quiet_closure(closure, class_visitor, &seen);
  if (rc == STATUS_INTERRUPTED) return STATUS_INTERRUPTED;
  if (rc != STATUS_SUCCESS && rc != STATUS_STOPPED_EARLY) return 0;
  return type_from_patterns(seen);
}

}  // namespace

bool class_tables(const Algebra& algebra, const Partition& alpha, int32_t a, int32_t b,
                  int64_t most, std::vector<int32_t>& block, int32_t& q,
                  std::vector<uint64_t>& tables) {
  std::vector<int32_t> representative;
  std::vector<Operation> operations;
  if (!quotient_of(algebra, alpha, block, representative, operations)) return false;
  q = static_cast<int32_t>(representative.size());
  const int64_t q4 = static_cast<int64_t>(q) * q * q * q;
  if (q4 > most) return false;
  // The closure costs the square of its size: past this many tables it gives up.
  constexpr int64_t kMostTables = 40000;
  QuietClosure closure;
  prepare_quiet_closure(closure, q, 4, operations, std::min(q4 + 1, kMostTables));
  seed_class_tables(closure, q, block[static_cast<size_t>(a)], block[static_cast<size_t>(b)]);
  if (run_quiet_closure(closure, no_class_visit, nullptr) != STATUS_SUCCESS) return false;
  tables.assign(static_cast<size_t>((q4 + 63) / 64), 0);
  for (int32_t i = 0; i < closure.count; ++i) {
    const uint64_t key = quiet_key(closure, closure.tuples.data() + 4 * static_cast<size_t>(i));
    tables[key >> 6] |= uint64_t{1} << (key & 63);
  }
  return true;
}

int32_t quiet_subtrace_type(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                            int32_t a, int32_t b, int32_t negation) {
  return subtrace_type_quiet(algebra, alpha, beta, a, b, negation);
}

int32_t subtrace_type(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                      int32_t a, int32_t b, int32_t negation) {
  msg_begin("Computing the type of the subtrace (%d, %d).", a, b);
  int32_t type = 0;
  try {
    if (!lines_reach_channel(message_depth) &&
        (logged_closures_fit(algebra, beta, 4) || binary_tables_fit(algebra, a, b, &alpha))) {
      type = subtrace_type_quiet(algebra, alpha, beta, a, b, negation);
    }
    if (type == 0) type = subtrace_type_logged(algebra, alpha, a, b, negation);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to compute type.");
    return STATUS_FAILURE;
  }
  if (type < 0) return type;
  msg_end("End of computing subtrace type.");
  return type;
}

int32_t compute_quotient_type(const Algebra& algebra, const Partition& alpha,
                              const Partition& beta) {
  // Where no line inside the computation reaches a channel, a cover is typed in
  // the quotient algebra; the lines at this depth are the same.
  const int32_t inside = message_depth + 1;
  if (!lines_reach_channel(inside)) {
    int32_t type = 0;
    try {
      type = prime_quotient_type(algebra, alpha, beta);
    } catch (const std::bad_alloc&) {
      type = 0;  // the search below reports it, or succeeds with less memory
    }
    if (type > 0) return replay_quotient_type(type);
  }
  msg_begin("Computing typ<alpha,beta>.");
  int32_t first = 0;
  int32_t second = 0;
  int32_t negation = NO;
  StatusCode rc = find_subtrace(algebra, alpha, beta, first, second, negation);
  if (rc != STATUS_SUCCESS) return rc;
  int32_t type = subtrace_type(algebra, alpha, beta, first, second, negation);
  msg_end("End of computing typ<alpha,beta>.");
  return type;
}

int32_t quiet_quotient_type(const Algebra& algebra, const Partition& alpha,
                            const Partition& beta) {
  try {
    const int32_t prime = prime_quotient_type(algebra, alpha, beta);
    if (prime > 0) return prime;
    int32_t first = 0;
    int32_t second = 0;
    int32_t negation = NO;
    if (quiet_subtrace(algebra, alpha, beta, first, second, negation) != YES) return 0;
    if (!logged_closures_fit(algebra, beta, 4) &&
        !binary_tables_fit(algebra, first, second, &alpha))
      return 0;
    const int32_t type = subtrace_type_quiet(algebra, alpha, beta, first, second, negation);
    return type > 0 ? type : 0;
  } catch (const std::bad_alloc&) {
    return 0;  // the logged computation, run again by the caller, reports it
  }
}

int32_t replay_quotient_type(int32_t type) {
  msg_begin("Computing typ<alpha,beta>.");
  msg_end("End of computing typ<alpha,beta>.");
  return type;
}

StatusCode report_quotient_type(const Algebra& algebra, const Partition& alpha,
                                const Partition& beta) {
  int32_t type = compute_quotient_type(algebra, alpha, beta);
  if (type == STATUS_FAILURE || type == STATUS_INTERRUPTED) return type;
  switch (type) {
    case 1:
      msg_result("RESULT: <alpha,beta> is of unary type (1).");
      break;
    case 2:
      msg_result("RESULT: <alpha,beta> is of affine type (2).");
      break;
    case 3:
      msg_result("RESULT: <alpha,beta> is of Boolean type (3).");
      break;
    case 4:
      msg_result("RESULT: <alpha,beta> is of lattice type (4).");
      break;
    case 5:
      msg_result("RESULT: <alpha,beta> is of semilattice type (5).");
      break;
    default:
      msg_error("The type of <alpha,beta> invalid.");
      return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode read_quotient_arguments(FILE* parameter_file, Algebra& algebra, Partition& alpha,
                                   Partition& beta, void (*help)()) {
  StatusCode rc = read_argument_line(
      parameter_file, [&](const char* line) { return read_algebra_argument(line, algebra); },
      help);
  for (Partition* congruence : {&alpha, &beta}) {
    if (rc != STATUS_SUCCESS) return rc;
    rc = read_argument_line(
        parameter_file,
        [&](const char* line) { return read_congruence_argument(line, *congruence, algebra.size); },
        help);
  }
  return rc;
}

void help_compute_type() {
  msg_help_title("HELP (\\compute_type).");
  msg_help_text("Compute the type of the quotient <alpha,beta>");
  msg_help_text("(if <alpha,beta> is not tame, one can get nonsense results).");
  help_arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence `alpha'.");
  msg_help_text("3: congruence `beta'.");
  help_answer_on_terminal();
}

StatusCode command_compute_type(FILE* parameter_file) {
  msg_begin("Computing the type of a quotient.");
  Algebra algebra;
  Partition alpha;
  Partition beta;
  StatusCode rc =
      read_quotient_arguments(parameter_file, algebra, alpha, beta, help_compute_type);
  if (rc == STATUS_SUCCESS) rc = report_quotient_type(algebra, alpha, beta);
  release_operations(algebra);
  alpha.entries.clear();
  beta.entries.clear();
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of computing type.");
  return STATUS_SUCCESS;
}
