// The records of a closure run read back as plain values, for the closure tests
// to compare with the derivations a slow closure of their own finds.
#pragma once

#include <cstdint>
#include <vector>

#include "closure/closure.h"

namespace test_derivations {

// One derivation record as (operation, arguments), or (-1, {}) for a generator.
struct Derivation {
  int32_t operation;
  std::vector<int32_t> arguments;
  bool operator==(const Derivation&) const = default;
};

inline std::vector<Derivation> derivations_of(const ArgumentStructureList& list) {
  std::vector<Derivation> out;
  for (int32_t i = 0; i < list.count; ++i) {
    const ArgumentStructure& r = list.records[static_cast<size_t>(i)];
    if (r.is_generator) {
      out.push_back({-1, {}});
    } else {
      const int32_t* a = record_arguments(list, i);
      out.push_back({r.operation, std::vector<int32_t>(a, a + r.arity)});
    }
  }
  return out;
}

}  // namespace test_derivations
