/*
 * Tests FileSearch wildcard enumeration and LookupFile against a fixed set of files made in a
 * TestFolder. The tests check which names a mask matches, that "." and ".." never appear, what a
 * FindData entry carries, and that UTF-16 names keep their wide form. Names() runs a search until
 * Next fails and sorts the name parts, so the results do not depend on the order the system
 * returns entries.
 */
#include "extract/file_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "extract/file_system.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/path_names.h"
#include "test_folder.h"

namespace vnk {
namespace {

using testing::TestFolder;

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mixed-case names, a file without an extension and a folder, so matching on case, dots and
    // folders can be checked.
    TestFolder::Write(folder_ / "a.txt", "aaa");
    TestFolder::Write(folder_ / "B.TXT", "bb");
    TestFolder::Write(folder_ / "c.doc", "c");
    TestFolder::Write(folder_ / "noext", "");
    std::filesystem::create_directories(folder_ / "sub");
  }
  std::vector<std::string> Names(const std::string& mask) {
    FileSearch search;
    search.SetMask(mask.c_str());
    std::vector<std::string> names;
    FindData data;
    while (search.Next(&data)) names.push_back(NamePart(data.name));
    std::sort(names.begin(), names.end());
    return names;
  }
  TestFolder folder_;
};

TEST_F(FileSearchTest, EnumeratesMatchesWithoutDotEntries) {
  EXPECT_EQ(Names(folder_ / "*"), (std::vector<std::string>{"B.TXT", "a.txt", "c.doc", "noext", "sub"}));
  // "*.*" matches "noext" too, so the dot in the mask does not require one in the name.
  EXPECT_EQ(Names(folder_ / "*.*"), (std::vector<std::string>{"B.TXT", "a.txt", "c.doc", "noext", "sub"}));
  // "B.TXT" matches "*.txt", so matching ignores case.
  EXPECT_EQ(Names(folder_ / "*.txt"), (std::vector<std::string>{"B.TXT", "a.txt"}));
  EXPECT_EQ(Names(folder_ / "?.doc"), (std::vector<std::string>{"c.doc"}));
  EXPECT_TRUE(Names(folder_ / "*.none").empty());
  // A missing folder and an empty mask both give no matches rather than an error.
  EXPECT_TRUE(Names(folder_ / "missing/*").empty());
  EXPECT_TRUE(Names("").empty());
}

TEST_F(FileSearchTest, FoundEntriesCarryTheSearchedFolder) {
  FileSearch search;
  std::string mask = folder_ / "*.doc";
  search.SetMask(mask.c_str());
  FindData data;
  ASSERT_TRUE(search.Next(&data));
  // Found names are the searched folder, a "/" and the entry name.
  std::string folderPart = folder_.path() + "/";
  EXPECT_EQ(std::string(data.name), folderPart + "c.doc");
  EXPECT_EQ(data.size, 1u);
  EXPECT_FALSE(data.isFolder);
  EXPECT_EQ(data.wideName[0], 0);  // plain ASCII: no wide name
  EXPECT_NE(data.modified.year, 0);
  EXPECT_EQ(data.dosTime, data.modified.AsDosTime());
  EXPECT_FALSE(search.Next(&data));
  // Once exhausted, further Next calls keep returning false.
  EXPECT_FALSE(search.Next(&data));

  // A new mask starts over, with its own wide form.
  std::string other = folder_ / "noext";
  search.SetMask(other.c_str());
  ASSERT_TRUE(search.Next(&data));
  EXPECT_STREQ(NamePart(data.name), "noext");
}

TEST_F(FileSearchTest, LookupFile) {
  FindData data;
  std::string file = folder_ / "a.txt";
  ASSERT_TRUE(LookupFile(file.c_str(), nullptr, &data));
  EXPECT_EQ(data.size, 3u);
  EXPECT_FALSE(data.isFolder);
  EXPECT_TRUE(data.attributes & platform::kAttributeArchive);
  std::string sub = folder_ / "sub";
  ASSERT_TRUE(LookupFile(sub.c_str(), nullptr, &data));
  EXPECT_TRUE(data.isFolder);
  // LookupFile does not expand wildcards; a mask is not found.
  EXPECT_FALSE(LookupFile((folder_ / "*.txt").c_str(), nullptr, &data));
  EXPECT_FALSE(LookupFile((folder_ / "missing.txt").c_str(), nullptr, &data));
}

TEST_F(FileSearchTest, UnicodeNamesKeepTheirWideForm) {
  std::u16string wide;
  for (char c : folder_.path()) wide += static_cast<char16_t>(c);
  std::u16string name = wide + u"/\u00FCber \u4E2D.txt";
  FileAccess files;
  File file(files);
  ASSERT_TRUE(file.Create(nullptr, name.c_str()));
  ASSERT_TRUE(file.Close());
  FindData data;
  ASSERT_TRUE(LookupFile(nullptr, name.c_str(), &data));
  EXPECT_EQ(std::u16string(data.wideName), name);
  std::u16string mask = wide + u"/*\u4E2D.txt";
  FileSearch search;
  // An empty narrow mask lets the wide mask be used.
  search.SetMask("", mask.c_str());
  ASSERT_TRUE(search.Next(&data));
  EXPECT_EQ(std::u16string(data.wideName), name);
}

}  // namespace
}  // namespace vnk
