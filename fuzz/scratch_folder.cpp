/*
 * Builds and watches the per-process folder. The constructor starts from an empty tree and writes
 * the untouchable file. WriteVolumes replaces the previous input's volumes and takes a snapshot of
 * everything beside the destination, and CheckOutsideUnchanged compares a fresh listing with that
 * snapshot. The snapshot records name, size and modification time, so it must be taken after the
 * volumes are written and before the run. EmptyDestination then clears only the destination for
 * the next input.
 */
#include "scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "temporary_paths.h"

namespace vnk::fuzzing {

namespace fs = std::filesystem;

namespace {

constexpr char kUntouchable[] = "outside.txt";
constexpr char kDestination[] = "destination";

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "scratch folder: cannot write %s\n", path.c_str());
    abort();
  }
}

// The old-scheme name of volume `number` (2 or more) of "setup.part1.exe".
std::string OldSchemeName(size_t number) {
  // Volume 2 gives 100 and so "v00"; volume 9 gives 107 and so "v07". Only the last two digits are
  // kept.
  const std::string digits = std::to_string(100 + number - 2);
  return "setup.part1.v" + digits.substr(digits.size() - 2);
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& purpose) {
  root_ = ProcessPath("fuzz-" + purpose);
  destination_ = root_ + "/" + kDestination;
  // Clears whatever an earlier process with the same path left before the destination is created.
  RemoveTree(root_);
  fs::create_directories(destination_);
  const char untouchable[] = "Nothing an archive holds may change this file.\n";
  // Subtracting one from sizeof leaves out the terminating zero.
  WriteFile(root_ + "/" + kUntouchable, reinterpret_cast<const uint8_t*>(untouchable), sizeof untouchable - 1);
}

ScratchFolder::~ScratchFolder() { RemoveTree(root_); }

std::string ScratchFolder::WriteVolumes(const std::vector<std::vector<uint8_t>>& volumes) {
  // Deletes, by name, only the files this object wrote for the previous input.
  for (const std::string& name : volumeNames_) std::remove((root_ + "/" + name).c_str());
  volumeNames_.clear();
  for (size_t i = 0; i < volumes.size(); i++) {
    const size_t number = i + 1;
    std::vector<std::string> names;
    if (number == 1) {
      names.push_back("setup.part1.exe");
    } else {
      names.push_back("setup.part" + std::to_string(number) + ".vnk");
      names.push_back(OldSchemeName(number));
    }
    for (const std::string& name : names) {
      WriteFile(root_ + "/" + name, volumes[i].data(), volumes[i].size());
      volumeNames_.push_back(name);
    }
  }
  // The snapshot is taken after the volumes are written, so they count as part of the unchanged
  // outside.
  outside_ = ListOutside();
  // The path of the first name written, the self-extractor.
  return root_ + "/" + volumeNames_.front();
}

std::vector<ScratchFolder::Entry> ScratchFolder::ListOutside() const {
  std::vector<Entry> entries;
  for (const fs::directory_entry& item : fs::directory_iterator(root_)) {
    const std::string name = item.path().filename().string();
    if (name == kDestination) continue;
    const bool isFile = item.is_regular_file();
    // Modification time in the clock's own ticks; it is only compared for equality, so the epoch
    // does not matter.
    const int64_t modified = item.last_write_time().time_since_epoch().count();
    // Folders and other non-files record size 0, so a change inside a folder beside the
    // destination shows only through that folder's time.
    entries.push_back({name, isFile ? static_cast<uint64_t>(item.file_size()) : 0, modified});
  }
  // Sorted by name, so the comparison with outside_ does not depend on the order of the directory
  // listing.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

void ScratchFolder::CheckOutsideUnchanged() const {
  // Also fails when the destination itself was removed or replaced by something that is not a
  // folder.
  if (ListOutside() == outside_ && fs::is_directory(destination_)) return;
  std::fprintf(stderr, "scratch folder: something beside the destination %s changed\n", destination_.c_str());
  abort();
}

void ScratchFolder::EmptyDestination() const {
  std::error_code error;
  std::vector<std::string> entries;
  // An error ends the listing quietly, so a missing destination leaves nothing to remove. Paths
  // are collected first so that nothing is removed while the iterator walks the folder.
  for (fs::directory_iterator it(destination_, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path().string());
  }
  for (const std::string& entry : entries) RemoveTree(entry);
}

}  // namespace vnk::fuzzing
