// The subtrace search of the type computation: find_subtrace, check_subtrace and
// is_polynomial_image.
//
// A pair (a, b) in beta but not in alpha is a subtrace when every polynomial image
// (x, y) of it outside alpha can be mapped back onto (a, b); a negation is a
// polynomial image (b, a). The logged form runs the closure engine in A^2 once for
// the images of (a, b) and once more for every image outside alpha. When those
// runs' lines reach no channel, the quiet form answers the same question with
// silent closures and two memories. Within one candidate, every image already
// known to map back onto (a, b): a closure that meets one of them has met (a, b)
// as well. Across the candidates of one search, every pair known not to be a
// subtrace (it has an image outside alpha that does not come back): a candidate
// with such an image is not one either, since that image's own image without a
// way back lies below the candidate too.
#include <algorithm>
#include <cmath>
#include <new>

#include "tct/quiet_closure.h"
#include "tct/tct.h"
#include "tct/tct_internal.h"

namespace {

struct SubtraceProbe {
  const Algebra* algebra = nullptr;
  int32_t first = 0;
  int32_t second = 0;
  const int32_t* alpha = nullptr;
  int32_t negation = NO;
  StatusCode inner_status = STATUS_SUCCESS;  // failure or stop of a nested run
};

struct ImageProbe {
  int32_t first = 0;
  int32_t second = 0;
};

int32_t image_callback(const ClosureContext& context, void* user_data) {
  const ImageProbe& probe = *static_cast<const ImageProbe*>(user_data);
  if (context.structures->records[static_cast<size_t>(context.element)].is_generator) {
    return STATUS_SUCCESS;
  }
  const int32_t* t = vector_at(*context.vectors, context.element);
  if (t[0] == probe.first && t[1] == probe.second) return STATUS_STOPPED_EARLY;
  return STATUS_SUCCESS;
}

// Builds the list (c, d) followed by the constant pairs.
StatusCode pair_generators(int32_t c, int32_t d, int32_t n, VectorList& list) {
  list.count = 0;
  list.length = 2;
  list.data.clear();
  const int32_t pair[2] = {c, d};
  if (append_vector(pair, list) != STATUS_SUCCESS) return STATUS_FAILURE;
  return add_constant_vectors(list, n);
}

int32_t subtrace_callback(const ClosureContext& context, void* user_data) {
  SubtraceProbe& probe = *static_cast<SubtraceProbe*>(user_data);
  if (context.structures->records[static_cast<size_t>(context.element)].is_generator) {
    return STATUS_SUCCESS;
  }
  const int32_t* t = vector_at(*context.vectors, context.element);
  const int32_t x = t[0];
  const int32_t y = t[1];
  if (x == probe.second && y == probe.first) {
    probe.negation = YES;
    msg_output("Negation found.");
    write_term_line(context);
  }
  if (probe.alpha[x] == probe.alpha[y]) return STATUS_SUCCESS;
  int32_t image = is_polynomial_image(*probe.algebra, probe.first, probe.second, x, y);
  if (image == NO) return STATUS_STOPPED_EARLY;
  if (image == YES) return STATUS_SUCCESS;
  probe.inner_status = image;
  return image;
}

// check_subtrace with the logged engine runs.
int32_t check_subtrace_logged(const Algebra& algebra, const int32_t* alpha, int32_t a, int32_t b,
                              int32_t& negation) {
  VectorList list;
  if (pair_generators(a, b, algebra.size, list) != STATUS_SUCCESS) {
    release_vectors(list);
    return STATUS_FAILURE;
  }
  SubtraceProbe probe;
  probe.algebra = &algebra;
  probe.first = a;
  probe.second = b;
  probe.alpha = alpha;
  StatusCode rc = generate_subpower(algebra, list, nullptr, subtrace_callback, &probe);
  release_vectors(list);
  if (rc == STATUS_SUCCESS) {
    negation = probe.negation;
    return YES;
  }
  if (rc == STATUS_STOPPED_EARLY) return NO;
  // A stop request seen by a nested run ends this one as a failure of its callback;
  // pass it up as the interruption that it is.
  if (rc == STATUS_INTERRUPTED || probe.inner_status == STATUS_INTERRUPTED) {
    return STATUS_INTERRUPTED;
  }
  return STATUS_FAILURE;
}

// Working state of the quiet search, kept across the candidate pairs.
struct QuietSubtrace {
  QuietClosure images;  // the images of the candidate
  QuietClosure back;    // the images of one image
  std::vector<uint64_t> good;  // bitset of images known to map back onto the candidate
  std::vector<uint64_t> good_keys;
  std::vector<uint64_t> not_subtraces;  // bitset of pairs known not to be subtraces
  // Whole closures I(x, y) of images met on the way, as bitsets of pairs: an image
  // inside one of them that misses the candidate cannot map back onto it.
  ClosureMemory own_memory;
  ClosureMemory* memory = &own_memory;  // or a labelling's
  std::vector<std::vector<uint64_t>>* refuters = &own_memory.closures;
  std::vector<size_t> missing;  // the refuters without the current candidate
  // While the candidate's closure is small, an image whose congruence holds the
  // candidate waits for its way back to be sought, so that an image whose
  // congruence misses the candidate (a refutation that costs one congruence) is
  // met first: deep ways back, as from (0, 3) to (0, 1) in Z_n, are then sought
  // only for a candidate that no such image refutes.
  std::vector<int32_t> deferred;  // x, y and whether its congruence was seen to hold the candidate
  bool deferring = false;
  bool unary = false;             // no operation of arity 2 or more
  int32_t defer_limit = 0;
  int64_t congruence_cost = 0;    // translation steps of one whole congruence
  int64_t congruence_budget = 0;  // steps left to this candidate's tests
  std::vector<int32_t> scratch;
  bool images_bounded = false;  // the candidate's congruence bounds its image closure
  int64_t images_bound = 0;     // the bound of an image closure before that
  const int32_t* alpha = nullptr;
  const Algebra* algebra = nullptr;
  int32_t first = 0;
  int32_t second = 0;
  int32_t negation = NO;
  // The image whose closure `back` grows, and whether its congruence was tried.
  int32_t back_x = 0;
  int32_t back_y = 0;
  bool congruence_tried = false;
  int32_t congruence_test_after = 256;
};

// A back closure that outgrows max(this, the square root of the cost of one
// congruence generation) tuples first asks whether its pair generates a
// congruence holding the candidate at all; by then the closure has cost more
// than that question.
constexpr int32_t kCongruenceTestAfter = 256;

// The back closure cannot reach the candidate (its congruence misses it).
constexpr int32_t kCannotReach = -32;

// Most separating congruences kept by one memory, and most entries they take.
constexpr size_t kMaxSeparators = 64;
constexpr size_t kSeparatorEntries = size_t{1} << 24;

// True when a kept congruence holds (x, y) but not the candidate: then no unary
// polynomial maps (x, y) onto the candidate.
bool separated(const QuietSubtrace& quiet, int32_t x, int32_t y) {
  for (const std::vector<int32_t>& root : quiet.memory->separators) {
    const size_t a = static_cast<size_t>(quiet.first);
    const size_t b = static_cast<size_t>(quiet.second);
    if (root[static_cast<size_t>(x)] == root[static_cast<size_t>(y)] && root[a] != root[b])
      return true;
  }
  return false;
}

// Keeps the complete congruence in `parent` (a union-find forest) as a separator.
void keep_separator(QuietSubtrace& quiet, const std::vector<int32_t>& parent) {
  std::vector<std::vector<int32_t>>& kept = quiet.memory->separators;
  if (kept.size() >= kMaxSeparators || (kept.size() + 1) * parent.size() > kSeparatorEntries)
    return;
  std::vector<int32_t> root(parent.size());
  for (size_t z = 0; z < parent.size(); ++z) {
    int32_t r = static_cast<int32_t>(z);
    while (parent[static_cast<size_t>(r)] != r) r = parent[static_cast<size_t>(r)];
    root[z] = r;
  }
  kept.push_back(std::move(root));
}

// True when the congruence generated by (x, y) holds the candidate (found as
// soon as it does; one that does not is kept as a separator).
bool congruence_holds(QuietSubtrace& quiet, int32_t x, int32_t y) {
  if (separated(quiet, x, y)) return false;
  int64_t budget = INT64_MAX;
  if (generates_pair_within(*quiet.algebra, x, y, quiet.first, quiet.second, quiet.scratch,
                            budget) != NO)
    return true;
  keep_separator(quiet, quiet.scratch);
  return false;
}

int32_t back_visitor(const QuietClosure& closure, int32_t index, void* user_data) {
  QuietSubtrace& quiet = *static_cast<QuietSubtrace*>(user_data);
  const uint64_t key = quiet_key(closure, closure.tuples.data() + 2 * static_cast<size_t>(index));
  const bool known = ((quiet.good[key >> 6] >> (key & 63)) & 1) != 0;
  if (known) return STATUS_STOPPED_EARLY;
  if (!quiet.congruence_tried && closure.count > quiet.congruence_test_after) {
    quiet.congruence_tried = true;
    if (!congruence_holds(quiet, quiet.back_x, quiet.back_y)) return kCannotReach;
  }
  return STATUS_SUCCESS;
}

// Most closures kept by one search, and most words they take together.
constexpr size_t kMaxRefuters = 256;
constexpr size_t kRefuterWords = size_t{1} << 23;

// Keeps the complete closure `back` as a refuter, while there is room.
void keep_refuter(QuietSubtrace& quiet, const QuietClosure& back) {
  const size_t words = quiet.good.size();
  std::vector<std::vector<uint64_t>>& refuters = *quiet.refuters;
  if (refuters.size() >= kMaxRefuters || (refuters.size() + 1) * words > kRefuterWords) return;
  std::vector<uint64_t> bits(words, 0);
  for (int32_t i = 0; i < back.count; ++i) {
    const uint64_t key = quiet_key(back, back.tuples.data() + 2 * static_cast<size_t>(i));
    bits[key >> 6] |= uint64_t{1} << (key & 63);
  }
  quiet.missing.push_back(refuters.size());  // it misses the current candidate
  refuters.push_back(std::move(bits));
}

// The generators of the unary-polynomial images of (x, y) in A^2: the constant
// pairs, taken as already closed, then (x, y) itself.
void seed_images(QuietClosure& closure, int32_t n, int32_t x, int32_t y) {
  for (int32_t c = 0; c < n; ++c) {
    const int32_t constant[2] = {c, c};
    add_quiet_generator(closure, constant);
  }
  closure.closed_prefix = n;
  const int32_t pair[2] = {x, y};
  add_quiet_generator(closure, pair);
}

// YES when (x, y) maps back onto the candidate, NO when not, or a stop code.
// `congruence_holds` tells that the congruence of (x, y) is known to hold the
// candidate, so the back closure need not ask.
int32_t maps_back(QuietSubtrace& quiet, int32_t x, int32_t y, int32_t n,
                  bool congruence_holds = false) {
  QuietClosure& back = quiet.back;
  clear_quiet_closure(back);
  seed_images(back, n, x, y);
  quiet.back_x = x;
  quiet.back_y = y;
  quiet.congruence_tried = congruence_holds;
  int32_t rc = run_quiet_closure(back, back_visitor, &quiet);
  if (rc == STATUS_STOPPED_EARLY) return YES;
  if (rc == kCannotReach) return NO;
  if (rc == STATUS_SUCCESS) {
    keep_refuter(quiet, back);
    return NO;
  }
  return rc;
}

// True when (x, y), with key `key`, lies in a kept closure without the candidate.
bool refuted(const QuietSubtrace& quiet, uint64_t key) {
  for (size_t r : quiet.missing) {
    if ((((*quiet.refuters)[r][key >> 6] >> (key & 63)) & 1) != 0) return true;
  }
  return false;
}

// The images of (a, b) lie in the congruence it generates: a closure that holds
// all pairs of its blocks is complete (the last pass of a large closure then
// ends early).
void bound_images(QuietSubtrace& quiet, int32_t a, int32_t b) {
  const int32_t n = quiet.algebra->size;
  static_cast<void>(generated_congruence(*quiet.algebra, a, b, quiet.scratch));
  std::vector<int64_t> size(static_cast<size_t>(n), 0);
  for (int32_t z = 0; z < n; ++z) {
    int32_t r = z;
    while (quiet.scratch[static_cast<size_t>(r)] != r) r = quiet.scratch[static_cast<size_t>(r)];
    ++size[static_cast<size_t>(r)];
  }
  int64_t pairs = 0;
  for (int64_t s : size) pairs += s * s;
  quiet.images.bound = std::min(pairs, quiet.images_bound);
}

// Seeks the ways back of the waiting images and stops deferring: YES when all of
// them map back onto the candidate, NO when one does not, or a stop code.
// The latest images first: a way back from an image often passes the images found
// after it (round a cycle of a permutation, say), which are then known to map back.
int32_t flush_deferred(QuietSubtrace& quiet, int32_t n) {
  quiet.deferring = false;
  for (size_t i = quiet.deferred.size(); i >= 3;) {
    i -= 3;
    const int32_t pair[2] = {quiet.deferred[i], quiet.deferred[i + 1]};
    const bool tested = quiet.deferred[i + 2] != 0;
    const uint64_t key = quiet_key(quiet.back, pair);
    if (((quiet.good[key >> 6] >> (key & 63)) & 1) != 0) continue;
    if (refuted(quiet, key)) return NO;
    const int32_t verdict = maps_back(quiet, pair[0], pair[1], n, tested);
    if (verdict != YES) return verdict;
    quiet.good[key >> 6] |= uint64_t{1} << (key & 63);
    quiet.good_keys.push_back(key);
  }
  quiet.deferred.clear();
  return YES;
}

// While deferring: tests the congruence of the image (x, y) first. STOPPED when
// it misses the candidate; SUCCESS when the image waits; NO when deferring ends
// here, the image then to be checked at once.
int32_t defer_image(QuietSubtrace& quiet, const QuietClosure& closure, int32_t x, int32_t y) {
  if (closure.count > quiet.defer_limit) return NO;
  int32_t holds = 0;
  if (quiet.congruence_budget > 0) {
    holds = generates_pair_within(*quiet.algebra, x, y, quiet.first, quiet.second, quiet.scratch,
                                  quiet.congruence_budget);
    if (holds == NO) {
      keep_separator(quiet, quiet.scratch);
      return STATUS_STOPPED_EARLY;
    }
  }
  // Without operations of arity 2 or more a closure costs no more than its size,
  // so its images may all wait, tested or not.
  if (holds != YES && !quiet.unary) return NO;
  quiet.deferred.insert(quiet.deferred.end(), {x, y, holds == YES ? 1 : 0});
  return STATUS_SUCCESS;
}

int32_t images_visitor(const QuietClosure& closure, int32_t index, void* user_data) {
  QuietSubtrace& quiet = *static_cast<QuietSubtrace*>(user_data);
  if (!quiet.images_bounded && closure.count > quiet.congruence_test_after) {
    quiet.images_bounded = true;  // by now the closure has cost more than the congruence
    bound_images(quiet, quiet.first, quiet.second);
  }
  const int32_t* t = closure.tuples.data() + 2 * static_cast<size_t>(index);
  const int32_t x = t[0];
  const int32_t y = t[1];
  if (x == quiet.second && y == quiet.first) quiet.negation = YES;
  if (quiet.alpha[x] == quiet.alpha[y]) return STATUS_SUCCESS;
  const uint64_t key = quiet_key(closure, t);
  if (((quiet.not_subtraces[key >> 6] >> (key & 63)) & 1) != 0) return STATUS_STOPPED_EARLY;
  if (refuted(quiet, key)) return STATUS_STOPPED_EARLY;
  if (separated(quiet, x, y)) return STATUS_STOPPED_EARLY;
  if (quiet.deferring) {
    const int32_t waits = defer_image(quiet, closure, x, y);
    if (waits != NO) return waits;
    const int32_t rest = flush_deferred(quiet, closure.base);
    if (rest == NO) return STATUS_STOPPED_EARLY;
    if (rest != YES) return rest;
  }
  int32_t verdict = maps_back(quiet, x, y, closure.base);
  if (verdict == NO) return STATUS_STOPPED_EARLY;
  if (verdict != YES) return verdict;
  quiet.good[key >> 6] |= uint64_t{1} << (key & 63);
  quiet.good_keys.push_back(key);
  return STATUS_SUCCESS;
}

// The closures kept for the algebra of the labelling that runs on this thread.
thread_local ClosureMemory* t_memory = nullptr;

void prepare_quiet_subtrace(QuietSubtrace& quiet, const Algebra& algebra, const int32_t* alpha,
                            const Partition& beta) {
  if (t_memory != nullptr && t_memory->algebra == &algebra) {
    quiet.memory = t_memory;
    quiet.refuters = &t_memory->closures;
  }
  const int32_t n = algebra.size;
  const int64_t limit = engine_capacity(n, 2);
  prepare_quiet_closure(quiet.images, n, 2, algebra.operations, limit);
  prepare_quiet_closure(quiet.back, n, 2, algebra.operations, limit);
  if (is_compatible(algebra, beta.entries)) {
    // Every image of a pair in the congruence beta stays in beta: a closure that
    // holds all pairs of beta is complete.
    std::vector<int64_t> block_size(static_cast<size_t>(n), 0);
    for (int32_t x = 0; x < n; ++x)
      ++block_size[static_cast<size_t>(beta.entries[static_cast<size_t>(x)])];
    int64_t pairs = 0;
    for (int64_t size : block_size) pairs += size * size;
    quiet.images.bound = pairs;
    quiet.back.bound = pairs;
  }
  quiet.images_bound = quiet.images.bound;
  quiet.good.assign((static_cast<size_t>(n) * static_cast<size_t>(n) + 63) / 64, 0);
  quiet.not_subtraces.assign(quiet.good.size(), 0);
  quiet.alpha = alpha;
  quiet.algebra = &algebra;
  double congruence_cost = 0;
  for (const Operation& op : algebra.operations)
    congruence_cost += static_cast<double>(op.arity) * static_cast<double>(op.table.size());
  quiet.congruence_test_after =
      std::max(kCongruenceTestAfter, static_cast<int32_t>(std::sqrt(congruence_cost)));
  quiet.congruence_cost = static_cast<int64_t>(congruence_cost);
  quiet.unary = true;
  for (const Operation& op : algebra.operations) quiet.unary = quiet.unary && op.arity <= 1;
  quiet.defer_limit = quiet.unary ? INT32_MAX : std::max(4096, 16 * n);
}

// The complete image closure of the subtrace last found on this thread, for the
// table bound that follows it (binary_tables_fit).
struct LastImages {
  const Algebra* algebra = nullptr;
  uint64_t fingerprint = 0;  // of the tables, so that another algebra at that address differs
  int32_t first = -1;
  int32_t second = -1;
  std::vector<int32_t> tuples;
};
thread_local LastImages t_last_images;

uint64_t fingerprint_of(const Algebra& algebra) {
  uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(algebra.size);
  for (const Operation& op : algebra.operations) {
    h = (h ^ static_cast<uint64_t>(op.arity)) * 1099511628211ull;
    for (int32_t value : op.table) h = (h ^ static_cast<uint32_t>(value)) * 1099511628211ull;
  }
  return h;
}

void keep_images(const QuietSubtrace& quiet, int32_t a, int32_t b) {
  t_last_images.algebra = quiet.algebra;
  t_last_images.fingerprint = fingerprint_of(*quiet.algebra);
  t_last_images.first = a;
  t_last_images.second = b;
  t_last_images.tuples.assign(quiet.images.tuples.begin(),
                              quiet.images.tuples.begin() + 2 * quiet.images.count);
}

// check_subtrace with silent closures; QUIET_FULL when a run outgrew the engine's
// capacity (the logged form then reports it).
int32_t check_subtrace_quiet(QuietSubtrace& quiet, int32_t a, int32_t b, int32_t n,
                             int32_t& negation) {
  for (uint64_t key : quiet.good_keys) quiet.good[key >> 6] &= ~(uint64_t{1} << (key & 63));
  quiet.good_keys.clear();
  const int32_t pair[2] = {a, b};
  const uint64_t key = quiet_key(quiet.images, pair);
  quiet.good[key >> 6] |= uint64_t{1} << (key & 63);
  quiet.good_keys.push_back(key);
  quiet.first = a;
  quiet.second = b;
  quiet.negation = NO;
  quiet.missing.clear();
  quiet.deferred.clear();
  quiet.deferring = true;
  quiet.congruence_budget = 32 * quiet.congruence_cost;
  for (size_t r = 0; r < quiet.refuters->size(); ++r) {
    if ((((*quiet.refuters)[r][key >> 6] >> (key & 63)) & 1) == 0) quiet.missing.push_back(r);
  }
  clear_quiet_closure(quiet.images);
  quiet.images.bound = quiet.images_bound;
  quiet.images_bounded = false;
  for (int32_t c = 0; c < n; ++c) {
    const int32_t constant[2] = {c, c};
    add_quiet_generator(quiet.images, constant);
  }
  quiet.images.closed_prefix = n;
  add_quiet_generator(quiet.images, pair);
  int32_t rc = run_quiet_closure(quiet.images, images_visitor, &quiet);
  if (rc == STATUS_SUCCESS && quiet.deferring) {
    rc = flush_deferred(quiet, n);
    rc = rc == YES ? STATUS_SUCCESS : rc == NO ? STATUS_STOPPED_EARLY : rc;
  }
  if (rc == STATUS_SUCCESS) {
    negation = quiet.negation;
    keep_images(quiet, a, b);
    return YES;
  }
  if (rc == STATUS_STOPPED_EARLY) {
    // The candidate and every image that maps back onto it are no subtraces.
    for (uint64_t good : quiet.good_keys)
      quiet.not_subtraces[good >> 6] |= uint64_t{1} << (good & 63);
    return NO;
  }
  return rc;
}

bool is_candidate(const Partition& alpha, const Partition& beta, int32_t a, int32_t b) {
  return beta.entries[static_cast<size_t>(a)] == beta.entries[static_cast<size_t>(b)] &&
         alpha.entries[static_cast<size_t>(a)] != alpha.entries[static_cast<size_t>(b)];
}

// One candidate of find_subtrace, quietly when possible.
int32_t check_candidate(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                        int32_t a, int32_t b, int32_t& negation, QuietSubtrace* quiet) {
  if (quiet == nullptr || !is_candidate(alpha, beta, a, b)) {
    return check_subtrace(algebra, alpha, beta, a, b, negation);
  }
  int32_t rc = check_subtrace_quiet(*quiet, a, b, algebra.size, negation);
  if (rc == QUIET_FULL) return check_subtrace(algebra, alpha, beta, a, b, negation);
  return rc;
}

}  // namespace

ClosureMemoryScope::ClosureMemoryScope(const Algebra& algebra) : saved(t_memory) {
  memory.algebra = &algebra;
  t_memory = &memory;
}

ClosureMemoryScope::~ClosureMemoryScope() { t_memory = saved; }

int32_t quiet_subtrace(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                       int32_t& first, int32_t& second, int32_t& negation) {
  t_last_images = LastImages();
  if (!logged_closures_fit(algebra, beta, 2)) return NO;
  QuietSubtrace quiet;
  prepare_quiet_subtrace(quiet, algebra, alpha.entries.data(), beta);
  const int32_t n = algebra.size;
  for (int32_t a = 0; a < n; ++a) {
    for (int32_t b = a + 1; b < n; ++b) {
      if (!is_candidate(alpha, beta, a, b)) continue;
      int32_t found = NO;
      const int32_t rc = check_subtrace_quiet(quiet, a, b, n, found);
      if (rc == YES) {
        first = a;
        second = b;
        negation = found;
        return YES;
      }
      // QUIET_FULL or a stop: only the logged search can tell what happens next.
      if (rc != NO || stop_requested()) return NO;
    }
  }
  return NO;
}

bool no_subtrace_among(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                       const std::vector<int32_t>& pairs) {
  if (pairs.empty()) return true;
  if (!logged_closures_fit(algebra, beta, 2)) return false;
  QuietSubtrace quiet;
  prepare_quiet_subtrace(quiet, algebra, alpha.entries.data(), beta);
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const int32_t a = pairs[i];
    const int32_t b = pairs[i + 1];
    if (!is_candidate(alpha, beta, a, b)) continue;
    int32_t negation = NO;
    if (check_subtrace_quiet(quiet, a, b, algebra.size, negation) != NO) return false;
    if (stop_requested()) return false;
  }
  return true;
}

void write_term_line(const ClosureContext& context) {
  if (result_class_flags() == 0) return;
  std::string text;
  if (write_term(*context.vectors, *context.structures, context.element, text) == STATUS_SUCCESS) {
    msg_output_more("%s", text.c_str());
  }
}

bool deeper_lines_hidden() { return log_class_flags() == 0 && result_class_flags() == 0; }

bool logged_closures_fit(const Algebra& algebra, const Partition& beta, int32_t k) {
  const int32_t n = algebra.size;
  auto power = [k](int64_t base) {
    int64_t p = 1;
    for (int32_t j = 0; j < k; ++j) p *= base;
    return p;
  };
  if (power(n) <= MAX_VECTORS) return true;
  // A closure from tuples inside one block of a congruence stays inside the
  // blocks' k-th powers.
  if (!is_compatible(algebra, beta.entries)) return false;
  std::vector<int64_t> block_size(static_cast<size_t>(n), 0);
  for (int32_t x = 0; x < n; ++x) {
    ++block_size[static_cast<size_t>(beta.entries[static_cast<size_t>(x)])];
  }
  int64_t total = 0;
  for (int64_t size : block_size) total += power(size);
  return total <= MAX_VECTORS;
}

namespace {

int32_t no_visit(const QuietClosure&, int32_t, void*) { return STATUS_SUCCESS; }

}  // namespace

bool binary_tables_fit(const Algebra& algebra, int32_t a, int32_t b) {
  const int32_t n = algebra.size;
  if (static_cast<int64_t>(n) * n > MAX_VECTORS) return false;
  QuietClosure images;
  LastImages last;
  std::swap(last, t_last_images);  // used once, by the table bound after its search
  if (last.algebra == &algebra && last.first == a && last.second == b &&
      last.fingerprint == fingerprint_of(algebra)) {
    images.tuples = std::move(last.tuples);
    images.count = static_cast<int32_t>(images.tuples.size() / 2);
  } else {
    prepare_quiet_closure(images, n, 2, algebra.operations, engine_capacity(n, 2));
    seed_images(images, n, a, b);
    if (run_quiet_closure(images, no_visit, nullptr) != STATUS_SUCCESS) return false;
  }
  // Row w of `from` holds the x with (w, x) in I, row z of `to` the x with (x, z).
  const size_t words = (static_cast<size_t>(n) + 63) / 64;
  std::vector<uint64_t> from(static_cast<size_t>(n) * words, 0);
  std::vector<uint64_t> to(static_cast<size_t>(n) * words, 0);
  for (int32_t i = 0; i < images.count; ++i) {
    const int32_t* t = images.tuples.data() + 2 * static_cast<size_t>(i);
    from[static_cast<size_t>(t[0]) * words + (static_cast<size_t>(t[1]) >> 6)] |=
        uint64_t{1} << (t[1] & 63);
    to[static_cast<size_t>(t[1]) * words + (static_cast<size_t>(t[0]) >> 6)] |=
        uint64_t{1} << (t[0] & 63);
  }
  // A table (w, x, y, z) = (p(a,a), p(a,b), p(b,a), p(b,b)) has (w, z) in I and x, y
  // both among the x with (w, x) and (x, z) in I.
  int64_t bound = 0;
  for (int32_t i = 0; i < images.count; ++i) {
    const int32_t* t = images.tuples.data() + 2 * static_cast<size_t>(i);
    const uint64_t* f = from.data() + static_cast<size_t>(t[0]) * words;
    const uint64_t* g = to.data() + static_cast<size_t>(t[1]) * words;
    int64_t middle = 0;
    for (size_t w = 0; w < words; ++w) middle += __builtin_popcountll(f[w] & g[w]);
    bound += middle * middle;
    if (bound > MAX_VECTORS) return false;
  }
  return true;
}

int32_t is_polynomial_image(const Algebra& algebra, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (a == b || (a == c && b == d)) return YES;
  VectorList list;
  StatusCode rc = STATUS_FAILURE;
  try {
    rc = pair_generators(c, d, algebra.size, list);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to check polynomial images.");
  }
  if (rc != STATUS_SUCCESS) {
    release_vectors(list);
    return STATUS_FAILURE;
  }
  ImageProbe probe;
  probe.first = a;
  probe.second = b;
  rc = generate_subpower(algebra, list, nullptr, image_callback, &probe);
  release_vectors(list);
  if (rc == STATUS_STOPPED_EARLY) {
    msg_output("(%d, %d) is an image of (%d, %d).", a, b, c, d);
    return YES;
  }
  if (rc == STATUS_SUCCESS) {
    msg_output("(%d, %d) is not an image of (%d, %d).", a, b, c, d);
    return NO;
  }
  return rc == STATUS_INTERRUPTED ? STATUS_INTERRUPTED : STATUS_FAILURE;
}

int32_t check_subtrace(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                       int32_t a, int32_t b, int32_t& negation) {
  if (!is_candidate(alpha, beta, a, b)) return NO;
  try {
    return check_subtrace_logged(algebra, alpha.entries.data(), a, b, negation);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to check subtrace.");
    return STATUS_FAILURE;
  }
}

StatusCode find_subtrace(const Algebra& algebra, const Partition& alpha, const Partition& beta,
                         int32_t& first, int32_t& second, int32_t& negation) {
  msg_begin("Looking for an <alpha,beta>-subtrace.");
  const time_t start = progress_clock();
  time_t last_report = start;
  const int32_t n = algebra.size;
  const double total = 0.5 * static_cast<double>(n) * static_cast<double>(n - 1);
  double examined = 0;
  QuietSubtrace quiet_state;
  QuietSubtrace* quiet = nullptr;
  t_last_images = LastImages();
  try {
    if (deeper_lines_hidden() && logged_closures_fit(algebra, beta, 2)) {
      prepare_quiet_subtrace(quiet_state, algebra, alpha.entries.data(), beta);
      quiet = &quiet_state;
    }
    for (int32_t a = 0; a < n; ++a) {
      for (int32_t b = a + 1; b < n; ++b) {
        int32_t found = NO;
        int32_t rc = check_candidate(algebra, alpha, beta, a, b, found, quiet);
        if (rc == YES) {
          first = a;
          second = b;
          negation = found;
          msg_output("(%d, %d) is an <alpha,beta>-subtrace.", a, b);
          msg_end("End of looking for an <alpha,beta>-subtrace.");
          return STATUS_SUCCESS;
        }
        if (rc != NO) return rc;
        if (stop_requested()) return STATUS_INTERRUPTED;
        examined += 1;
        report_progress(start, last_report, total > 0 ? examined / total : 0.0,
                        "Subtrace checker.");
      }
    }
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to check subtrace.");
    return STATUS_FAILURE;
  }
  msg_error("No subtrace found, is <alpha,beta> tame?");
  return STATUS_FAILURE;
}
