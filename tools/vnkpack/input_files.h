// The files and folders that "vnkpack create" stores: found on disk before
// anything is written, each with its archived name, Unix mode and times;
// symbolic links as links; their contents are read one at a time while the
// archive is written.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "pack/archive_writer.h"
#include "pack/block_writer.h"
#include "pack/entry_times.h"

namespace vnk::vnkpack {

struct InputFile {
  std::string path;  // on disk
  std::string name;  // archived: UTF-8 (or the host's bytes), "\" between folders
  bool isDirectory = false;
  uint32_t attributes = 0;  // the Unix mode: file type and permission bits
  uint64_t size = 0;        // of a regular file, when it was found
  std::string linkTarget;   // of a symbolic link; its entry's data
  pack::EntryTimes times;
};

struct InputOptions {
  // -C: relative paths are found below this folder; their names stay as given.
  std::string baseFolder;
  bool storeCreationTime = false;
  bool storeAccessTime = false;
  // Told about each file that is skipped (special files, names holding a
  // "\") and each name that is not UTF-8.
  std::function<void(const std::string&)> warn;
};

// Every PATH with everything below it, folders before their contents and
// names in byte order within a folder; false with `error` set when a path is
// missing or a folder cannot be listed, or two paths give the same name.
bool GatherInputs(const std::vector<std::string>& paths, const InputOptions& options,
                  std::vector<InputFile>& inputs, std::string& error);

// Local broken-down time, as DOS times and the module's times are kept.
pack::DateTime LocalDateTime(std::time_t seconds, uint32_t ticks);

bool ReadWholeFile(const std::string& path, pack::Bytes& bytes, std::string& error);

// Attaches each extended attribute user.NAME of the file or folder at `path`
// (of a symbolic link itself, never of what it points to) to `entry` as its
// named stream :NAME; other attributes are left out, and
// one whose NAME makes no plain stream name is skipped through `warn`. A file
// system without extended attributes gives none. False with `error` set when
// they cannot be read.
bool AttachNamedStreams(const std::string& path, pack::Entry& entry,
                        const std::function<void(const std::string&)>& warn, std::string& error);

}  // namespace vnk::vnkpack
