// Extraction against what goes wrong: a replacement that fails must leave the
// old file as it was, a replacement must not write through another name of
// the old file, an entry must not write over the archive it comes from, a
// read-only folder must not lock out its own contents, a header's sizes must
// not be trusted before the data is there, and a name that cannot be used is
// said so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "archive_fixtures.h"
#include "crypt/crc32.h"
#include "engine_test.h"
#include "extract/extraction_driver.h"
#include "extract/file_system.h"
#include "extraction_fixture.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "support/run.h"
#include "test_folder.h"

#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

namespace vnk {

void PrintTo(ExitCode code, std::ostream* out);

namespace {

using pack::Bytes;
using testing::BytesOf;
using testing::gFakeUi;
using testing::TestFolder;

class ExtractionFaultTest : public testing::ExtractionTest {
 protected:
  // Files under the destination left by a staged output (temporary names).
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dest_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.rfind("__vnk_", 0) == 0) found.push_back(name);
    }
    return found;
  }

  // The largest file under the destination right now.
  uintmax_t LargestFile() const {
    uintmax_t largest = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dest_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file(error)) largest = std::max(largest, it->file_size(error));
    }
    return largest;
  }
};

// An existing file and an archive whose new version of it does not come out
// whole; the user has agreed to replace it.
struct FailedReplacementCase {
  const char* what;
  ExitCode expected;
  // Writes the archive into `folder` and returns the name of its first volume.
  std::string (*write)(const TestFolder& folder);
};

constexpr char kOld[] = "the user's old contents";

std::string Payload() {
  std::string data(5000, '\0');
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 13 + i / 7);
  return data;
}

std::string CorruptData(const TestFolder& folder) {
  Bytes block = testing::StoredFileBlock("same.txt", Payload());
  block.back() ^= 1;
  const std::string path = folder / "crc.vnk";
  testing::WriteBytes(path, testing::RawArchive({block, testing::EndBlock()}));
  return path;
}

std::string TruncatedData(const TestFolder& folder) {
  const std::string path = folder / "cut.vnk";
  testing::WriteArchive(path, {testing::FileEntry("same.txt", Payload())}, {}, "normal");
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 20);  // the end block and data
  return path;
}

std::string WrongPassword(const TestFolder& folder) {
  pack::ArchiveOptions options;
  pack::EncryptionOptions encryption;
  encryption.password = "the right one";
  options.encryption = encryption;
  const std::string path = folder / "locked.vnk";
  testing::WriteArchive(path, {testing::FileEntry("same.txt", Payload())}, options, "normal");
  gFakeUi.passwordAnswers = {std::string("a wrong one")};
  return path;
}

std::string MissingVolume(const TestFolder& folder) {
  pack::ArchiveOptions options;
  options.volumeSize = 1400;
  const std::vector<std::string> volumes =
      testing::WriteArchive(folder / "split.vnk", {testing::FileEntry("same.txt", Payload())}, options);
  std::remove(volumes.back().c_str());
  return volumes.front();
}

class FailedReplacementTest : public ExtractionFaultTest,
                              public ::testing::WithParamInterface<FailedReplacementCase> {};

TEST_P(FailedReplacementTest, KeepsTheOldFileAndLeavesNothingBehind) {
  const FailedReplacementCase& c = GetParam();
  TestFolder::Write(dest_ + "/same.txt", kOld);
  run().overwriteAll = true;
  const std::string archive = c.write(folder_);
  EXPECT_EQ(Extract(archive), c.expected);
  EXPECT_FALSE(ErrorLines().empty());
  EXPECT_EQ(Output("same.txt"), kOld);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedReplacementTest,
                         ::testing::Values(FailedReplacementCase{"CrcMismatch", ExitCode::BadCrc, CorruptData},
                                           FailedReplacementCase{"TruncatedData", ExitCode::BadCrc, TruncatedData},
                                           FailedReplacementCase{"WrongPassword", ExitCode::BadCrc, WrongPassword},
                                           FailedReplacementCase{"MissingVolume", ExitCode::Warning, MissingVolume}),
                         [](const ::testing::TestParamInfo<FailedReplacementCase>& caseInfo) { return caseInfo.param.what; });

TEST_F(ExtractionFaultTest, ReplacedReadOnlyFileAndNoTemporaryFileLeft) {
  const std::string old = dest_ + "/ro.txt";
  TestFolder::Write(old, kOld);
  ASSERT_TRUE(files_.SetAttributes(old.c_str(), nullptr, platform::kAttributeReadOnly));
  run().overwriteAll = true;
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("ro.txt", "new"), testing::EndBlock()}), ExitCode::Ok);
  EXPECT_EQ(Output("ro.txt"), "new");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ExtractionFaultTest, FailedReplacementKeepsTheReadOnlyAttribute) {
  const std::string old = dest_ + "/ro.txt";
  TestFolder::Write(old, kOld);
  ASSERT_TRUE(files_.SetAttributes(old.c_str(), nullptr, platform::kAttributeReadOnly));
  run().overwriteAll = true;
  Bytes block = testing::StoredFileBlock("ro.txt", "new");
  block.back() ^= 1;
  EXPECT_EQ(ExtractRaw({block, testing::EndBlock()}), ExitCode::BadCrc);
  EXPECT_EQ(Output("ro.txt"), kOld);
  EXPECT_TRUE(FileSystem::GetAttributes(old.c_str()) & platform::kAttributeReadOnly);
}

// A cancel in the middle of a replacement ends the run with 255; the old
// file survives and no temporary file is left.
TEST_F(ExtractionFaultTest, CancelInsideAReplacementKeepsTheOldFile) {
  const std::string path = folder_ / "big.vnk";
  testing::WriteArchive(path, {testing::FileEntry("big.bin", std::string(4 << 20, 'b'))});
  TestFolder::Write(dest_ + "/big.bin", kOld);
  run().overwriteAll = true;
  int updates = 0;
  gFakeUi.onProgress = [&updates, this] {
    // Past the cancel poll's quiet time, in the middle of the data.
    if (++updates != 2) return;
    const uint32_t start = platform::TickCount();
    while (platform::TickCount() - start < 150) {
    }
    run().cancelState = kCancelRequested;
  };
  EXPECT_EQ(Extract(path), ExitCode::Cancelled);
  EXPECT_TRUE(run().Ended());
  EXPECT_EQ(Output("big.bin"), kOld);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// `dest/hl` is a second name of a file outside the destination: replacing it
// gives `hl` a new file and leaves the outside one as it was.
TEST_F(ExtractionFaultTest, ReplacingAHardLinkLeavesTheOtherNameAlone) {
  const std::string outside = folder_ / "outside.txt";
  TestFolder::Write(outside, kOld);
  std::error_code error;
  std::filesystem::create_hard_link(outside, dest_ + "/hl", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  run().overwriteAll = true;
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("hl", "from the archive"), testing::EndBlock()}), ExitCode::Ok);
  EXPECT_EQ(Output("hl"), "from the archive");
  EXPECT_EQ(TestFolder::Contents(outside), kOld);
}

// Entries named like the archive, or like a volume still to be read: never
// written over it, nor is it deleted to make room for a folder, whatever the
// overwrite setting says. The entry after them still extracts, so the
// volumes were read whole.
TEST_F(ExtractionFaultTest, EntryIsNeverWrittenOverTheArchive) {
  run().overwriteAll = true;
  const std::string single = dest_ + "/self.vnk";
  testing::WriteArchive(single, {testing::FileEntry("self.vnk", "not an archive"), testing::FolderEntry("self.vnk"),
                                 testing::FileEntry("after", "a")});
  const std::string before = TestFolder::Contents(single);
  EXPECT_EQ(Extract(single), ExitCode::CreateFailed);
  EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"Cannot create self.vnk", "Cannot create folder self.vnk"}));
  EXPECT_EQ(TestFolder::Contents(single), before);
  EXPECT_EQ(Output("after"), "a");

  ResetRun();
  run().overwriteAll = true;
  pack::ArchiveOptions options;
  options.volumeSize = 1400;
  const std::vector<std::string> volumes = testing::WriteArchive(
      dest_ + "/m.vnk", {testing::FileEntry("m.part2.vnk", "not a volume"), testing::FileEntry("big.bin", Payload())},
      options);
  ASSERT_GE(volumes.size(), 3u);
  ASSERT_EQ(volumes[1], dest_ + "/m.part2.vnk");
  const std::string second = TestFolder::Contents(volumes[1]);
  EXPECT_EQ(Extract(volumes[0]), ExitCode::CreateFailed);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Cannot create m.part2.vnk"});
  EXPECT_EQ(TestFolder::Contents(volumes[1]), second);
  EXPECT_EQ(Output("big.bin"), Payload());
}

// A read-only folder gets its attribute once its contents are in it: while
// its file is written, it is still open to writing (also for a user who is
// not root, for whom a read-only folder refuses new files).
TEST_F(ExtractionFaultTest, ReadOnlyFolderTakesItsAttributeAfterItsContents) {
  pack::Entry folder = testing::FolderEntry("locked");
  folder.attributes = pack::kAttributeDirectory | pack::kAttributeReadOnly;
  const std::string path = folder_ / "ro-folder.vnk";
  testing::WriteArchive(path, {folder, testing::FileEntry("locked/inside.txt", "inside")});
  const std::string locked = dest_ + "/locked";
  bool writableWhileFilled = false;
  gFakeUi.onProgress = [&] {
    const uint32_t attributes = FileSystem::GetAttributes(locked.c_str());
    writableWhileFilled = FileSystem::IsFolderAttribute(attributes) && !(attributes & platform::kAttributeReadOnly);
  };
  EXPECT_EQ(Extract(path), ExitCode::Ok);
  EXPECT_TRUE(writableWhileFilled);
  EXPECT_EQ(Output("locked/inside.txt"), "inside");
  // Wine keeps no read-only attribute on folders.
  if (!testing::RunningUnderWine()) {
    EXPECT_TRUE(FileSystem::GetAttributes(locked.c_str()) & platform::kAttributeReadOnly);
  }
}

// A stored entry whose header claims more than its data holds (with the CRC
// of the data it does hold): the output is never made larger than the data,
// neither while it is written nor in the end.
struct SizeClaimCase {
  const char* what;
  uint64_t claimed;
};

class SizeClaimTest : public ExtractionFaultTest, public ::testing::WithParamInterface<SizeClaimCase> {};

TEST_P(SizeClaimTest, OutputIsNeverLargerThanItsData) {
  const std::string data(100000, 'd');
  pack::FileBlockFields fields;
  fields.name = BytesOf("claims.bin");
  fields.packedSize = data.size();
  fields.unpackedSize = GetParam().claimed;
  fields.dataCrc = Crc32(data.data(), data.size());
  Bytes block = pack::BuildFileBlock(fields);
  pack::PutBytes(block, BytesOf(data));
  uintmax_t largest = 0;
  gFakeUi.onProgress = [&] { largest = std::max(largest, LargestFile()); };
  EXPECT_EQ(ExtractRaw({block}), ExitCode::Ok);
  EXPECT_LE(largest, data.size());
  EXPECT_EQ(Output("claims.bin").size(), data.size());
}

INSTANTIATE_TEST_SUITE_P(Claims, SizeClaimTest,
                         ::testing::Values(SizeClaimCase{"HalfAgainAsLarge", 150000},
                                           SizeClaimCase{"TwoThousandTimesLarger", 200000000}),
                         [](const ::testing::TestParamInfo<SizeClaimCase>& caseInfo) { return caseInfo.param.what; });

// A header whose packed size is near 2^63: no file can hold that much, so even
// the seek past it fails (on file systems with a size limit, such as ext4's
// 16 TiB). That is the end of the archive, reported as such.
TEST_F(ExtractionFaultTest, PackedSizeBeyondAnyFileIsAnUnexpectedEnd) {
  const std::string data = "abc";
  pack::FileBlockFields fields;
  fields.name = BytesOf("huge.bin");
  fields.packedSize = (uint64_t{1} << 63) - 4096;
  fields.unpackedSize = data.size();
  fields.dataCrc = Crc32(data.data(), data.size());
  Bytes block = pack::BuildFileBlock(fields);
  pack::PutBytes(block, BytesOf(data));
  EXPECT_EQ(ExtractRaw({block}), ExitCode::Warning);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Unexpected end of archive"});
  EXPECT_EQ(Output("huge.bin"), data);
}

// Names that cannot be used are not passed over in silence: one longer than
// the name buffers, and one that an invalid byte cuts to nothing. The entry
// after them extracts.
TEST_F(ExtractionFaultTest, UnusableNamesAreReported) {
  pack::FileBlockFields utf8;
  utf8.flags = kFileUnicodeName;
  const std::string longName(1100, 'n');
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock(longName, "long"), testing::StoredFileBlock("\xFF" "cut", "cut", utf8),
                        testing::StoredFileBlock("fine", "f"), testing::EndBlock()}),
            ExitCode::CreateFailed);
  const std::vector<std::string> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("Cannot create " + longName.substr(0, 100), 0), 0u);  // the line is cut to 1,023
  EXPECT_EQ(errors[1], "Cannot create ???");
  EXPECT_EQ(Output("fine"), "f");
}

#ifndef _WIN32
// A pipe that has an entry's name is not written into, nor is it a full
// disk: the file cannot be created there, and the run goes on.
TEST_F(ExtractionFaultTest, PipeAtTheOutputNameCannotBeCreated) {
  ASSERT_EQ(mkfifo((dest_ + "/fifo").c_str(), 0666), 0);
  run().overwriteAll = true;
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("fifo", "data"), testing::StoredFileBlock("after", "a"),
                        testing::EndBlock()}),
            ExitCode::CreateFailed);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Cannot create fifo"});
  EXPECT_TRUE(std::filesystem::is_fifo(dest_ + "/fifo"));
  EXPECT_EQ(Output("after"), "a");
}
#endif

#ifdef _WIN32
// A name with a control character is written under a repaired name: the
// file is there, so the run ends with one warning that names both, not
// "cannot create".
TEST_F(ExtractionFaultTest, RepairedNameIsAWarning) {
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("a\x01" "b.txt", "repaired"), testing::EndBlock()}),
            ExitCode::Warning);
  EXPECT_EQ(Output("a_b.txt"), "repaired");
  ASSERT_EQ(ErrorLines().size(), 1u);
  EXPECT_NE(ErrorLines()[0].find("Renamed"), std::string::npos) << ErrorLines()[0];
}
#else
// Names that only Windows refuses are a POSIX system's plain names: each is
// written as it is, nothing is renamed or reported, and the run succeeds.
TEST_F(ExtractionFaultTest, NamesWindowsRefusesAreKeptOnPosix) {
  const std::vector<std::string> names = {"q?.txt", "s*.txt", "lt<.txt", "p|.txt", "quo\".txt",
                                          "c:.txt", "CON",    "a\x01" "b.txt"};
  std::vector<Bytes> blocks;
  for (const std::string& name : names) blocks.push_back(testing::StoredFileBlock(name, "kept " + name));
  blocks.push_back(testing::EndBlock());
  EXPECT_EQ(ExtractRaw(blocks), ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty());
  for (const std::string& name : names) EXPECT_EQ(Output(name), "kept " + name) << name;
}
#endif

}  // namespace
}  // namespace vnk
