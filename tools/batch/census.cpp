// Censuses: every algebra on n elements with operations of given arities.
//
// A table is the sequence of all values of all operations, operation 0 first and
// each operation in file order (first argument fastest). Tables are numbered in
// lexicographic order of that sequence, the first value most significant, so
// table number t has the base-n digits of t as its values. Up to isomorphism a
// census keeps a table exactly when no permutation p of the elements maps it to a
// smaller one, the image being g(x1, ..., xr) = p(f(p^-1 x1, ..., p^-1 xr)).
#include <algorithm>
#include <numeric>

#include "batch.h"

namespace {

int64_t value_count(const CensusSpec& spec) {
  int64_t total = 0;
  for (int32_t r : spec.arities) {
    int64_t values = 1;
    for (int32_t k = 0; k < r; ++k) values *= spec.size;
    total += values;
  }
  return total;
}

// The value of the image table under `perm` (inverse `inverse`) at position k of
// operation `op` (arity `arity`, starting at `offset` in `values`).
int32_t image_value(const std::vector<int32_t>& values, size_t offset, int32_t arity, int32_t n,
                    int64_t k, const std::vector<int32_t>& perm,
                    const std::vector<int32_t>& inverse) {
  int64_t source = 0, weight = 1, rest = k;
  for (int32_t i = 0; i < arity; ++i) {
    source += weight * inverse[static_cast<size_t>(rest % n)];
    rest /= n;
    weight *= n;
  }
  return perm[static_cast<size_t>(values[offset + static_cast<size_t>(source)])];
}

// -1, 0 or 1 as the image of `values` under `perm` is smaller, equal or greater.
int compare_image(const CensusSpec& spec, const std::vector<int32_t>& values,
                  const std::vector<int32_t>& perm, const std::vector<int32_t>& inverse) {
  size_t offset = 0;
  int32_t n = spec.size;
  for (int32_t arity : spec.arities) {
    int64_t count = 1;
    for (int32_t i = 0; i < arity; ++i) count *= n;
    for (int64_t k = 0; k < count; ++k) {
      int32_t image = image_value(values, offset, arity, n, k, perm, inverse);
      int32_t own = values[offset + static_cast<size_t>(k)];
      if (image != own) return image < own ? -1 : 1;
    }
    offset += static_cast<size_t>(count);
  }
  return 0;
}

}  // namespace

int64_t census_count(const CensusSpec& spec) {
  int64_t values = value_count(spec);
  int64_t count = 1;
  for (int64_t k = 0; k < values; ++k) {
    count *= spec.size;
    if (count > kCensusLimit) return -1;
  }
  return count;
}

std::vector<int32_t> census_values(const CensusSpec& spec, uint64_t number) {
  std::vector<int32_t> values(static_cast<size_t>(value_count(spec)));
  for (size_t k = values.size(); k-- > 0;) {
    values[k] = static_cast<int32_t>(number % static_cast<uint64_t>(spec.size));
    number /= static_cast<uint64_t>(spec.size);
  }
  return values;
}

bool is_least_of_class(const CensusSpec& spec, const std::vector<int32_t>& values) {
  std::vector<int32_t> perm(static_cast<size_t>(spec.size));
  std::iota(perm.begin(), perm.end(), 0);
  std::vector<int32_t> inverse(perm.size());
  while (std::next_permutation(perm.begin(), perm.end())) {
    for (size_t i = 0; i < perm.size(); ++i)
      inverse[static_cast<size_t>(perm[i])] = static_cast<int32_t>(i);
    if (compare_image(spec, values, perm, inverse) < 0) return false;
  }
  return true;
}

std::vector<uint64_t> census_numbers(const CensusSpec& spec) {
  std::vector<uint64_t> numbers;
  int64_t count = census_count(spec);
  for (int64_t t = 0; t < count; ++t) {
    if (spec.up_to_isomorphism &&
        !is_least_of_class(spec, census_values(spec, static_cast<uint64_t>(t)))) {
      continue;
    }
    numbers.push_back(static_cast<uint64_t>(t));
  }
  return numbers;
}

std::string census_alg_text(const CensusSpec& spec, uint64_t number) {
  std::vector<int32_t> values = census_values(spec, number);
  std::string text = std::to_string(spec.size) + "\n";
  size_t k = 0;
  for (int32_t arity : spec.arities) {
    text += std::to_string(arity) + "\n";
    int64_t count = 1;
    for (int32_t i = 0; i < arity; ++i) count *= spec.size;
    for (int64_t j = 0; j < count; ++j, ++k) {
      text += static_cast<char>('0' + values[k]);
      text += '\n';
    }
  }
  return text;
}

std::string census_name(const CensusSpec& spec, uint64_t number) {
  std::vector<int32_t> values = census_values(spec, number);
  std::string name;
  size_t k = 0;
  for (size_t op = 0; op < spec.arities.size(); ++op) {
    if (op > 0) name += '-';
    int64_t count = 1;
    for (int32_t i = 0; i < spec.arities[op]; ++i) count *= spec.size;
    for (int64_t j = 0; j < count; ++j, ++k) name += static_cast<char>('0' + values[k]);
  }
  return name;
}
