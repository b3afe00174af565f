#include "create_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "input_files.h"
#include "pack/archive_writer.h"
#include "pack/name_encoding.h"
#include "pack/salt_source.h"
#include "password_input.h"
#include "pack/sfx_writer.h"
#include "pack/task_pool.h"
#include "pack/text_overrides_writer.h"
#include "platform/platform.h"
#include "progress_line.h"
#include "sfx_module.h"
#include "temporary_cleanup.h"
#include "terminal_text.h"

namespace vnk::vnkpack {

namespace {

constexpr int kSuccess = 0;
constexpr int kWarning = 1;
constexpr int kFailure = 2;
constexpr int kOutOfMemory = 8;

// On a terminal: the bar of the bytes stored of all; nothing when piped.
// Files are read on the writer's threads, so the bar has a lock.
ProgressLine gProgress;
std::mutex gProgressLock;
unsigned gWarnings = 0;
// The bytes of all inputs, and of those read (or added) so far.
uint64_t gTotalBytes = 0;
std::atomic<uint64_t> gBytesDone{0};

void ShowProgress(uint64_t moreDone) {
  const uint64_t done = gBytesDone += moreDone;
  std::lock_guard<std::mutex> hold(gProgressLock);
  gProgress.Update(gTotalBytes, done);
}

// Every line names files, and a name may hold any byte but "/" and NUL:
// its control characters are written out, never sent to the terminal.
void Report(const std::string& message) {
  std::lock_guard<std::mutex> hold(gProgressLock);
  gProgress.Clear();
  std::fprintf(stderr, "vnkpack: %s\n", EscapedText(message).c_str());
}
void ReportWarning(const std::string& message) {
  gWarnings++;
  Report("warning: " + message);
}

// The comment as stored: the file's bytes, or its UTF-8 text (a leading byte
// order mark dropped) as UTF-16LE.
bool LoadComment(const CreateOptions& options, pack::Comment& comment, std::string& error) {
  pack::Bytes bytes;
  if (!ReadWholeFile(options.commentFile, bytes, error)) return false;
  comment.utf16 = options.commentUtf16;
  if (!comment.utf16) {
    comment.text = bytes;
    return true;
  }
  std::string text(bytes.begin(), bytes.end());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::u16string wide;
  if (!pack::Utf8ToUtf16(text, wide)) {
    error = options.commentFile + " is not UTF-8 text (needed for --comment-utf16)";
    return false;
  }
  comment.text = pack::Utf16LeBytes(wide);
  return true;
}

bool LoadTextsBlock(const std::string& path, pack::Bytes& block, std::string& error) {
  pack::Bytes bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  std::vector<pack::TextOverride> entries;
  if (!pack::ParseTextsFile(std::string(bytes.begin(), bytes.end()), entries, error) ||
      !pack::BuildOverridesBlock(entries, block, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// A Windows program starts with "MZ"; the Linux self-extractor is an ELF file.
bool IsWindowsProgram(const pack::Bytes& module) { return module.size() >= 2 && module[0] == 'M' && module[1] == 'Z'; }

bool LoadSfxPrefix(CreateOptions& options, pack::Bytes& prefix, std::string& error) {
  if (options.sfxModule.empty()) return true;
  std::string modulePath;
  pack::Bytes module;
  pack::Bytes texts;
  if (!FindSfxModule(options.sfxModule, modulePath, error) || !ReadWholeFile(modulePath, module, error)) return false;
  options.windowsEntries = IsWindowsProgram(module);
  if (!options.sfxLevel.empty() && !pack::SetExecutionLevel(module, options.sfxLevel, error)) return false;
  if (!options.textsFile.empty() && !LoadTextsBlock(options.textsFile, texts, error)) return false;
  return pack::BuildSfxPrefix(module, texts, prefix, error);
}

// The password from the command line, or typed now; the archive's
// encryption settings point at the options' buffer, which outlives them.
bool SetUpEncryption(CreateOptions& options, pack::ArchiveOptions& archive, std::string& error) {
  const char* askError = nullptr;
  if (options.askPassword && !AskNewPassword(options.password, &askError)) {
    error = std::string("-p without a password: ") + askError;
    return false;
  }
  if (!options.password[0]) return true;
  const uint8_t version = static_cast<uint8_t>(options.encryptionVersion ? options.encryptionVersion : kVersionPlainSha1);
  archive.encryption = pack::EncryptionOptions{options.password, version, options.encryptHeaders};
  archive.encryption->derivedSalts = options.reproducible;
  if (options.shareSalt) archive.encryption->salt = pack::SaltSource(*archive.encryption).Next();
  if (!options.commentFile.empty() && !options.encryptHeaders) {
    Report("warning: the comment is encrypted with the data; the self-extracting module reads it only when "
           "the headers are encrypted too (--encrypt-headers)");
  }
  return true;
}

// The time of the comment block: SOURCE_DATE_EPOCH; for a reproducible
// archive without it, that of the newest input; else now.
pack::DateTime ArchiveTime(const std::vector<InputFile>& inputs, const CreateOptions& options, const TimeRule& rule) {
  std::time_t seconds = std::time(nullptr);
  if (rule.latest) {
    seconds = *rule.latest;
  } else if (options.reproducible) {
    seconds = 0;
    for (const InputFile& input : inputs) seconds = std::max(seconds, input.modified);
  }
  return StoredDateTime(seconds, 0, rule);
}

bool BuildArchiveOptions(CreateOptions& options, const std::vector<InputFile>& inputs, const TimeRule& rule,
                         pack::ArchiveOptions& archive, std::string& error) {
  archive.solid = options.solid;
  archive.volumeSize = options.volumeSize;
  archive.naming = options.oldVolumeNames ? pack::VolumeNaming::Old : pack::VolumeNaming::New;
  archive.nameForm = options.utf8Names ? pack::NameForm::Utf8 : pack::NameForm::OemWithUnicode;
  archive.archiveTime = ArchiveTime(inputs, options, rule);
  if (!options.commentFile.empty()) {
    pack::Comment comment;
    if (!LoadComment(options, comment, error)) return false;
    archive.comment = comment;
  }
  return SetUpEncryption(options, archive, error) && LoadSfxPrefix(options, archive.firstVolumePrefix, error);
}

// The attributes a file or folder of Unix mode `mode` gets on Windows. A
// folder never gets the read-only bit: on Windows it does not protect a
// folder's contents.
uint32_t WindowsAttributes(uint32_t mode) {
  if ((mode & S_IFMT) == S_IFDIR) return pack::kAttributeDirectory;
  uint32_t attributes = pack::kAttributeArchive;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= pack::kAttributeReadOnly;
  return attributes;
}

// An input file, open from when it is queued until it is written: read in
// pieces while it is packed (on one of the writer's threads at a time) and,
// when it is stored as it is, while it is written; never whole. Its size is
// taken when it is opened; a file that shrinks meanwhile fails.
class InputReader {
 public:
  InputReader(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}
  ~InputReader() { std::fclose(file_); }
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  bool Read(uint64_t offset, uint8_t* buffer, size_t size) {
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(buffer, 1, size, file_) == size) {
      // The method may read the file more than once (a CRC pass, a count
      // of its bytes): the bar follows the furthest point read.
      if (offset + size > furthest_) {
        ShowProgress(offset + size - furthest_);
        furthest_ = offset + size;
      }
      return true;
    }
    error_ = "cannot read " + path_ + ": " + (std::ferror(file_) ? std::strerror(errno) : "it became shorter");
    return false;
  }
  const std::string& Error() const { return error_; }

 private:
  std::string path_;
  std::FILE* file_;
  uint64_t furthest_ = 0;
  std::string error_;
};

bool AddFile(pack::ArchiveWriter& writer, const InputFile& input, const pack::Entry& entry, std::string& error) {
  std::FILE* file = std::fopen(input.path.c_str(), "rb");
  struct stat info;
  if (!file || fstat(fileno(file), &info) != 0) {
    error = "cannot open " + input.path + ": " + std::strerror(errno);
    if (file) std::fclose(file);
    return false;
  }
  auto reader = std::make_shared<InputReader>(input.path, file);
  pack::ArchiveWriter::FileSource source;
  source.size = static_cast<uint64_t>(info.st_size);
  source.read = [reader](uint64_t offset, uint8_t* buffer, size_t size) { return reader->Read(offset, buffer, size); };
  source.readError = [reader] { return reader->Error(); };
  if (writer.QueueFile(entry, std::move(source))) return true;
  error = writer.Error();
  return false;
}

// A symbolic link's data is the path it points to.
bool AddInput(pack::ArchiveWriter& writer, const InputFile& input, const CreateOptions& options, std::string& error) {
  pack::Entry entry;
  entry.name = input.name;
  entry.isDirectory = input.isDirectory;
  entry.hostSystem = kHostUnix;
  entry.attributes = input.attributes;
  // The Windows module replaces Unix attributes by plain ones: for it, files
  // and folders are recorded as made on Windows, so that a file without
  // write permission stays read-only. A link, and a name that is no UTF-8,
  // keep their Unix form.
  std::u16string wide;
  if (options.windowsEntries && input.linkTarget.empty() && pack::Utf8ToUtf16(input.name, wide)) {
    entry.hostSystem = kHostWindows;
    entry.attributes = WindowsAttributes(input.attributes);
  }
  entry.times = input.times;
  if (options.streams && !AttachNamedStreams(input.path, entry, ReportWarning, error)) return false;
  {
    std::lock_guard<std::mutex> hold(gProgressLock);
    gProgress.SetLabel(input.name);
  }
  const bool regularFile = !input.isDirectory && input.linkTarget.empty();
  if (regularFile) return AddFile(writer, input, entry, error);
  if (!input.linkTarget.empty()) entry.data.assign(input.linkTarget.begin(), input.linkTarget.end());
  if (!writer.Add(entry)) {
    error = writer.Error();
    return false;
  }
  ShowProgress(input.size);
  return true;
}

// The archive's volumes when it has been written: a self-extractor for
// Linux is a program, and is made executable as its file's mode allows.
void MakeSelfExtractorExecutable(const CreateOptions& options, const std::string& firstName) {
  if (options.sfxModule.empty()) return;
  struct stat info;
  if (stat(firstName.c_str(), &info) != 0) return;
  // The execute bits follow the read bits the umask left.
  const mode_t read = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  if (chmod(firstName.c_str(), info.st_mode | (read >> 2)) != 0) {
    ReportWarning("cannot make " + firstName + " executable: " + std::strerror(errno));
  }
}

// Where the archive goes. A pipe or a character device (standard output
// as "-"; /dev/stdout or a FIFO by name, through any links) is written into
// as it stands, for nothing can be renamed into place there; it takes one
// volume, and no -f, as nothing is replaced. Every other name gets its
// volumes under temporary names, renamed when complete (through a link,
// which stays a link).
struct ArchiveOutput {
  ArchiveOutput() = default;
  ~ArchiveOutput() {
    if (opened) std::fclose(opened);
  }
  ArchiveOutput(const ArchiveOutput&) = delete;
  ArchiveOutput& operator=(const ArchiveOutput&) = delete;

  std::unique_ptr<pack::VolumeSink> sink;
  pack::FileVolumes* files = nullptr;  // the sink, when it writes files
  std::string streamName;              // the stream's, for messages
  std::FILE* opened = nullptr;         // a pipe or device opened by name
};

bool IsStream(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

bool OpenOutput(const CreateOptions& options, pack::VolumeNaming naming, ArchiveOutput& output, std::string& error) {
  const bool standardOutput = options.archive == "-";
  if (!standardOutput && (options.volumeSize || !IsStream(options.archive))) {
    const std::string firstName = options.volumeSize ? pack::FirstVolumeName(options.archive, naming) : options.archive;
    auto files = std::make_unique<pack::FileVolumes>(firstName, naming, options.force);
    files->watchTemporaries = NoteTemporary;
    output.files = files.get();
    output.sink = std::move(files);
    return true;
  }
  output.streamName = standardOutput ? "standard output" : options.archive;
  if (options.volumeSize) {
    error = "--volume-size needs a file name: volumes cannot go to standard output";
    return false;
  }
  std::FILE* stream = standardOutput ? stdout : std::fopen(options.archive.c_str(), "wb");
  if (!stream) {
    error = "cannot open " + options.archive + ": " + std::strerror(errno);
    return false;
  }
  if (!standardOutput) output.opened = stream;
  if (isatty(fileno(stream))) {
    error = "an archive is not written to a terminal: redirect standard output to a file or a pipe";
    return false;
  }
  output.sink = std::make_unique<pack::StreamVolume>(stream, output.streamName);
  return true;
}

bool WriteArchive(const CreateOptions& options, const std::vector<InputFile>& inputs,
                  pack::ArchiveOptions archiveOptions, std::string& error) {
  ArchiveOutput output;
  if (!OpenOutput(options, archiveOptions.naming, output, error)) return false;
  pack::TaskPool pool(options.threads ? options.threads : pack::TaskPool::Processors());
  auto method = pack::MakePackingMethod(options.method, options.filters, &pool);
  pack::ArchiveWriter writer(*output.sink, *method, std::move(archiveOptions));
  writer.UseThreads(pool, [&options, &pool] { return pack::MakePackingMethod(options.method, options.filters, &pool); });
  if (!writer.Begin()) {
    error = writer.Error();
    return false;
  }
  for (const InputFile& input : inputs) gTotalBytes += input.size;
  for (const InputFile& input : inputs) {
    if (!AddInput(writer, input, options, error)) return false;
  }
  if (!writer.Finish()) {
    error = writer.Error();
    return false;
  }
  gProgress.Finish();
  const std::vector<std::string> written = output.files ? output.files->Names() : std::vector<std::string>{};
  if (!options.quiet) {
    for (const std::string& name : written) std::fprintf(stderr, "wrote %s\n", EscapedText(name).c_str());
    if (!output.files) std::fprintf(stderr, "wrote the archive to %s\n", EscapedText(output.streamName).c_str());
  }
  if (!written.empty()) MakeSelfExtractorExecutable(options, written.front());
  return true;
}

// The paths of a -T list, one a line ("-": standard input); empty lines
// are passed over.
bool ReadPathList(const std::string& list, std::vector<std::string>& paths, std::string& error) {
  std::FILE* file = list == "-" ? stdin : std::fopen(list.c_str(), "r");
  if (!file) {
    error = "cannot open " + list + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
    line.clear();
  }
  if (!line.empty()) paths.push_back(line);
  const bool failed = std::ferror(file);
  if (file != stdin) std::fclose(file);
  if (failed) error = "cannot read " + list;
  return !failed;
}

// SOURCE_DATE_EPOCH, as the reproducible-builds convention has it: seconds
// since 1970 (UTC) that no stored time may pass, and times in UTC. Unset or
// empty: none. Anything but a plain number fails the run.
bool ReadSourceDateEpoch(TimeRule& rule, std::string& error) {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !value[0]) return true;
  std::time_t seconds = 0;
  for (const char* digit = value; *digit; digit++) {
    if (*digit < '0' || *digit > '9' || seconds > (std::numeric_limits<std::time_t>::max() - 9) / 10) {
      error = std::string("SOURCE_DATE_EPOCH is not a number of seconds since 1970: \"") + value + "\"";
      return false;
    }
    seconds = seconds * 10 + (*digit - '0');
  }
  rule.latest = seconds;
  rule.universal = true;
  return true;
}

int Run(CreateOptions& options) {
  InputOptions inputOptions;
  inputOptions.storeCreationTime = options.storeCreationTime;
  inputOptions.storeAccessTime = options.storeAccessTime;
  inputOptions.baseFolder = options.baseFolder;
  inputOptions.warn = ReportWarning;
  inputOptions.note = Report;
  gProgress.Enable(!options.quiet && platform::ErrorOutputIsTerminal());
  std::vector<InputFile> inputs;
  pack::ArchiveOptions archiveOptions;
  std::string error;
  std::vector<std::string> paths = options.paths;
  for (const std::string& list : options.listFiles) {
    if (!ReadPathList(list, paths, error)) {
      Report(error);
      return kFailure;
    }
  }
  if (paths.empty()) {
    Report("the lists name no file or folder");
    return kFailure;
  }
  inputOptions.times.universal = options.reproducible;
  if (!ReadSourceDateEpoch(inputOptions.times, error) || !GatherInputs(paths, inputOptions, inputs, error) ||
      !BuildArchiveOptions(options, inputs, inputOptions.times, archiveOptions, error) ||
      !WriteArchive(options, inputs, std::move(archiveOptions), error)) {
    Report(error);
    return kFailure;
  }
  if (gWarnings) {
    Report(std::to_string(gWarnings) + (gWarnings == 1 ? " warning" : " warnings") +
           ": the archive was written; see above for what was skipped or changed");
    return kWarning;
  }
  return kSuccess;
}

}  // namespace

int RunCreate(CreateOptions& options) {
  RemoveTemporariesOnSignals();
  // Running out of memory ends the run like any error: the writer's
  // temporary files go as the stack unwinds.
  try {
    return Run(options);
  } catch (const std::bad_alloc&) {
    Report("out of memory");
    return kOutOfMemory;
  }
}

}  // namespace vnk::vnkpack
