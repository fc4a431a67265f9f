// File names that tesq-convert derives from algebra names and input paths.
//
// An <algName> is text from someone else's file, so the stem made from it keeps
// only a conservative character set and can never name a path: no separator, no
// "..", no leading '.' (hidden files, "." itself) or '-' (read as an option by
// other programs), and a bounded length.
#include <string>
#include <unordered_set>
#include <vector>

#include "convert.h"

namespace {

bool is_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_kept(char c) { return is_alphanumeric(c) || c == '_' || c == '-' || c == '.'; }

}  // namespace

std::string safe_file_stem(const std::string& text) {
  std::string stem;
  bool replacing = false;  // the last byte written stands for a run of others
  for (char c : text) {
    if (stem.size() >= SAFE_NAME_MAX_LENGTH) break;
    if (!is_kept(c) || (c == '.' && !stem.empty() && stem.back() == '.')) {
      if (!replacing) stem += '_';
      replacing = true;
      continue;
    }
    stem += c;
    replacing = false;
  }
  if (!stem.empty() && (stem[0] == '.' || stem[0] == '-')) stem[0] = '_';
  if (!stem.empty() && stem.back() == '.') stem.back() = '_';
  for (char c : stem) {
    if (is_alphanumeric(c)) return stem;
  }
  return std::string();
}

std::string path_stem(const std::string& path, const std::string& suffix) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

std::vector<std::string> output_stems(const std::vector<NamedAlgebra>& algebras,
                                      const std::string& fallback_stem) {
  std::string fallback = safe_file_stem(fallback_stem);
  if (fallback.empty()) fallback = "algebra";
  std::vector<std::string> stems;
  std::unordered_set<std::string> taken;
  for (const NamedAlgebra& named : algebras) {
    std::string base = safe_file_stem(named.name);
    if (base.empty()) base = fallback;
    std::string stem = base;
    for (int suffix = 2; taken.count(stem) != 0; ++suffix) {
      stem = base + "_" + std::to_string(suffix);
    }
    taken.insert(stem);
    stems.push_back(stem);
  }
  return stems;
}
