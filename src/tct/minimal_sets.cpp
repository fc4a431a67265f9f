// Minimal sets of a quotient <alpha,beta> and the command \compute_min_sets.
//
// Descent: the polynomials restricted to the current set U are the closure in
// A^|U| of the constants and U itself. A restriction that is not one-to-one on U
// while its composite with the earlier choices still separates a beta-pair modulo
// alpha shrinks U to its image; the position map remembers, for every x of A,
// where the composite sends x inside U. When no restriction shrinks U, U is
// minimal and every image of U of the same size that still separates a beta-pair
// of U modulo alpha is listed.
#include <new>

#include "tct/tct.h"
#include "tct/tct_internal.h"

namespace {

// What the descent callback needs about the quotient and the current composite.
struct MinimalSetSearch {
  const int32_t* alpha = nullptr;
  const int32_t* beta = nullptr;
  std::vector<int32_t> found;          // the restriction that ended the pass, or empty
  int32_t size = 0;                    // n
  const int32_t* positions = nullptr;  // x -> position of e(x) in U
  std::vector<int32_t> seen;           // per beta-class: alpha value met first, or -1
  std::vector<int32_t> value_mark;     // per element: last tuple that used it
  int32_t tuple_number = 0;
};

// True when two entries of t[0..k-1] are equal.
bool has_repeated_entry(MinimalSetSearch& search, const int32_t* t, int32_t k) {
  const int32_t stamp = ++search.tuple_number;
  for (int32_t j = 0; j < k; ++j) {
    int32_t& mark = search.value_mark[static_cast<size_t>(t[j])];
    if (mark == stamp) return true;
    mark = stamp;
  }
  return false;
}

// True when some x, y of A in one beta-block have t[pos x], t[pos y] in different
// alpha-blocks: some beta-block meets two alpha-values.
bool separates_beta_pair(MinimalSetSearch& search, const int32_t* t) {
  bool separated = false;
  for (int32_t x = 0; x < search.size && !separated; ++x) {
    int32_t value = search.alpha[t[search.positions[x]]];
    int32_t& first = search.seen[static_cast<size_t>(search.beta[x])];
    if (first < 0) {
      first = value;
    } else if (first != value) {
      separated = true;
    }
  }
  for (int32_t x = 0; x < search.size; ++x) search.seen[static_cast<size_t>(search.beta[x])] = -1;
  return separated;
}

int32_t descent_callback(const ClosureContext& context, void* user_data) {
  MinimalSetSearch& search = *static_cast<MinimalSetSearch*>(user_data);
  if (context.structures->records[static_cast<size_t>(context.element)].is_generator) {
    return STATUS_SUCCESS;
  }
  const int32_t k = context.vectors->length;
  const int32_t* t = vector_at(*context.vectors, context.element);
  if (!has_repeated_entry(search, t, k)) return STATUS_SUCCESS;
  if (!separates_beta_pair(search, t)) return STATUS_SUCCESS;
  search.found.assign(t, t + k);
  return STATUS_STOPPED_EARLY;
}

// The restriction list of one pass: the constants of length k, then U itself.
StatusCode build_restrictions(int32_t n, const std::vector<int32_t>& U, VectorList& list) {
  list.count = 0;
  list.length = static_cast<int32_t>(U.size());
  list.data.clear();
  if (add_constant_vectors(list, n) != STATUS_SUCCESS) return STATUS_FAILURE;
  if (add_unique_vector(U.data(), list) == STATUS_FAILURE) return STATUS_FAILURE;
  return STATUS_SUCCESS;
}

// Moves U to the image of `t` and updates the position map through `lookup`.
void shrink_to_image(const std::vector<int32_t>& t, std::vector<int32_t>& U,
                     std::vector<int32_t>& positions, std::vector<int32_t>& lookup) {
  const int32_t k = vector_image(static_cast<int32_t>(t.size()), t.data(), U.data());
  U.resize(static_cast<size_t>(k));
  for (int32_t j = 0; j < k; ++j) lookup[static_cast<size_t>(U[static_cast<size_t>(j)])] = j;
  for (int32_t& p : positions) p = lookup[static_cast<size_t>(t[static_cast<size_t>(p)])];
}

// The descent; on -1 `U` is minimal and `restrictions` is its last pass.
StatusCode descend(const Algebra& algebra, MinimalSetSearch& search, std::vector<int32_t>& U,
                   std::vector<int32_t>& positions, std::vector<int32_t>& lookup,
                   VectorList& restrictions) {
  for (;;) {
    if (build_restrictions(algebra.size, U, restrictions) != STATUS_SUCCESS) {
      return STATUS_FAILURE;
    }
    search.found.clear();
    StatusCode rc = generate_subpower(algebra, restrictions, nullptr, descent_callback, &search);
    if (rc != STATUS_STOPPED_EARLY) return rc;
    shrink_to_image(search.found, U, positions, lookup);
    msg_output("Smaller set found: ");
    print_set(static_cast<int32_t>(U.size()), U.data());
    release_vectors(restrictions);
  }
}

}  // namespace

int32_t vector_image(int32_t k, const int32_t* values, int32_t* out) {
  if (k <= 0) return 0;
  int32_t last = values[0];
  for (int32_t j = 1; j < k; ++j) {
    if (values[j] < last) last = values[j];
  }
  int32_t count = 0;
  out[count++] = last;
  for (;;) {
    bool any = false;
    int32_t next = 0;
    for (int32_t j = 0; j < k; ++j) {
      if (values[j] > last && (!any || values[j] < next)) {
        next = values[j];
        any = true;
      }
    }
    if (!any) return count;
    out[count++] = next;
    last = next;
  }
}

StatusCode list_minimal_sets(const VectorList& restrictions, const std::vector<int32_t>& U,
                             const Partition& alpha, const Partition& beta, VectorList& result) {
  const int32_t k = static_cast<int32_t>(U.size());
  result.count = 0;
  result.length = k;
  result.data.clear();
  msg_output("Minimal sets (size=%d):", k);
  try {
    std::vector<int32_t> image(static_cast<size_t>(k));
    std::vector<int32_t> seen(static_cast<size_t>(beta.size), -1);
    for (int32_t r = 0; r < restrictions.count; ++r) {
      const int32_t* t = vector_at(restrictions, r);
      if (vector_image(k, t, image.data()) < k) continue;
      // Accept when two points of U in one beta-block go to different alpha-blocks.
      bool accepted = false;
      for (int32_t j = 0; j < k && !accepted; ++j) {
        int32_t& first =
            seen[static_cast<size_t>(beta.entries[static_cast<size_t>(U[static_cast<size_t>(j)])])];
        int32_t value = alpha.entries[static_cast<size_t>(t[j])];
        if (first < 0) {
          first = value;
        } else if (first != value) {
          accepted = true;
        }
      }
      for (int32_t j = 0; j < k; ++j) {
        seen[static_cast<size_t>(beta.entries[static_cast<size_t>(U[static_cast<size_t>(j)])])] =
            -1;
      }
      if (!accepted) continue;
      int32_t index = add_unique_vector(image.data(), result);
      if (index == STATUS_FAILURE) {
        release_vectors(result);
        result.count = 0;
        return STATUS_FAILURE;
      }
      if (index == NOT_FOUND) {
        msg_output_more("M%3d: ", result.count - 1);
        print_set(k, image.data());
      }
    }
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store minimal sets.");
    release_vectors(result);
    result.count = 0;
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

StatusCode compute_minimal_sets(const Algebra& algebra, const Partition& alpha,
                                const Partition& beta, VectorList& result) {
  msg_begin("Computing <alpha,beta>-minimal sets.");
  const int32_t n = algebra.size;
  MinimalSetSearch search;
  std::vector<int32_t> U;
  std::vector<int32_t> positions;
  std::vector<int32_t> lookup;
  try {
    U.resize(static_cast<size_t>(n));
    positions.resize(static_cast<size_t>(n));
    lookup.assign(static_cast<size_t>(n), 0);
    search.seen.assign(static_cast<size_t>(n), -1);
    search.value_mark.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to compute minimal sets.");
    return STATUS_FAILURE;
  }
  for (int32_t x = 0; x < n; ++x) {
    U[static_cast<size_t>(x)] = x;
    positions[static_cast<size_t>(x)] = x;
  }
  search.alpha = alpha.entries.data();
  search.beta = beta.entries.data();
  search.size = n;
  search.positions = positions.data();

  VectorList restrictions;
  StatusCode rc = STATUS_FAILURE;
  try {
    rc = descend(algebra, search, U, positions, lookup, restrictions);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to compute minimal sets.");
    rc = STATUS_FAILURE;
  }
  if (rc == STATUS_SUCCESS) rc = list_minimal_sets(restrictions, U, alpha, beta, result);
  release_vectors(restrictions);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of computing <alpha,beta>-minimal sets.");
  msg_output("This quotient has %d minimal set(s), they are of size %d.", result.count,
             static_cast<int32_t>(U.size()));
  return STATUS_SUCCESS;
}

namespace {

// Reads the four argument lines; on failure the reason and the help are written.
StatusCode read_min_set_arguments(FILE* parameter_file, Algebra& algebra, Partition& alpha,
                                  Partition& beta, char* output_name) {
  StatusCode rc =
      read_quotient_arguments(parameter_file, algebra, alpha, beta, help_compute_min_sets);
  if (rc != STATUS_SUCCESS) return rc;
  return read_argument_line(
      parameter_file, [&](const char* line) { return read_output_file_argument(line, output_name); },
      [] {
        help_compute_min_sets();
        help_vectorlist_file_format();
      });
}

}  // namespace

void help_compute_min_sets() {
  msg_help_title("HELP (\\compute_min_sets).");
  msg_help_text("Compute all <alpha,beta>-minimal sets");
  msg_help_text("(if <alpha,beta> is not tame, we may not get all).");
  help_arguments_item();
  msg_help_text("1: input algebra A.");
  msg_help_text("2: congruence `alpha'.");
  msg_help_text("3: congruence `beta'.");
  msg_help_text("4: resulting sets (in a vectorlist file).");
}

StatusCode command_compute_min_sets(FILE* parameter_file) {
  msg_begin("Computing minimal sets for a quotient.");
  Algebra algebra;
  Partition alpha;
  Partition beta;
  VectorList result;
  char output_name[OUTPUT_NAME_SIZE] = {0};
  StatusCode rc = read_min_set_arguments(parameter_file, algebra, alpha, beta, output_name);
  if (rc == STATUS_SUCCESS) rc = compute_minimal_sets(algebra, alpha, beta, result);
  if (rc == STATUS_SUCCESS) rc = write_vector_list(output_name, result);
  release_operations(algebra);
  alpha.entries.clear();
  beta.entries.clear();
  release_vectors(result);
  if (rc != STATUS_SUCCESS) return rc;
  msg_end("End of computing minimal sets.");
  return STATUS_SUCCESS;
}
