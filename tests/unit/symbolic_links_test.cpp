// Where a symbolic link of an archive may point: only where following it,
// component by component and through the links already on the disk, stays
// inside the destination.
#include "extract/symbolic_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
#endif

}  // namespace
}  // namespace vnk
