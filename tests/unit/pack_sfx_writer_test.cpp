// Where a self-extractor's parts may lie so that the module finds them.
#include <gtest/gtest.h>

#include "pack/sfx_writer.h"

namespace vnk::pack {
namespace {

TEST(PackSfxWriter, ArchiveAndTextsMustLieWhereTheModuleSearches) {
  struct Case {
    size_t moduleSize;
    size_t textsSize;
    bool accepted;
  } cases[] = {
      {0, 0, true},            // a plain archive: marker at offset 0
      {3, 0, false},           // marker at 3: neither at 0 nor in the searched window from 7
      {7, 0, true},
      {524272, 0, true},       // marker bytes 524,272 to 524,278: the last place
      {524273, 0, false},
      {523000, 1272, true},
      {523000, 1273, false},
      {523264, 100, true},     // texts at the last start the loader tests
      {523265, 100, false},
  };
  for (const Case& c : cases) {
    Bytes module(c.moduleSize, 'M');
    Bytes texts(c.textsSize, 'T');
    Bytes prefix;
    std::string error;
    EXPECT_EQ(BuildSfxPrefix(module, texts, prefix, error), c.accepted) << c.moduleSize << "+" << c.textsSize;
    if (c.accepted) {
      Bytes expected = module;
      expected.insert(expected.end(), texts.begin(), texts.end());
      EXPECT_EQ(prefix, expected);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The reader takes the first marker it finds: one inside the module (an
// existing self-extractor given as the module) would hide the new archive.
TEST(PackSfxWriter, RefusesAModuleThatHoldsAMarker) {
  Bytes module(1000, 'M');
  std::copy(kMarker.begin(), kMarker.end(), module.begin() + 500);
  Bytes prefix;
  std::string error;
  EXPECT_FALSE(BuildSfxPrefix(module, {}, prefix, error));
  EXPECT_NE(error.find("500"), std::string::npos) << error;
}

}  // namespace
// The level is written into the room the module's manifest leaves, and the
// module's size and every byte outside that room stay as they were.
TEST(PackSfxWriter, ExecutionLevelIsWrittenIntoTheManifestsRoom) {
  const std::string manifest = "MZ..<requestedExecutionLevel level=\"asInvoker\"            uiAccess=\"false\"/>..";
  struct Case {
    std::string module;
    std::string level;
    std::string expected;  // empty: refused
  } cases[] = {
      {manifest, "requireAdministrator",
       "MZ..<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>.."},
      {manifest, "highestAvailable",
       "MZ..<requestedExecutionLevel level=\"highestAvailable\"     uiAccess=\"false\"/>.."},
      {manifest, "asInvoker", manifest},
      // A manifest without the room (another program) is refused, not overrun.
      {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", "requireAdministrator", ""},
      {"MZ no manifest", "asInvoker", ""},
      {manifest + manifest, "asInvoker", ""},
      {"<requestedExecutionLevel level=\"asInvoker\"", "asInvoker", ""},  // cut short at the end
  };
  for (const Case& c : cases) {
    Bytes module(c.module.begin(), c.module.end());
    std::string error;
    EXPECT_EQ(SetExecutionLevel(module, c.level, error), !c.expected.empty()) << c.module << " " << c.level;
    if (!c.expected.empty()) {
      EXPECT_EQ(std::string(module.begin(), module.end()), c.expected);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace vnk::pack
