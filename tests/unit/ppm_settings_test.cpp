// The writer's PPM choices: the settings of "ppm=ORDER:MB", the text test
// that "-m auto" packs with PPM, and when a solid run keeps its model.
#include <gtest/gtest.h>

#include <string>

#include "pack/ppm_auto_method.h"
#include "pack/ppm_method.h"
#include "format/lz_format.h"

namespace vnk::pack {
namespace {

TEST(PpmSettingsTest, ParsesOrderAndMemoryWithinTheirRanges) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t order, memoryMiB;  // when valid
  } cases[] = {
      {"ppm", true, 8, 16},  // the defaults
      {"ppm=2", true, 2, 16},
      {"ppm=64", true, 64, 16},
      {"ppm=6:32", true, 6, 32},
      {"ppm=16:1", true, 16, 1},
      {"ppm=64:256", true, 64, 256},
      {"ppm=08:064", true, 8, 64},
      {"ppm=1", false, 0, 0},
      {"ppm=65", false, 0, 0},
      {"ppm=8:0", false, 0, 0},
      {"ppm=8:257", false, 0, 0},
      {"ppm=", false, 0, 0},
      {"ppm=:32", false, 0, 0},
      {"ppm=8:", false, 0, 0},
      {"ppm=8:32:1", false, 0, 0},
      {"ppm=-8", false, 0, 0},
      {"ppm=+8", false, 0, 0},
      {"ppm= 8", false, 0, 0},
      {"ppm=4294967304", false, 0, 0},  // 2^32 + 8
      {"ppm8", false, 0, 0},
      {"PPM", false, 0, 0},
      {"ppmd", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PpmSettings settings;
    ASSERT_EQ(ParsePpmSettings(c.text, settings), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(settings.order, c.order);
    EXPECT_EQ(settings.memoryMiB, c.memoryMiB);
  }
}

TEST(PpmSettingsTest, LooksLikeTextJudgesTheFirst64KiB) {
  const std::string prose = "Plain text,\twith tabs,\r\nlines and a form feed\f. ";
  std::string manyProse;
  while (manyProse.size() < 70000) manyProse += prose;
  // One control byte in 32 is still text; one more is not.
  std::string controls32(64, 'a'), controls31(62, 'a');
  controls32[5] = controls32[40] = '\x1b';
  controls31[5] = controls31[40] = '\x1b';
  struct Case {
    const char* name;
    std::string data;
    bool text;
  } cases[] = {
      {"prose", prose, true},
      {"UTF-8 and code page bytes", "Gr\xc3\xbc\xc3\x9f" "e, \xe9t\xe9 \xa9 2026\n", true},
      {"empty", "", false},
      {"a NUL byte", std::string("text\0more", 9), false},
      {"one control byte in 32", controls32, true},
      {"one control byte in 31", controls31, false},
      {"a NUL byte after 64 KiB", manyProse + std::string(1, '\0'), true},
      {"a NUL byte within 64 KiB", std::string(1000, 'a') + std::string(1, '\0') + manyProse, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LooksLikeText(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.text);
  }
}

// Small entries of a solid run keep the model: one that codes a little
// larger than it is, and an empty one, do not make the next entry start a
// new model. An entry outside a solid run is stored when it does not shrink.
TEST(PpmMethodTest, SmallSolidEntriesKeepTheModel) {
  std::string text;
  for (int i = 0; i < 200; i++) text += "a line of text that the model learns, number " + std::to_string(i % 10) + "\n";
  auto pack = [](PpmMethod& method, const std::string& data, bool solid) {
    return method.Pack(reinterpret_cast<const uint8_t*>(data.data()), data.size(), solid);
  };
  PpmMethod method{PpmSettings{}};
  EXPECT_NE(pack(method, text, false).method, kMethodStored);
  EXPECT_NE(pack(method, "Q", true).method, kMethodStored);  // one byte, coded larger
  EXPECT_EQ(pack(method, "", true).method, kMethodStored);
  // The model that knows the text codes it smaller than it is.
  const std::string known = "a line of text that the model learns";
  const PackedData next = pack(method, known, true);
  EXPECT_NE(next.method, kMethodStored);
  EXPECT_LT(next.bytes.size(), known.size());

  PpmMethod alone{PpmSettings{}};
  EXPECT_EQ(pack(alone, "Q", false).method, kMethodStored);
}

// A writer used for a second archive: an empty first entry still ends the
// first archive's model, so the next entry codes as it would from a fresh
// writer (the decoder of the second archive has no model to go on with).
TEST(PpmMethodTest, EmptyFirstEntryEndsThePreviousModel) {
  std::string text;
  for (int i = 0; i < 200; i++) text += "a line of text that the model learns, number " + std::to_string(i % 10) + "\n";
  const std::string known = "a line of text that the model learns";
  auto pack = [](PpmMethod& method, const std::string& data, bool solid) {
    return method.Pack(reinterpret_cast<const uint8_t*>(data.data()), data.size(), solid);
  };
  PpmMethod reused{PpmSettings{}};
  pack(reused, text, false);
  pack(reused, "", false);
  const PackedData second = pack(reused, known, true);

  PpmMethod fresh{PpmSettings{}};
  pack(fresh, "", false);
  const PackedData expected = pack(fresh, known, true);
  EXPECT_EQ(second.method, expected.method);
  EXPECT_EQ(second.bytes, expected.bytes);
}

}  // namespace
}  // namespace vnk::pack
