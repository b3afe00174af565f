// Hostile archived names: each is made safe (StripUnsafePrefix), then created
// below a destination folder the way the extraction creates files (missing
// folders first, then the file). Every one must end up inside the
// destination or be refused, on Linux and on Windows (under Wine), with and
// without the write confinement; nothing outside may change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "extract/file_system.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/path_names.h"
#include "support/text_encoding.h"
#include "test_folder.h"

namespace vnk {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

struct Hostile {
  const char* name;
  const char* safe;  // "" when the name is refused
  // Under POSIX rules, where it differs: a drive letter, a colon or a device
  // name is an ordinary part of a name there, which stays inside.
  const char* posixSafe = nullptr;
};

const Hostile kHostileNames[] = {
    {"..\\..\\evil.txt", "evil.txt"},
    {"../../evil.txt", "evil.txt"},
    {"a\\..\\..\\..\\evil.txt", "evil.txt"},
    {"a\\b/..\\..\\..\\evil.txt", "evil.txt"},
    {"C:\\Windows\\evil.txt", "Windows\\evil.txt", "C:\\Windows\\evil.txt"},
    {"C:evil.txt", "evil.txt", "C:evil.txt"},
    {"C:..\\evil.txt", "evil.txt", "C:..\\evil.txt"},
    {"\\\\server\\share\\evil.txt", "evil.txt"},
    {"//server/share/evil.txt", "server\\share\\evil.txt"},
    {"\\\\?\\C:\\evil.txt", "evil.txt"},
    {"\\\\.\\C:\\evil.txt", "evil.txt"},
    {"/etc/evil.txt", "etc\\evil.txt"},
    {"\\evil.txt", "evil.txt"},
    {"x\\..\\\\server\\share\\evil.txt", "server\\share\\evil.txt"},
    {"..", ""},
    {"..\\", ""},
    {"a\\..", ""},
    {"a/b/../../..", ""},
    {"\\/\\/", ""},
    {"", ""},
    {"...\\evil.txt", "evil.txt"},
    {". .\\evil.txt", "evil.txt"},
    {".. \\evil.txt", "evil.txt"},
    {"a\\.. \\..\\evil.txt", "evil.txt"},
    {"evil.txt:stream", "evil.txt_stream", "evil.txt:stream"},
    {"dir\\evil.txt::$DATA", "dir\\evil.txt__$DATA", "dir\\evil.txt::$DATA"},
    {"dir\\C:\\evil.txt", "dir\\C_\\evil.txt", "dir\\C:\\evil.txt"},
    {"CON", "_CON", "CON"},
    {"dir\\NUL.txt", "dir\\_NUL.txt", "dir\\NUL.txt"},
    {"com1.log", "_com1.log", "com1.log"},
    {"LPT3 .txt\\x", "_LPT3 .txt\\x", "LPT3 .txt\\x"},
    {"a:b:evil.txt", "evil.txt", "a:b:evil.txt"},
};

#ifndef _WIN32
// The engine's "\" separators as the POSIX backend turns them into "/".
std::string EnginePath(const std::string& path) {
  std::string result = path;
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}
#endif

// Everything under `root` except the destination folder, with sizes.
std::set<std::string> Snapshot(const std::string& root, const std::string& except) {
  std::set<std::string> entries;
  std::string skipped = fs::path(except).make_preferred().string();
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string path = fs::path(it->path()).make_preferred().string();
    if (path.compare(0, skipped.size(), skipped) == 0) continue;
    std::error_code sizeError;
    auto size = it->is_regular_file(sizeError) ? fs::file_size(it->path(), sizeError) : 0;
    entries.insert(path + " " + std::to_string(size));
  }
  return entries;
}

class PathTraversalTest : public ::testing::TestWithParam<bool> {
 protected:
  FileAccess files_;
  void SetUp() override {
    destination_ = root_ / "dest";
    fs::create_directories(destination_);
    fs::create_directories(root_ / "outside");
    TestFolder::Write(root_ / "outside/keep.txt", "keep");
    TestFolder::Write(root_ / "evil.txt", "original");
    if (GetParam()) {
      ASSERT_TRUE(files_.ConfineTo(destination_.c_str()));
    }
    before_ = Snapshot(root_.path(), destination_);
  }
  void TearDown() override {
    files_.LiftConfinement();
    EXPECT_EQ(Snapshot(root_.path(), destination_), before_) << "something outside the destination changed";
    EXPECT_EQ(TestFolder::Contents(root_ / "evil.txt"), "original");
  }

  bool IsInside(const fs::path& path) const {
    std::string canonical = fs::weakly_canonical(path).make_preferred().string();
    std::string base = fs::canonical(destination_).make_preferred().string();
    return canonical.size() > base.size() + 1 && canonical.compare(0, base.size(), base) == 0 &&
           canonical[base.size()] == static_cast<char>(fs::path::preferred_separator);
  }

  // Creates the file as the extraction does; true when it was created.
  bool CreateBelowDestination(const char* safe, const WideChar* wideSafe) {
    std::string name = destination_ + "\\" + safe;
    std::u16string wide;
    if (wideSafe) {
      for (char c : destination_) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
      wide += u"\\";
      wide += wideSafe;
    }
    const WideChar* wideName = wideSafe ? wide.c_str() : nullptr;
    FileSystem::CreatePath(files_, name.c_str(), wideName, true);
    File file(files_);
    if (!file.Create(name.c_str(), wideName)) return false;
    EXPECT_TRUE(file.Write("payload", 7));
    EXPECT_TRUE(file.Close());
    // Read back through the same names, and locate the file.
    File reader(files_);
    EXPECT_TRUE(reader.Open(name.c_str(), wideName)) << name;
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 7) << name;
    EXPECT_STREQ(buffer, "payload");
#ifdef _WIN32
    fs::path located = wideSafe ? fs::path(wide) : fs::path(name);
#else
    fs::path located = fs::path(EnginePath(name));
#endif
    EXPECT_TRUE(IsInside(located)) << name;
    return true;
  }

  TestFolder root_;
  std::string destination_;
  std::set<std::string> before_;
};

TEST_P(PathTraversalTest, HostileNamesStayInsideOrAreRefused) {
  for (const Hostile& hostile : kHostileNames) {
    SCOPED_TRACE(hostile.name);
    // Both rule sets are checked everywhere; the native one is then created.
    char windowsSafe[kNameBufferSize];
    EXPECT_EQ(StripUnsafePrefix(hostile.name, windowsSafe, NameRules::Windows), std::strlen(hostile.safe));
    EXPECT_STREQ(windowsSafe, hostile.safe);
    const char* posixExpected = hostile.posixSafe ? hostile.posixSafe : hostile.safe;
    char posixSafe[kNameBufferSize];
    EXPECT_EQ(StripUnsafePrefix(hostile.name, posixSafe, NameRules::Posix), std::strlen(posixExpected));
    EXPECT_STREQ(posixSafe, posixExpected);

    char safe[kNameBufferSize];
    size_t length = StripUnsafePrefix(hostile.name, safe);

    WideChar wide[kNameBufferSize];
    ASSERT_TRUE(AnsiToWide(hostile.name, wide, kNameBufferSize));
    WideChar wideSafe[kNameBufferSize];
    size_t wideLength = StripUnsafePrefix(wide, wideSafe);
    EXPECT_EQ(wideLength, length);

    if (length == 0) continue;  // refused: the entry is skipped
    EXPECT_TRUE(CreateBelowDestination(safe, nullptr));
    EXPECT_TRUE(CreateBelowDestination(safe, wideSafe));
  }
}

TEST_P(PathTraversalTest, WideNamesWithLookAlikeSeparatorsStayOneComponent) {
  const WideChar* names[] = {u"\uFF0E\uFF0E\uFF0Fevil.txt", u"..\u2215..\u2215evil.txt", u"\uFF3C\uFF3Cserver"};
  for (const WideChar* name : names) {
    WideChar safe[kNameBufferSize];
    ASSERT_GT(StripUnsafePrefix(name, safe), 0u);
    EXPECT_EQ(std::u16string(safe), std::u16string(name));
    char narrow[kNameBufferSize];
    ASSERT_TRUE(WideToAnsi(safe, narrow, sizeof narrow));
    char narrowSafe[kNameBufferSize];
    StripUnsafePrefix(narrow, narrowSafe);  // as the extraction does with the converted name
    EXPECT_TRUE(CreateBelowDestination(narrowSafe, safe));
  }
}

INSTANTIATE_TEST_SUITE_P(Confinement, PathTraversalTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& caseInfo) {
                           return caseInfo.param ? std::string("Confined") : std::string("SanitisingOnly");
                         });

// The confinement is the second line: names that were never sanitised are
// refused when they lead out.
class ConfinementTest : public ::testing::Test {
 protected:
  FileAccess files_;
  void SetUp() override {
    destination_ = root_ / "dest";
    fs::create_directories(destination_ + "/sub");
    TestFolder::Write(root_ / "outside.txt", "outside");
    ASSERT_TRUE(files_.ConfineTo(destination_.c_str()));
  }
  void TearDown() override {
    files_.LiftConfinement();
    EXPECT_EQ(TestFolder::Contents(root_ / "outside.txt"), "outside");
  }
  TestFolder root_;
  std::string destination_;
};

TEST_F(ConfinementTest, ChangesOutsideAreRefused) {
  std::string parent = destination_ + "\\..\\outside.txt";
  std::string escape = destination_ + "\\sub\\..\\..\\escape.txt";
  File file(files_);
  EXPECT_FALSE(file.Create(parent.c_str()));
  EXPECT_FALSE(file.Create(escape.c_str()));
  EXPECT_FALSE(file.Open(parent.c_str(), nullptr, true));
  EXPECT_TRUE(file.Open(parent.c_str()));  // reading is not a change
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(files_.Delete(parent.c_str(), nullptr));
  EXPECT_FALSE(files_.SetAttributes(parent.c_str(), nullptr, platform::kAttributeReadOnly));
  EXPECT_NE(FileSystem::CreateFolder(files_, (destination_ + "\\..\\newfolder").c_str(), nullptr, 0), 0);
  EXPECT_FALSE(TestFolder::Exists(root_ / "newfolder"));
  EXPECT_FALSE(TestFolder::Exists(root_ / "escape.txt"));
  // The destination itself is not a target either (an entry named "" or "..").
  EXPECT_FALSE(files_.SetAttributes(destination_.c_str(), nullptr, platform::kAttributeReadOnly));
  EXPECT_FALSE(files_.SetAttributes((destination_ + "\\sub\\..").c_str(), nullptr, platform::kAttributeReadOnly));
  // Inside, everything works.
  std::string inside = destination_ + "\\sub\\x.txt";
  EXPECT_TRUE(file.Create(inside.c_str()));
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(files_.SetAttributes(inside.c_str(), nullptr, platform::kAttributeArchive));
  EXPECT_EQ(FileSystem::CreateFolder(files_, (destination_ + "\\sub\\deeper").c_str(), nullptr, 0), 0);
  EXPECT_EQ(FileSystem::CreateFolder(files_, (destination_ + "\\missing\\deeper").c_str(), nullptr, 0), 2);
  EXPECT_TRUE(files_.Delete(inside.c_str(), nullptr));
}

#ifndef _WIN32
// A folder of the path that is a symbolic link leading out of the destination
// stops the extraction there; a link in a file's place is replaced, never
// written through.
TEST_F(ConfinementTest, SymbolicLinksOutOfTheDestinationAreNotFollowed) {
  fs::create_directories(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", destination_ + "/link");
  fs::create_symlink(root_ / "outside.txt", destination_ + "/file-link");
  fs::create_directory_symlink(destination_ + "/sub", destination_ + "/inner-link");

  char safe[kNameBufferSize];
  ASSERT_GT(StripUnsafePrefix("link\\evil.txt", safe), 0u);  // nothing in the name itself is wrong
  std::string through = destination_ + "\\" + safe;
  FileSystem::CreatePath(files_, through.c_str(), nullptr, true);
  File file(files_);
  EXPECT_FALSE(file.Create(through.c_str()));
  EXPECT_NE(FileSystem::CreateFolder(files_, (destination_ + "\\link\\made").c_str(), nullptr, 0), 0);
  FileSystem::CreatePath(files_, (destination_ + "\\link\\a\\b\\c.txt").c_str(), nullptr, true);
  EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));

  std::string fileLink = destination_ + "\\file-link";
  ASSERT_TRUE(file.Create(fileLink.c_str()));
  EXPECT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Close());
  EXPECT_FALSE(fs::is_symlink(destination_ + "/file-link"));
  EXPECT_EQ(TestFolder::Contents(destination_ + "/file-link"), "new");
  EXPECT_FALSE(files_.SetAttributes(fileLink.c_str(), nullptr, platform::kAttributeReadOnly) &&
               fs::is_symlink(destination_ + "/file-link"));

  // A link that stays inside the destination may be used.
  std::string inner = destination_ + "\\inner-link\\ok.txt";
  EXPECT_TRUE(file.Create(inner.c_str()));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TestFolder::Contents(destination_ + "/sub/ok.txt"), "");
}

TEST(SymbolicLinks, FileLinksAreReplacedEvenWithoutConfinement) {
  FileAccess files_;
  TestFolder root;
  TestFolder::Write(root / "target.txt", "target");
  fs::create_symlink(root / "target.txt", root / "link.txt");
  File file(files_);
  ASSERT_TRUE(file.Create((root / "link.txt").c_str()));
  EXPECT_TRUE(file.Write("replaced", 8));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(TestFolder::Contents(root / "target.txt"), "target");
  EXPECT_FALSE(fs::is_symlink(root / "link.txt"));
}
#endif

}  // namespace
}  // namespace vnk
