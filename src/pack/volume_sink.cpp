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

// As the system counts links on one path before it gives up (ELOOP).
constexpr int kMostLinks = 40;

// What `name` finally names: the name itself, or, when it is a symbolic
// link, what the link points to (a relative target taken from the link's
// folder), followed until it is no link; it need not exist. False with
// `error` set for a loop of links or a link that cannot be read.
bool FollowLinks(const std::string& name, std::string& target, std::string& error) {
  fs::path path = fs::u8path(name);
  for (int links = 0; links <= kMostLinks; links++) {
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(path, code))) {
      target = path.u8string();
      return true;
    }
    const fs::path pointsTo = fs::read_symlink(path, code);
    if (code) {
      error = "cannot read the link " + path.u8string() + ": " + code.message();
      return false;
    }
    path = pointsTo.is_absolute() ? pointsTo : path.parent_path() / pointsTo;
  }
  error = name + ": too many levels of symbolic links";
  return false;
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
  // Renamed over a link, the volume would replace the link (as root, even
  // /dev/stdout): it goes where the link leads.
  std::string target;
  if (!FollowLinks(name, target, error_)) return false;
  if (!overwrite_ && Exists(target)) {
    error_ = name + " already exists (use -f to replace it)";
    return false;
  }
  std::string temporary = TemporaryNameFor(target);
  if (watchTemporaries) watchTemporaries(temporary, true);
  file_ = std::fopen(temporary.c_str(), "wb");
  if (!file_) {
    if (watchTemporaries) watchTemporaries(temporary, false);
    error_ = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  names_.push_back(name);
  targets_.push_back(target);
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
  for (size_t i = 0; i < names_.size(); i++) {
    if (!overwrite_ && Exists(targets_[i])) {
      error_ = names_[i] + " already exists (use -f to replace it)";
      return false;
    }
  }
  for (size_t i = 0; i < names_.size(); i++) {
    std::error_code code;
    fs::rename(fs::u8path(temporaries_[i]), fs::u8path(targets_[i]), code);
    if (code) {
      error_ = "cannot rename " + temporaries_[i] + " to " + targets_[i] + ": " + code.message();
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

bool StreamVolume::BeginVolume() {
  if (begun_) {
    error_ = "an archive written to " + shownName_ + " cannot be split into volumes";
    return false;
  }
  begun_ = true;
  return true;
}

bool StreamVolume::Write(const uint8_t* data, size_t size) {
  return std::fwrite(data, 1, size, stream_) == size || WriteFailed();
}

bool StreamVolume::Commit() { return std::fflush(stream_) == 0 || WriteFailed(); }

// A reader that has gone (EPIPE: SIGPIPE is ignored) fails here too.
bool StreamVolume::WriteFailed() {
  error_ = "cannot write " + shownName_ + ": " + std::strerror(errno);
  return false;
}

}  // namespace vnk::pack
