// The file object: every read and write of file contents goes through it, and
// a process-wide table of open files lets a terminating error close them all.
#pragma once

namespace vnk {

class FileHandle {
 public:
  // Closes every registered file with error reporting off; a created output
  // file still open is deleted unless its extraction kept it.
  static bool CloseAll();
};

}  // namespace vnk
