/*
 * Tests FileHandle against real files in a per-test TestFolder. It covers narrow and wide names,
 * 64-bit positions, the static read and write hooks, read-ahead, deleting created files when
 * abandoned, the shared table that CloseAll empties, and setting times and attributes. The fixture
 * resets the fake UI, the global shell and run state and the exit code before each test. After
 * each test it also clears both hooks, so one test's hook cannot reach the next. The hooks are
 * given captureless lambdas or a free function, so the counters they touch are statics. Results
 * are read back through TestFolder, LookupFile and FileSystem rather than through the handle
 * itself.
 */
#include "support/file_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "extract/file_search.h"
#include "extract/file_system.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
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

// One gibibyte, used to build offsets past the 32-bit range, such as 5 * kGiB + 3.
constexpr int64_t kGiB = int64_t{1} << 30;

class FileHandleTest : public ::testing::Test {
 protected:
  // Earlier tests leave lines, retry answers and exit codes in global objects, and expectations
  // below count lines and questions from an empty start.
  void SetUp() override {
    gFakeUi.Reset();
    gShellState = ShellState();
    gRunState = RunState();
    ResetExitCode();
  }
  void TearDown() override {
    // The hooks are static, so one left set would route every later FileHandle's reads or writes
    // through a test's lambda.
    FileHandle::readFunction = nullptr;
    FileHandle::writeFunction = nullptr;
    gShellState = ShellState();
    gRunState = RunState();
    ResetExitCode();
  }
  // A fresh scratch folder per test; paths are built with operator/.
  TestFolder folder_;
};

TEST_F(FileHandleTest, CreateWriteSeekReadClose) {
  std::string path = folder_ / "basic.bin";
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.created);
  EXPECT_STREQ(file.name, path.c_str());
  file.Write("hello, world", 12);
  EXPECT_EQ(file.Tell(), 12);
  file.Seek(7, FileHandle::kBegin);
  char buffer[16] = {};
  // At offset 7 of a 12-byte file only 12 - 7 = 5 bytes remain, so a 16-byte read returns 5; the
  // zeroed buffer gives STREQ its terminator.
  EXPECT_EQ(file.Read(buffer, 16), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(file.Read(buffer, 16), 0);
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  // One real close so far; the Close of the already closed object follows this check.
  EXPECT_EQ(file.closeCount, 1u);
  EXPECT_TRUE(file.Close());  // closing a closed object is fine
  EXPECT_EQ(TestFolder::Contents(path), "hello, world");

  FileHandle reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  // created is false after Open, and true after Create even when Create fails, as a later test
  // shows.
  EXPECT_FALSE(reader.created);
  EXPECT_EQ(reader.Length(), 12);
  EXPECT_EQ(reader.ReadByte(), 'h');
  EXPECT_EQ(reader.Tell(), 1);
  EXPECT_EQ(reader.ReadByte(), 'e');
  reader.Seek(0, FileHandle::kEnd);
  EXPECT_EQ(reader.ReadByte(), 0);  // nothing left to read
}

TEST_F(FileHandleTest, CreateReplacesAnExistingFileAndReopens) {
  std::string path = folder_ / "replace.txt";
  TestFolder::Write(path, "old contents");
  FileHandle file;
  // Create truncates: "old contents" is replaced, not overwritten in place.
  ASSERT_TRUE(file.Create(path.c_str()));
  file.Write("new", 3);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(TestFolder::Contents(path), "new");
  ASSERT_TRUE(file.Open(path.c_str(), nullptr, true));  // the same object, for update
  file.Seek(0, FileHandle::kEnd);
  file.Write("er", 2);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(TestFolder::Contents(path), "newer");
  // Reopening does not reset closeCount: one Close after Create plus one after Open gives 2.
  EXPECT_EQ(file.closeCount, 2u);
}

TEST_F(FileHandleTest, FailedOpenChangesNothingAndReportsWhenAsked) {
  std::string missing = folder_ / "missing.txt";
  FileHandle file;
  EXPECT_FALSE(file.Open(missing.c_str()));
  EXPECT_FALSE(file.IsOpen());
  // A failed Open does not record the path it tried.
  EXPECT_STREQ(file.name, "");
  EXPECT_TRUE(gFakeUi.lines.empty());
  // Only the Reporting variants print; plain Open stays silent, as the empty line list above
  // shows.
  EXPECT_FALSE(file.OpenReporting(missing.c_str()));
  ASSERT_EQ(gFakeUi.lines.size(), 1u);
  EXPECT_EQ(gFakeUi.lines[0].text, "Cannot open " + missing);
  EXPECT_EQ(CurrentExitCode(), ExitCode::Ok);  // an open failure stores no code

  std::string badFolder = folder_ / "no-such-folder/x.txt";
  EXPECT_FALSE(file.CreateReporting(badFolder.c_str()));
  EXPECT_EQ(gFakeUi.lines.back().text, "Cannot create " + badFolder);
  // Unlike a failed open, a failed create stores CreateFailed as the exit code.
  EXPECT_EQ(CurrentExitCode(), ExitCode::CreateFailed);
  // created records that Create was attempted, not that it succeeded.
  EXPECT_TRUE(file.created);
}

TEST_F(FileHandleTest, FoldersAreNotOpenedAsFiles) {
  FileHandle file;
  // Both Open and Create refuse a path that names a folder.
  EXPECT_FALSE(file.Open(folder_.path().c_str()));
  EXPECT_FALSE(file.Create(folder_.path().c_str()));
}

TEST_F(FileHandleTest, WideNamesAndNamesThatDoNotFit) {
  std::u16string wide = u"";
  // The folder path is widened byte by byte, which gives the right UTF-16 text for an ASCII path.
  for (char c : folder_.path()) wide += static_cast<char16_t>(c);
  // U+1F600 lies outside the Basic Multilingual Plane, so it takes a surrogate pair in this
  // char16_t string.
  wide += u"/caf\u00E9 \u4E2D\u6587 \U0001F600.txt";
  FileHandle file;
  ASSERT_TRUE(file.Create(nullptr, wide.c_str()));
  EXPECT_EQ(std::u16string(file.wideName), wide);
  EXPECT_NE(file.name[0], 0);  // a narrow form for messages
  file.Write("x", 1);
  ASSERT_TRUE(file.Close());
  EXPECT_TRUE(FileSystem::Exists(nullptr, wide.c_str()));
  FileHandle reader;
  // An empty narrow name, like nullptr at Create above, lets the wide name be used.
  ASSERT_TRUE(reader.Open("", wide.c_str()));
  EXPECT_EQ(reader.ReadByte(), 'x');

  // The last component alone is 1100 characters; Create must refuse it and leave the object
  // closed.
  std::string tooLong = folder_ / std::string(1100, 'n');
  FileHandle refused;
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

TEST_F(FileHandleTest, PositionsPastFourGibibytes) {
  // This test would physically write gigabytes on a volume that does not keep the file sparse.
  if (!BigOffsetsAreCheap()) GTEST_SKIP() << "a non-sparse NTFS file would write 6 GiB here; runs under Wine and Linux";
  std::string path = folder_ / "big.bin";
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  // Seeking past the end of an empty file and writing leaves a hole of 5 GiB + 3 bytes before
  // "tail".
  file.Seek(5 * kGiB + 3, FileHandle::kBegin);
  EXPECT_EQ(file.Tell(), 5 * kGiB + 3);
  file.Write("tail", 4);
  EXPECT_EQ(file.Tell(), 5 * kGiB + 7);
  // Nothing lies past the write, so the length equals the position, 5 GiB + 7.
  EXPECT_EQ(file.Length(), 5 * kGiB + 7);
  EXPECT_EQ(file.Tell(), 5 * kGiB + 7);  // Length leaves the position

  // A position whose low 32 bits are 0xFFFFFFFF is a success, and a write
  // across the 4 GiB boundary lands where it should.
  ASSERT_TRUE(file.TrySeek(4 * kGiB - 1, FileHandle::kBegin));
  EXPECT_EQ(file.Tell(), 4 * kGiB - 1);
  ASSERT_TRUE(file.TrySeek(8 * kGiB - 1, FileHandle::kBegin));
  EXPECT_EQ(file.Tell(), 8 * kGiB - 1);
  file.Seek(4 * kGiB - 1, FileHandle::kBegin);
  // "AB" straddles the boundary: 'A' lands at 4 GiB - 1 and 'B' at exactly 4 GiB.
  file.Write("AB", 2);
  file.Seek(-2, FileHandle::kCurrent);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 2), 2);
  EXPECT_STREQ(buffer, "AB");
  // Four bytes back from the end at 5 GiB + 7 is 5 GiB + 3, where "tail" starts.
  file.Seek(-4, FileHandle::kEnd);
  EXPECT_EQ(file.Tell(), 5 * kGiB + 3);
  EXPECT_EQ(file.Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "tail");

  file.Seek(4 * kGiB + 10, FileHandle::kBegin);
  // Truncate cuts at the current position, so the file ends at 4 GiB + 10 and "tail" is gone.
  EXPECT_TRUE(file.Truncate());
  EXPECT_EQ(file.Length(), 4 * kGiB + 10);
  // ReserveSize grows the file to 6 GiB and, as the next check shows, moves the position to 0.
  file.ReserveSize(6 * kGiB);
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.Length(), 6 * kGiB);
  ASSERT_TRUE(file.Close());

  FindData found;
  // The size is read back by a directory lookup after closing, independent of the handle.
  ASSERT_TRUE(LookupFile(path.c_str(), nullptr, &found));
  EXPECT_EQ(found.size, static_cast<uint64_t>(6 * kGiB));
#ifndef _WIN32
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // st_blocks counts 512-byte units; under 16 MiB allocated shows the 6 GiB were never written
  // out.
  EXPECT_LT(info.st_blocks * 512, 16 * 1024 * 1024) << "the big file is sparse";
#endif
}

TEST_F(FileHandleTest, NegativeAndClosedSeeks) {
  std::string path = folder_ / "thousand.bin";
  TestFolder::Write(path, std::string(1000, 'x'));
  FileHandle file;
  // On a closed handle TrySeek reports success and Seek is a no-op.
  EXPECT_TRUE(file.TrySeek(5, FileHandle::kBegin));  // closed: nothing happens
  file.Seek(5, FileHandle::kBegin);
  ASSERT_TRUE(file.Open(path.c_str()));
  // Turned off so that the failing seek below returns false without raising a report.
  file.reportErrors = false;
  EXPECT_TRUE(file.TrySeek(-10, FileHandle::kEnd));
  // Ten bytes back from the end of a 1000-byte file is 990; ninety more back from there is 900.
  EXPECT_EQ(file.Tell(), 990);
  EXPECT_TRUE(file.TrySeek(-90, FileHandle::kCurrent));
  EXPECT_EQ(file.Tell(), 900);
  EXPECT_FALSE(file.TrySeek(-10, FileHandle::kBegin));
  // The refused seek left the file as it was.
  EXPECT_EQ(file.Length(), 1000);
}

TEST_F(FileHandleTest, ZeroCountWritesMakeNoCall) {
  // Static so the captureless lambda can count into it; reset here because statics outlive the
  // test.
  static int calls;
  calls = 0;
  FileHandle::writeFunction = [](platform::FileId, const void*, uint32_t, uint32_t* done) {
    calls++;
    *done = 0;
    return true;
  };
  std::string path = folder_ / "zero.bin";
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  file.Write("abc", 0);
  EXPECT_EQ(calls, 0);
  file.Write("abc", 3);
  EXPECT_EQ(calls, 1);
}

// Writes 100 of the bytes for real, then fails, once.
bool FailAfterHundredBytesOnce(platform::FileId file, const void* buffer, uint32_t count, uint32_t* done) {
  // Static, so only the first call in the whole process fails; later tests using this function
  // write normally.
  static bool failed = false;
  if (!failed) {
    failed = true;
    // The first 100 bytes really reach the file and move its position, so a retry must go back
    // before rewriting.
    platform::FileWrite(file, buffer, 100, done);
    return false;
  }
  return platform::FileWrite(file, buffer, count, done);
}

TEST_F(FileHandleTest, RetriedWriteRewritesThePartInItsPlace) {
  std::string path = folder_ / "retry.bin";
  std::string data(4096, 0);
  // A repeating alphabet, so a chunk written twice or out of place changes the contents.
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>('a' + i % 26);
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  file.Write("head", 4);
  FileHandle::writeFunction = FailAfterHundredBytesOnce;
  // Answers the single retry question with yes.
  gFakeUi.retryAnswers = {true};
  file.Write(data.data(), data.size());
  FileHandle::writeFunction = nullptr;
  // 4 + 4096 = 4100: the position ends after the data, not 100 bytes further on.
  EXPECT_EQ(file.Tell(), 4 + 4096);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(TestFolder::Contents(path), "head" + data);  // not the 100 bytes twice
  ASSERT_EQ(gFakeUi.questions.size(), 1u);
  // The question names the file with its full path.
  EXPECT_EQ(gFakeUi.questions[0], "Error: Write error in the file " + path + ". Probably the disk is full");
}

TEST_F(FileHandleTest, WriteFailuresAreIgnoredWithReportingOff) {
  FileHandle::writeFunction = [](platform::FileId, const void*, uint32_t, uint32_t* done) {
    *done = 0;
    return false;
  };
  std::string path = folder_ / "quiet.bin";
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  file.reportErrors = false;
  file.Write("abc", 3);
  // With reporting off, the failed write asks no question and nothing retries it.
  EXPECT_TRUE(gFakeUi.questions.empty());
}

TEST_F(FileHandleTest, DeviceReadsAreRetriedWithTwentyThousandBytes) {
  static std::vector<uint32_t> counts;
  counts.clear();
  FileHandle::readFunction = [](platform::FileId file, void* buffer, uint32_t count, uint32_t* done) {
    counts.push_back(count);
    // Fails any read over 20000 bytes, so only the retry with the smaller count gets through.
    if (count > 20000) return false;
    return platform::FileRead(file, buffer, count, done);
  };
#ifdef _WIN32
  const char* device = "NUL";  // reads end at once
#else
  const char* device = "/dev/zero";
#endif
  FileHandle file;
  ASSERT_TRUE(file.Open(device));
  EXPECT_TRUE(file.IsDevice());
  std::vector<char> buffer(65536);
  int32_t read = file.Read(buffer.data(), 65536);
#ifdef _WIN32
  EXPECT_EQ(read, 0);
#else
  EXPECT_EQ(read, 20000);
#endif
  // A device read that fails is tried once more with 20000 bytes.
  EXPECT_EQ(counts, (std::vector<uint32_t>{65536, 20000}));

  // Disk files are never retried.
  counts.clear();
  std::string path = folder_ / "disk.bin";
  TestFolder::Write(path, "data");
  FileHandle disk;
  ASSERT_TRUE(disk.Open(path.c_str()));
  EXPECT_FALSE(disk.IsDevice());
  disk.reportErrors = false;
  // On a disk file the same failure returns -1 after one call, with no retry.
  EXPECT_EQ(disk.Read(buffer.data(), 65536), -1);
  EXPECT_EQ(counts.size(), 1u);
  FileHandle closed;
  // A closed handle is never a device.
  EXPECT_FALSE(closed.IsDevice());
}

// Reading through the read-ahead buffer gives the bytes and positions plain
// reads give, across seeks inside and outside what it holds, large direct
// reads, the end of the file and a write in the middle; small reads then
// cost one call of the system per buffer.
TEST_F(FileHandleTest, ReadAheadReadsWhatPlainReadsRead) {
  std::string data(200000, '\0');
  // Distinct enough that data.find on a read's first 16 bytes can name the offset those bytes came
  // from.
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7 + i / 251);
  const std::string path = folder_ / "ahead.bin";
  // Each step: what it does, then what it saw (bytes read or position).
  auto run = [&](bool ahead) {
    // Rewritten for each run, because the run writes "written" into the file.
    TestFolder::Write(path, data);
    FileHandle file;
    EXPECT_TRUE(file.Open(path.c_str(), nullptr, true));
    if (ahead) file.EnableReadAhead();
    std::vector<std::string> seen;
    auto read = [&](int32_t count) {
      std::string buffer(static_cast<size_t>(count), '\0');
      const int32_t got = file.Read(&buffer[0], count);
      // A negative result keeps an empty buffer; the number itself still goes into the record.
      buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
      // Where the bytes came from, as the offset of their first 16 in the
      // file, or as they are when not found there.
      const size_t from = data.find(buffer.substr(0, 16));
      const bool found = from != std::string::npos;
      // A record such as "7 from 0, at 7", then "100 from 7, at 107"; after Seek(3), "20 from 3,
      // at 23".
      seen.push_back(std::to_string(got) + (found ? " from " + std::to_string(from) : " of " + buffer.substr(0, 16)) +
                     (found && buffer != data.substr(from, buffer.size()) ? " changed" : "") + ", at " +
                     std::to_string(file.Tell()));
    };
    read(7);
    read(100);
    file.Seek(3, FileHandle::kBegin);  // back, inside the buffer
    read(20);
    file.Seek(-10, FileHandle::kCurrent);
    read(30);
    file.Seek(1000, FileHandle::kCurrent);  // forward, inside
    read(5);
    seen.push_back("length " + std::to_string(file.Length()));
    read(10);
    read(40000);  // the rest of the buffer, then straight to the caller
    read(3);
    file.Seek(150000, FileHandle::kBegin);  // outside
    // Only 200000 - 150000 = 50000 bytes remain, so this records 50000 and ends at 200000.
    read(60000);                            // runs into the end
    // At the end the read returns 0.
    read(10);
    file.Seek(-5, FileHandle::kEnd);
    // Five bytes before the end leaves room for only 5 of the 10 asked for.
    read(10);
    file.Seek(65530, FileHandle::kBegin);  // across the buffer's end
    read(12);
    file.Write("written", 7);  // where the reader is, not where the system read to
    read(4);
    // 65542 is where the 12-byte read stopped and the write began, so this read sees "written"; it
    // is recorded with " of ", since that text is not in the data.
    file.Seek(65542, FileHandle::kBegin);
    read(7);
    return seen;
  };
  // Both runs must give identical records, step by step.
  EXPECT_EQ(run(true), run(false));

  TestFolder::Write(path, data);
  static uint32_t calls;
  calls = 0;
  FileHandle::readFunction = [](platform::FileId file, void* buffer, uint32_t count, uint32_t* done) {
    calls++;
    return platform::FileRead(file, buffer, count, done);
  };
  FileHandle file;
  ASSERT_TRUE(file.Open(path.c_str()));
  file.EnableReadAhead();
  char buffer[50];
  std::string all;
  for (int32_t got; (got = file.Read(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(got));
  EXPECT_TRUE(all == data);
  // Integer division counts the full buffers; the + 2 are the partial last buffer and the read
  // that finds the end.
  EXPECT_EQ(calls, data.size() / FileHandle::kReadAheadSize + 2);  // the last buffer, then the end
}

TEST_F(FileHandleTest, DestroyingAbandonsCreatedFilesOnly) {
  std::string created = folder_ / "created.bin";
  std::string kept = folder_ / "kept.bin";
  std::string opened = folder_ / "opened.bin";
  TestFolder::Write(opened, "mine");
  {
    FileHandle a, b, c;
    ASSERT_TRUE(a.Create(created.c_str()));
    ASSERT_TRUE(b.Create(kept.c_str()));
    // With this flag off, destroying the handle keeps the created file.
    b.deleteOnAbandon = false;
    // A file that was opened, not created, is never deleted on destruction.
    ASSERT_TRUE(c.Open(opened.c_str()));
  }
  EXPECT_FALSE(TestFolder::Exists(created));
  EXPECT_TRUE(TestFolder::Exists(kept));
  EXPECT_EQ(TestFolder::Contents(opened), "mine");

  FileHandle d;
  ASSERT_TRUE(d.Create(created.c_str()));
  d.deleteOnAbandon = false;
  // With deleteOnAbandon off, CloseAndDelete returns false and leaves the file open.
  EXPECT_FALSE(d.CloseAndDelete());  // nothing happens
  EXPECT_TRUE(d.IsOpen());
  d.deleteOnAbandon = true;
  EXPECT_TRUE(d.CloseAndDelete());
  EXPECT_FALSE(TestFolder::Exists(created));
}

TEST_F(FileHandleTest, CloseAllDeletesHalfWrittenOutputAndKeepsOpenedFiles) {
  std::string output = folder_ / "half-written.bin";
  std::string archive = folder_ / "archive.vnk";
  TestFolder::Write(archive, "archive data");
  FileHandle out, in;
  ASSERT_TRUE(out.Create(output.c_str()));
  out.Write("partial", 7);
  ASSERT_TRUE(in.Open(archive.c_str()));
  // CloseAll closes every handle in the shared table, deleting created ones and keeping opened
  // ones.
  EXPECT_TRUE(FileHandle::CloseAll());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(in.IsOpen());
  // CloseAll also turns off reporting on each handle it closes.
  EXPECT_FALSE(out.reportErrors);
  EXPECT_FALSE(in.reportErrors);
  EXPECT_FALSE(TestFolder::Exists(output));
  EXPECT_EQ(TestFolder::Contents(archive), "archive data");
  // An empty table is still a success.
  EXPECT_TRUE(FileHandle::CloseAll());  // the table is empty now
}

TEST_F(FileHandleTest, TheTableHoldsTwoHundredFiftySixFiles) {
  std::string path = folder_ / "many.bin";
  TestFolder::Write(path, "x");
  std::vector<std::unique_ptr<FileHandle>> files;
  // One more handle than the table has slots; Open still succeeds for the extra one.
  for (int i = 0; i < FileHandle::kOpenFilesSlots + 1; i++) {
    files.push_back(std::make_unique<FileHandle>());
    ASSERT_TRUE(files.back()->Open(path.c_str())) << i;
  }
  EXPECT_TRUE(FileHandle::CloseAll());
  for (int i = 0; i < FileHandle::kOpenFilesSlots; i++) EXPECT_FALSE(files[i]->IsOpen());
  // Only the handles in the table are closed, so the extra one must be closed by hand.
  EXPECT_TRUE(files.back()->IsOpen());  // the 257th was never in the table
  EXPECT_TRUE(files.back()->Close());
}

TEST_F(FileHandleTest, TimesAreAppliedAndReadBack) {
  std::string path = folder_ / "times.bin";
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  file.Write("t", 1);
  ASSERT_TRUE(file.Close());
  FindData before;
  ASSERT_TRUE(LookupFile(path.c_str(), nullptr, &before));

  TimeRecord modification;
  // February 29 of a leap year, with a nonzero ticks value so the sub-second part is compared too.
  modification.year = 2004, modification.month = 2, modification.day = 29;
  modification.hour = 13, modification.minute = 14, modification.second = 15, modification.ticks = 1234500;
  ASSERT_TRUE(file.Open(path.c_str(), nullptr, true));
  // Only the modification record is given, so the other times must stay.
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
  // Creation time is checked only on Windows outside Wine.
  if (!testing::RunningUnderWine()) {
    EXPECT_EQ(after.creationTime, before.creationTime);
  }
#endif

  TimeRecord access = modification, creation = modification;
  // Day 28, because 2010 has no February 29.
  access.year = 2010, access.day = 28;
  // Likewise for 2001.
  creation.year = 2001, creation.day = 28;
  TimeRecord none;
  ASSERT_TRUE(file.Open(path.c_str(), nullptr, true));
  file.SetTimes(&none, &creation, &access);  // a record without a year is absent
  ASSERT_TRUE(file.Close());
  FindData third;
  ASSERT_TRUE(LookupFile(path.c_str(), nullptr, &third));
  // The write time is unchanged, since the empty record was skipped.
  EXPECT_EQ(third.writeTime, expected);
  EXPECT_EQ(third.accessed.year, 2010);
#ifdef _WIN32
  if (!testing::RunningUnderWine()) {
    EXPECT_EQ(third.created.year, 2001);
  }
#endif
}

TEST_F(FileHandleTest, AttributesAreAppliedAndReadBack) {
  std::string path = folder_ / "attributes.bin";
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  ASSERT_TRUE(file.Close());
  // Called after Close, so it works from the stored name rather than the open handle.
  EXPECT_TRUE(file.SetAttributesByName(platform::kAttributeArchive | platform::kAttributeReadOnly));
  uint32_t attributes = FileSystem::GetAttributes(path.c_str());
  EXPECT_EQ(attributes & 0x31u, 0x21u);
  // A read-only file is not replaced until its attributes are cleared.
  FileHandle again;
  if (!testing::RunningUnderWine()) {
    // A read-only file can be neither replaced by Create nor deleted; the check is skipped under
    // Wine.
    EXPECT_FALSE(again.Create(path.c_str()));
    EXPECT_FALSE(FileSystem::Delete(path.c_str()));
  }
  EXPECT_TRUE(FileSystem::ClearAttributes(path.c_str()));
  EXPECT_EQ(FileSystem::GetAttributes(path.c_str()) & platform::kAttributeReadOnly, 0u);
  EXPECT_TRUE(again.Create(path.c_str()));
  EXPECT_TRUE(again.Close());
  EXPECT_TRUE(FileSystem::IsFolderAttribute(FileSystem::GetAttributes(folder_.path().c_str())));
  EXPECT_FALSE(FileSystem::IsFolderAttribute(FileSystem::GetAttributes(path.c_str())));
  // kNoAttributes, which GetAttributes returns for a missing path, must not count as a folder.
  EXPECT_FALSE(FileSystem::IsFolderAttribute(platform::kNoAttributes));
}

// A terminating error closes everything: the half-written output goes, the
// archive stays. The child re-runs this test from the start ("threadsafe"),
// so the names are fixed ones.
TEST(FileHandleDeathTest, TerminatingWriteErrorDeletesTheOutput) {
  // The child re-runs the test body, so nothing here may depend on state from an earlier step.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char base[1024];
  platform::GetTempFolder(base, sizeof base);
  std::string output = std::string(base) + "/vnk-h3-terminate-output.bin";
  std::string archive = std::string(base) + "/vnk-h3-terminate-archive.vnk";
  TestFolder::Write(archive, "archive");
  // Removes any output left by an earlier run, so the Exists check below reflects this run.
  std::remove(output.c_str());
  // The child writes part of the output, then ReportWriteError must end the process with code 5
  // after deleting it; exit code 1 marks a failed setup instead.
  EXPECT_EXIT(
      {
        FileHandle out;
        FileHandle in;
        if (!out.Create(output.c_str()) || !in.Open(archive.c_str())) platform::ExitProcessWith(1);
        out.Write("partial", 7);
        ReportWriteError(out.name);
      },
      ::testing::ExitedWithCode(5), "");
  // Checked in the parent after the child has exited.
  EXPECT_FALSE(TestFolder::Exists(output));
  EXPECT_EQ(TestFolder::Contents(archive), "archive");
  // The archive lives in the shared temp folder, not a TestFolder, so it is removed by hand.
  std::remove(archive.c_str());
}

}  // namespace
}  // namespace vnk
