#include "create_options.h"

#include <cctype>

#include "pack/packing_method.h"
#include "pack/ppm_method.h"
#include "pack/sfx_writer.h"
#include "password_input.h"
#include "support/memory.h"

namespace vnk::vnkpack {

namespace {

struct SwitchOption {
  const char* name;
  const char* alias;
  bool CreateOptions::*member;
};

constexpr SwitchOption kSwitches[] = {
    {"--comment-utf16", nullptr, &CreateOptions::commentUtf16},
    {"--solid", nullptr, &CreateOptions::solid},
    {"--old-volume-names", nullptr, &CreateOptions::oldVolumeNames},
    {"--utf8-names", nullptr, &CreateOptions::utf8Names},
    {"--ctime", nullptr, &CreateOptions::storeCreationTime},
    {"--atime", nullptr, &CreateOptions::storeAccessTime},
    {"--streams", nullptr, &CreateOptions::streams},
    {"--encrypt-headers", nullptr, &CreateOptions::encryptHeaders},
    {"--force", "-f", &CreateOptions::force},
    {"--quiet", "-q", &CreateOptions::quiet},
};

struct ValueOption {
  const char* name;
  const char* alias;
  std::string CreateOptions::*member;
};

constexpr ValueOption kValues[] = {
    {"--sfx", nullptr, &CreateOptions::sfxModule},
    {"--sfx-level", nullptr, &CreateOptions::sfxLevel},
    {"--texts", nullptr, &CreateOptions::textsFile},
    {"--comment-file", nullptr, &CreateOptions::commentFile},
    {"--method", "-m", &CreateOptions::method},
};

bool Matches(const char* name, const char* alias, const std::string& word) {
  return word == name || (alias && word == alias);
}

constexpr char kPasswordPrefix[] = "--password=";

// -p PASSWORD, --password PASSWORD, --password=PASSWORD; -p or --password
// with no value (at the end, or before another option) asks on the terminal.
// Returns false when args[i] is no password option.
bool TakePassword(std::vector<std::string>& args, size_t& i, CreateOptions& options, std::string& error) {
  std::string& word = args[i];
  const bool joined = word.compare(0, sizeof kPasswordPrefix - 1, kPasswordPrefix) == 0;
  if (!joined && word != "-p" && word != "--password") return false;
  if (!joined && (i + 1 == args.size() || args[i + 1].compare(0, 1, "-") == 0)) {
    options.askPassword = true;
    return true;
  }
  const size_t at = joined ? i : ++i;
  const size_t skip = joined ? sizeof kPasswordPrefix - 1 : 0;
  options.passwordArgument = static_cast<int>(at);
  if (!TakePasswordArgument(&args[at][skip], options.password)) {
    error = "the password is longer than 127 bytes";
  } else if (!options.password[0]) {
    error = "the password is empty";
  }
  WipeMemory(&args[at][0], args[at].size());
  return true;
}

bool TakeEncryptionVersion(const std::vector<std::string>& args, size_t& i, CreateOptions& options,
                           std::string& error) {
  if (++i == args.size()) {
    error = "--enc-version needs a value";
  } else if (args[i] == "29" || args[i] == "36") {
    options.encryptionVersion = std::stoi(args[i]);
  } else {
    error = "bad encryption version \"" + args[i] + "\" (29 or 36)";
  }
  return error.empty();
}

// --filters auto|none and --filter FILTER, each also with "=" before the
// value. Returns false when args[i] is neither.
bool TakeFilterOption(const std::vector<std::string>& args, size_t& i, CreateOptions& options, std::string& error) {
  const std::string& word = args[i];
  const std::string name = word.substr(0, word.find('='));
  if (name != "--filters" && name != "--filter") return false;
  std::string value;
  if (name.size() < word.size()) {
    value = word.substr(name.size() + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    error = name + " needs a value";
    return true;
  }
  if (options.filtersGiven) {
    error = "give --filters or --filter once";
  } else if (name == "--filters") {
    pack::ParseFilterMode(value, options.filters, error);
  } else {
    pack::ParseForcedFilter(value, options.filters, error);
  }
  options.filtersGiven = true;
  return true;
}

// --salt entry|archive, also with "=" before the value. Returns false when
// args[i] is no salt option.
bool TakeSaltOption(const std::vector<std::string>& args, size_t& i, CreateOptions& options, std::string& error) {
  const std::string& word = args[i];
  if (word != "--salt" && word.compare(0, 7, "--salt=") != 0) return false;
  std::string value;
  if (word.size() > 6) {
    value = word.substr(7);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  }
  if (value != "entry" && value != "archive") error = "bad --salt \"" + value + "\" (entry or archive)";
  options.shareSalt = value == "archive";
  options.saltGiven = true;
  return true;
}

constexpr char kPpmRanges[] = "ORDER 2 to 64, MB 1 to 256";

bool IsPpmMethod(const std::string& method) { return method == "ppm" || method.compare(0, 4, "ppm=") == 0; }

// --ppm or --ppm=ORDER[:MB], the same as -m ppm[=ORDER[:MB]].
bool TakePpmOption(const std::string& word, CreateOptions& options, std::string& error) {
  if (word != "--ppm" && word.compare(0, 6, "--ppm=") != 0) return false;
  options.method = word.substr(2);
  pack::PpmSettings settings;
  if (!pack::ParsePpmSettings(options.method, settings)) error = "bad " + word + " (" + kPpmRanges + ")";
  return true;
}

// Takes the option at args[i] (and its value); false with `error` set when
// it is unknown or lacks a value.
bool TakeOption(std::vector<std::string>& args, size_t& i, CreateOptions& options, std::string& error) {
  if (TakePassword(args, i, options, error)) return error.empty();
  if (TakeFilterOption(args, i, options, error)) return error.empty();
  if (TakeSaltOption(args, i, options, error)) return error.empty();
  if (args[i] == "--enc-version") return TakeEncryptionVersion(args, i, options, error);
  if (TakePpmOption(args[i], options, error)) return error.empty();
  const std::string& word = args[i];
  for (const SwitchOption& option : kSwitches) {
    if (Matches(option.name, option.alias, word)) {
      options.*option.member = true;
      return true;
    }
  }
  // A long option's value may follow it as the next word or after "=".
  const size_t equals = word.compare(0, 2, "--") == 0 ? word.find('=') : std::string::npos;
  const std::string name = word.substr(0, equals);
  bool isSize = name == "--volume-size";
  const ValueOption* valueOption = nullptr;
  for (const ValueOption& option : kValues) {
    if (Matches(option.name, option.alias, name)) valueOption = &option;
  }
  if (!isSize && !valueOption) {
    error = "unknown option " + word;
    return false;
  }
  std::string value;
  if (equals != std::string::npos) {
    value = word.substr(equals + 1);
  } else if (++i < args.size()) {
    value = args[i];
  } else {
    error = word + " needs a value";
    return false;
  }
  if (value.empty()) {
    error = name + " needs a value";
    return false;
  }
  if (valueOption) {
    options.*valueOption->member = value;
    return true;
  }
  if (ParseSize(value, options.volumeSize)) return true;
  error = "bad volume size \"" + value + "\" (a positive number with an optional k, m or g suffix)";
  return false;
}

bool CheckCombination(const CreateOptions& options, std::string& error) {
  if (options.archive.empty() || options.paths.empty()) {
    error = "give the archive name and at least one file or folder";
  } else if (!pack::MakePackingMethod(options.method)) {
    error = IsPpmMethod(options.method)
                ? "bad method \"" + options.method + "\" (ppm, ppm=ORDER or ppm=ORDER:MB with " + kPpmRanges + ")"
                : "unknown method \"" + options.method +
                      "\" (available: store, fastest, fast, normal, good, best, ppm, auto)";
  } else if (options.filtersGiven && !pack::IsLzMethod(options.method)) {
    error = "--filters and --filter need an LZ method (-m fastest, fast, normal, good or best)";
  } else if (!options.textsFile.empty() && options.sfxModule.empty()) {
    error = "--texts needs --sfx: replacement texts only go into a self-extractor";
  } else if (!options.sfxLevel.empty() && options.sfxModule.empty()) {
    error = "--sfx-level needs --sfx: the level goes into a Windows self-extractor's manifest";
  } else if (!options.sfxLevel.empty() && !pack::IsExecutionLevel(options.sfxLevel)) {
    error = "unknown execution level \"" + options.sfxLevel + "\" (asInvoker, highestAvailable or requireAdministrator)";
  } else if (options.commentUtf16 && options.commentFile.empty()) {
    error = "--comment-utf16 needs --comment-file";
  } else if (options.oldVolumeNames && !options.volumeSize) {
    error = "--old-volume-names needs --volume-size";
  } else if (!options.password[0] && !options.askPassword &&
             (options.encryptHeaders || options.encryptionVersion || options.saltGiven)) {
    error = "--encrypt-headers, --enc-version and --salt need a password (-p)";
  }
  return error.empty();
}

}  // namespace

bool ParseSize(const std::string& text, uint64_t& size) {
  size_t digits = 0;
  uint64_t value = 0;
  for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])); digits++) {
    uint64_t digit = static_cast<uint64_t>(text[digits] - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  std::string suffix = text.substr(digits);
  int shift = 0;
  if (suffix.size() == 1) {
    switch (std::tolower(static_cast<unsigned char>(suffix[0]))) {
      case 'k': shift = 10; break;
      case 'm': shift = 20; break;
      case 'g': shift = 30; break;
      default: return false;
    }
  } else if (!suffix.empty()) {
    return false;
  }
  if (digits == 0 || value == 0 || value > (UINT64_MAX >> shift)) return false;
  size = value << shift;
  return true;
}

CreateOptions::~CreateOptions() { WipeMemory(password, sizeof password); }

ParseOutcome ParseCreateOptions(std::vector<std::string>& args, CreateOptions& options, std::string& error) {
  bool onlyPaths = false;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& word = args[i];
    if (!onlyPaths && (word == "--help" || word == "-h")) return ParseOutcome::ShowHelp;
    if (!onlyPaths && word == "--") {
      onlyPaths = true;
    } else if (!onlyPaths && word.size() > 1 && word[0] == '-') {
      if (!TakeOption(args, i, options, error)) return ParseOutcome::Invalid;
    } else if (options.archive.empty()) {
      options.archive = word;
    } else {
      options.paths.push_back(word);
    }
  }
  return CheckCombination(options, error) ? ParseOutcome::Run : ParseOutcome::Invalid;
}

void PrintCreateHelp(std::FILE* out) {
  std::fputs(
      "Usage: vnkpack create [options] ARCHIVE PATH...\n"
      "Stores files and folders in a VNK archive or a self-extracting file.\n"
      "\n"
      "Each PATH is stored under its last name with everything below it, like tar:\n"
      "'vnkpack create a.vnk dir' stores dir, dir\\file, ... (archived names use \"\\\").\n"
      "A PATH of . or .. stores what is inside it without a folder name. Symbolic\n"
      "links to files are stored as the files they point to; other links and\n"
      "special files are skipped with a warning. Each file is read whole into\n"
      "memory while it is stored.\n"
      "\n"
      "Options:\n"
      "  --sfx MODULE          write a self-extractor: MODULE's bytes, then the archive\n"
      "                        (the archive must start within the first 524,272 bytes).\n"
      "                        MODULE is win32 or win64 (the installed Windows module\n"
      "                        for 32-bit or 64-bit Windows), linux (vnkx, which\n"
      "                        extracts what is appended to it), or a file's path\n"
      "                        (./win32 for a file of that name)\n"
      "  --sfx-level LEVEL     the rights a Windows self-extractor asks for when it\n"
      "                        starts: asInvoker (the default: those of the user who\n"
      "                        starts it), highestAvailable or requireAdministrator\n"
      "                        (an installer that writes to Program Files needs one\n"
      "                        of these two)\n"
      "  --texts FILE          put the replacement texts of FILE between the module and\n"
      "                        the archive (needs --sfx; format below)\n"
      "  --comment-file FILE   store FILE as the archive comment (the installer script);\n"
      "                        its bytes are stored as they are and read as text in the\n"
      "                        target system's ANSI code page\n"
      "  --comment-utf16       read the comment file as UTF-8 and store it as UTF-16\n"
      "  --solid               mark the archive solid\n"
      "  --volume-size SIZE    split the archive into volumes of at most SIZE bytes\n"
      "                        (suffix k, m or g for KiB, MiB, GiB; the module counts\n"
      "                        toward the first volume); volumes are named\n"
      "                        NAME.part1.EXT, NAME.part2.vnk, ...\n"
      "  --old-volume-names    name volumes NAME.EXT, NAME.v00, NAME.v01, ... instead\n"
      "  --utf8-names          store names that are not plain ASCII in UTF-8; by default\n"
      "                        they are stored in code page 437 (\"?\" where it has no\n"
      "                        character) together with an encoded Unicode form\n"
      "  -p, --password PASSWORD\n"
      "                        encrypt the data of every entry, the comment and the\n"
      "                        other service data with AES-128 and a key derived\n"
      "                        from PASSWORD (at most 127 bytes; use characters the\n"
      "                        target system's code page has). -p without a value\n"
      "                        (last, or before another option) asks on the terminal\n"
      "                        without showing what is typed, twice. A PASSWORD that\n"
      "                        starts with \"-\" is given as --password=PASSWORD\n"
      "  --encrypt-headers     also encrypt every block header after the archive's\n"
      "                        first one: names and sizes need the password too, and\n"
      "                        the self-extracting module asks for it before it\n"
      "                        starts (it can only read an encrypted comment then)\n"
      "  --enc-version 29|36   the encryption version (default 36); 29 derives keys\n"
      "                        the way older readers expect\n"
      "  --salt entry|archive  entry (the default): every entry gets a salt of its\n"
      "                        own, so every entry has its own key and extraction\n"
      "                        derives a key for each (a few milliseconds each).\n"
      "                        archive: one salt for the whole archive, derived\n"
      "                        once; but entries then share key and initial\n"
      "                        vector, so equal first blocks (16 bytes) of two\n"
      "                        entries can be seen to be equal in the archive\n"
      "  -m, --method METHOD   packing method: store (no compression, the default),\n"
      "                        LZ from fastest, fast, normal, good to best (smaller\n"
      "                        and slower), ppm[=ORDER[:MB]] (as --ppm), or auto (PPM\n"
      "                        for entries that look like text, LZ best for the\n"
      "                        rest, chosen once per solid run); an entry that does\n"
      "                        not get smaller is stored\n"
      "  --ppm[=ORDER[:MB]]    pack with the PPM context model, best for text: ORDER\n"
      "                        2 to 64 (default 8; 2 to 16, then 19, 22, ... 64;\n"
      "                        others are rounded down), MB the model's memory, 1 to\n"
      "                        256 MiB (default 16), which extraction needs as well\n"
      "  --filters auto|none   filters of the LZ methods (default auto): before\n"
      "                        packing, x86 code (executables, libraries, code in\n"
      "                        other files) has its call targets made absolute,\n"
      "                        and the samples of WAV files, the pixels of\n"
      "                        24-bit BMP files and other fixed-width records are\n"
      "                        turned into differences, where the content shows\n"
      "                        that this packs smaller; extraction undoes it\n"
      "  --filter FILTER       apply one filter to the whole of every entry instead:\n"
      "                        x86 (calls), x86jump (calls and jumps), delta:N\n"
      "                        (records of N bytes, 1 to 256), rgb:ROWBYTES[:POSR]\n"
      "                        (24-bit pixels in rows of ROWBYTES bytes, a multiple\n"
      "                        of 3 up to 114687; the three bytes of a pixel start\n"
      "                        POSR bytes, 0 to 2, into the entry), audio:N (sample\n"
      "                        frames of N bytes, 1 to 256) or upper (capitals\n"
      "                        escaped)\n"
      "  --ctime               also store each file's inode change time as its creation\n"
      "                        time (POSIX systems keep no creation time)\n"
      "  --atime               also store each file's access time\n"
      "  --streams             store each extended attribute user.NAME of a file or\n"
      "                        folder as its NTFS named stream :NAME (one whose NAME\n"
      "                        has a \\, /, : or control character, or is not UTF-8,\n"
      "                        is skipped with a warning)\n"
      "  -f, --force           replace ARCHIVE (and its volumes) if it exists\n"
      "  -q, --quiet           print no progress lines\n"
      "  -h, --help            show this text\n"
      "\n"
      "A long option's value may also follow an \"=\" (--sfx=win64).\n"
      "\n"
      "Modification times are stored to 100 ns. Entries are recorded as written on\n"
      "Windows: a file without any write permission bit is read-only.\n"
      "\n"
      "Texts file (--texts): one replacement per line, three fields split by TABs:\n"
      "  KIND<TAB>SOURCE<TAB>REPLACEMENT\n"
      "KIND is s for a message text, or $ followed by a dialog name ($STARTDLG) for\n"
      "a dialog's title or control text. SOURCE is the module's built-in English\n"
      "text, REPLACEMENT the text shown instead; both are bytes in the target\n"
      "system's ANSI code page and may use the escapes \\\\ \\\" \\r \\n \\t. A $ entry with\n"
      "an empty SOURCE scales that dialog (\"120*110\": 120 % wide, 110 % high), and\n"
      "the entry $LTR<TAB>LTR<TAB>RTL lays all dialogs out right to left. Empty\n"
      "lines and lines starting with # are ignored. Example:\n"
      "  s\tExtracting %s\tEntpacke %s\n"
      "  $STARTDLG\tInstall\tInstallieren\n"
      "\n"
      "The archive is written under a temporary name beside ARCHIVE and renamed when\n"
      "complete; on any error nothing is left behind. Exit code 0 on success, 2 on\n"
      "any error (with a message on stderr).\n",
      out);
}

}  // namespace vnk::vnkpack
