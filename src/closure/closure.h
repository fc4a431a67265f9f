// Closure engine: generation of the subuniverse of A^k spanned by given vectors,
// with a record of how every vector was obtained and a callback for every
// generator and every new vector; the writer of terms that explain a vector; and
// the command \generate_subalgebra.
//
// Vectors are numbered in the order in which they are found: the generators first,
// then every new vector, pass by pass in the odometer order of argument tuples.
// Every result file and term follows from this numbering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/data.h"

// How vector `element` of a closure run was obtained: operation `operation` of
// arity `arity` applied to the vectors whose indices are its arguments. A
// generator's record has no arguments at all; a nullary operation's result has an
// empty argument list.
struct ArgumentStructure {
  int32_t operation = 0;
  int32_t arity = 0;
  int32_t element = 0;
  uint32_t first_argument = 0;  // offset into ArgumentStructureList::arguments
  bool is_generator = true;     // no argument array
};

// Record i describes vector i. The argument indices of all records are stored
// one after another in `arguments`.
struct ArgumentStructureList {
  int32_t count = 0;
  std::vector<ArgumentStructure> records;
  std::vector<int32_t> arguments;
};

// The argument indices of record i (arity entries), or null for a generator.
inline const int32_t* record_arguments(const ArgumentStructureList& list, int32_t i) {
  const ArgumentStructure& r = list.records[static_cast<size_t>(i)];
  if (r.is_generator) return nullptr;
  return list.arguments.data() + r.first_argument;
}

// What a callback receives: the run's algebra, the list being grown (it already
// holds vector `element`), and the records of vectors 0 to `element`.
struct ClosureContext {
  const Algebra* algebra = nullptr;
  const VectorList* vectors = nullptr;
  const ArgumentStructureList* structures = nullptr;
  int32_t element = 0;
};

// -1 go on, -3 stop the run early, any other value: a failure already reported.
using ElementCallback = int32_t (*)(const ClosureContext& context, void* user_data);

// Generates the subuniverse of A^k spanned by the vectors of `vectors` (length k),
// appending every new vector in place. `structures` may be null; when given it is
// set to empty first and filled with one record per vector. `callback` may be
// null. -1 complete; -3 a callback stopped the run; -21 interrupted; -2 failure
// (reported). After -3, -21 and -2 the lists keep what was found so far.
[[nodiscard]] StatusCode generate_subpower(const Algebra& algebra, VectorList& vectors,
                                           ArgumentStructureList* structures,
                                           ElementCallback callback, void* user_data);

// The bucket of a vector in [0, 8191].
int32_t vector_hash(const int32_t* v, int32_t length);
// The largest arity (0 without operations), or -2 after reporting when it is 10 or more.
int32_t max_arity(const Algebra& algebra);
// Appends a record; `arguments` null for a generator. -1, or -2 after reporting.
[[nodiscard]] StatusCode append_argument_structure(ArgumentStructureList& list,
                                                   int32_t operation, int32_t arity,
                                                   const int32_t* arguments, int32_t element);
void release_argument_structures(ArgumentStructureList& list);
// Sum over the operations of count^arity (a nullary one counts 1); 0 when count <= 0.
double tuple_total(const Algebra& algebra, double count);

// The term that explains vector `index`; -1 with the text, or -2 after reporting
// (the text may then hold a partial result).
[[nodiscard]] StatusCode write_term(const VectorList& vectors,
                                    const ArgumentStructureList& structures, int32_t index,
                                    std::string& text);
[[nodiscard]] StatusCode write_subterm(const VectorList& vectors,
                                       const ArgumentStructureList& structures, int32_t index,
                                       std::string& text);

[[nodiscard]] StatusCode command_generate_subalgebra(FILE* parameter_file);
