// Creating output files: a staged file leaves the file that has its name
// alone until it is complete, and the short-name repair never leaves the
// user's file under its temporary name.
#include "extract/create_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_test.h"
#include "support/output_file.h"
#include "test_folder.h"

namespace vnk {
namespace {

using testing::TestFolder;

std::vector<std::string> Names(const TestFolder& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using StagedFileTest = testing::EngineTest;

TEST_F(StagedFileTest, TheOldFileStaysUntilCommit) {
  TestFolder folder;
  const std::string name = folder / "file.txt";
  TestFolder::Write(name, "old");
  {
    OutputFile abandoned(run());
    ASSERT_TRUE(abandoned.CreateStaged(name.c_str()));
    ASSERT_TRUE(abandoned.Write("half", 4));
    EXPECT_EQ(TestFolder::Contents(name), "old");
    EXPECT_STREQ(abandoned.Name(), name.c_str());  // messages show the real name
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{"file.txt"});  // the temporary file is gone
  EXPECT_EQ(TestFolder::Contents(name), "old");

  OutputFile committed(run());
  ASSERT_TRUE(committed.CreateStaged(name.c_str()));
  ASSERT_TRUE(committed.Write("new", 3));
  EXPECT_TRUE(committed.Commit());
  EXPECT_EQ(TestFolder::Contents(name), "new");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"file.txt"});
}

// The file goes away to "rtmp0" and comes back while an empty file holds the
// name asked for. Here that name is the file's own, so the empty file stands
// in the way of the first move back: the move is made again without it.
TEST(ShortNameRepairTest, TheFileAlwaysComesBack) {
  TestFolder folder;
  const std::string name = folder / "Long name.txt";
  TestFolder::Write(name, "the user's file");
  FileAccess files;
  EXPECT_TRUE(MoveAwayAndBack(files, name.c_str(), name.c_str()));
  EXPECT_EQ(TestFolder::Contents(name), "the user's file");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"Long name.txt"});
}

}  // namespace
}  // namespace vnk
