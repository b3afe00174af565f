// PPM blocks inside the decoder's stream, made by hand with the encoder: the
// commands after the escape byte, filter records among the symbols, block
// switches between LZ and PPM inside one item, solid items that go on with
// the model and the window, and damaged or truncated blocks, which end the
// item.
#include <gtest/gtest.h>

#include "filter_record_builder.h"
#include "lz_fixtures.h"
#include "pack/filter_program_bytes.h"
#include "pack/ppm_encoder.h"
#include "ppm_corpora.h"
#include "unpack/ppm_decoder.h"

namespace vnk {
namespace {

using namespace testing;

constexpr int kEscape = '#';
constexpr int kDefault = -1;  // header without an escape byte

// An item's stream: LZ blocks through HandStream, PPM blocks through the
// encoder, laid one after the other at byte boundaries.
class MixedStream {
 public:
  // A PPM block header: a new model of `order` (0: the model goes on).
  void PpmHeader(uint32_t order, int escape) {
    lz.out.AlignToByte();
    ppm_.StartBlock(order, 1, escape);
  }
  // Symbols through the model: bytes of `text`, or numbers for commands.
  void Ppm(const std::string& text) {
    for (char c : text) Ppm({static_cast<uint8_t>(c)});
  }
  void Ppm(std::initializer_list<int> symbols) { Ppm(std::vector<int>(symbols)); }
  void Ppm(const std::vector<int>& symbols) {
    for (int s : symbols) ASSERT_TRUE(ppm_.EncodeByte(static_cast<uint8_t>(s)));
  }
  // Data bytes, with the escape byte coded as escape 1.
  void PpmLiterals(const std::vector<uint8_t>& data, int escape) {
    for (uint8_t b : data) {
      Ppm({b});
      if (b == escape) Ppm({1});
    }
  }
  // Ends the range coder's data and moves the block into the stream.
  void EndPpm() {
    ppm_.FinishBlock();
    for (uint8_t b : bytes_) lz.out.PutBits(b, 8);
    bytes_.clear();
  }
  // An LZ block of literals; `more`: another block header follows in the item.
  void LzLiterals(const std::string& text, bool more) {
    std::vector<uint8_t> lengths(lz::kTableLengths, 0);
    for (uint32_t i = 0; i < 256; i++) lengths[i] = 9;
    lengths[lz::kSymBlockEnd] = 9;
    lz.Header(lengths);
    for (char c : text) lz.Main(static_cast<uint8_t>(c));
    if (more) {
      lz.Main(lz::kSymBlockEnd);
      lz.Bits(1, 1);
    } else {
      lz.EndItem();
    }
  }
  Bytes Finish() { return lz.Finish(); }
  // The item so far; the next one goes on with the same model.
  Bytes NextItem() {
    Bytes item = lz.Finish();
    lz = HandStream();
    return item;
  }

  HandStream lz;

 private:
  std::vector<uint8_t> bytes_;
  pack::PpmEncoder ppm_{bytes_};
};

class PpmBlockTest : public ::testing::Test {
 protected:
  std::string Decode(const Bytes& packed, uint64_t size) { return DecodeOne(packed, size, folder_).output; }
  TestFolder folder_;
};

// Escape 3 and the record's bytes, as PPM symbols.
std::vector<int> FilterCommand(const HandFilterRecord& record) {
  std::vector<int> symbols = {kEscape, 3};
  for (uint8_t b : record.Bytes()) symbols.push_back(b);
  return symbols;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct CommandCase {
  const char* name;
  std::vector<int> symbols;  // after "ab"; each a byte or a command
  std::string expected;      // the item's whole output
};

TEST_F(PpmBlockTest, EscapeCommandsDoWhatTheyName) {
  const int E = kEscape;
  const CommandCase cases[] = {
      {"escape 1 is the escape byte", {E, 1, 'c'}, "ab#c"},
      {"escape 6 to 255 are the escape byte", {E, 6, E, 255, 'c'}, "ab##c"},
      {"escape 2 ends the item", {'c', E, 2, 'd', 'e'}, "abc"},
      // distance 0:0:2 + 2 = 4, length 0 + 32
      {"escape 4 is a match", {'c', 'd', E, 4, 0, 0, 2, 0}, "abcdabcdabcdabcdabcdabcdabcdabcdabcd"},
      {"escape 5 is a run of the last byte", {E, 5, 6}, "ab" + std::string(10, 'b')},
      // The filter number names no filter defined so far.
      {"escape 3 with an unusable record ends the item",
       Join({'c'}, Join(FilterCommand({5, 0, false, 10, {}, pack::StandardFilterCode(StandardFilter::Delta), {}}),
                        {'d'})),
       "abc"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    MixedStream s;
    s.PpmHeader(6, kEscape);
    s.Ppm("ab");
    for (int symbol : c.symbols) s.Ppm({symbol});
    s.Ppm({E, 2});
    s.EndPpm();
    EXPECT_EQ(Decode(s.Finish(), 1000), c.expected);
  }
}

// A filter record among the PPM symbols queues its filter like one in an LZ
// block: the block it names, coded between plain bytes (and with escape bytes
// in it), is written restored.
TEST_F(PpmBlockTest, FilterRecordsRestoreTheirBlocks) {
  std::vector<uint8_t> plain(6000);
  for (size_t i = 0; i < plain.size(); i++) plain[i] = static_cast<uint8_t>(i * i / 13 + (i % 40 == 0 ? 0xE8 : 0));
  struct Case {
    const char* name;
    StandardFilter type;
    std::vector<std::pair<uint32_t, uint32_t>> regs;
    std::vector<uint8_t> coded;
  };
  std::vector<uint8_t> delta(plain.size()), x86 = plain;
  DeltaEncode(plain.data(), delta.data(), static_cast<uint32_t>(plain.size()), 2);
  X86Transform(x86.data(), static_cast<uint32_t>(x86.size()), 2, false, true);  // the block starts after "ab"
  const Case cases[] = {
      {"delta, two channels", StandardFilter::Delta, {{0, 2}}, delta},
      {"x86 calls", StandardFilter::X86Call, {}, x86},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MixedStream s;
    s.PpmHeader(6, kEscape);
    s.Ppm("ab");
    s.Ppm(FilterCommand({1, 0, false, static_cast<int64_t>(plain.size()), c.regs, pack::StandardFilterCode(c.type), {}}));
    s.PpmLiterals(c.coded, kEscape);
    s.Ppm("xy");
    s.Ppm({kEscape, 2});
    s.EndPpm();
    const std::string expected = "ab" + std::string(plain.begin(), plain.end()) + "xy";
    EXPECT_TRUE(Decode(s.Finish(), expected.size()) == expected);
  }
}

TEST_F(PpmBlockTest, EscapeStaysTwoUntilAHeaderChangesIt) {
  MixedStream s;
  s.PpmHeader(4, kDefault);
  s.Ppm("a#");
  s.Ppm({2, 1, 'b', 2, 0});
  s.EndPpm();
  s.PpmHeader(0, '#');  // same model, escape '#' from here on
  s.Ppm({2, '#', 1, '#', 2});
  s.EndPpm();
  EXPECT_EQ(Decode(s.Finish(), 100), std::string("a#\x02" "b\x02#"));
}

TEST_F(PpmBlockTest, LzPpmLzSwitchesInsideOneItem) {
  MixedStream s;
  s.LzLiterals("lz1 ", true);
  s.PpmHeader(8, kEscape);
  s.Ppm("ppm text ");
  s.Ppm({kEscape, 4, 0, 0, 7, 0});  // 32 bytes from 9 back
  s.Ppm({kEscape, 0});
  s.EndPpm();
  s.LzLiterals(" lz2", false);
  std::string expected = "lz1 ppm text ";
  for (int i = 0; i < 32; i++) expected += expected[expected.size() - 9];
  expected += " lz2";
  EXPECT_EQ(Decode(s.Finish(), 1000), expected);
}

TEST_F(PpmBlockTest, SolidItemsGoOnWithTheModelAndTheWindow) {
  const std::string first = PpmText(20000, 21), second = PpmText(30000, 22);
  MixedStream s;
  s.PpmHeader(6, kEscape);
  s.Ppm(first);
  s.Ppm({kEscape, 2});
  s.EndPpm();
  const Bytes a = s.NextItem();
  s.PpmHeader(0, kDefault);
  s.Ppm(second);
  s.Ppm({kEscape, 4, 0, 0x4E, 0x1E, 0});  // 32 bytes from 20000 back
  s.Ppm({kEscape, 2});
  s.EndPpm();
  const Bytes b = s.NextItem();
  std::string expectedSecond = second;
  for (int i = 0; i < 32; i++) expectedSecond += (first + expectedSecond)[first.size() + expectedSecond.size() - 20000];
  const std::vector<DecodedItem> decoded = DecodeItems(
      {{a, first.size()}, {b, expectedSecond.size(), true}}, folder_);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_TRUE(decoded[0].output == first);
  EXPECT_TRUE(decoded[1].output == expectedSecond);
}

TEST_F(PpmBlockTest, LongOutputOfMatchesFlushesTheWindowWithoutLoss) {
  // 5 MiB of matches and runs: more than the window, and the window's end is
  // met by commands that write 259 and 287 bytes.
  MixedStream s;
  s.PpmHeader(4, kEscape);
  s.Ppm("0123456789");
  std::string expected = "0123456789";
  while (expected.size() < (5u << 20)) {
    s.Ppm({kEscape, 4, 0, 0, 8, 255});
    for (int i = 0; i < 287; i++) expected += expected[expected.size() - 10];
    s.Ppm({kEscape, 5, 255});
    expected += std::string(259, expected.back());
    s.Ppm({'x'});
    expected += 'x';
  }
  s.Ppm({kEscape, 2});
  s.EndPpm();
  EXPECT_TRUE(Decode(s.Finish(), expected.size()) == expected);
}

TEST_F(PpmBlockTest, DamagedAndTruncatedBlocksEndTheItem) {
  const std::string text = PpmText(100000, 31);
  MixedStream s;
  s.PpmHeader(8, kEscape);
  s.Ppm(text);
  s.Ppm({kEscape, 2});
  s.EndPpm();
  const Bytes whole = s.Finish();
  struct Damage {
    const char* name;
    Bytes packed;
  };
  Bytes flipped = whole;
  flipped[whole.size() / 2] ^= 0x10;
  Bytes noModel = whole;
  noModel[0] = 0x80;  // continues a model that does not exist
  const Damage cases[] = {
      {"truncated", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3))},
      {"one bit flipped", flipped},
      {"no model to continue", noModel},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    const std::string out = Decode(d.packed, text.size());
    EXPECT_NE(out, text);
  }
}

}  // namespace
}  // namespace vnk
