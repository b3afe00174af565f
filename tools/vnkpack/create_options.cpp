/*
 * Turns the words after "vnkpack create" into a CreateOptions and checks that the options fit
 * together. ParseCreateOptions drives the work: cli::ParseCommandLine splits the words against
 * kOptions, a first pass stops early for help or version, and TakeOption then applies each option
 * in command-line order through small Take* helpers. The first operand becomes the archive and the
 * rest become paths, and CheckCombination finally rejects mixes that need another option. Each
 * helper reports failure through the shared error string, and the caller stops at the first
 * failure. ParseSize is also exported for sizes with a k, m or g suffix.
 */
#include "create_options.h"

#include <algorithm>
#include <cctype>

#include "command_options.h"
#include "pack/packing_method.h"
#include "pack/ppm_method.h"
#include "pack/sfx_writer.h"
#include "password_input.h"
#include "support/memory.h"

namespace vnk::vnkpack {

namespace {

// Ids that link each kOptions entry to its case in TakeOption; TakeFilterOption gets the id cast
// back from the int in cli::GivenOption.
enum OptionId {
  kSfx, kSfxLevel, kTexts, kCommentFile, kCommentUtf16, kSolid, kVolumeSize, kOldVolumeNames, kUtf8Names,
  kPassword, kEncryptHeaders, kEncVersion, kSalt, kMethod, kPpm, kFilters, kFilter, kCtime, kAtime, kStreams, kForce,
  kQuiet, kDirectory, kFilesFrom, kReproducible, kThreads, kHelp, kVersion
};

// More threads than this gain nothing and cost a working set each.
constexpr unsigned kMaxThreads = 256;

// Each entry pairs an id with an optional short letter (0 means long form only), the long name,
// and whether a value is none, required or optional; an optional value can only be attached (-pX,
// --ppm=X).
const std::vector<cli::OptionDefinition> kOptions = {
    {kSfx, 0, "sfx", cli::OptionValue::Required},
    {kSfxLevel, 0, "sfx-level", cli::OptionValue::Required},
    {kTexts, 0, "texts", cli::OptionValue::Required},
    {kCommentFile, 0, "comment-file", cli::OptionValue::Required},
    {kCommentUtf16, 0, "comment-utf16", cli::OptionValue::None},
    {kSolid, 0, "solid", cli::OptionValue::None},
    {kVolumeSize, 0, "volume-size", cli::OptionValue::Required},
    {kOldVolumeNames, 0, "old-volume-names", cli::OptionValue::None},
    {kUtf8Names, 0, "utf8-names", cli::OptionValue::None},
    {kPassword, 'p', "password", cli::OptionValue::Optional},
    {kEncryptHeaders, 0, "encrypt-headers", cli::OptionValue::None},
    {kEncVersion, 0, "enc-version", cli::OptionValue::Required},
    {kSalt, 0, "salt", cli::OptionValue::Required},
    {kMethod, 'm', "method", cli::OptionValue::Required},
    {kPpm, 0, "ppm", cli::OptionValue::Optional},
    {kFilters, 0, "filters", cli::OptionValue::Required},
    {kFilter, 0, "filter", cli::OptionValue::Required},
    {kCtime, 0, "ctime", cli::OptionValue::None},
    {kAtime, 0, "atime", cli::OptionValue::None},
    {kStreams, 0, "streams", cli::OptionValue::None},
    {kForce, 'f', "force", cli::OptionValue::None},
    {kQuiet, 'q', "quiet", cli::OptionValue::None},
    {kDirectory, 'C', "directory", cli::OptionValue::Required},
    {kFilesFrom, 'T', "files-from", cli::OptionValue::Required},
    {kReproducible, 0, "reproducible", cli::OptionValue::None},
    {kThreads, 'j', "threads", cli::OptionValue::Required},
    {kHelp, 'h', "help", cli::OptionValue::None},
    {kVersion, 'V', "version", cli::OptionValue::None},
};

// -p alone asks on the terminal; -pPASSWORD and --password=PASSWORD give
// it, and its word is wiped where it stood.
bool TakePassword(char* value, CreateOptions& options, std::string& error) {
  // A null value means -p or --password came with nothing attached, so only the flag is set and
  // the terminal prompt happens later, in RunCreate.
  if (!value) {
    options.askPassword = true;
    return true;
  }
  // Both failures report through the shared error string, so the return value is simply whether
  // either check set it.
  if (!TakePasswordArgument(value, options.password)) {
    error = "the password is longer than 127 bytes";
  } else if (!options.password[0]) {
    error = "the password is empty (-p alone asks for it on the terminal)";
  }
  return error.empty();
}

bool TakeEncryptionVersion(const std::string& value, CreateOptions& options, std::string& error) {
  // Only these two exact strings pass, so "036" or " 36" is rejected; std::stoi therefore never
  // sees bad input and cannot throw.
  if (value == "29" || value == "36") {
    options.encryptionVersion = std::stoi(value);
  } else {
    error = "bad encryption version \"" + value + "\" (29 or 36)";
  }
  return error.empty();
}

// --filters auto|none and --filter FILTER.
bool TakeFilterOption(OptionId id, const std::string& value, CreateOptions& options, std::string& error) {
  // The flag is shared by both options, so "--filters auto --filter x86" fails on the second one.
  // It is set even after a parse error, which is harmless because the first failure ends parsing.
  if (options.filtersGiven) {
    error = "give --filters or --filter once";
  } else if (id == kFilters) {
    // Both pack parsers report through error and leave it empty on success; the result of this
    // function comes only from error.
    pack::ParseFilterMode(value, options.filters, error);
  } else {
    pack::ParseForcedFilter(value, options.filters, error);
  }
  options.filtersGiven = true;
  return error.empty();
}

// --salt=entry|archive (or --salt VALUE).
bool TakeSaltOption(const std::string& value, CreateOptions& options, std::string& error) {
  // Only "entry" and "archive" are accepted. With a bad value shareSalt is still written, but the
  // false return ends parsing first.
  if (value != "entry" && value != "archive") error = "bad --salt \"" + value + "\" (entry or archive)";
  options.shareSalt = value == "archive";
  // saltGiven is what CheckCombination uses to demand a password, so even "--salt entry", which
  // matches the default, needs -p.
  options.saltGiven = true;
  return error.empty();
}

// Used in both the --ppm error here and the -m ppm error in CheckCombination, so the two messages
// quote the same limits.
constexpr char kPpmRanges[] = "ORDER 2 to 64, MB 1 to 256";

// compare(0, 4, ...) takes at most the string's length, so short names such as "pp" simply do not
// match; the result only picks which error text CheckCombination shows.
bool IsPpmMethod(const std::string& method) { return method == "ppm" || method.compare(0, 4, "ppm=") == 0; }

// --ppm or --ppm=ORDER[:MB], the same as -m ppm[=ORDER[:MB]].
bool TakePpmOption(const char* value, CreateOptions& options, std::string& error) {
  // --ppm alone becomes "ppm" and --ppm=12:64 becomes "ppm=12:64", the same string -m would take.
  // A later -m replaces it, because options are applied in order.
  options.method = value ? std::string("ppm=") + value : std::string("ppm");
  // The parsed settings are thrown away; the call only validates, and the method string is what
  // the options keep.
  pack::PpmSettings settings;
  if (!pack::ParsePpmSettings(options.method, settings)) {
    // For --ppm=99 the message reads "bad --ppm=99 (ORDER 2 to 64, MB 1 to 256)", because
    // options.method already holds the rebuilt text.
    error = "bad --" + options.method + " (" + kPpmRanges + ")";
  }
  return error.empty();
}

bool TakeThreads(const std::string& value, CreateOptions& options, std::string& error) {
  // At most three digits keeps std::stoul far from overflow and from throwing, so "0256" and "+8"
  // are rejected here rather than parsed.
  const bool digits = !value.empty() && value.size() <= 3 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  // A word that is not all digits becomes 0, which the range check below rejects, so every bad
  // word gets the same message.
  const unsigned count = digits ? static_cast<unsigned>(std::stoul(value)) : 0;
  // Example: "0" becomes 0 and fails, "256" is accepted as kMaxThreads, "999" fails the upper
  // bound.
  if (count < 1 || count > kMaxThreads) {
    error = "bad thread count \"" + value + "\" (1 to " + std::to_string(kMaxThreads) + ")";
    return false;
  }
  options.threads = count;
  return true;
}

bool TakeOption(const cli::GivenOption& given, CreateOptions& options, std::string& error) {
  // Options without a value, and -p or --ppm used alone, carry a null value; building a
  // std::string from null is not allowed, so it becomes "".
  const std::string value = given.value ? given.value : "";
  // A value that is present but empty, as in --sfx=, is rejected here once for all options;
  // --password= is excluded so TakePassword can give its own message.
  if (given.value && value.empty() && given.id != kPassword) {
    error = given.spelled + " needs a value";
    return false;
  }
  switch (given.id) {
    // Plain flags and strings are stored as given; repeating one keeps the last value, and only -T
    // builds a list.
    case kSfx: options.sfxModule = value; return true;
    case kSfxLevel: options.sfxLevel = value; return true;
    case kTexts: options.textsFile = value; return true;
    case kCommentFile: options.commentFile = value; return true;
    case kCommentUtf16: options.commentUtf16 = true; return true;
    case kSolid: options.solid = true; return true;
    case kVolumeSize:
      // ParseSize leaves volumeSize alone on failure, and any size it accepts is nonzero, which
      // CheckCombination uses to mean --volume-size was given.
      if (ParseSize(value, options.volumeSize)) return true;
      error = "bad volume size \"" + value + "\" (a positive number with an optional k, m or g suffix)";
      return false;
    case kOldVolumeNames: options.oldVolumeNames = true; return true;
    case kUtf8Names: options.utf8Names = true; return true;
    // given.value is passed, not the copy, because null (ask on the terminal) must stay apart from
    // a typed value and TakePassword wipes the word in place.
    case kPassword: return TakePassword(given.value, options, error);
    case kEncryptHeaders: options.encryptHeaders = true; return true;
    case kEncVersion: return TakeEncryptionVersion(value, options, error);
    case kSalt: return TakeSaltOption(value, options, error);
    case kMethod: options.method = value; return true;
    // As with -p, the null of a bare --ppm has to survive to pick "ppm" over "ppm=...".
    case kPpm: return TakePpmOption(given.value, options, error);
    case kFilters:
    case kFilter: return TakeFilterOption(static_cast<OptionId>(given.id), value, options, error);
    case kCtime: options.storeCreationTime = true; return true;
    case kAtime: options.storeAccessTime = true; return true;
    case kStreams: options.streams = true; return true;
    case kForce: options.force = true; return true;
    case kQuiet: options.quiet = true; return true;
    case kDirectory: options.baseFolder = value; return true;
    case kFilesFrom: options.listFiles.push_back(value); return true;
    case kReproducible: options.reproducible = true; return true;
    case kThreads: return TakeThreads(value, options, error);
    // Help and version have already ended parsing in ParseCreateOptions, so only ids that set
    // nothing reach this.
    default: return true;
  }
}

bool CheckCombination(const CreateOptions& options, std::string& error) {
  // Checks run in this order and only the first failure is reported; with neither a path nor -T
  // list, this is the only message shown.
  if (options.archive.empty() || (options.paths.empty() && options.listFiles.empty())) {
    error = "give the archive name and at least one file or folder (or -T LIST)";
  } else if (!pack::IsPackingMethod(options.method)) {
    // A ppm form that fails IsPackingMethod, such as "ppm=1", gets the range message; any other
    // name gets the list of methods.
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

// Reads leading decimal digits, then at most one suffix letter in either case. Example: "4k" gives
// 4 << 10 = 4096 and "2M" gives 2 << 20. "1.5m" fails because ".5m" is not one letter, and "k"
// fails for having no digits.
bool ParseSize(const std::string& text, uint64_t& size) {
  size_t digits = 0;
  uint64_t value = 0;
  for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])); digits++) {
    uint64_t digit = static_cast<uint64_t>(text[digits] - '0');
    // This checks before multiplying, so value * 10 + digit cannot wrap past UINT64_MAX; too many
    // digits fail instead of silently wrapping.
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
  // Zero and a shift that would push bits out both fail; with "g", any value above UINT64_MAX >>
  // 30 is rejected before the shift.
  if (digits == 0 || value == 0 || value > (UINT64_MAX >> shift)) return false;
  size = value << shift;
  return true;
}

// The password is a fixed array, so sizeof covers its whole buffer, and it is cleared even when
// parsing fails or only help was asked for.
CreateOptions::~CreateOptions() { WipeMemory(password, sizeof password); }

ParseOutcome ParseCreateOptions(char** words, int count, CreateOptions& options, std::string& error) {
  cli::ParsedCommandLine parsed;
  // Unknown options and missing required values are reported here, before any option is applied.
  if (!cli::ParseCommandLine(words, count, kOptions, parsed, error)) return ParseOutcome::Invalid;
  // Help and version are looked for before anything is applied, so "-h -m bogus" still shows help
  // rather than an error.
  for (const cli::GivenOption& given : parsed.options) {
    if (given.id == kHelp) return ParseOutcome::ShowHelp;
    if (given.id == kVersion) return ParseOutcome::ShowVersion;
  }
  // Options are applied in the order given, which is why a later -m overrides an earlier --ppm and
  // the last --salt wins.
  for (const cli::GivenOption& given : parsed.options) {
    if (!TakeOption(given, options, error)) return ParseOutcome::Invalid;
  }
  // This check waits until all options are in, so "-p -pX" and "-pX -p" are rejected alike.
  if (options.askPassword && options.password[0]) {
    error = "give the password once";
    return ParseOutcome::Invalid;
  }
  // Words after "--" go last, so one of them becomes the archive only when no operand came before
  // "--".
  std::vector<char*> operands = parsed.operands;
  operands.insert(operands.end(), parsed.afterDashes.begin(), parsed.afterDashes.end());
  for (char* word : operands) {
    // The first operand is always the archive name, even when it is "-" for standard output; every
    // later one is a path to store.
    if (options.archive.empty()) {
      options.archive = word;
    } else {
      options.paths.push_back(word);
    }
  }
  return CheckCombination(options, error) ? ParseOutcome::Run : ParseOutcome::Invalid;
}

// The ranges quoted here (ORDER 2 to 64, MB 1 to 256, a password of at most 127 bytes, thread
// behaviour) repeat those in the parsers and their error messages, so a change to one needs the
// same change in the other.
void PrintCreateHelp(std::FILE* out) {
  std::fputs(
      "Usage: vnkpack create [options] ARCHIVE [PATH...] [-T LIST]\n"
      "Stores files and folders in a VNK archive or a self-extracting file.\n"
      "\n"
      "Each PATH is stored under the name given (below -C DIR) with everything below\n"
      "it, like tar: 'vnkpack create a.vnk src/lib' stores src\\lib, src\\lib\\file, ...\n"
      "(archived names use \"\\\"). A leading / and .. parts are left out of the\n"
      "stored names, with a note: /opt/x is stored as opt\\x, ../y as y. A PATH of\n"
      ". or .. stores what is inside it without a folder name.\n"
      "\n"
      "For an installer, -m best --solid packs smallest: one solid stream of all\n"
      "files, which the installer extracts whole anyway (listing or extracting a\n"
      "single entry then decodes those before it).\n"
      "\n"
      "An ARCHIVE of - is standard output: the archive is written there (never to a\n"
      "terminal, in one volume; a Linux self-extractor there is not made executable).\n"
      "An ARCHIVE that is a symbolic link stays one: the archive is written to the\n"
      "file it names. A pipe or a character device (/dev/stdout, a FIFO) is written\n"
      "into as it is, without -f.\n"
      "\n"
      "Entries are stored as made on Unix: each keeps its permission bits and\n"
      "times, and a symbolic link is stored as a link (the path it points to),\n"
      "never followed. vnkx restores them on Linux; the Windows module gives\n"
      "such entries plain file and folder attributes and writes a link as a small\n"
      "file holding its path; so in a Windows self-extractor files and folders\n"
      "are recorded as made on Windows instead (a file without any write\n"
      "permission bit is read-only). The format has no hard links: each name of a file\n"
      "is stored with its data. FIFOs, sockets and devices are skipped with a\n"
      "warning. A name that is not UTF-8 is stored as its bytes, with a warning.\n"
      "A name that holds a \\ is skipped (with what is below it), with a warning:\n"
      "archives read \\ as a folder separator, so it could not come back as it was.\n"
      "Every method reads files in pieces: memory does not grow with a file's\n"
      "size. Packed bytes wait in an unnamed temporary file in TMPDIR (else /tmp)\n"
      "until their header is written.\n"
      "\n"
      "Options:\n"
      "  -C, --directory=DIR   find the PATHs (and those of -T) below DIR; they are\n"
      "                        stored under the names given\n"
      "  -T, --files-from=LIST store the paths LIST names too, one a line (- for\n"
      "                        standard input; may be repeated)\n"
      "  --sfx MODULE          write a self-extractor: MODULE's bytes, then the archive\n"
      "                        (the archive must start within the first 524,272 bytes).\n"
      "                        MODULE is win32 or win64 (the installed Windows module\n"
      "                        for 32-bit or 64-bit Windows), linux (the static\n"
      "                        x86-64 vnkx, which extracts what is appended to it\n"
      "                        on any Linux), linux-arm64 (the same for 64-bit\n"
      "                        ARM), or a file's path\n"
      "                        (./win32 for a file of that name). The result is\n"
      "                        made executable\n"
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
      "  --solid               pack the files as one stream, each continuing from the\n"
      "                        one before: smaller when files are alike (with -m best,\n"
      "                        what suits an installer, which extracts everything)\n"
      "  --volume-size SIZE    split the archive into volumes of at most SIZE bytes\n"
      "                        (suffix k, m or g for KiB, MiB, GiB; the module counts\n"
      "                        toward the first volume); volumes are named\n"
      "                        NAME.part1.EXT, NAME.part2.vnk, ...\n"
      "  --old-volume-names    name volumes NAME.EXT, NAME.v00, NAME.v01, ... instead\n"
      "  --utf8-names          store names that are not plain ASCII in UTF-8; by default\n"
      "                        they are stored in code page 437 (\"?\" where it has no\n"
      "                        character) together with an encoded Unicode form\n"
      "  -p, --password[=PASSWORD]\n"
      "                        encrypt the data of every entry, the comment and the\n"
      "                        other service data with AES-128 and a key derived\n"
      "                        from PASSWORD (at most 127 bytes; use characters the\n"
      "                        target system's code page has), given as -pPASSWORD\n"
      "                        or --password=PASSWORD. -p alone asks on the terminal\n"
      "                        without showing what is typed, twice; it never takes\n"
      "                        the next word as the password\n"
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
      "  -m, --method METHOD   packing method: store (no compression), LZ from\n"
      "                        fastest, fast, normal (the default), good to best\n"
      "                        (smaller and slower; best for an installer, with\n"
      "                        --solid), ppm[=ORDER[:MB]] (as --ppm), or auto (PPM\n"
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
      "  --reproducible        the same inputs and options give the same bytes on any\n"
      "                        machine at any time: times are stored in UTC (the\n"
      "                        format keeps local time, so extraction shows them\n"
      "                        shifted by its own zone's offset), the comment's time\n"
      "                        is SOURCE_DATE_EPOCH or the newest input's, and with\n"
      "                        a password the salts are derived from it and their\n"
      "                        place instead of drawn at random. The cost: archives\n"
      "                        made with the same password share keys and initial\n"
      "                        vectors entry by entry, so whoever holds two can see\n"
      "                        where entries at the same place begin with the same\n"
      "                        bytes; packing derives one key more\n"
      "  -j, --threads=N       pack with N threads (default: one per processor).\n"
      "                        Files of an archive that is not solid are packed side\n"
      "                        by side; the LZ levels good and best also search one\n"
      "                        file (or a solid run) on every thread. The archive is\n"
      "                        the same whatever N is; each thread takes memory of\n"
      "                        its own\n"
      "  -f, --force           replace ARCHIVE (and its volumes) if it exists\n"
      "  -q, --quiet           show no progress and no list of the files written\n"
      "  -h, --help            show this text\n"
      "  -V, --version         show the version\n"
      "\n"
      "A long option's value may also follow an \"=\" (--sfx=win64), a short one's\n"
      "may be joined (-mbest, -Cdir); short flags combine (-qf). Options may come\n"
      "anywhere; after -- every word is a PATH. On a terminal a progress bar shows\n"
      "the bytes stored of all, the rate and the time left; piped, nothing is shown.\n"
      "\n"
      "Modification times are stored to 100 ns. Entries are stored in a fixed order:\n"
      "the PATHs as given, each folder before its contents, names in byte order.\n"
      "\n"
      "Environment:\n"
      "  SOURCE_DATE_EPOCH     seconds since 1970: a file time later than it is\n"
      "                        stored as it, times are stored in UTC and the\n"
      "                        comment's time is this one (the reproducible-builds\n"
      "                        convention; a value that is no number is an error)\n"
      "  TMPDIR                where packed bytes wait (default /tmp)\n"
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
      "The archive is written under a temporary name beside the file ARCHIVE names\n"
      "and renamed when complete; on any error, when ended by a signal (Ctrl+C, kill, a closed\n"
      "terminal, SIGQUIT, SIGUSR1, SIGALRM: every one that can be caught) and when\n"
      "out of memory, nothing is left behind. SIGPIPE is ignored: a line that\n"
      "cannot be written to a closed pipe is lost, and the run goes on.\n"
      "\n"
      "Exit status: 0 success; 1 warnings (inputs skipped, names stored as bytes;\n"
      "the archive was written, and a summary line says so); 2 error (with a\n"
      "message on stderr); 8 out of memory. Ended by a signal, vnkpack ends by\n"
      "that signal (128 + its number in the shell).\n",
      out);
}

}  // namespace vnk::vnkpack
