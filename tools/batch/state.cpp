// The state of a batch folder, which lets a stopped batch resume.
//
// DIR/.batch/key holds a fingerprint of the template and of every algebra (name,
// where it comes from, its text for .ua lists) and the shard; a second run with the
// same DIR must have the same fingerprint. DIR/.batch/rows receives each finished
// row with one write as soon as it is known, so a batch killed at any moment keeps
// every row it finished; a torn last line is dropped on reading. A lock on the
// journal keeps two batches out of one folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "batch.h"

namespace {

struct Fnv {
  uint64_t hash = 1469598103934665603ULL;
  void add(const std::string& text) {
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 1099511628211ULL;
    }
    hash ^= 0xFF;  // a separator that no text byte sequence can fake
    hash *= 1099511628211ULL;
  }
};

StatusCode make_folder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return STATUS_SUCCESS;
    batch_error("%s: exists and is not a folder", path.c_str());
    return STATUS_FAILURE;
  }
  batch_error("%s: cannot create the folder: %s", path.c_str(), std::strerror(errno));
  return STATUS_FAILURE;
}

std::string read_whole(const std::string& path, bool& exists) {
  std::ifstream file(path, std::ios::binary);
  exists = static_cast<bool>(file);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::string batch_key(const std::string& template_text, const std::vector<Item>& items,
                      const Options& options) {
  Fnv fnv;
  fnv.add(template_text);
  for (const Item& item : items) {
    fnv.add(item.name);
    switch (item.source) {
      case ItemSource::kFile:
        fnv.add("file " + item.path);
        break;
      case ItemSource::kText:
        fnv.add("list " + item.path);
        fnv.add(item.text);
        break;
      case ItemSource::kCensus:
        fnv.add("census " + std::to_string(item.census));
        break;
    }
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "tesq-batch state 1\nalgebras %zu\nshard %lld/%lld\nfingerprint %016llx\n",
                items.size(), static_cast<long long>(options.shard_k),
                static_cast<long long>(options.shard_n), static_cast<unsigned long long>(fnv.hash));
  return text;
}

StatusCode open_state(const std::string& out, const std::string& key, BatchState& state) {
  state = BatchState{};
  state.out = out;
  std::string meta = out + "/.batch";
  if (make_folder(out) != STATUS_SUCCESS || make_folder(meta) != STATUS_SUCCESS ||
      make_folder(out + "/work") != STATUS_SUCCESS) {
    return STATUS_FAILURE;
  }
  std::string journal = meta + "/rows";
  state.journal_fd = open(journal.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (state.journal_fd < 0) {
    batch_error("%s: cannot open the journal: %s", journal.c_str(), std::strerror(errno));
    return STATUS_FAILURE;
  }
  if (flock(state.journal_fd, LOCK_EX | LOCK_NB) != 0) {
    batch_error("%s: another tesq-batch is running in this folder", out.c_str());
    close_state(state);
    return STATUS_FAILURE;
  }
  bool exists = false;
  std::string old_key = read_whole(meta + "/key", exists);
  if (exists && old_key != key) {
    batch_error(
        "%s: holds the rows of another batch (other algebras, template or shard); "
        "give another --out or remove the folder",
        out.c_str());
    close_state(state);
    return STATUS_FAILURE;
  }
  if (!exists) {
    std::ofstream file(meta + "/key", std::ios::binary);
    file << key;
    if (!file.flush()) {
      batch_error("%s/key: cannot write the file", meta.c_str());
      close_state(state);
      return STATUS_FAILURE;
    }
  }
  std::ifstream rows(journal);
  std::map<int64_t, Row> finished;
  std::string line;
  while (std::getline(rows, line)) {
    Row row;
    if (rows.eof() || !parse_row(line, row)) continue;  // a torn last line
    int64_t index = std::atoll(row.cells[kColumnIndex].c_str());
    if (row.cells[kColumnStatus] == "interrupted") {
      finished.erase(index);
    } else {
      finished[index] = std::move(row);
    }
  }
  for (auto& entry : finished) state.rows.push_back(std::move(entry.second));
  return STATUS_SUCCESS;
}

StatusCode journal_row(BatchState& state, const Row& row) {
  std::string line = format_row(row) + "\n";
  ssize_t n;
  do {
    n = write(state.journal_fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(line.size())) {
    batch_error("%s/.batch/rows: cannot write the journal: %s", state.out.c_str(),
                n < 0 ? std::strerror(errno) : "short write");
    return STATUS_FAILURE;
  }
  return STATUS_SUCCESS;
}

void close_state(BatchState& state) {
  if (state.journal_fd >= 0) close(state.journal_fd);
  state.journal_fd = -1;
}
