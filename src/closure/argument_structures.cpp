// The derivation records of a closure run: one record per vector, telling which
// operation made it from which earlier vectors. The argument indices of all records
// share one array, so adding a record costs no allocation of its own.
#include <new>

#include "closure/closure.h"
#include "closure/vector_index.h"

StatusCode append_argument_structure(ArgumentStructureList& list, int32_t operation,
                                     int32_t arity, const int32_t* arguments,
                                     int32_t element) {
  if (list.count + 1 >= MAX_VECTORS + 1) {
    msg_error("Illegal number %d of structures (should be in [%d, %d]).", list.count + 1, 0,
              MAX_VECTORS);
    return STATUS_FAILURE;
  }
  const size_t first = list.arguments.size();
  if (arguments != nullptr && arity > 0) {
    try {
      closure_index::reserve_more(list.arguments, static_cast<size_t>(arity));
      list.arguments.insert(list.arguments.end(), arguments, arguments + arity);
    } catch (const std::bad_alloc&) {
      msg_error("Not enough memory to store arguments.");
      return STATUS_FAILURE;
    }
  }
  ArgumentStructure record;
  record.element = element;
  record.first_argument = static_cast<uint32_t>(first);
  record.is_generator = arguments == nullptr;
  if (!record.is_generator) {
    record.operation = operation;
    record.arity = arity;
  }
  try {
    closure_index::reserve_more(list.records, 1);
    list.records.push_back(record);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to add argument structure.");
    list.arguments.resize(first);
    return STATUS_FAILURE;
  }
  ++list.count;
  return STATUS_SUCCESS;
}

void release_argument_structures(ArgumentStructureList& list) {
  list.count = 0;
  std::vector<ArgumentStructure>().swap(list.records);
  std::vector<int32_t>().swap(list.arguments);
}
