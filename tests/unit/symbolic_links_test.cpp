// Symbolic links of an archive: made as stored after every file, unless a
// later entry of their name took the place; with --secure-links only where
// following them, component by component and through the links already on
// the disk, stays inside the destination.
#include "extract/symbolic_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "extraction_fixture.h"
#include "test_folder.h"

namespace vnk {
namespace {

namespace fs = std::filesystem;

TEST(SymbolicLinks, TargetsOnPaperStayInsideOrAreRefused) {
  struct Case {
    const char* target;
    bool inside;
  } cases[] = {
      {"b", true},         {"../b", true},     {"./c/../d", true},  {"c/d/../../e", true},
      {"../..", false},    {"../../x", false}, {"/etc/passwd", false}, {"b/../../../x", false},
      {"", false},         {"..", true},       {"...", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkTargetStaysInside("/dest", "/dest/a", c.target), c.inside) << c.target;
  }
  // A link folder outside the destination refuses everything.
  EXPECT_FALSE(LinkTargetStaysInside("/dest", "/destination", "x"));
}

#ifndef _WIN32
// A link already made on the way is followed as the system would follow it.
TEST(SymbolicLinks, LinksOnTheWayAreFollowed) {
  testing::TestFolder folder;
  const fs::path root = fs::canonical(folder.path());
  fs::create_directories(root / "dest/sub");
  fs::create_symlink("/tmp", root / "dest/abs");
  fs::create_symlink("..", root / "dest/sub/up");
  fs::create_symlink("sub", root / "dest/inner");
  const std::string dest = (root / "dest").string();
  EXPECT_FALSE(LinkTargetStaysInside(dest.c_str(), dest.c_str(), "abs/x"));
  EXPECT_FALSE(LinkTargetStaysInside(dest.c_str(), dest.c_str(), "sub/up/../x"));
  EXPECT_TRUE(LinkTargetStaysInside(dest.c_str(), dest.c_str(), "sub/up/inner/x"));
  EXPECT_TRUE(LinkTargetStaysInside(dest.c_str(), (root / "dest/sub").string().c_str(), "../inner/x"));
}

pack::Entry LinkEntry(const std::string& name, const std::string& target) {
  pack::Entry entry = testing::FileEntry(name, target);
  entry.hostSystem = kHostUnix;
  entry.attributes = 0120777;
  return entry;
}

using LinkExtractionTest = testing::ExtractionTest;

// An absolute link, or one that climbs out, is made as stored, as tar makes
// it; --secure-links refuses both with a warning.
TEST_F(LinkExtractionTest, LinksAreMadeAsStoredUnlessOnlyInsideAreWanted) {
  const std::string archive = folder_ / "links.vnk";
  testing::WriteArchive(archive, {testing::FileEntry("a.txt", "a"), LinkEntry("abs", "/etc/alternatives/x"),
                                  LinkEntry("up", "../../outside"), LinkEntry("in", "a.txt")});
  EXPECT_EQ(Extract(archive), ExitCode::Ok) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
  EXPECT_EQ(fs::read_symlink(dest_ + "/abs"), "/etc/alternatives/x");
  EXPECT_EQ(fs::read_symlink(dest_ + "/up"), "../../outside");
  EXPECT_EQ(fs::read_symlink(dest_ + "/in"), "a.txt");

  fs::remove_all(dest_);
  fs::create_directories(dest_);
  ResetRun();
  EXPECT_EQ(ExtractSecureLinks(archive), ExitCode::Warning);
  EXPECT_FALSE(fs::is_symlink(dest_ + "/abs"));
  EXPECT_FALSE(fs::is_symlink(dest_ + "/up"));
  EXPECT_EQ(fs::read_symlink(dest_ + "/in"), "a.txt");
  EXPECT_EQ(ErrorLines().size(), 2u);
}

// The last entry of a name wins: a file or a folder after a link entry of
// its name is what stays, and the link is not made over it.
TEST_F(LinkExtractionTest, ALaterFileOrFolderOfTheLinksNameWins) {
  const std::string archive = folder_ / "later.vnk";
  testing::WriteArchive(archive, {LinkEntry("f", "target.txt"), testing::FileEntry("f", "the file"),
                                  LinkEntry("d", "target.txt"), testing::FolderEntry("d"),
                                  LinkEntry("kept", "target.txt")});
  run().overwriteAll = true;  // as -y: only the entries' order decides
  EXPECT_EQ(Extract(archive), ExitCode::Ok) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
  EXPECT_FALSE(fs::is_symlink(dest_ + "/f"));
  EXPECT_EQ(Output("f"), "the file");
  EXPECT_FALSE(fs::is_symlink(dest_ + "/d"));
  EXPECT_TRUE(fs::is_directory(dest_ + "/d"));
  EXPECT_EQ(fs::read_symlink(dest_ + "/kept"), "target.txt");
}
#endif

}  // namespace
}  // namespace vnk
