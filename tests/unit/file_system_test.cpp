/*
 * Tests the FileSystem helpers through a FileAccess that is not confined to any folder. The tests
 * cover CreateFolder's result codes, CreatePath building nested folders from backslash-separated
 * paths, setting folder times by name despite the read-only attribute, FullPath resolution against
 * the current folder, and deletion and attribute reads. Results are checked with GetAttributes,
 * Exists, LookupFile and TestFolder.
 */
#include "extract/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "extract/file_search.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/time_record.h"
#include "test_folder.h"

namespace vnk {
namespace {

using testing::TestFolder;

// The file system, unconfined.
FileAccess files;

TEST(FileSystemTest, CreateFolderResults) {
  TestFolder folder;
  std::string made = folder / "made";
  // CreateFolder returns 0 when it made the folder, 1 when it already exists and 2 when the parent
  // is missing.
  EXPECT_EQ(FileSystem::CreateFolder(files, made.c_str(), nullptr, 0), 0);
  EXPECT_TRUE(FileSystem::IsFolderAttribute(FileSystem::GetAttributes(made.c_str())));
  EXPECT_EQ(FileSystem::CreateFolder(files, made.c_str(), nullptr, 0), 1);  // exists already
  EXPECT_EQ(FileSystem::CreateFolder(files, (folder / "a/b/c").c_str(), nullptr, 0), 2);  // parent missing
  // The failure creates no part of the chain.
  EXPECT_FALSE(FileSystem::Exists((folder / "a").c_str()));
}

TEST(FileSystemTest, CreatePathMakesEveryFolderFromTheOutermostIn) {
  TestFolder folder;
  // Backslash separators are accepted here on every platform.
  std::string file = folder.path() + "\\one\\two\\three\\file.txt";
  // With true, the last component is a file name and is not made into a folder.
  FileSystem::CreatePath(files, file.c_str(), nullptr, true);
  EXPECT_TRUE(TestFolder::Exists(folder / "one/two/three"));
  EXPECT_FALSE(TestFolder::Exists(folder / "one/two/three/file.txt"));
  File created(files);
  EXPECT_TRUE(created.Create(file.c_str()));
  EXPECT_TRUE(created.Close());

  std::string tree = folder.path() + "\\x\\y";
  FileSystem::CreatePath(files, tree.c_str(), nullptr, false);  // the last one too
  EXPECT_TRUE(FileSystem::IsFolderAttribute(FileSystem::GetAttributes((folder / "x/y").c_str())));

  std::u16string wide;
  for (char c : folder.path()) wide += static_cast<char16_t>(c);
  wide += u"\\\u00E9t\u00E9\\\u4E2D\\leaf";
  // An empty narrow path lets the wide path be used, including its non-ASCII folders.
  FileSystem::CreatePath(files, "", wide.c_str(), false);
  EXPECT_TRUE(FileSystem::IsFolderAttribute(FileSystem::GetAttributes(nullptr, wide.c_str())));
}

TEST(FileSystemTest, FolderTimesAreSetByNameEvenWhenReadOnly) {
  TestFolder folder;
  std::string sub = folder / "timed";
  ASSERT_EQ(FileSystem::CreateFolder(files, sub.c_str(), nullptr, 0), 0);
  // Read-only is set before the times, so SetTimesByName must get past it.
  ASSERT_TRUE(files.SetAttributes(sub.c_str(), nullptr, platform::kAttributeDirectory | platform::kAttributeReadOnly));
  TimeRecord time;
  time.FromDosTime(0x38A16000);  // 2008-05-01 12:00:00
  FileSystem::SetTimesByName(files, sub.c_str(), &time);
  FindData data;
  ASSERT_TRUE(LookupFile(sub.c_str(), nullptr, &data));
  EXPECT_EQ(data.dosTime, 0x38A16000u);
  // The read-only attribute is back (Wine keeps none on folders).
  if (!testing::RunningUnderWine()) {
    EXPECT_TRUE(FileSystem::GetAttributes(sub.c_str()) & platform::kAttributeReadOnly);
  }
  files.SetAttributes(sub.c_str(), nullptr, 0);
}

TEST(FileSystemTest, FullPath) {
  char current[1024];
  ASSERT_TRUE(platform::GetCurrentFolder(current, sizeof current));
  char full[kNameBufferSize];
  // "a\.." folds away, leaving the current folder plus b.txt.
  FileSystem::FullPath("a\\..\\b.txt", full);
  // A separator is added only when the current folder does not already end in one, as a root does.
  std::string expected = std::string(current) + (std::string(current).back() == '/' || std::string(current).back() == '\\' ? "" :
#ifdef _WIN32
                                                      "\\"
#else
                                                      "/"
#endif
                                                      ) + "b.txt";
  EXPECT_EQ(std::string(full), expected);
}

TEST(FileSystemTest, DeleteAndAttributes) {
  TestFolder folder;
  std::string file = folder / "gone.txt";
  TestFolder::Write(file, "x");
  EXPECT_TRUE(FileSystem::Exists(file.c_str()));
  EXPECT_TRUE(files.Delete(file.c_str(), nullptr));
  EXPECT_FALSE(FileSystem::Exists(file.c_str()));
  // A second delete of the same name fails.
  EXPECT_FALSE(files.Delete(file.c_str(), nullptr));
  EXPECT_EQ(FileSystem::GetAttributes(file.c_str()), platform::kNoAttributes);
  // Delete refuses a folder path.
  EXPECT_FALSE(files.Delete(folder.path().c_str(), nullptr));  // folders are not files
}

}  // namespace
}  // namespace vnk
