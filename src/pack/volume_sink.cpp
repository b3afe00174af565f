#include "pack/volume_sink.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace vnk::pack {

namespace fs = std::filesystem;

namespace {

// A name beside `name` that no other run picks at the same time.
std::string TemporaryNameFor(const std::string& name) {
  static std::mt19937 generator{std::random_device{}()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(generator()));
  return name + "." + suffix + ".tmp";
}

bool Exists(const std::string& name) {
  std::error_code ignored;
  return fs::exists(fs::u8path(name), ignored);
}

}  // namespace

bool MemoryVolumes::BeginVolume() {
  volumes.emplace_back();
  return true;
}

bool MemoryVolumes::Write(const uint8_t* data, size_t size) {
  PutBytes(volumes.back(), data, size);
  return true;
}

FileVolumes::FileVolumes(std::string firstName, VolumeNaming naming, bool overwrite)
    : naming_(naming), overwrite_(overwrite), pendingFirstName_(std::move(firstName)) {}

FileVolumes::~FileVolumes() {
  if (file_) std::fclose(file_);
  if (!committed_) RemoveTemporaries();
}

bool FileVolumes::BeginVolume() {
  if (!CloseCurrent()) return false;
  std::string name = names_.empty() ? pendingFirstName_ : NextVolumeName(names_.back(), naming_);
  if (!overwrite_ && Exists(name)) {
    error_ = name + " already exists (use -f to replace it)";
    return false;
  }
  std::string temporary = TemporaryNameFor(name);
  if (watchTemporaries) watchTemporaries(temporary, true);
  file_ = std::fopen(temporary.c_str(), "wb");
  if (!file_) {
    if (watchTemporaries) watchTemporaries(temporary, false);
    error_ = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  names_.push_back(name);
  temporaries_.push_back(temporary);
  return true;
}

bool FileVolumes::Write(const uint8_t* data, size_t size) {
  if (std::fwrite(data, 1, size, file_) == size) return true;
  error_ = "cannot write " + temporaries_.back() + ": " + std::strerror(errno);
  return false;
}

bool FileVolumes::CloseCurrent() {
  if (!file_) return true;
  int result = std::fclose(file_);
  file_ = nullptr;
  if (result == 0) return true;
  error_ = "cannot write " + temporaries_.back() + ": " + std::strerror(errno);
  return false;
}

bool FileVolumes::Commit() {
  if (!CloseCurrent()) return false;
  // Another program may have made one of the names while the archive was
  // being written; the check is repeated right before the renames.
  for (const std::string& name : names_) {
    if (!overwrite_ && Exists(name)) {
      error_ = name + " already exists (use -f to replace it)";
      return false;
    }
  }
  for (size_t i = 0; i < names_.size(); i++) {
    std::error_code code;
    fs::rename(fs::u8path(temporaries_[i]), fs::u8path(names_[i]), code);
    if (code) {
      error_ = "cannot rename " + temporaries_[i] + " to " + names_[i] + ": " + code.message();
      return false;
    }
    if (watchTemporaries) watchTemporaries(temporaries_[i], false);
  }
  committed_ = true;
  return true;
}

void FileVolumes::RemoveTemporaries() {
  for (const std::string& temporary : temporaries_) {
    std::error_code ignored;
    fs::remove(fs::u8path(temporary), ignored);
    if (watchTemporaries) watchTemporaries(temporary, false);
  }
}

}  // namespace vnk::pack
