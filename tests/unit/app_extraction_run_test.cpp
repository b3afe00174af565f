// The start dialog's two passes over its own file, on self-extractors made
// by the writer: the script read from the comment, and the extraction run
// into the current folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/extraction_run.h"
#include "app/shell_state.h"
#include "archive_fixtures.h"
#include "engine_test.h"
#include "platform/platform.h"

namespace vnk {
namespace {

using testing::gFakeUi;
using testing::TestFolder;

class ExtractionRunTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // RunExtraction writes into the current folder, so the folder at start is saved here and put
    // back in TearDown.
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
  }
  void TearDown() override {
    // This also runs after an ASSERT in ExtractInto has returned before that helper could restore
    // the folder itself.
    platform::SetCurrentFolder(start_);
    EngineTest::TearDown();
  }

  // A module of filler bytes with the archive appended.
  std::string WriteSfx(const std::vector<pack::Entry>& entries, const std::string& comment) {
    pack::ArchiveOptions options;
    // The 3000 filler bytes stand before the archive as a module would, so the reader has to find
    // the archive past them.
    options.firstVolumePrefix = pack::Bytes(3000, 'M');
    // An empty string sets no comment at all, which NoCommentNoScript relies on.
    if (!comment.empty()) options.comment = pack::Comment{testing::BytesOf(comment), false};
    std::string path = folder_ / "setup.exe";
    testing::WriteArchive(path, entries, options);
    return path;
  }

  void ExtractInto(const std::string& path, const std::string& destination) {
    std::filesystem::create_directories(destination);
    // A failed ASSERT here leaves only this helper, not the test; TearDown still restores the
    // start folder.
    ASSERT_TRUE(platform::SetCurrentFolder(destination.c_str()));
    RunExtraction(run(), path.c_str());
    platform::SetCurrentFolder(start_);
  }

  TestFolder folder_;
  char start_[1024];
};

TEST_F(ExtractionRunTest, TheCommentIsTheScript) {
  std::string path = WriteSfx({testing::FileEntry("a.txt", "alpha")}, "Title=Setup\r\nPath=Tool");
  ReadComment(shell(), path.c_str());
  ASSERT_NE(shell().comment, nullptr);
  EXPECT_STREQ(shell().comment, "Title=Setup\r\nPath=Tool");
  // 22 is "Title=Setup" (11) plus "\r\n" (2) plus "Path=Tool" (9).
  EXPECT_EQ(shell().commentLength, 22);
  // Reading a comment successfully logs no line.
  EXPECT_TRUE(gFakeUi.lines.empty());
}

TEST_F(ExtractionRunTest, NoCommentNoScript) {
  std::string path = WriteSfx({testing::FileEntry("a.txt", "alpha")}, "");
  ReadComment(shell(), path.c_str());
  EXPECT_EQ(shell().comment, nullptr);
  EXPECT_EQ(shell().commentLength, 0);
}

TEST_F(ExtractionRunTest, AModuleWithoutArchiveLogsItsError) {
  // 5000 filler bytes with nothing appended: the reader finds no archive and logs exactly one
  // line.
  TestFolder::Write(folder_ / "bare.exe", std::string(5000, 'M'));
  ReadComment(shell(), (folder_ / "bare.exe").c_str());
  EXPECT_EQ(shell().comment, nullptr);
  ASSERT_EQ(gFakeUi.lines.size(), 1u);
  EXPECT_EQ(gFakeUi.lines[0].text, "The archive is either in unknown format or damaged");
}

TEST_F(ExtractionRunTest, ExtractsEverythingIntoTheCurrentFolder) {
  std::string path = WriteSfx({testing::FolderEntry("docs"), testing::FileEntry("docs\\readme.txt", "read me"),
                               testing::FileEntry("tool.exe", "binary")},
                              "Path=Tool");
  // The code is BadCrc before the pass and Ok after it, so the extraction run must reset the exit
  // code.
  run().SetExitCode(ExitCode::BadCrc);  // a code from an earlier pass does not count
  ExtractInto(path, folder_ / "dest");
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
  EXPECT_EQ(TestFolder::Contents(folder_ / "dest/docs/readme.txt"), "read me");
  EXPECT_EQ(TestFolder::Contents(folder_ / "dest/tool.exe"), "binary");
  EXPECT_EQ(run().errorCount, 0);
}

TEST_F(ExtractionRunTest, ACorruptFileGivesBadCrc) {
  std::string path = WriteSfx({testing::FileEntry("a.txt", "alpha"), testing::FileEntry("b.txt", "bravo")}, "");
  std::string bytes = TestFolder::Contents(path);
  // The test looks for the file's text in the raw bytes and stops if it is absent. Changing one
  // byte spoils only b.txt's checksum, so a.txt must still come out whole.
  size_t data = bytes.find("bravo");
  ASSERT_NE(data, std::string::npos);
  bytes[data] = 'B';
  TestFolder::Write(path, bytes);
  ExtractInto(path, folder_ / "dest");
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::BadCrc);
  EXPECT_EQ(run().errorCount, 1);
  ASSERT_FALSE(gFakeUi.lines.empty());
  EXPECT_TRUE(gFakeUi.lines.back().isError);
  // A find result of 0 means the last line begins with this text.
  EXPECT_EQ(gFakeUi.lines.back().text.find("CRC failed in"), 0u) << gFakeUi.lines.back().text;
  EXPECT_EQ(TestFolder::Contents(folder_ / "dest/a.txt"), "alpha");
}

// Encrypted headers and a wrong password: the comment's reader asks once
// and fails; the extraction fails the same way, with the same password. The
// line that says so is shown once, the code is stored by both passes.
TEST_F(ExtractionRunTest, WrongHeaderPasswordIsReportedOnce) {
  pack::ArchiveOptions options;
  options.firstVolumePrefix = pack::Bytes(3000, 'M');
  options.encryption = pack::EncryptionOptions{"right", 36, true};
  const std::string path = folder_ / "locked.exe";
  testing::WriteArchive(path, {testing::FileEntry("a.txt", "alpha")}, options);
  // Only one answer is scripted. A second prompt would get Cancel from the empty queue, and the
  // count of questions below shows that no second prompt came.
  gFakeUi.passwordAnswers = {std::string("wrong")};
  ReadComment(shell(), path.c_str());
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::BadCrc);
  ExtractInto(path, folder_ / "dest");
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::BadCrc);
  std::vector<std::string> errors;
  for (const testing::LoggedLine& line : gFakeUi.lines) {
    if (line.isError) errors.push_back(line.text);
  }
  // Both passes fail, but only one error line may appear.
  EXPECT_EQ(errors, std::vector<std::string>{"CRC failed in the encrypted file " + path + " (wrong password ?)"});
  EXPECT_EQ(gFakeUi.questions.size(), 1u);
}

}  // namespace
}  // namespace vnk
