// Closure engine: generation of the subuniverse of A^k spanned by given vectors,
// with a record of how every vector was obtained and a callback for every
// generator and every new vector; the writer of terms that explain a vector; the
// command \generate_subalgebra; and, through quiet_closure.h, closures that keep
// only the set of tuples and write no lines.
//
// Vectors are numbered in the order in which they are found: the generators first,
// then every new vector, pass by pass in the odometer order of argument tuples.
// Every result file and term follows from this numbering.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "closure/quiet_closure.h"
#include "data/data.h"

// How vector `element` of a closure run was obtained: operation `operation` of
// arity `arity` applied to the vectors whose indices are its arguments. A
// generator's record has no arguments at all (`is_generator`; its operation and
// arity are 0 and mean nothing); a nullary operation's result has an empty
// argument list.
struct ArgumentStructure {
  int32_t operation = 0;
  int32_t arity = 0;
  int32_t element = 0;
  uint32_t first_argument = 0;  // offset into ArgumentStructureList::arguments
  bool is_generator = true;     // no argument array
};

// Record i describes vector i. The argument indices of all records are stored
// one after another in `arguments`, so a run allocates no memory per record.
// `count` always equals records.size().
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
// holds vector `element`), and the records of vectors 0 to `element` (exactly
// element + 1 records). The callback may read both lists but must not change them;
// it may run the engine again on lists of its own.
struct ClosureContext {
  const Algebra* algebra = nullptr;
  const VectorList* vectors = nullptr;
  const ArgumentStructureList* structures = nullptr;
  int32_t element = 0;
};

// -1 go on, -3 stop the run early, -21 a run nested in the callback saw the stop
// request (the engine then ends with -21 too), any other value: a failure already
// reported.
using ElementCallback = int32_t (*)(const ClosureContext& context, void* user_data);

// Generates the subuniverse of A^k spanned by the vectors of `vectors` (length k,
// entries in [0, n-1], `data` holding exactly count x k entries), appending every
// new vector in place: on return vectors 0..g-1 are the generators unchanged and
// the new vectors follow in the order found. `structures` may be null (the engine
// then keeps a list of its own for the callbacks and frees it); when given it is
// emptied first and filled with one record per vector. `callback` may be null; it
// is called once per generator and once per new vector, with `user_data`. The stop
// flag is read before every tuple.
// -1 the closure is complete; -3 a callback stopped the run (the term of its vector
// has been written); -21 interrupted by the stop request, here or in a run nested
// in a callback; -2 failure, reported (two equal generators among them; a
// callback's own failure value gives -2 without a further message). After -3, -21
// and -2 both lists keep everything found so far, record i describing vector i.
[[nodiscard]] StatusCode generate_subpower(const Algebra& algebra, VectorList& vectors,
                                           ArgumentStructureList* structures,
                                           ElementCallback callback, void* user_data);

// Where passes use threads: an operation's part of a pass runs on the pool's threads
// (thread_count() of them) when it has at least `smallest_part` tuples, in chunks
// of about `chunk_tuples` (clamped to 1 .. 2^30). The defaults, 2^18 and 2^15, keep short
// runs on one thread; tests lower them to share out small runs. Affects the speed
// only, never the output. Not to be called while a run is in progress.
void set_parallel_part_sizes(double smallest_part, int64_t chunk_tuples);

// The classic bucket of a vector, in [0, 8191]: the sum of v[i] * c[i mod 16]
// modulo 8192 with the sixteen four-digit groups of the digits of pi. The engine
// itself indexes with a stronger hash; this stays for callers that bucket vectors.
int32_t vector_hash(const int32_t* v, int32_t length);
// The largest arity (0 without operations), or -2 after reporting "Arity too big,
// impossible!" when it is 10 or more.
int32_t max_arity(const Algebra& algebra);
// Appends a record for vector `element`: `arguments` holds `arity` indices, or is
// null for a generator (whose operation and arity are then stored as 0). A nullary
// operation's record needs a non-null `arguments` with arity 0. -1, or -2
// after reporting (list full, or no memory); the list is unchanged on failure.
[[nodiscard]] StatusCode append_argument_structure(ArgumentStructureList& list,
                                                   int32_t operation, int32_t arity,
                                                   const int32_t* arguments, int32_t element);
// Frees every record and argument; the list holds nothing afterwards.
void release_argument_structures(ArgumentStructureList& list);
// Sum over the operations of count^arity (a nullary one counts 1); 0 when count <= 0.
double tuple_total(const Algebra& algebra, double count);

// The term that explains vector `index`: "V<index>=(<entries>)=" followed by the
// term built from f0, f1, ... and G(<entries>) for generators, expanded in full.
// The text is emptied first. -1 with the text, -2 after reporting, or -21 without
// a message when the stop flag was seen (a term expanded in full can be far longer
// than the run; the text may then hold a partial result). Works without
// recursion, so derivations of any depth are safe.
[[nodiscard]] StatusCode write_term(const VectorList& vectors,
                                    const ArgumentStructureList& structures, int32_t index,
                                    std::string& text);
// Appends the term of vector `index` (without the header) to `text`. -1, -21 (stop
// flag), or -2 after reporting.
[[nodiscard]] StatusCode write_subterm(const VectorList& vectors,
                                       const ArgumentStructureList& structures, int32_t index,
                                       std::string& text);

// Handler of \generate_subalgebra: reads an algebra file, a vector-list file and an
// output file from the next three parameter lines, generates the subpower and
// writes it. -1, or the failure code of the step that failed (already reported).
[[nodiscard]] StatusCode command_generate_subalgebra(FILE* parameter_file);
// Its help, help_generate_subalgebra, is declared in data/data.h: the vector-list
// writer shows it too when a file cannot be written.
