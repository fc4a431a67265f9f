// The two normal forms of a partition computed straight from their definitions,
// as references for the fast helpers and the file readers and writers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace brute_forms {

// Least-element form: each entry replaced by the first place holding its label.
inline std::vector<int32_t> least_elements(const std::vector<int32_t>& labels) {
  std::vector<int32_t> out(labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    size_t j = 0;
    while (labels[j] != labels[i]) ++j;
    out[i] = static_cast<int32_t>(j);
  }
  return out;
}

// Block-number form: the blocks numbered 0, 1, ... in the order they first occur.
inline std::vector<int32_t> block_numbers(const std::vector<int32_t>& labels) {
  std::map<int32_t, int32_t> number;
  std::vector<int32_t> out;
  for (int32_t label : labels) {
    if (number.count(label) == 0) {
      int32_t next = static_cast<int32_t>(number.size());
      number[label] = next;
    }
    out.push_back(number[label]);
  }
  return out;
}

}  // namespace brute_forms
