// The command line of "vnkpack create" and its help text.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/strings.h"
#include "pack/filter_settings.h"

namespace vnk::vnkpack {

struct CreateOptions {
  CreateOptions() = default;
  ~CreateOptions();  // wipes the password
  CreateOptions(const CreateOptions&) = delete;
  CreateOptions& operator=(const CreateOptions&) = delete;

  std::string archive;
  std::vector<std::string> paths;
  // -T LIST: files naming more paths, one a line ("-": standard input).
  std::vector<std::string> listFiles;
  // -C DIR: the folder the paths (and the lists' paths) are taken from.
  std::string baseFolder;
  std::string sfxModule;  // win32, win64, linux or a path
  std::string sfxLevel;   // the manifest's requested execution level; empty: the module's own
  std::string textsFile;
  std::string commentFile;
  bool commentUtf16 = false;
  bool solid = false;
  uint64_t volumeSize = 0;
  bool oldVolumeNames = false;
  bool utf8Names = false;
  std::string method = "normal";
  // Filters of the LZ levels: chosen by content unless --filters or --filter
  // says otherwise; filtersGiven when either was used.
  pack::FilterSettings filters = AutoFilters();
  bool filtersGiven = false;
  bool storeCreationTime = false;
  bool storeAccessTime = false;
  bool streams = false;  // user.* extended attributes become named streams
  bool force = false;
  bool quiet = false;
  // -j, --threads: the threads that pack; 0: one per processor.
  unsigned threads = 0;
  // Encryption: the password (empty: none), or askPassword when -p came
  // without one; the encryption version (29 or 36) and header encryption.
  char password[kPasswordSize] = {};
  bool askPassword = false;
  int encryptionVersion = 0;  // 0: not given, 36
  bool encryptHeaders = false;
  // Set when --sfx names a Windows module: files and folders are recorded
  // with Windows attributes, which that module keeps.
  bool windowsEntries = false;
  // --salt=archive: one salt for every entry and the headers; --salt=entry
  // (the default): a fresh salt for every entry. saltGiven when either was used.
  bool shareSalt = false;
  bool saltGiven = false;
  // --reproducible: times in UTC, the comment's time from the inputs, and
  // salts derived from the password rather than random.
  bool reproducible = false;

 private:
  static pack::FilterSettings AutoFilters() {
    pack::FilterSettings settings;
    settings.mode = pack::FilterMode::Auto;
    return settings;
  }
};

enum class ParseOutcome { Run, ShowHelp, ShowVersion, Invalid };

// `words` are the command line's words after "create". On Invalid, `error`
// says why. A password is moved from its word into options.password; the
// word is wiped where it stood.
ParseOutcome ParseCreateOptions(char** words, int count, CreateOptions& options, std::string& error);

// A byte count with an optional k, m or g suffix (powers of 1,024); false for
// anything else, zero, or a value beyond 64 bits.
bool ParseSize(const std::string& text, uint64_t& size);

void PrintCreateHelp(std::FILE* out);

}  // namespace vnk::vnkpack
