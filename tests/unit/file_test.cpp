// The file objects: the plain file, the read-ahead reader, the output file
// with its staged creation, retried writes and holes, and the run's list of
// open output files.
#include "support/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_test.h"
#include "extract/file_search.h"
#include "extract/file_system.h"
#include "support/output_file.h"
#include "support/read_ahead_reader.h"
#include "support/text_encoding.h"
#include "support/time_record.h"
#include "test_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vnk {
namespace {

using testing::gFakeUi;
using testing::TestFolder;

constexpr int64_t kGiB = int64_t{1} << 30;

// File access whose reads and writes a test can watch or make fail.
class ScriptedAccess final : public FileAccess {
 public:
  bool Read(platform::FileId file, void* buffer, uint32_t count, uint32_t* done) override {
    readCounts.push_back(count);
    return onRead ? onRead(file, buffer, count, done) : FileAccess::Read(file, buffer, count, done);
  }
  bool Write(platform::FileId file, const void* buffer, uint32_t count, uint32_t* done) override {
    writeCalls++;
    return onWrite ? onWrite(file, buffer, count, done) : FileAccess::Write(file, buffer, count, done);
  }

  std::vector<uint32_t> readCounts;
  int writeCalls = 0;
  std::function<bool(platform::FileId, void*, uint32_t, uint32_t*)> onRead;
  std::function<bool(platform::FileId, const void*, uint32_t, uint32_t*)> onWrite;
};

class FileTest : public testing::EngineTest {
 protected:
  TestFolder folder_;
};

TEST_F(FileTest, CreateWriteSeekReadClose) {
  std::string path = folder_ / "basic.bin";
  File file(files_);
  ASSERT_TRUE(file.Create(path.c_str()));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_STREQ(file.Name(), path.c_str());
  EXPECT_TRUE(file.Write("hello, world", 12));
  EXPECT_EQ(file.Tell(), 12);
  EXPECT_TRUE(file.Seek(7, File::kBegin));
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 16), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(file.Read(buffer, 16), 0);
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.CloseCount(), 1u);
  EXPECT_TRUE(file.Close());  // closing a closed object is fine
  EXPECT_EQ(TestFolder::Contents(path), "hello, world");

  File reader(files_);
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_EQ(reader.Length(), 12);
  EXPECT_EQ(reader.Read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], 'h');
  EXPECT_EQ(reader.Tell(), 1);
  EXPECT_TRUE(reader.Seek(0, File::kEnd));
  EXPECT_EQ(reader.Read(buffer, 1), 0);  // nothing left to read
}

TEST_F(FileTest, CreateReplacesAnExistingFileAndReopens) {
  std::string path = folder_ / "replace.txt";
  TestFolder::Write(path, "old contents");
  File file(files_);
  ASSERT_TRUE(file.Create(path.c_str()));
  EXPECT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(TestFolder::Contents(path), "new");
  ASSERT_TRUE(file.Open(path.c_str(), nullptr, true));  // the same object, for update
  EXPECT_TRUE(file.Seek(0, File::kEnd));
  EXPECT_TRUE(file.Write("er", 2));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(TestFolder::Contents(path), "newer");
  EXPECT_EQ(file.CloseCount(), 2u);
}

TEST_F(FileTest, FailedOpenOrCreateLeavesItClosedAndReportsNothing) {
  File file(files_);
  EXPECT_FALSE(file.Open((folder_ / "missing.txt").c_str()));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Create((folder_ / "no-such-folder/x.txt").c_str()));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
}

TEST_F(FileTest, FoldersAreNotOpenedAsFiles) {
  File file(files_);
  EXPECT_FALSE(file.Open(folder_.path().c_str()));
  EXPECT_FALSE(file.Create(folder_.path().c_str()));
}

TEST_F(FileTest, WideNamesAndNamesThatDoNotFit) {
  std::u16string wide = u"";
  for (char c : folder_.path()) wide += static_cast<char16_t>(c);
  wide += u"/caf\u00E9 \u4E2D\u6587 \U0001F600.txt";
  File file(files_);
  ASSERT_TRUE(file.Create(nullptr, wide.c_str()));
  EXPECT_EQ(std::u16string(file.WideName()), wide);
  EXPECT_NE(file.Name()[0], 0);  // a narrow form for messages
  EXPECT_TRUE(file.Write("x", 1));
  ASSERT_TRUE(file.Close());
  EXPECT_TRUE(FileSystem::Exists(nullptr, wide.c_str()));
  File reader(files_);
  ASSERT_TRUE(reader.Open("", wide.c_str()));
  char byte = 0;
  EXPECT_EQ(reader.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'x');

  std::string tooLong = folder_ / std::string(1100, 'n');
  File refused(files_);
  EXPECT_FALSE(refused.Create(tooLong.c_str()));
  EXPECT_FALSE(refused.IsOpen());
}

// Big files: sparse on Linux; under Wine the Unix file underneath is sparse
// too. On a real Windows volume the same writes would fill gigabytes.
bool BigOffsetsAreCheap() {
#ifdef _WIN32
  return testing::RunningUnderWine();
#else
  return true;
#endif
}

TEST_F(FileTest, PositionsPastFourGibibytes) {
  if (!BigOffsetsAreCheap()) GTEST_SKIP() << "a non-sparse NTFS file would write 6 GiB here; runs under Wine and Linux";
  std::string path = folder_ / "big.bin";
  File file(files_);
  ASSERT_TRUE(file.Create(path.c_str()));
  ASSERT_TRUE(file.Seek(5 * kGiB + 3, File::kBegin));
  EXPECT_EQ(file.Tell(), 5 * kGiB + 3);
  EXPECT_TRUE(file.Write("tail", 4));
  EXPECT_EQ(file.Tell(), 5 * kGiB + 7);
  EXPECT_EQ(file.Length(), 5 * kGiB + 7);
  EXPECT_EQ(file.Tell(), 5 * kGiB + 7);  // Length leaves the position

  // A position whose low 32 bits are 0xFFFFFFFF is a success, and a write
  // across the 4 GiB boundary lands where it should.
  ASSERT_TRUE(file.Seek(4 * kGiB - 1, File::kBegin));
  EXPECT_EQ(file.Tell(), 4 * kGiB - 1);
  ASSERT_TRUE(file.Seek(8 * kGiB - 1, File::kBegin));
  EXPECT_EQ(file.Tell(), 8 * kGiB - 1);
  ASSERT_TRUE(file.Seek(4 * kGiB - 1, File::kBegin));
  EXPECT_TRUE(file.Write("AB", 2));
  ASSERT_TRUE(file.Seek(-2, File::kCurrent));
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 2), 2);
  EXPECT_STREQ(buffer, "AB");
  ASSERT_TRUE(file.Seek(-4, File::kEnd));
  EXPECT_EQ(file.Tell(), 5 * kGiB + 3);
  EXPECT_EQ(file.Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "tail");

  ASSERT_TRUE(file.Seek(4 * kGiB + 10, File::kBegin));
  EXPECT_TRUE(file.Truncate());
  EXPECT_EQ(file.Length(), 4 * kGiB + 10);
  ASSERT_TRUE(file.Close());

  OutputFile output(run());
  ASSERT_TRUE(output.CreateInPlace(path.c_str()));
  EXPECT_TRUE(output.Reserve(6 * kGiB));
  ASSERT_TRUE(output.Commit());
  FindData found;
  ASSERT_TRUE(LookupFile(path.c_str(), nullptr, &found));
  EXPECT_EQ(found.size, static_cast<uint64_t>(6 * kGiB));
#ifndef _WIN32
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_LT(info.st_blocks * 512, 16 * 1024 * 1024) << "the big file is sparse";
#endif
}

TEST_F(FileTest, NegativeAndClosedSeeks) {
  std::string path = folder_ / "thousand.bin";
  TestFolder::Write(path, std::string(1000, 'x'));
  File file(files_);
  ReadAheadReader reader(file);
  EXPECT_TRUE(reader.Seek(5, File::kBegin));  // closed: nothing happens
  ASSERT_TRUE(file.Open(path.c_str()));
  EXPECT_TRUE(reader.Seek(-10, File::kEnd));
  EXPECT_EQ(reader.Tell(), 990);
  EXPECT_TRUE(reader.Seek(-90, File::kCurrent));
  EXPECT_EQ(reader.Tell(), 900);
  EXPECT_FALSE(reader.Seek(-10, File::kBegin));
  EXPECT_EQ(reader.Length(), 1000);
}

TEST_F(FileTest, ZeroCountWritesMakeNoCall) {
  ScriptedAccess access;
  UseFileAccess(access);
  OutputFile file(run());
  ASSERT_TRUE(file.CreateInPlace((folder_ / "zero.bin").c_str()));
  EXPECT_TRUE(file.Write("abc", 0));
  EXPECT_EQ(access.writeCalls, 0);
  EXPECT_TRUE(file.Write("abc", 3));
  EXPECT_EQ(access.writeCalls, 1);
}

TEST_F(FileTest, RetriedWriteRewritesThePartInItsPlace) {
  ScriptedAccess access;
  UseFileAccess(access);
  std::string path = folder_ / "retry.bin";
  std::string data(4096, 0);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>('a' + i % 26);
  OutputFile file(run());
  ASSERT_TRUE(file.CreateInPlace(path.c_str()));
  ASSERT_TRUE(file.Write("head", 4));
  // Writes 100 of the bytes for real, then fails, once.
  bool failed = false;
  access.onWrite = [&](platform::FileId id, const void* buffer, uint32_t count, uint32_t* done) {
    if (failed) return platform::FileWrite(id, buffer, count, done);
    failed = true;
    platform::FileWrite(id, buffer, 100, done);
    return false;
  };
  gFakeUi.retryAnswers = {true};
  EXPECT_TRUE(file.Write(data.data(), data.size()));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(TestFolder::Contents(path), "head" + data);  // not the 100 bytes twice
  ASSERT_EQ(gFakeUi.questions.size(), 1u);
  EXPECT_EQ(gFakeUi.questions[0], "Error: Write error in the file " + path + ". Probably the disk is full");
  EXPECT_FALSE(run().Ended());
}

// A failed write that is not retried ends the run: the output is abandoned
// (deleted) when its owner lets go of it, and later writes do nothing.
TEST_F(FileTest, AWriteErrorEndsTheRunAndTheOutputGoes) {
  ScriptedAccess access;
  UseFileAccess(access);
  const std::string path = folder_ / "failed.bin";
  const std::string archive = folder_ / "archive.vnk";
  TestFolder::Write(archive, "archive");
  {
    OutputFile file(run());
    ASSERT_TRUE(file.CreateInPlace(path.c_str()));
    access.onWrite = [](platform::FileId, const void*, uint32_t, uint32_t* done) {
      *done = 0;
      return false;
    };
    EXPECT_FALSE(file.Write("abc", 3));
    EXPECT_TRUE(run().Ended());
    EXPECT_EQ(run().Result(), ExitCode::WriteFailed);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Write error in the file " + path + ". Probably the disk is full"});
    EXPECT_EQ(access.writeCalls, 1);
    EXPECT_FALSE(file.Write("def", 3));
    EXPECT_EQ(access.writeCalls, 1);
  }
  EXPECT_FALSE(TestFolder::Exists(path));
  EXPECT_EQ(TestFolder::Contents(archive), "archive");
}

TEST_F(FileTest, DeviceReadsAreRetriedWithTwentyThousandBytes) {
  ScriptedAccess access;
  access.onRead = [](platform::FileId file, void* buffer, uint32_t count, uint32_t* done) {
    if (count > 20000) return false;
    return platform::FileRead(file, buffer, count, done);
  };
#ifdef _WIN32
  const char* device = "NUL";  // reads end at once
#else
  const char* device = "/dev/zero";
#endif
  File file(access);
  ASSERT_TRUE(file.Open(device));
  EXPECT_TRUE(file.IsDevice());
  std::vector<char> buffer(65536);
  int32_t read = file.Read(buffer.data(), 65536);
#ifdef _WIN32
  EXPECT_EQ(read, 0);
#else
  EXPECT_EQ(read, 20000);
#endif
  EXPECT_EQ(access.readCounts, (std::vector<uint32_t>{65536, 20000}));

  // Disk files are never retried.
  access.readCounts.clear();
  std::string path = folder_ / "disk.bin";
  TestFolder::Write(path, "data");
  File disk(access);
  ASSERT_TRUE(disk.Open(path.c_str()));
  EXPECT_FALSE(disk.IsDevice());
  EXPECT_EQ(disk.Read(buffer.data(), 65536), -1);
  EXPECT_EQ(access.readCounts.size(), 1u);
  File closed(access);
  EXPECT_FALSE(closed.IsDevice());
}

// Reading through the read-ahead reader gives the bytes and positions plain
// reads give, across seeks inside and outside what it holds, large direct
// reads and the end of the file; small reads then cost one call of the
// system per buffer.
TEST_F(FileTest, ReadAheadReadsWhatPlainReadsRead) {
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7 + i / 251);
  const std::string path = folder_ / "ahead.bin";
  TestFolder::Write(path, data);
  // The same steps on the plain file and on the reader; each step says what
  // it saw (bytes read, position).
  auto walk = [&](auto& source) {
    std::vector<std::string> seen;
    auto read = [&](int32_t count) {
      std::string buffer(static_cast<size_t>(count), '\0');
      const int32_t got = source.Read(&buffer[0], count);
      buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
      // Where the bytes came from, as the offset of their first 16 in the
      // file, or as they are when not found there.
      const size_t from = data.find(buffer.substr(0, 16));
      const bool found = from != std::string::npos;
      seen.push_back(std::to_string(got) + (found ? " from " + std::to_string(from) : " of " + buffer.substr(0, 16)) +
                     (found && buffer != data.substr(from, buffer.size()) ? " changed" : "") + ", at " +
                     std::to_string(source.Tell()));
    };
    read(7);
    read(100);
    source.Seek(3, File::kBegin);  // back, inside the buffer
    read(20);
    source.Seek(-10, File::kCurrent);
    read(30);
    source.Seek(1000, File::kCurrent);  // forward, inside
    read(5);
    seen.push_back("length " + std::to_string(source.Length()));
    read(10);
    read(40000);  // the rest of the buffer, then straight to the caller
    read(3);
    source.Seek(150000, File::kBegin);  // outside
    read(60000);                        // runs into the end
    read(10);
    source.Seek(-5, File::kEnd);
    read(10);
    source.Seek(65530, File::kBegin);  // across the buffer's end
    read(12);
    return seen;
  };
  File plain(files_);
  ASSERT_TRUE(plain.Open(path.c_str()));
  File buffered(files_);
  ASSERT_TRUE(buffered.Open(path.c_str()));
  ReadAheadReader reader(buffered);
  EXPECT_EQ(walk(reader), walk(plain));

  ScriptedAccess access;
  File file(access);
  ASSERT_TRUE(file.Open(path.c_str()));
  ReadAheadReader counted(file);
  char buffer[50];
  std::string all;
  for (int32_t got; (got = counted.Read(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(got));
  EXPECT_TRUE(all == data);
  EXPECT_EQ(access.readCounts.size(), data.size() / ReadAheadReader::kBufferSize + 2);  // the last buffer, the end
}

// An output file that is not committed goes when its owner lets go of it;
// one committed stays, and a plain file is never deleted.
TEST_F(FileTest, UncommittedOutputsAreAbandoned) {
  const std::string abandoned = folder_ / "abandoned.bin";
  const std::string committed = folder_ / "committed.bin";
  const std::string opened = folder_ / "opened.bin";
  TestFolder::Write(opened, "mine");
  {
    OutputFile a(run()), b(run());
    File c(files_);
    ASSERT_TRUE(a.CreateInPlace(abandoned.c_str()));
    ASSERT_TRUE(b.CreateStaged(committed.c_str()));
    ASSERT_TRUE(b.Write("done", 4));
    ASSERT_TRUE(b.Commit());
    ASSERT_TRUE(c.Open(opened.c_str(), nullptr, true));
  }
  EXPECT_FALSE(TestFolder::Exists(abandoned));
  EXPECT_EQ(TestFolder::Contents(committed), "done");
  EXPECT_EQ(TestFolder::Contents(opened), "mine");
  EXPECT_EQ(TestFolder::Entries(folder_.path()).size(), 2u) << "no temporary file is left";
}

// What the program does after a terminating error: every output still open
// is abandoned (a half-written file goes), whoever holds it.
TEST_F(FileTest, CloseAllFilesAbandonsEveryOpenOutput) {
  std::vector<std::unique_ptr<OutputFile>> outputs;
  for (int i = 0; i < 300; i++) {
    outputs.push_back(std::make_unique<OutputFile>(run()));
    const std::string name = folder_ / ("half-written-" + std::to_string(i) + ".bin");
    ASSERT_TRUE(i % 2 ? outputs.back()->CreateStaged(name.c_str()) : outputs.back()->CreateInPlace(name.c_str()));
    ASSERT_TRUE(outputs.back()->Write("partial", 7));
  }
  const std::string archive = folder_ / "archive.vnk";
  TestFolder::Write(archive, "archive data");
  File in(files_);
  ASSERT_TRUE(in.Open(archive.c_str()));
  EXPECT_FALSE(run().openFiles.Empty());
  run().CloseAllFiles();
  EXPECT_TRUE(run().openFiles.Empty());
  for (const auto& output : outputs) EXPECT_FALSE(output->IsOpen());
  EXPECT_EQ(TestFolder::Entries(folder_.path()), std::vector<std::string>{"archive.vnk"});
  EXPECT_TRUE(in.IsOpen());
  outputs.clear();  // each owner lets go: nothing more happens
  EXPECT_EQ(TestFolder::Contents(archive), "archive data");
}

TEST_F(FileTest, TimesAreAppliedAndReadBack) {
  std::string path = folder_ / "times.bin";
  File file(files_);
  ASSERT_TRUE(file.Create(path.c_str()));
  EXPECT_TRUE(file.Write("t", 1));
  ASSERT_TRUE(file.Close());
  FindData before;
  ASSERT_TRUE(LookupFile(path.c_str(), nullptr, &before));

  TimeRecord modification;
  modification.year = 2004, modification.month = 2, modification.day = 29;
  modification.hour = 13, modification.minute = 14, modification.second = 15, modification.ticks = 1234500;
  ASSERT_TRUE(file.Open(path.c_str(), nullptr, true));
  file.SetTimes(&modification);
  ASSERT_TRUE(file.Close());
  FindData after;
  ASSERT_TRUE(LookupFile(path.c_str(), nullptr, &after));
  uint64_t expected = 0;
  ASSERT_TRUE(modification.ToFileTime(&expected));
  EXPECT_EQ(after.writeTime, expected);
  EXPECT_TRUE(Equals(after.modified, modification));
  EXPECT_EQ(after.dosTime, modification.AsDosTime());
  EXPECT_EQ(after.accessTime, before.accessTime);  // only the modification time changed
#ifdef _WIN32
  if (!testing::RunningUnderWine()) {
    EXPECT_EQ(after.creationTime, before.creationTime);
  }
#endif

  TimeRecord access = modification, creation = modification;
  access.year = 2010, access.day = 28;
  creation.year = 2001, creation.day = 28;
  TimeRecord none;
  ASSERT_TRUE(file.Open(path.c_str(), nullptr, true));
  file.SetTimes(&none, &creation, &access);  // a record without a year is absent
  ASSERT_TRUE(file.Close());
  FindData third;
  ASSERT_TRUE(LookupFile(path.c_str(), nullptr, &third));
  EXPECT_EQ(third.writeTime, expected);
  EXPECT_EQ(third.accessed.year, 2010);
#ifdef _WIN32
  if (!testing::RunningUnderWine()) {
    EXPECT_EQ(third.created.year, 2001);
  }
#endif
}

TEST_F(FileTest, AttributesAreAppliedAndReadBack) {
  std::string path = folder_ / "attributes.bin";
  File file(files_);
  ASSERT_TRUE(file.Create(path.c_str()));
  ASSERT_TRUE(file.Close());
  EXPECT_TRUE(files_.SetAttributes(path.c_str(), nullptr, platform::kAttributeArchive | platform::kAttributeReadOnly));
  uint32_t attributes = FileSystem::GetAttributes(path.c_str());
  EXPECT_EQ(attributes & 0x31u, 0x21u);
  // A read-only file is not replaced until its attributes are cleared.
  File again(files_);
  if (!testing::RunningUnderWine()) {
    EXPECT_FALSE(again.Create(path.c_str()));
    EXPECT_FALSE(files_.Delete(path.c_str(), nullptr));
  }
  EXPECT_TRUE(files_.SetAttributes(path.c_str(), nullptr, 0));
  EXPECT_EQ(FileSystem::GetAttributes(path.c_str()) & platform::kAttributeReadOnly, 0u);
  EXPECT_TRUE(again.Create(path.c_str()));
  EXPECT_TRUE(again.Close());
  EXPECT_TRUE(FileSystem::IsFolderAttribute(FileSystem::GetAttributes(folder_.path().c_str())));
  EXPECT_FALSE(FileSystem::IsFolderAttribute(FileSystem::GetAttributes(path.c_str())));
  EXPECT_FALSE(FileSystem::IsFolderAttribute(platform::kNoAttributes));
}

}  // namespace
}  // namespace vnk
