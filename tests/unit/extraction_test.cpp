/*
 * Checks the extractor end to end through the ExtractionTest fixture. Each test builds an archive,
 * either whole with WriteArchive or block by block through ExtractRaw, and extracts it into
 * `dest_`. It then checks the exit code, the error lines and the files that came out. The scripted
 * gFakeUi stands in for the user: queued replace answers, a cancel at a pump, or an `onProgress`
 * hook that acts in the middle of a file. Parameterised suites run the same steps over several
 * replace answers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "archive_fixtures.h"
#include "crypt/crc32.h"
#include "engine_test.h"
#include "extract/extraction_driver.h"
#include "extract/file_search.h"
#include "extraction_fixture.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "vnk/front_end.h"
#include "support/read_ahead_reader.h"
#include "support/run.h"
#include "test_folder.h"

namespace vnk {

// Declared so gtest can print ExitCode values in failed expectations instead of raw bytes.
void PrintTo(ExitCode code, std::ostream* out);

namespace {

using pack::Bytes;
using testing::BytesOf;
using testing::gFakeUi;
using testing::ExtractionTest;
using testing::TestFolder;

// Covers folders (one of them empty), a read-only attribute, a UTF-8 name with two-byte characters
// and a zero-length file in one stored archive.
TEST_F(ExtractionTest, StoredArchiveExtractsWhole) {
  pack::Entry readOnly = testing::FileEntry("docs/ro.txt", "read me");
  readOnly.attributes = pack::kAttributeReadOnly | pack::kAttributeArchive;
  pack::Entry unicode = testing::FileEntry("docs/\xC3\xA9t\xC3\xA9.txt", "accent");
  const std::string path = folder_ / "a.vnk";
  testing::WriteArchive(path, {testing::FolderEntry("docs"), testing::FolderEntry("docs/empty folder"), readOnly,
                               unicode, testing::FileEntry("zero", ""), testing::FileEntry("top.bin", "top")});
  EXPECT_EQ(Extract(path), ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(Output("docs/ro.txt"), "read me");
  EXPECT_EQ(Output("docs/\xC3\xA9t\xC3\xA9.txt"), "accent");
  // Output returns "" both for an empty file and for one that cannot be opened, so the empty
  // entry's existence is checked on its own.
  EXPECT_TRUE(Exists("zero"));
  EXPECT_EQ(Output("zero"), "");
  EXPECT_TRUE(std::filesystem::is_directory(dest_ + "/docs/empty folder"));
  EXPECT_EQ(Output("top.bin"), "top");
  // Read-only stays read-only.
  const auto perms = std::filesystem::status(dest_ + "/docs/ro.txt").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
  // The first progress line belongs to the first entry, the folder "docs", so entries are reported
  // in archive order.
  EXPECT_EQ(gFakeUi.lines.front().text, "Extracting docs");
}

TEST_F(ExtractionTest, ModificationTimeKeepsItsTicks) {
  const std::string path = folder_ / "t.vnk";
  testing::WriteArchive(path, {testing::FileEntry("t.txt", "x")});
  ASSERT_EQ(Extract(path), ExitCode::Ok);
  FindData found;
  ASSERT_TRUE(LookupFile((dest_ + "/t.txt").c_str(), nullptr, &found));
  EXPECT_EQ(found.modified.year, 2021);
  EXPECT_EQ(found.modified.second, 31);
  // Ticks are compared exactly, so a time cut to whole seconds on its way to the file fails here.
  EXPECT_EQ(found.modified.ticks, 1234567);
}

TEST_F(ExtractionTest, CrcFailureIsReportedAndTheFileDeleted) {
  Bytes block = testing::StoredFileBlock("bad.txt", "original");
  // Flips a bit of the block's last byte, part of its data, so the header still parses but the
  // data no longer matches the stored CRC.
  block.back() ^= 1;
  EXPECT_EQ(ExtractRaw({block, testing::StoredFileBlock("good.txt", "fine"), testing::EndBlock()}), ExitCode::BadCrc);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"CRC failed in bad.txt"});
  // The failed file is removed, while the entry after it still comes out.
  EXPECT_FALSE(Exists("bad.txt"));
  EXPECT_EQ(Output("good.txt"), "fine");
}

// Same version as the next test but a different method, so only the method makes the entry
// unusable; it yields Warning, not BadCrc, and no file.
TEST_F(ExtractionTest, UnknownMethodIsReportedAndTheNextFileExtracted) {
  pack::FileBlockFields old;
  old.unpackVersion = 20;
  old.method = 0x33;
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("old.txt", "????", old), testing::StoredFileBlock("new.txt", "ok"),
                        testing::EndBlock()}),
            ExitCode::Warning);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Unknown method in old.txt"});
  EXPECT_FALSE(Exists("old.txt"));
  EXPECT_EQ(Output("new.txt"), "ok");
}

// An old unpack version alone does not refuse an entry when its data is stored.
TEST_F(ExtractionTest, StoredEntryOfAnOldVersionIsExtracted) {
  pack::FileBlockFields old;
  old.unpackVersion = 20;
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("v20.txt", "stored", old), testing::EndBlock()}), ExitCode::Ok);
  EXPECT_EQ(Output("v20.txt"), "stored");
}

TEST_F(ExtractionTest, MissingVolumeEndsTheRunWithAWarning) {
  pack::ArchiveOptions options;
  options.volumeSize = 1400;
  // With 1400-byte volumes, 3000 bytes of data spread over the three volumes that the assert below
  // expects.
  std::string data(3000, 'v');
  std::vector<std::string> volumes =
      testing::WriteArchive(folder_ / "m.vnk", {testing::FileEntry("split.bin", data)}, options);
  ASSERT_EQ(volumes.size(), 3u);
  std::remove(volumes[2].c_str());
  EXPECT_EQ(Extract(volumes[0]), ExitCode::Warning);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"The required volume is absent"});
  // The entry cannot be completed without its last volume, so its partial output is deleted.
  EXPECT_FALSE(Exists("split.bin"));  // incomplete: deleted
}

TEST_F(ExtractionTest, SplitFileAcrossThreeVolumes) {
  pack::ArchiveOptions options;
  options.volumeSize = 1400;
  // Same split as the test before, but under the old volume naming, so that way of finding the
  // next volume is covered too.
  options.naming = pack::VolumeNaming::Old;
  std::string data(3000, '\0');
  // Cycling through 251 values does not line up with the 1400-byte volumes, so a piece read twice
  // or skipped at a volume boundary changes the bytes.
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i % 251);
  std::vector<std::string> volumes = testing::WriteArchive(
      folder_ / "s.vnk", {testing::FileEntry("before", "b"), testing::FileEntry("split.bin", data),
                          testing::FileEntry("after", "a")},
      options);
  ASSERT_GE(volumes.size(), 3u);
  EXPECT_EQ(Extract(volumes[0]), ExitCode::Ok);
  EXPECT_TRUE(Output("split.bin") == data);
  // "after" lies past the split entry, so this shows the walk continues in the last volume.
  EXPECT_EQ(Output("after"), "a");
}

TEST_F(ExtractionTest, CannotCreateIsReported) {
  // A plain file where the entry needs a folder makes creation fail.
  TestFolder::Write(dest_ + "/sub", "a file where a folder should be");
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("sub\\x.txt", "x"), testing::EndBlock()}), ExitCode::CreateFailed);
  const std::vector<std::string> errors = ErrorLines();
  ASSERT_FALSE(errors.empty());
  // The reported name uses the platform's separator, not the archive's backslash.
  EXPECT_EQ(errors.front(), platform::WindowsNameRules() ? "Cannot create sub\\x.txt" : "Cannot create sub/x.txt");
}

TEST_F(ExtractionTest, NothingExtractedIsAWarning) {
  // Names starting with "__vnk_", the prefix of staged temporary files, are not extracted; a run
  // that extracts nothing ends with Warning.
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("dir\\__vnk_hidden", "x"), testing::EndBlock()}), ExitCode::Warning);
  EXPECT_FALSE(Exists("dir/__vnk_hidden"));
}

// The answers to the replace question, and what each does to an existing file.
struct ReplaceCase {
  const char* what;
  int choice;
  // Used only by the rename answer, as the name the new data goes to.
  const char* newName;
  // Content of same.txt after the run.
  std::string existingAfter;
  std::string renamedAfter;  // content of "renamed.txt", empty when absent
};

class ReplaceTest : public ExtractionTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, ExistingFile) {
  const ReplaceCase& c = GetParam();
  TestFolder::Write(dest_ + "/same.txt", "old");
  gFakeUi.replaceAnswers = {{c.choice, c.newName}};
  // other.txt shows the run goes on after every answer.
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("same.txt", "new"), testing::StoredFileBlock("other.txt", "o"),
                        testing::EndBlock()}),
            ExitCode::Ok)
      << c.what;
  EXPECT_EQ(Output("same.txt"), c.existingAfter) << c.what;
  EXPECT_EQ(Output("renamed.txt"), c.renamedAfter) << c.what;
  EXPECT_EQ(Output("other.txt"), "o") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplaceTest,
                         ::testing::Values(ReplaceCase{"yes", kReplaceYes, "", "new", ""},
                                           ReplaceCase{"no", kReplaceNo, "", "old", ""},
                                           ReplaceCase{"rename", kReplaceRename, "renamed.txt", "old", "new"}));

// Two conflicting files but one question: the answer covers the rest of the run. The exit code is
// not checked here.
TEST_F(ExtractionTest, NoToAllKeepsEveryExistingFileWithoutAsking) {
  TestFolder::Write(dest_ + "/a", "old a");
  TestFolder::Write(dest_ + "/b", "old b");
  gFakeUi.replaceAnswers = {{kReplaceNoToAll, ""}};
  ExtractRaw({testing::StoredFileBlock("a", "new"), testing::StoredFileBlock("b", "new"), testing::EndBlock()});
  EXPECT_EQ(Output("a"), "old a");
  EXPECT_EQ(Output("b"), "old b");
  EXPECT_EQ(gFakeUi.questions.size(), 1u);
}

// The refused entry is still decoded, because in a solid archive the next entry's data depends on
// it; otherwise "second" would come out wrong.
TEST_F(ExtractionTest, RefusedEntryOfASolidArchiveIsStillDecoded) {
  TestFolder::Write(dest_ + "/first", "keep");
  gFakeUi.replaceAnswers = {{kReplaceNo, ""}};
  pack::ArchiveOptions options;
  options.solid = true;
  const std::string path = folder_ / "solid.vnk";
  testing::WriteArchive(path, {testing::FileEntry("first", "new"), testing::FileEntry("second", "2")}, options);
  EXPECT_EQ(Extract(path), ExitCode::Ok);
  EXPECT_EQ(Output("first"), "keep");
  EXPECT_EQ(Output("second"), "2");
}

// Every read of the system a run makes, and those that asked for nothing.
struct ReadCalls final : FileAccess {
  bool Read(platform::FileId file, void* buffer, uint32_t count, uint32_t* done) override {
    calls++;
    empty += count == 0;
    return FileAccess::Read(file, buffer, count, done);
  }
  uint32_t calls = 0;
  uint32_t empty = 0;
};

// A solid archive of many small entries: the end of an entry's packed data
// asks the system for nothing more, whichever method decoded it, and the
// archive is read in large pieces, not a few calls per entry.
TEST_F(ExtractionTest, SmallEntriesAreReadInLargePieces) {
  for (const char* method : {"store", "normal", "ppm"}) {
    // Tags failures with the method, since one test body covers all three.
    SCOPED_TRACE(method);
    std::vector<pack::Entry> entries;
    std::string text;
    for (int i = 0; i < 300; i++) {
      // Among them empty and one-byte entries, which a solid run codes
      // without starting anew.
      text = "entry " + std::to_string(i) + std::string(i % 37, 'x') + " of many\n";
      // Entries 0, 50, 100, ... are empty and 1, 51, 101, ... hold "!"; entry 299 (299 % 50 = 49,
      // 299 % 37 = 3) is "entry 299xxx of many\n".
      if (i % 50 < 2) text = i % 50 == 0 ? "" : "!";
      entries.push_back(testing::FileEntry("f" + std::to_string(i), text));
    }
    pack::ArchiveOptions options;
    options.solid = true;
    const std::string path = folder_ / (std::string(method) + ".vnk");
    testing::WriteArchive(path, entries, options, method);
    // A fresh destination per method keeps earlier outputs from raising replace questions.
    std::filesystem::remove_all(dest_);
    std::filesystem::create_directories(dest_);
    ReadCalls reads;
    // Counts only the reads of this extraction; files_ is put back right after so later engine
    // reads are not counted.
    UseFileAccess(reads);
    EXPECT_EQ(Extract(path), ExitCode::Ok);
    EXPECT_EQ(reads.empty, 0u);
    // One read per buffer of the archive, and a last one that finds its end.
    EXPECT_LE(reads.calls, std::filesystem::file_size(path) / ReadAheadReader::kBufferSize + 2);
    UseFileAccess(files_);
    // Compares the last entry with `text`, which still holds entry 299 after the loop.
    EXPECT_EQ(Output("f299"), text);
  }
}

TEST_F(ExtractionTest, CancelAtTheReplaceQuestionEndsTheRun) {
  TestFolder::Write(dest_ + "/same.txt", "old");
  gFakeUi.replaceAnswers = {{kReplaceCancel, ""}};
  EXPECT_EQ(ExtractRaw({testing::StoredFileBlock("same.txt", "new"), testing::StoredFileBlock("b", "2"),
                        testing::EndBlock()}),
            ExitCode::Cancelled);
  // The cancel ends the whole run, so "b", after the refused file, is never written.
  EXPECT_TRUE(run().Ended());
  EXPECT_EQ(Output("same.txt"), "old");
  EXPECT_FALSE(Exists("b"));
}

TEST_F(ExtractionTest, CancelBetweenFilesStopsTheWalk) {
  // Neither file exists, so a cancel taken at the first file's line leaves that file unwritten or
  // removed.
  gFakeUi.cancelAtPump = 1;  // the Cancel click arrives with the first file's line
  ExtractRaw({testing::StoredFileBlock("a", "1"), testing::StoredFileBlock("b", "2"), testing::EndBlock()});
  EXPECT_FALSE(Exists("a"));
  EXPECT_FALSE(Exists("b"));
}

// A cancel in the middle of a file's data ends the run with 255 and leaves
// no half-written file.
TEST_F(ExtractionTest, CancelInsideAFileLeavesNoHalfWrittenFile) {
  const std::string path = folder_ / "big.vnk";
  testing::WriteArchive(path, {testing::FileEntry("big.bin", std::string(4 << 20, 'b'))});
  int updates = 0;
  gFakeUi.onProgress = [&updates, this] {
    // After the first block (whose check starts the cancel poll's clock)
    // and past the poll's quiet time, the user presses Cancel.
    if (++updates != 2) return;
    const uint32_t start = platform::TickCount();
    while (platform::TickCount() - start < 150) {
    }
    run().cancelState = kCancelRequested;
  };
  EXPECT_EQ(Extract(path), ExitCode::Cancelled);
  EXPECT_FALSE(Exists("big.bin"));
  // The destination is empty, so no staged temporary file is left behind either.
  EXPECT_EQ(TestFolder::Entries(dest_), std::vector<std::string>{});
}

// Archived names that try to leave the destination stay inside it or are
// not extracted at all.
TEST_F(ExtractionTest, HostileNamesStayInsideTheDestination) {
  // Parent steps, a root, a drive, a share and mixed separators, all seen with backslashes as
  // separators.
  const std::vector<std::string> names = {"..\\escape1", "../escape2", "\\escape3", "C:\\escape4",
                                          "\\\\server\\share\\escape5", "a\\..\\..\\escape6", "..",
                                          "ok\\..\\..\\x\\escape7"};
  std::vector<Bytes> blocks;
  for (const std::string& name : names) blocks.push_back(testing::StoredFileBlock(name, "hostile"));
  blocks.push_back(testing::EndBlock());
  ExtractRaw(blocks);
  for (const char* escaped : {"escape1", "escape2", "escape3", "escape4", "escape5", "escape6", "escape7"}) {
    EXPECT_FALSE(TestFolder::Exists(folder_ / escaped)) << escaped;
    // "x/escapeN" right under folder_ is where "ok\..\..\x\escape7" would land if resolved against
    // dest_.
    EXPECT_FALSE(TestFolder::Exists(folder_ / ("x/" + std::string(escaped)))) << escaped;
  }
  // A leading ".." is dropped, so "..\escape1" lands at the top of the destination.
  EXPECT_EQ(Output("escape1"), "hostile");
  // A drive letter is a drive only under Windows rules; elsewhere "C:" is a
  // folder name inside the destination.
  EXPECT_EQ(Output(platform::WindowsNameRules() ? "escape4" : "C:/escape4"), "hostile");
  EXPECT_EQ(Output("escape5"), "hostile");
  // The two ".." steps are dropped, leaving "x\escape7" inside the destination.
  EXPECT_EQ(Output("x/escape7"), "hostile");
}

}  // namespace
}  // namespace vnk
