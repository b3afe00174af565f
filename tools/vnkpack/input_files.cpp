// vnkpack runs on POSIX systems only (it is not part of the Windows build),
// so this file asks the system directly for what the standard library cannot
// give portably: modification times to the nanosecond, modes and links.
#include "input_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "pack/archive_writer.h"
#include "pack/name_encoding.h"
#include "pack/ntfs_services.h"
#include "platform/platform.h"

namespace vnk::vnkpack {

namespace fs = std::filesystem;

namespace {

pack::DateTime LocalFileTime(const timespec& time) {
  return LocalDateTime(time.tv_sec, static_cast<uint32_t>(time.tv_nsec / 100));
}

// Entries are recorded as archived on Unix: their attributes are the Unix
// mode, the file type with the permission bits. vnkx gives them back on
// POSIX systems; the Windows module replaces them by plain file or folder
// attributes.
uint32_t UnixMode(const struct stat& info) { return static_cast<uint32_t>(info.st_mode) & 0177777u; }

// The name a PATH argument is stored under: its last component; empty for
// ".", ".." and "/", whose contents go to the top of the archive.
std::string RootName(const std::string& argument) {
  fs::path path = fs::path(argument).lexically_normal();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  std::string name = path.filename().string();
  return name == "." || name == ".." ? "" : name;
}

std::string JoinName(const std::string& folder, const std::string& child) {
  return folder.empty() ? child : folder + "\\" + child;
}

// Archived names separate folders with "\", which a Linux name may hold:
// stored as it is, "a\b.txt" would come back as the file b.txt in a folder
// a, and "..\..\x" would be a name that climbs out of the destination. Such
// a name cannot be stored faithfully, so it is skipped (with everything
// below it) and said.
bool HoldsFolderSeparator(const std::string& name) { return name.find('\\') != std::string::npos; }

class InputWalker {
 public:
  InputWalker(const InputOptions& options, std::vector<InputFile>& inputs, std::string& error)
      : options_(options), inputs_(inputs), error_(error) {}

  bool AddArgument(const std::string& argument) {
    const std::string path = options_.baseFolder.empty() || argument[0] == '/'
                                 ? argument
                                 : (fs::path(options_.baseFolder) / argument).string();
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return Fail("cannot find " + path + ": " + std::strerror(errno));
    std::string name = RootName(argument);
    if (HoldsFolderSeparator(name)) return SkipBackslashName(path);
    if (name.empty() && S_ISDIR(info.st_mode)) return AddChildren(path, name);
    if (name.empty()) name = argument;
    return AddTree(path, name, info);
  }

 private:
  // A symbolic link is stored as a link (its target as its data), never
  // followed: it could lead out of the tree or back up it.
  bool AddTree(const std::string& path, const std::string& name, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return Record(path, name, info) && AddChildren(path, name);
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return Record(path, name, info);
    Warn("skipping " + path + ": not a regular file, folder or symbolic link");
    return true;
  }

  bool AddChildren(const std::string& folder, const std::string& name) {
    std::error_code code;
    std::vector<std::string> children;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
      children.push_back(it->path().filename().string());
    }
    if (code) return Fail("cannot list the folder " + folder + ": " + code.message());
    std::sort(children.begin(), children.end());
    for (const std::string& child : children) {
      const std::string path = (fs::path(folder) / child).string();
      if (HoldsFolderSeparator(child)) {
        SkipBackslashName(path);
      } else if (!AddChild(path, JoinName(name, child))) {
        return false;
      }
    }
    return true;
  }

  bool SkipBackslashName(const std::string& path) {
    Warn("skipping " + path + ": its name holds a \\, which archives read as a folder separator");
    return true;
  }

  bool AddChild(const std::string& path, const std::string& name) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return Fail("cannot read " + path + ": " + std::strerror(errno));
    return AddTree(path, name, info);
  }

  bool Record(const std::string& path, const std::string& name, const struct stat& info) {
    if (!names_.insert(name).second) return Fail("two inputs would both be stored as " + name);
    InputFile input;
    input.path = path;
    input.name = name;
    input.isDirectory = S_ISDIR(info.st_mode);
    input.attributes = UnixMode(info);
    input.size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    if (S_ISLNK(info.st_mode) && !ReadLinkTarget(path, input.linkTarget)) return false;
    std::u16string wide;
    if (!pack::Utf8ToUtf16(name, wide)) Warn(name + ": the name is not UTF-8; stored as its bytes");
    input.times.modification = LocalFileTime(info.st_mtim);
    if (options_.storeCreationTime) input.times.creation = LocalFileTime(info.st_ctim);
    if (options_.storeAccessTime) input.times.access = LocalFileTime(info.st_atim);
    inputs_.push_back(input);
    return true;
  }

  bool ReadLinkTarget(const std::string& path, std::string& target) {
    char buffer[4096];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0) return Fail("cannot read the link " + path + ": " + std::strerror(errno));
    if (static_cast<size_t>(length) >= sizeof buffer) return Fail("the link " + path + " points to a path too long");
    target.assign(buffer, static_cast<size_t>(length));
    return true;
  }

  void Warn(const std::string& message) {
    if (options_.warn) options_.warn(message);
  }

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  const InputOptions& options_;
  std::vector<InputFile>& inputs_;
  std::string& error_;
  std::set<std::string> names_;
};

}  // namespace

pack::DateTime LocalDateTime(std::time_t seconds, uint32_t ticks) {
  std::tm local{};
  localtime_r(&seconds, &local);
  pack::DateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = std::min(local.tm_sec, 59);  // a leap second has no DOS form
  result.ticks = ticks;
  return result;
}

bool GatherInputs(const std::vector<std::string>& paths, const InputOptions& options,
                  std::vector<InputFile>& inputs, std::string& error) {
  InputWalker walker(options, inputs, error);
  for (const std::string& path : paths) {
    if (!walker.AddArgument(path)) return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, pack::Bytes& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  uint8_t buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
  bool failed = std::ferror(file);
  int readErrno = errno;
  std::fclose(file);
  if (failed) error = "cannot read " + path + ": " + std::strerror(readErrno);
  return !failed;
}

bool AttachNamedStreams(const std::string& path, pack::Entry& entry,
                        const std::function<void(const std::string&)>& warn, std::string& error) {
  const int64_t listSize = platform::NameListExtendedAttributes(path.c_str(), nullptr, 0);
  std::string list(listSize > 0 ? static_cast<size_t>(listSize) : 0, '\0');
  const int64_t listed = listSize > 0 ? platform::NameListExtendedAttributes(path.c_str(), &list[0], list.size()) : listSize;
  if (listed < 0) {
    error = "cannot list the extended attributes of " + path + ": " + std::strerror(errno);
    return false;
  }
  list.resize(static_cast<size_t>(listed));
  for (size_t start = 0; start < list.size();) {
    const std::string attribute = list.c_str() + start;
    start += attribute.size() + 1;
    std::u16string streamName;
    if (attribute.compare(0, sizeof pack::kUserAttributePrefix - 1, pack::kUserAttributePrefix) != 0) continue;
    if (!pack::StreamNameOfAttribute(attribute, streamName)) {
      if (warn) warn("skipping the extended attribute " + attribute + " of " + path + ": no plain stream name");
      continue;
    }
    pack::Bytes value(platform::kMaxExtendedAttributeSize);
    const int64_t size = platform::NameGetExtendedAttribute(path.c_str(), attribute.c_str(), value.data(), value.size());
    if (size < 0) {
      error = "cannot read the extended attribute " + attribute + " of " + path + ": " + std::strerror(errno);
      return false;
    }
    value.resize(static_cast<size_t>(size));
    pack::AttachStream(entry, streamName, std::move(value));
  }
  return true;
}

}  // namespace vnk::vnkpack
