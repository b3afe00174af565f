#include "app/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/script.h"
#include "app/shell_state.h"
#include "engine_test.h"
#include "platform/platform.h"
#include "test_folder.h"

namespace vnk {
namespace {

using testing::TestFolder;

class TempFolderTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
  }
  void TearDown() override {
    platform::SetCurrentFolder(start_);
    if (shell().settings.tempFolder[0]) platform::DeleteFolderTree(shell().settings.tempFolder);
    EngineTest::TearDown();
  }

  // The engine writes "\" between folders; the POSIX backend turns it into "/".
  static std::string Native(std::string path) {
#ifndef _WIN32
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
#endif
    return path;
  }
  static bool IsFolder(const std::string& path) { return std::filesystem::is_directory(Native(path)); }

  char start_[kNameBufferSize];
};

TEST_F(TempFolderTest, RemovesTheFolderTheRunMadeWithItsContents) {
  shell().settings.tempMode = true;
  char folder[kNameBufferSize];
  NextTempFolderName(folder);
  ASSERT_TRUE(MakeAndEnterDestination(shell(), folder));
  const std::string made = Native(shell().settings.tempFolder);
  ASSERT_FALSE(made.empty());
  std::filesystem::create_directories(made + "/inner");
  TestFolder::Write(made + "/inner/f.txt", "x");
  RemoveTempFolder(shell());
  EXPECT_FALSE(TestFolder::Exists(made));
  EXPECT_FALSE(shell().settings.tempFolder[0]);
}

// The data-loss case: a module started from a folder whose name looks like a
// temporary one, in TempMode, and ended before Install (cancelled, license
// or question declined, destination not made). Nothing was made, so nothing
// is removed.
TEST_F(TempFolderTest, NeverRemovesAFolderForItsNameAlone) {
  TestFolder base;
  const std::string started = base / "VnkSFXdata";
  std::filesystem::create_directories(started);
  TestFolder::Write(started + "/setup.exe", "MZ");
  ASSERT_TRUE(platform::SetCurrentFolder(started.c_str()));
  shell().settings.tempMode = true;
  RemoveTempFolder(shell());
  shell().settings.tempDeclined = true;
  RemoveTempFolder(shell());
  EXPECT_TRUE(TestFolder::Exists(started + "/setup.exe"));
}

TEST_F(TempFolderTest, ADestinationThatCannotBeMadeLeavesNothingToRemove) {
  TestFolder base;
  TestFolder::Write(base / "blocker", "a file");
  char folder[kNameBufferSize];
  CopyString(folder, (base / "blocker/VnkSFX0").c_str(), sizeof folder);
  shell().settings.tempMode = true;
  EXPECT_FALSE(MakeAndEnterDestination(shell(), folder));
  EXPECT_FALSE(shell().settings.tempFolder[0]);
}

// Another run took the chosen name in the meantime: this run makes its own
// folder under the next free name and leaves the other one alone.
TEST_F(TempFolderTest, ANameTakenMeanwhileIsNotShared) {
  shell().settings.tempMode = true;
  char chosen[kNameBufferSize];
  NextTempFolderName(chosen);
  std::filesystem::create_directories(Native(chosen));
  TestFolder::Write(Native(chosen) + "/other.txt", "another run's");
  char folder[kNameBufferSize];
  CopyString(folder, chosen, sizeof folder);
  ASSERT_TRUE(MakeAndEnterDestination(shell(), folder));
  EXPECT_STRNE(folder, chosen);
  RemoveTempFolder(shell());
  EXPECT_TRUE(TestFolder::Exists(Native(chosen) + "/other.txt"));
  EXPECT_FALSE(IsFolder(folder));
  platform::DeleteFolderTree(chosen);
}

TEST_F(TempFolderTest, AnOrdinaryDestinationIsNeverRemoved) {
  TestFolder base;
  char folder[kNameBufferSize];
  CopyString(folder, (base / "new/dest").c_str(), sizeof folder);
  ASSERT_TRUE(MakeAndEnterDestination(shell(), folder));
  EXPECT_TRUE(IsFolder(base / "new/dest"));
  EXPECT_FALSE(shell().settings.tempFolder[0]);
  RemoveTempFolder(shell());
  EXPECT_TRUE(IsFolder(base / "new/dest"));
}

}  // namespace
}  // namespace vnk
