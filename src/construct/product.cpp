// Algebras on a list of vectors of a product of similar algebras: the operations act
// coordinate by coordinate, and each value vector is numbered by its first place in
// the list.
//
// The tuples of a table are visited like an odometer with the first position
// fastest, which is the table index order; the index into every component table is
// kept up to date as the tuple moves, and the value vector is found through a hash
// index of the list built once for all operations.
#include <new>

#include "construct/construct.h"

namespace {

constexpr const char* NO_COMPONENT_MESSAGE = "A product needs at least one component.";

// The number of product vectors when it lies in [1, MAX_VECTORS] with every
// running product in range, else -1 (the enumeration then reports the failure).
int64_t product_count(const std::vector<int32_t>& sizes) {
  int64_t count = 1;
  for (int32_t s : sizes) {
    count *= s;
    if (count < 1 || count > MAX_VECTORS) return -1;
  }
  return count;
}

// Reports dissimilar components and drops what was built; always -2.
StatusCode refuse_dissimilar(Algebra& result) {
  msg_error("Algebras must be similar to form product.");
  release_operations(result);
  return STATUS_FAILURE;
}

// -1 when every component has an operation at `position` with the arity of
// component 0's; -2 after reporting otherwise.
StatusCode check_similar_at(const std::vector<Algebra>& components, size_t position,
                            Algebra& result) {
  int32_t arity = components[0].operations[position].arity;
  for (size_t i = 1; i < components.size(); ++i) {
    const std::vector<Operation>& ops = components[i].operations;
    if (position >= ops.size() || ops[position].arity != arity) return refuse_dissimilar(result);
  }
  return STATUS_SUCCESS;
}

// The odometer walk over the tuples of one product table. For coordinate i,
// `component_index[i]` is the index into component i's table of the current tuple.
struct ProductWalk {
  int32_t n = 0;      // elements of the product
  int32_t arity = 0;
  int32_t k = 0;      // coordinates
  const VectorList* universe = nullptr;
  std::vector<int32_t> tuple;            // arity element numbers
  std::vector<int64_t> powers;           // k * arity: size_i^w at [i * arity + w]
  std::vector<int64_t> component_index;  // k entries
};

// Moves the tuple one step (first position fastest); false once it has wrapped.
bool advance(ProductWalk& walk) {
  for (int32_t w = 0; w < walk.arity; ++w) {
    int32_t from = walk.tuple[static_cast<size_t>(w)];
    int32_t to = from + 1 < walk.n ? from + 1 : 0;
    walk.tuple[static_cast<size_t>(w)] = to;
    const int32_t* old_vector = vector_at(*walk.universe, from);
    const int32_t* new_vector = vector_at(*walk.universe, to);
    for (int32_t i = 0; i < walk.k; ++i) {
      walk.component_index[static_cast<size_t>(i)] +=
          static_cast<int64_t>(new_vector[i] - old_vector[i]) *
          walk.powers[static_cast<size_t>(i) * static_cast<size_t>(walk.arity) +
                      static_cast<size_t>(w)];
    }
    if (to != 0) return true;
  }
  return false;
}

// Starts the walk at the tuple (0, ..., 0).
void start_walk(ProductWalk& walk, const int32_t* sizes) {
  const int32_t* zero = vector_at(*walk.universe, 0);
  for (int32_t i = 0; i < walk.k; ++i) {
    int64_t power = 1;
    int64_t index = 0;
    for (int32_t w = 0; w < walk.arity; ++w) {
      walk.powers[static_cast<size_t>(i) * static_cast<size_t>(walk.arity) +
                  static_cast<size_t>(w)] = power;
      index += zero[i] * power;
      power *= sizes[i];
    }
    walk.component_index[static_cast<size_t>(i)] = index;
  }
}

}  // namespace

StatusCode product_operation_table(const int32_t* sizes, const Operation* const* operations,
                                   const VectorList& universe, const UniverseIndex& index,
                                   std::vector<int32_t>& table) {
  table.clear();
  const int32_t arity = operations[0]->arity;
  const int32_t values = bounded_power(universe.count, arity);
  if (values == -1) {
    msg_error("(Algebra size)^(arity) too big.");
    return STATUS_FAILURE;
  }
  try {
    table.resize(static_cast<size_t>(values));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store function in product.");
    return STATUS_FAILURE;
  }
  ProductWalk walk;
  std::vector<int32_t> scratch;
  try {
    walk.n = universe.count;
    walk.arity = arity;
    walk.k = universe.length;
    walk.universe = &universe;
    walk.tuple.assign(static_cast<size_t>(arity), 0);
    walk.powers.assign(static_cast<size_t>(walk.k) * static_cast<size_t>(arity), 0);
    walk.component_index.assign(static_cast<size_t>(walk.k), 0);
    scratch.resize(static_cast<size_t>(walk.k));
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to compute function in product.");
    std::vector<int32_t>().swap(table);
    return STATUS_FAILURE;
  }
  start_walk(walk, sizes);
  // A table of 10,000,000 entries over a product of many components takes seconds,
  // so the stop flag is tested along it.
  StopClock clock;
  for (int32_t entry = 0; entry < values; ++entry) {
    if (clock.advance(walk.k)) {
      std::vector<int32_t>().swap(table);
      return STATUS_INTERRUPTED;
    }
    for (int32_t i = 0; i < walk.k; ++i) {
      scratch[static_cast<size_t>(i)] =
          operations[i]->table[static_cast<size_t>(walk.component_index[static_cast<size_t>(i)])];
    }
    int32_t found = lookup_in_universe(index, universe, scratch.data());
    if (found == NOT_FOUND) {
      msg_error("The given set of vectors is not a subuniverse.");
      std::vector<int32_t>().swap(table);
      return STATUS_FAILURE;
    }
    table[static_cast<size_t>(entry)] = found;
    advance(walk);
  }
  return STATUS_SUCCESS;
}

StatusCode build_product_algebra(const std::vector<Algebra>& components, VectorList& universe,
                                 Algebra& result) {
  if (components.empty()) {
    msg_error("%s", NO_COMPONENT_MESSAGE);
    return STATUS_FAILURE;
  }
  std::vector<int32_t> sizes;
  try {
    sizes.resize(components.size());
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store product sizes.");
    return STATUS_FAILURE;
  }
  for (size_t i = 0; i < components.size(); ++i) sizes[i] = components[i].size;

  int32_t n = universe.count;
  if (universe.count == 0) {
    // A product that is too big for an algebra is refused without enumerating it.
    int64_t count = product_count(sizes);
    if (count > MAX_SET_SIZE) {
      n = static_cast<int32_t>(count);
    } else {
      if (enumerate_product(universe, sizes.data()) != STATUS_SUCCESS) return STATUS_FAILURE;
      n = universe.count;
    }
  }
  std::vector<const Operation*> cursor;
  try {
    cursor.resize(components.size());
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store operation pointers.");
    return STATUS_FAILURE;
  }
  result.size = n;
  if (n > MAX_SET_SIZE) {
    msg_error("Illegal size %d of product (should be in [%d, %d]).", n, 0, MAX_SET_SIZE);
    return STATUS_FAILURE;
  }

  UniverseIndex index;
  const StatusCode indexed = build_universe_index(universe, index, nullptr);
  if (indexed == STATUS_INTERRUPTED) return indexed;
  if (indexed != STATUS_SUCCESS) index = UniverseIndex();
  for (size_t position = 0;; ++position) {
    if (position >= components[0].operations.size()) {
      for (size_t i = 1; i < components.size(); ++i) {
        if (position < components[i].operations.size()) return refuse_dissimilar(result);
      }
      return STATUS_SUCCESS;
    }
    if (check_similar_at(components, position, result) != STATUS_SUCCESS) return STATUS_FAILURE;
    for (size_t i = 0; i < components.size(); ++i) {
      cursor[i] = &components[i].operations[position];
    }
    Operation operation;
    operation.arity = cursor[0]->arity;
    StatusCode rc = product_operation_table(sizes.data(), cursor.data(), universe, index,
                                            operation.table);
    if (rc != STATUS_SUCCESS) {
      release_operations(result);
      return rc;
    }
    try {
      result.operations.push_back(std::move(operation));
    } catch (const std::bad_alloc&) {
      msg_error("Not enough memory to store function in product.");
      release_operations(result);
      return STATUS_FAILURE;
    }
  }
}
