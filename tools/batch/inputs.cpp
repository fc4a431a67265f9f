// The inputs of a batch, turned into items in input order.
//
// An argument ending in ".alg" is one algebra and one ending in ".ua" a list of
// algebras (one item each); a folder stands for its .alg and .ua files in name
// order (not its subfolders); "-" is a list of paths on standard input, and any
// other file a list of paths, one a line (blank lines and lines starting with '#'
// skipped). The census comes after all of them.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

#include "batch.h"
#include "convert.h"

namespace {

// The text must be longer than the suffix, so a file named just ".alg" does not match: a folder
// skips it, and on the command line it is opened as a list.
bool ends_with(const std::string& text, const char* suffix) {
  std::string s(suffix);
  return text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// Arities joined by commas in operation order, so operations of arity 2, 1 and 0 give "2,1,0". An
// algebra without operations gives "-".
std::string arities_of(const Algebra& algebra) {
  if (algebra.operations.empty()) return "-";
  std::string text;
  for (const Operation& op : algebra.operations) {
    if (!text.empty()) text += ',';
    text += std::to_string(op.arity);
  }
  return text;
}

// The stem of a name: its safe form, else `fallback`.
std::string stem_of(const std::string& name, const char* fallback) {
  std::string stem = safe_file_stem(name);
  return stem.empty() ? std::string(fallback) : stem;
}

// An unreadable file still becomes an item, with `problem` set, so one bad algebra keeps its place
// in the batch instead of stopping it. The text is not kept here; item_algebra_text reads the file
// again when it is needed.
void add_alg_file(const std::string& path, std::vector<Item>& items) {
  Item item;
  item.source = ItemSource::kFile;
  item.path = path;
  item.name = shown_name(path_stem(path, ".alg"));
  item.stem = stem_of(path_stem(path, ".alg"), "algebra");
  Algebra algebra;
  if (read_alg_file(path.c_str(), algebra) == STATUS_SUCCESS) {
    item.size = algebra.size;
    item.arities = arities_of(algebra);
  } else {
    item.problem = "the algebra file cannot be read";
  }
  items.push_back(std::move(item));
}

// Unlike a bad .alg file, an unreadable .ua file stops the gathering. Its algebras have no files
// of their own, so each item carries its algebra as .alg text.
StatusCode add_ua_file(const std::string& path, std::vector<Item>& items) {
#ifdef TESQ_BATCH_HAS_UA
  std::vector<NamedAlgebra> algebras;
  if (read_ua_file(path.c_str(), algebras) != STATUS_SUCCESS) return STATUS_FAILURE;
  std::string file = path_stem(path, ".ua");
  for (size_t k = 0; k < algebras.size(); ++k) {
    Item item;
    item.source = ItemSource::kText;
    item.path = path;
    std::string name = algebras[k].name;
    // A name that leaves no safe file stem is replaced by the file's stem and the position counted
    // from 1, so the third algebra ends in "#3".
    if (safe_file_stem(name).empty()) name = file + "#" + std::to_string(k + 1);
    item.name = shown_name(name);
    item.stem = stem_of(name, "algebra");
    item.size = algebras[k].algebra.size;
    item.arities = arities_of(algebras[k].algebra);
    item.text = format_alg_text(algebras[k].algebra);
    items.push_back(std::move(item));
  }
  return STATUS_SUCCESS;
#else
  (void)items;
  batch_error("%s: this tesq-batch was built without .ua support (the expat library)",
              path.c_str());
  return STATUS_FAILURE;
#endif
}

// Declared ahead because add_folder and add_list call add_input, which calls them in turn.
StatusCode add_input(const std::string& input, std::vector<Item>& items, int depth);

StatusCode add_folder(const std::string& folder, std::vector<Item>& items) {
  std::vector<std::string> names;
  std::error_code error;
  // If the folder cannot be opened, `error` is set and the loop runs zero times; the check after
  // the loop reports it.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if ((ends_with(name, ".alg") || ends_with(name, ".ua")) && !entry.is_directory()) {
      names.push_back(name);
    }
  }
  if (error) {
    batch_error("%s: cannot read the folder: %s", folder.c_str(), error.message().c_str());
    return STATUS_FAILURE;
  }
  // Directory order is unspecified, so sorting makes item numbers repeatable. The comparison is by
  // bytes: "a10.alg" comes before "a2.alg".
  std::sort(names.begin(), names.end());
  // `folder` is not empty here, since stat in add_input has already refused an empty path; back()
  // relies on that.
  std::string prefix = folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : names) {
    if (add_input(prefix + name, items, 1) != STATUS_SUCCESS) return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// Entries go to add_input as written, so relative paths start from the working directory, not from
// the list's folder. The first entry that fails ends the list.
StatusCode add_list(std::istream& list, const std::string& shown, std::vector<Item>& items,
                    int depth) {
  std::string line;
  while (std::getline(list, line)) {
    // getline leaves the '\r' of a CRLF line, which would otherwise become part of the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos || line[begin] == '#') continue;
    // Only the outer blanks go: "  a b.alg " has begin 2 and end 8, giving the 7 characters "a
    // b.alg".
    size_t end = line.find_last_not_of(" \t");
    if (add_input(line.substr(begin, end - begin + 1), items, depth + 1) != STATUS_SUCCESS) {
      return STATUS_FAILURE;
    }
  }
  // getline stops both at the end of the input and on a read error; bad() tells the two apart.
  if (list.bad()) {
    batch_error("%s: cannot read the list", shown.c_str());
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

// `depth` > 0 inside a list or folder: a list inside a list is refused, so that a
// list naming itself cannot loop.
StatusCode add_input(const std::string& input, std::vector<Item>& items, int depth) {
  if (input == "-") {
    if (depth > 0) {
      batch_error("'-' (standard input) can only be given on the command line");
      return STATUS_FAILURE;
    }
    return add_list(std::cin, "standard input", items, depth);
  }
  struct stat info;
  if (stat(input.c_str(), &info) != 0) {
    batch_error("%s: no such file or folder", input.c_str());
    return STATUS_FAILURE;
  }
  // Tested before the suffixes, so a folder whose name ends in ".alg" is still read as a folder.
  if (S_ISDIR(info.st_mode)) return add_folder(input, items);
  if (ends_with(input, ".alg")) {
    add_alg_file(input, items);
    return STATUS_SUCCESS;
  }
  if (ends_with(input, ".ua")) return add_ua_file(input, items);
  if (depth > 0) {
    batch_error("%s: a list may name .alg files, .ua files and folders only", input.c_str());
    return STATUS_FAILURE;
  }
  std::ifstream list(input);
  if (!list) {
    batch_error("%s: cannot open the list", input.c_str());
    return STATUS_FAILURE;
  }
  return add_list(list, input, items, depth);
}

std::string census_arities(const CensusSpec& spec) {
  std::string text;
  for (int32_t r : spec.arities) {
    if (!text.empty()) text += ',';
    text += std::to_string(r);
  }
  return text;
}

}  // namespace

// Control characters become '?', so a tab or line break in a file name cannot split a table row or
// a line of the MPI item message.
std::string shown_name(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // The cast keeps UTF-8 bytes, which are negative where char is signed and would otherwise
    // count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

// On failure `items` may hold the entries gathered so far, still without their index.
StatusCode gather_items(const Options& options, std::vector<Item>& items) {
  try {
    for (const std::string& input : options.inputs) {
      if (add_input(input, items, 0) != STATUS_SUCCESS) return STATUS_FAILURE;
    }
    if (options.has_census) {
      std::string arities = census_arities(options.census);
      // A census item keeps only its number; item_algebra_text builds its text later, so it needs
      // the same census spec.
      for (uint64_t number : census_numbers(options.census)) {
        Item item;
        item.source = ItemSource::kCensus;
        item.census = number;
        item.name = census_name(options.census, number);
        item.stem = item.name;
        item.size = options.census.size;
        item.arities = arities;
        items.push_back(std::move(item));
      }
    }
  } catch (const std::bad_alloc&) {
    batch_error("not enough memory to hold the list of algebras");
    return STATUS_FAILURE;
  }
  // Numbered last, from 1, so the index follows the final order across files and census.
  for (size_t k = 0; k < items.size(); ++k) items[k].index = static_cast<int64_t>(k) + 1;
  return STATUS_SUCCESS;
}

StatusCode item_algebra_text(const Item& item, const CensusSpec& census, std::string& text) {
  switch (item.source) {
    case ItemSource::kText:
      text = item.text;
      return STATUS_SUCCESS;
    case ItemSource::kCensus:
      text = census_alg_text(census, item.census);
      return STATUS_SUCCESS;
    case ItemSource::kFile:
      break;
  }
  std::ifstream file(item.path, std::ios::binary);
  if (!file) {
    batch_error("%s: cannot open the algebra file", item.path.c_str());
    return STATUS_FAILURE;
  }
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    batch_error("%s: cannot read the algebra file", item.path.c_str());
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}
