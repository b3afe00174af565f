// The command line of "vnkpack create" and its help text.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vnk::vnkpack {

struct CreateOptions {
  std::string archive;
  std::vector<std::string> paths;
  std::string sfxModule;
  std::string textsFile;
  std::string commentFile;
  bool commentUtf16 = false;
  bool solid = false;
  uint64_t volumeSize = 0;
  bool oldVolumeNames = false;
  bool utf8Names = false;
  std::string method = "store";
  bool storeCreationTime = false;
  bool storeAccessTime = false;
  bool force = false;
  bool quiet = false;
};

enum class ParseOutcome { Run, ShowHelp, Invalid };

// `args` are the words after "create". On Invalid, `error` says why.
ParseOutcome ParseCreateOptions(const std::vector<std::string>& args, CreateOptions& options, std::string& error);

// A byte count with an optional k, m or g suffix (powers of 1,024); false for
// anything else, zero, or a value beyond 64 bits.
bool ParseSize(const std::string& text, uint64_t& size);

void PrintCreateHelp(std::FILE* out);

}  // namespace vnk::vnkpack
