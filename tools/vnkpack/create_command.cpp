#include "create_command.h"

#include <cstdio>
#include <ctime>

#include "input_files.h"
#include "pack/archive_writer.h"
#include "password_input.h"
#include "pack/sfx_writer.h"
#include "pack/text_overrides_writer.h"
#include "sfx_module.h"

namespace vnk::vnkpack {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 2;

void Report(const std::string& message) { std::fprintf(stderr, "vnkpack: %s\n", message.c_str()); }
void ReportWarning(const std::string& message) { Report("warning: " + message); }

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

bool LoadSfxPrefix(const CreateOptions& options, pack::Bytes& prefix, std::string& error) {
  if (options.sfxModule.empty()) return true;
  std::string modulePath;
  pack::Bytes module;
  pack::Bytes texts;
  if (!FindSfxModule(options.sfxModule, modulePath, error) || !ReadWholeFile(modulePath, module, error)) return false;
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
  const uint8_t version = static_cast<uint8_t>(options.encryptionVersion ? options.encryptionVersion : 36);
  archive.encryption = pack::EncryptionOptions{options.password, version, options.encryptHeaders};
  if (options.shareSalt) archive.encryption->salt = pack::NewSalt();
  if (!options.commentFile.empty() && !options.encryptHeaders) {
    Report("warning: the comment is encrypted with the data; the self-extracting module reads it only when "
           "the headers are encrypted too (--encrypt-headers)");
  }
  return true;
}

bool BuildArchiveOptions(CreateOptions& options, pack::ArchiveOptions& archive, std::string& error) {
  archive.solid = options.solid;
  archive.volumeSize = options.volumeSize;
  archive.naming = options.oldVolumeNames ? pack::VolumeNaming::Old : pack::VolumeNaming::New;
  archive.nameForm = options.utf8Names ? pack::NameForm::Utf8 : pack::NameForm::OemWithUnicode;
  archive.archiveTime = LocalDateTime(std::time(nullptr), 0);
  if (!options.commentFile.empty()) {
    pack::Comment comment;
    if (!LoadComment(options, comment, error)) return false;
    archive.comment = comment;
  }
  return SetUpEncryption(options, archive, error) && LoadSfxPrefix(options, archive.firstVolumePrefix, error);
}

bool AddInput(pack::ArchiveWriter& writer, const InputFile& input, const CreateOptions& options, std::string& error) {
  pack::Entry entry;
  entry.name = input.name;
  entry.isDirectory = input.isDirectory;
  entry.attributes = input.attributes;
  entry.times = input.times;
  if (!input.isDirectory && !ReadWholeFile(input.path, entry.data, error)) return false;
  if (options.streams && !AttachNamedStreams(input.path, entry, ReportWarning, error)) return false;
  if (!options.quiet) std::fprintf(stderr, "adding %s\n", input.name.c_str());
  if (writer.Add(entry)) return true;
  error = writer.Error();
  return false;
}

bool WriteArchive(const CreateOptions& options, const std::vector<InputFile>& inputs,
                  pack::ArchiveOptions archiveOptions, std::string& error) {
  std::string firstName = options.volumeSize ? pack::FirstVolumeName(options.archive, archiveOptions.naming)
                                             : options.archive;
  pack::FileVolumes sink(firstName, archiveOptions.naming, options.force);
  auto method = pack::MakePackingMethod(options.method, options.filters);
  pack::ArchiveWriter writer(sink, *method, std::move(archiveOptions));
  if (!writer.Begin()) {
    error = writer.Error();
    return false;
  }
  for (const InputFile& input : inputs) {
    if (!AddInput(writer, input, options, error)) return false;
  }
  if (!writer.Finish()) {
    error = writer.Error();
    return false;
  }
  if (!options.quiet) {
    for (const std::string& name : sink.Names()) std::fprintf(stderr, "wrote %s\n", name.c_str());
  }
  return true;
}

}  // namespace

int RunCreate(CreateOptions& options) {
  InputOptions inputOptions;
  inputOptions.storeCreationTime = options.storeCreationTime;
  inputOptions.storeAccessTime = options.storeAccessTime;
  inputOptions.warn = ReportWarning;
  std::vector<InputFile> inputs;
  pack::ArchiveOptions archiveOptions;
  std::string error;
  if (!GatherInputs(options.paths, inputOptions, inputs, error) ||
      !BuildArchiveOptions(options, archiveOptions, error) ||
      !WriteArchive(options, inputs, std::move(archiveOptions), error)) {
    Report(error);
    return kFailure;
  }
  return kSuccess;
}

}  // namespace vnk::vnkpack
