// The public writing interface over the writer side: the archive goes to
// volume files under temporary names, renamed at Finish.
#include "vnk/archive_writer.h"

#include <ctime>
#include <fstream>

#include "format/versions.h"
#include "pack/archive_encryption.h"
#include "pack/archive_writer.h"
#include "pack/packing_method.h"
#include "pack/volume_names.h"
#include "pack/volume_sink.h"
#include "platform/platform.h"
#include "support/memory.h"

namespace vnk {

namespace {

// FILETIME ticks from 1601 to 1970, and per second.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000;

// Maps each level to the name passed to MakePackingMethod; a value outside the listed levels falls
// back to "normal".
const char* MethodName(PackingLevel level) {
  switch (level) {
    case PackingLevel::Store: return "store";
    case PackingLevel::Fastest: return "fastest";
    case PackingLevel::Fast: return "fast";
    case PackingLevel::Normal: return "normal";
    case PackingLevel::Good: return "good";
    case PackingLevel::Best: return "best";
  }
  return "normal";
}

// Archives keep local times, as the reader gives them back.
pack::DateTime LocalDateTime(uint64_t utc) {
  // Left at its default value when either platform conversion fails, so the entry then gets the
  // default date and no error is raised.
  pack::DateTime result;
  uint64_t local = 0;
  platform::SystemTime time{};
  if (!platform::FileTimeToLocal(utc, &local) || !platform::FileTimeToSystemTime(local, &time)) return result;
  result.year = time.year;
  result.month = time.month;
  result.day = time.day;
  result.hour = time.hour;
  result.minute = time.minute;
  result.second = time.second;
  // The remainder below one second in 100-nanosecond ticks: a local value ending in 3,500,000
  // ticks keeps 0.35 s here, while the whole seconds go to the fields above.
  result.ticks = static_cast<uint32_t>(local % kTicksPerSecond);
  return result;
}

pack::DateTime Now() {
  const std::time_t seconds = std::time(nullptr);
  // std::time gives whole seconds since 1970; scaling by ticks per second and adding the 1601
  // offset gives a UTC FILETIME, so 0 seconds maps to exactly kUnixEpochAsFileTime.
  return LocalDateTime(static_cast<uint64_t>(seconds) * kTicksPerSecond + kUnixEpochAsFileTime);
}

}  // namespace

struct ArchiveWriter::State {
  // The password copy is zeroed when the state goes, whether or not Finish ran.
  ~State() { WipeMemory(password, sizeof password); }

  // The writer, made at the first entry: the options are checked there.
  bool Begin() {
    // Tested before `writer`, so after any failure every later call stops here and `error` keeps
    // the message of that failure.
    if (failed) return false;
    if (writer) return true;
    method = pack::MakePackingMethod(MethodName(options.level));
    pack::ArchiveOptions archive;
    archive.solid = options.solid;
    archive.volumeSize = options.volumeSize;
    archive.archiveTime = Now();
    if (!options.comment.empty()) {
      archive.comment = pack::Comment{pack::Bytes(options.comment.begin(), options.comment.end()), false};
    }
    if (!options.password.empty()) {
      // The buffer keeps one byte for the terminating zero, so a password as long as the buffer or
      // longer is refused before any volume is made.
      if (options.password.size() >= sizeof password) return Fail("the password is longer than 127 bytes");
      // EncryptionOptions borrows this pointer, so the copy must live in State as long as the pack
      // writer does.
      CopySecret(password, options.password.c_str(), sizeof password);
      archive.encryption = pack::EncryptionOptions(password, kVersionPlainSha1, options.encryptHeaders);
    }
    // With a volume size the first file takes the naming scheme's first name for `path`; otherwise
    // the archive is written under `path` itself.
    const std::string firstName = options.volumeSize ? pack::FirstVolumeName(path, archive.naming) : path;
    sink.reset(new pack::FileVolumes(firstName, archive.naming, options.replaceExisting));
    writer.reset(new pack::ArchiveWriter(*sink, *method, std::move(archive)));
    // Fail returns false, so this is true only when the pack writer began; on failure its message
    // is copied into `error`.
    return writer->Begin() || Fail(writer->Error());
  }

  bool Fail(const std::string& why) {
    error = why;
    failed = true;
    return false;
  }

  bool Added(bool added) { return added || Fail(writer->Error()); }

  std::string path;
  WriteOptions options;
  char password[kPasswordSize] = {};
  // Declared in this order so that `writer`, which holds references to *sink and *method, is
  // destroyed before both.
  std::unique_ptr<pack::PackingMethod> method;
  std::unique_ptr<pack::FileVolumes> sink;
  std::unique_ptr<pack::ArchiveWriter> writer;
  std::string error;
  bool failed = false;
  // Set only by a successful Finish; afterwards every add and a second Finish return false without
  // touching `error`.
  bool finished = false;
};

ArchiveWriter::ArchiveWriter(const std::string& path, const WriteOptions& options) : state_(new State) {
  state_->path = path;
  state_->options = options;
}

// The volumes' temporary files go with the sink unless Finish committed them.
ArchiveWriter::~ArchiveWriter() = default;

const std::string& ArchiveWriter::Error() const { return state_->error; }

bool ArchiveWriter::AddFolder(const std::string& name) {
  // The first call of any kind creates the pack writer, which is where the options are checked.
  if (state_->finished || !state_->Begin()) return false;
  pack::Entry entry;
  entry.name = name;
  entry.isDirectory = true;
  entry.attributes = pack::kAttributeDirectory;
  entry.times.modification = Now();
  return state_->Added(state_->writer->Add(entry));
}

bool ArchiveWriter::AddData(const std::string& name, const void* data, size_t size) {
  if (state_->finished || !state_->Begin()) return false;
  pack::Entry entry;
  entry.name = name;
  entry.times.modification = Now();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  entry.data.assign(bytes, bytes + size);
  return state_->Added(state_->writer->Add(entry));
}

// The file is read in pieces, as often as the method needs; its size and
// time are taken when it is added, and a file that shrinks meanwhile fails.
bool ArchiveWriter::AddFile(const std::string& name, const std::string& path) {
  if (state_->finished || !state_->Begin()) return false;
  platform::FoundEntry found{};
  // One directory search yields size, write time and attributes; the search is ended at once, as
  // nothing more is listed.
  const platform::SearchId search = platform::SearchStart(path.c_str(), nullptr, &found);
  if (search == platform::kNoSearch) return state_->Fail("cannot find " + path);
  platform::SearchEnd(search);
  if (found.attributes & platform::kAttributeDirectory) return state_->Fail(path + " is a folder");
  std::ifstream file(path, std::ios::binary);
  if (!file) return state_->Fail("cannot open " + path);
  pack::Entry entry;
  entry.name = name;
  entry.times.modification = LocalDateTime(found.writeTime);
  if (found.attributes & platform::kAttributeReadOnly) entry.attributes |= pack::kAttributeReadOnly;
  bool readFailed = false;
  const pack::ArchiveWriter::DataReader read = [&](uint64_t offset, uint8_t* buffer, size_t size) {
    // A read that reached the end leaves eofbit or failbit set, which would make seekg fail;
    // clearing first lets the method read any offset again.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    // Kept outside the reader so the message below can tell a read that fell short from an error
    // of the pack writer.
    readFailed = !file || static_cast<size_t>(file.gcount()) != size;
    return !readFailed;
  };
  if (state_->writer->AddFile(entry, found.size, read)) return true;
  return state_->Fail(readFailed ? "cannot read " + path + ": it could not be read whole" : state_->writer->Error());
}

bool ArchiveWriter::Finish() {
  // Running Begin here means an archive with no entries is still written: first volume, then the
  // last end block.
  if (state_->finished || !state_->Begin()) return false;
  if (!state_->writer->Finish()) return state_->Fail(state_->writer->Error());
  state_->finished = true;
  return true;
}

}  // namespace vnk
