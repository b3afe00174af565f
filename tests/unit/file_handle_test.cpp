#include "extract/file_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_folder.h"

namespace vnk {
namespace {

using testing::TestFolder;

TEST(FileHandleBasics, CreateWriteSeekReadClose) {
  TestFolder folder;
  std::string path = folder / "basic.bin";
  FileHandle file;
  ASSERT_TRUE(file.Create(path.c_str()));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.created);
  EXPECT_STREQ(file.name, path.c_str());
  file.Write("hello, world", 12);
  EXPECT_EQ(file.Tell(), 12);
  file.Seek(7, FileHandle::kBegin);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 16), 5);
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(file.Read(buffer, 16), 0);
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.closeCount, 1u);
  EXPECT_EQ(TestFolder::Contents(path), "hello, world");

  FileHandle reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_FALSE(reader.created);
  EXPECT_EQ(reader.Length(), 12);
  EXPECT_EQ(reader.ReadByte(), 'h');
  EXPECT_EQ(reader.Tell(), 1);
}

}  // namespace
}  // namespace vnk
