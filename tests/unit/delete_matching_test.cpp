/*
 * Tests DeleteMatching, which deletes the files and folders that a mask names inside the current
 * folder. Each test makes the current folder root_/dest and restores the previous one afterwards.
 * The tests check several behaviours: a mask with a subfolder part reaches into that subfolder, a
 * matched folder goes with its contents, and read-only files are deleted too. A mask that leaves
 * the destination deletes nothing, adds an error line and lowers the exit code to a warning. A
 * symbolic link is removed as a link, and what it points to is left alone.
 */
#include "app/delete_matching.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_test.h"
#include "platform/platform.h"
#include "test_folder.h"

namespace vnk {
namespace {

using testing::TestFolder;

class DeleteMatchingTest : public testing::EngineTest {
 protected:
  // The base setup runs first, so run() and the error lines are ready before any test uses them.
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directories(root_ / "dest");
    // The starting folder is saved so that TearDown can change back to it; without that, later
    // tests would start in this test's folder.
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
    ASSERT_TRUE(platform::SetCurrentFolder(dest().c_str()));
  }
  void TearDown() override {
    platform::SetCurrentFolder(start_);
    EngineTest::TearDown();
  }
  std::string dest() const { return root_ / "dest"; }
  std::string In(const std::string& name) const { return dest() + "/" + name; }

  TestFolder root_;
  char start_[kNameBufferSize];
};

TEST_F(DeleteMatchingTest, DeletesMatchingFilesOnly) {
  // "b.TMP" matches "*.tmp" despite its case, while "a.tmp.txt" does not match, because the mask
  // has to fit the whole name.
  for (const char* name : {"a.tmp", "b.TMP", "keep.txt", "a.tmp.txt"}) TestFolder::Write(In(name), "x");
  std::filesystem::permissions(In("b.TMP"), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  DeleteMatching(run(), "*.tmp");
  EXPECT_FALSE(TestFolder::Exists(In("a.tmp")));
  EXPECT_FALSE(TestFolder::Exists(In("b.TMP"))) << "a read-only file goes too";
  EXPECT_TRUE(TestFolder::Exists(In("keep.txt")));
  EXPECT_TRUE(TestFolder::Exists(In("a.tmp.txt")));
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(DeleteMatchingTest, DeletesAFolderWithEverythingInIt) {
  std::filesystem::create_directories(In("old/deeper"));
  TestFolder::Write(In("old/deeper/f.txt"), "x");
  TestFolder::Write(In("older.txt"), "x");
  DeleteMatching(run(), "old");
  EXPECT_FALSE(TestFolder::Exists(In("old")));
  EXPECT_TRUE(TestFolder::Exists(In("older.txt")));
}

TEST_F(DeleteMatchingTest, DeletesInsideASubfolder) {
  std::filesystem::create_directories(In("logs"));
  TestFolder::Write(In("logs/a.log"), "x");
  TestFolder::Write(In("b.log"), "x");
  // The mask uses a backslash as its separator on every platform; only the files inside "logs" are
  // matched, and the folder itself stays.
  DeleteMatching(run(), "logs\\*.log");
  EXPECT_FALSE(TestFolder::Exists(In("logs/a.log")));
  EXPECT_TRUE(TestFolder::Exists(In("logs")));
  EXPECT_TRUE(TestFolder::Exists(In("b.log")));
}

TEST_F(DeleteMatchingTest, AMaskOutsideTheDestinationIsRefusedWithAnErrorLine) {
  TestFolder::Write(root_ / "x", "outside");
  TestFolder::Write(In("x"), "inside");
  // Both masks climb to root_ through "..", one naming a single file and one using a wildcard, so
  // each is refused and each adds one error line.
  DeleteMatching(run(), "..\\x");
  DeleteMatching(run(), "../*");
  EXPECT_EQ(TestFolder::Contents(root_ / "x"), "outside");
  EXPECT_TRUE(TestFolder::Exists(In("x")));
  ASSERT_EQ(ErrorLines().size(), 2u);
  EXPECT_EQ(ErrorLines()[0], "Not deleted, outside the destination folder: ..\\x");
  // A refused mask does not stop the run, but it leaves the exit code at Warning.
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Warning) << "the installation was not done as its script asked";
}

#ifndef _WIN32
// A link in the destination does not lead the command out of it: the link
// may go, what it points to stays.
TEST_F(DeleteMatchingTest, LinksDoNotLeadOutOfTheDestination) {
  std::filesystem::create_directories(root_ / "elsewhere/inner");
  TestFolder::Write(root_ / "elsewhere/inner/f.txt", "keep");
  TestFolder::Write(root_ / "elsewhere/g.txt", "keep");
  std::filesystem::create_directory_symlink(root_ / "elsewhere", In("link"));
  // Deleting through the link would reach files outside the destination, so nothing under
  // "elsewhere" may go.
  DeleteMatching(run(), "link\\*");
  EXPECT_TRUE(TestFolder::Exists(root_ / "elsewhere/inner/f.txt"));
  EXPECT_TRUE(TestFolder::Exists(root_ / "elsewhere/g.txt"));
  // Naming the link itself removes only the link, and its target stays where it was.
  DeleteMatching(run(), "link");
  EXPECT_FALSE(TestFolder::Exists(In("link")));
  EXPECT_TRUE(TestFolder::Exists(root_ / "elsewhere/inner/f.txt"));
}
#endif

}  // namespace
}  // namespace vnk
