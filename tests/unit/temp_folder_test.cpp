#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/sfx_settings.h"
#include "app/temp_folder.h"
#include "platform/platform.h"

namespace vnk {
namespace {

TEST(TempFolder, NamesThatCountAsTemporaryFolders) {
  struct Case {
    const char* folder;
    bool temporary;
  } cases[] = {
      {"C:\\Temp\\VnkSFX3", true},  {"C:\\Temp\\VNKSFX12", true}, {"/tmp/vnksfx", true},
      {"VnkSFXdata", true},         {"C:\\Temp\\VnkSF", false},   {"C:\\VnkSFX1\\sub", false},
      {"C:\\Temp\\MyVnkSFX1", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTempFolderName(c.folder), c.temporary) << c.folder;
}

class RemoveTempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
    ASSERT_TRUE(platform::GetTempFolder(base_, sizeof base_));
  }
  void TearDown() override {
    platform::SetCurrentFolder(start_);
    gSfxSettings = SfxSettings();
  }

  // Makes base/name with one file inside and enters it.
  std::string EnterNewFolder(const char* name) {
    std::string folder = std::string(base_) + "/" + name;
    std::filesystem::create_directories(folder + "/inner");
    FILE* file = std::fopen((folder + "/inner/f.txt").c_str(), "w");
    if (file) std::fclose(file);
    EXPECT_TRUE(platform::SetCurrentFolder(folder.c_str()));
    return folder;
  }

  static bool Exists(const std::string& folder) { return platform::SetCurrentFolder(folder.c_str()); }

  char start_[1024];
  char base_[1024];
};

TEST_F(RemoveTempFolderTest, DeletesTheTemporaryFolderWithItsContents) {
  std::string folder = EnterNewFolder("VNKSFX9171");
  RemoveTempFolder();
  EXPECT_FALSE(Exists(folder));
}

TEST_F(RemoveTempFolderTest, KeepsOtherFoldersAndDeclinedRuns) {
  std::string other = EnterNewFolder("vnk-keep-9171");
  RemoveTempFolder();
  EXPECT_TRUE(Exists(other));
  platform::DeleteFolderTree(other.c_str());

  gSfxSettings.tempDeclined = true;
  std::string declined = EnterNewFolder("VnkSFX9172");
  RemoveTempFolder();
  EXPECT_TRUE(Exists(declined));
  platform::SetCurrentFolder(start_);
  platform::DeleteFolderTree(declined.c_str());
}

}  // namespace
}  // namespace vnk
