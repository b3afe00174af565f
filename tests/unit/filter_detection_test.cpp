// Content detection of the filters on small fixtures: which headers are
// recognised and which regions they give, the x86 density, the delta
// stride, and the blocks an item gets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "pack/block_writer.h"
#include "pack/filter_detection.h"

namespace vnk {
namespace {

using Data = std::vector<uint8_t>;

void Put16(Data& d, uint32_t v) { pack::PutUInt16(d, static_cast<uint16_t>(v)); }
void Put32(Data& d, uint32_t v) { pack::PutUInt32(d, v); }
void PutText(Data& d, const char* text) { pack::PutBytes(d, text, std::char_traits<char>::length(text)); }

// A WAV file: the format chunk (with `extra` bytes after an odd-sized
// unknown chunk before it), then `samples` bytes of data, of which the
// header may claim more than there are.
Data Wave(uint32_t format, uint32_t blockAlign, uint32_t bits, uint32_t samples, uint32_t claimed) {
  Data d;
  PutText(d, "RIFF");
  Put32(d, 0);
  PutText(d, "WAVE");
  PutText(d, "LIST");
  Put32(d, 3);
  PutText(d, "abc");
  d.push_back(0);  // padding to an even size
  PutText(d, "fmt ");
  Put32(d, 16);
  Put16(d, format);
  Put16(d, 2);
  Put32(d, 44100);
  Put32(d, 44100 * blockAlign);
  Put16(d, blockAlign);
  Put16(d, bits);
  PutText(d, "data");
  Put32(d, claimed);
  d.resize(d.size() + samples, 0x55);
  return d;
}

TEST(FilterDetectionTest, WaveSamples) {
  struct Case {
    const char* what;
    Data file;
    bool found;
    size_t length;
    uint32_t channels;
  };
  const Case cases[] = {
      {"16-bit stereo", Wave(1, 4, 16, 4000, 4000), true, 4000, 4},
      {"extensible format, 24-bit", Wave(0xFFFE, 6, 24, 600, 600), true, 600, 6},
      {"data chunk cut short", Wave(1, 4, 16, 1000, 9000), true, 1000, 4},
      {"compressed samples", Wave(2, 4, 16, 4000, 4000), false, 0, 0},
      {"12-bit samples", Wave(1, 4, 12, 4000, 4000), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pack::FilterRegion region;
    ASSERT_EQ(pack::FindWaveSamples(c.file.data(), c.file.size(), region), c.found);
    if (!c.found) continue;
    EXPECT_EQ(region.kind.type, StandardFilter::Audio);
    EXPECT_EQ(region.start, c.file.size() - (c.length));
    EXPECT_EQ(region.length, c.length);
    EXPECT_EQ(region.kind.reg0, c.channels);
    EXPECT_EQ(region.unit, c.channels);
  }
}

Data Bitmap(int32_t width, int32_t height, uint32_t bits, uint32_t compression) {
  Data d;
  PutText(d, "BM");
  Put32(d, 0);
  Put32(d, 0);
  Put32(d, 54);
  Put32(d, 40);
  Put32(d, static_cast<uint32_t>(width));
  Put32(d, static_cast<uint32_t>(height));
  Put16(d, 1);
  Put16(d, bits);
  Put32(d, compression);
  d.resize(54 + 2000, 0x33);
  return d;
}

TEST(FilterDetectionTest, BitmapPixels) {
  struct Case {
    const char* what;
    Data file;
    bool found;
    uint32_t rowBytes;
  };
  const Case cases[] = {
      {"width a multiple of 4", Bitmap(8, 10, 24, 0), true, 24},
      {"top-down rows", Bitmap(4, -10, 24, 0), true, 12},
      {"padded rows are not whole pixels", Bitmap(5, 10, 24, 0), false, 0},
      {"8-bit palette", Bitmap(8, 10, 8, 0), false, 0},
      {"run-length coded", Bitmap(8, 10, 24, 1), false, 0},
      {"rows too long for a block", Bitmap(40000, 2, 24, 0), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pack::FilterRegion region;
    ASSERT_EQ(pack::FindBitmapPixels(c.file.data(), c.file.size(), region), c.found);
    if (!c.found) continue;
    EXPECT_EQ(region.kind.type, StandardFilter::Rgb);
    EXPECT_EQ(region.start, 54u);
    EXPECT_EQ(region.kind.reg0, c.rowBytes + 3);
    EXPECT_EQ(region.unit, c.rowBytes);
    EXPECT_EQ(region.length, std::min<size_t>(c.rowBytes * 10u, 2000));
  }
}

// The first 0x100 bytes of an image: `start` at 0, `more` at `at`.
Data Header(std::initializer_list<uint8_t> start, size_t at = 0, std::initializer_list<uint8_t> more = {}) {
  Data d(0x100, 0);
  std::copy(start.begin(), start.end(), d.begin());
  std::copy(more.begin(), more.end(), d.begin() + at);
  return d;
}

// A PE header at 0x80 for `machine`.
Data Pe(uint8_t low, uint8_t high) {
  Data d = Header({'M', 'Z'}, 0x3C, {0x80});
  const uint8_t pe[] = {'P', 'E', 0, 0, low, high};
  std::copy(pe, pe + 6, d.begin() + 0x80);
  return d;
}

TEST(FilterDetectionTest, ExecutableKinds) {
  struct Case {
    const char* what;
    Data file;
    pack::ImageKind kind;
  };
  const Case cases[] = {
      {"ELF x86-64", Header({0x7F, 'E', 'L', 'F', 2, 1}, 18, {62, 0}), pack::ImageKind::X86},
      {"ELF i386", Header({0x7F, 'E', 'L', 'F', 1, 1}, 18, {3, 0}), pack::ImageKind::X86},
      {"ELF AArch64", Header({0x7F, 'E', 'L', 'F', 2, 1}, 18, {183, 0}), pack::ImageKind::OtherMachine},
      {"PE i386", Pe(0x4C, 0x01), pack::ImageKind::X86},
      {"PE AMD64", Pe(0x64, 0x86), pack::ImageKind::X86},
      {"PE ARM64", Pe(0x64, 0xAA), pack::ImageKind::OtherMachine},
      {"Mach-O x86-64", Header({0xCF, 0xFA, 0xED, 0xFE, 7, 0, 0, 1}), pack::ImageKind::X86},
      {"Mach-O ARM64", Header({0xCF, 0xFA, 0xED, 0xFE, 12, 0, 0, 1}), pack::ImageKind::OtherMachine},
      {"text", Header({'h', 'e', 'l', 'l', 'o'}), pack::ImageKind::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pack::ExecutableKind(c.file.data(), c.file.size()), c.kind) << c.what;
  }
}

// Code-like bytes: a call with a near target every `spacing` bytes, noise
// between them.
Data Code(size_t size, size_t spacing, uint32_t seed) {
  std::mt19937 random(seed);
  Data d(size);
  for (uint8_t& b : d) b = static_cast<uint8_t>(random() & 0x7F);
  for (size_t i = 0; i + 5 <= size; i += spacing) {
    d[i] = 0xE8;
    d[i + 1] = static_cast<uint8_t>(random());
    d[i + 2] = static_cast<uint8_t>(random());
    d[i + 3] = static_cast<uint8_t>(random() & 1);
    d[i + 4] = (random() & 1) ? 0x00 : 0xFF;
  }
  return d;
}

TEST(FilterDetectionTest, X86Density) {
  EXPECT_TRUE(pack::LooksLikeX86(Code(65536, 100, 1).data(), 65536, false));
  EXPECT_FALSE(pack::LooksLikeX86(Code(65536, 400, 1).data(), 65536, false));
  EXPECT_TRUE(pack::LooksLikeX86(Code(65536, 400, 1).data(), 65536, true));  // inside an x86 image
  EXPECT_FALSE(pack::LooksLikeX86(Code(65536, 2000, 1).data(), 65536, true));
  // Random bytes have E8 bytes, but few with near targets.
  std::mt19937 random(2);
  Data noise(65536);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  EXPECT_FALSE(pack::LooksLikeX86(noise.data(), noise.size(), true));
}

// Records of `width` bytes: a counter and slowly changing fields.
Data Records(size_t count, uint32_t width) {
  Data d;
  std::mt19937 random(3);
  for (size_t i = 0; i < count; i++) {
    for (uint32_t k = 0; k < width; k++) d.push_back(static_cast<uint8_t>(i * (k + 1) + (random() & 1)));
  }
  return d;
}

TEST(FilterDetectionTest, DeltaStride) {
  for (uint32_t width : {1u, 3u, 8u, 12u}) {
    const Data records = Records(4096, width);
    EXPECT_EQ(pack::DeltaStride(records.data(), records.size()), width) << width;
  }
  const std::string text = "a plain English sentence, repeated with small changes; nothing in fixed records. ";
  std::string many;
  for (int i = 0; i < 100; i++) many += text + std::to_string(i * 7919);
  EXPECT_EQ(pack::DeltaStride(reinterpret_cast<const uint8_t*>(many.data()), many.size()), 0u);
}

TEST(FilterDetectionTest, ItemBlocks) {
  // Code in the middle of plain text: x86 blocks cover the code's windows.
  std::string text;
  while (text.size() < 3 * 65536) text += "some words of text that is not code at all, ";
  Data item(text.begin(), text.begin() + 3 * 65536);
  const Data code = Code(65536, 64, 4);
  std::copy(code.begin(), code.end(), item.begin() + 65536);
  const std::vector<pack::FilterBlock> blocks = pack::DetectFilters(item.data(), item.size());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].type, StandardFilter::X86Call);
  EXPECT_EQ(blocks[0].start, 65536u);
  EXPECT_EQ(blocks[0].length, 65536u);

  // A sound: audio blocks of whole frames over the samples, kept since they
  // pack smaller.
  Data wave = Wave(1, 4, 16, 0, 200000);
  for (int i = 0; i < 50000; i++) {
    Put16(wave, static_cast<uint16_t>(8000 * std::sin(i * 0.05)));
    Put16(wave, static_cast<uint16_t>(6000 * std::sin(i * 0.03)));
  }
  const std::vector<pack::FilterBlock> audio = pack::DetectFilters(wave.data(), wave.size());
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0].type, StandardFilter::Audio);
  EXPECT_EQ(audio[0].start, wave.size() - 200000);
  EXPECT_EQ(audio[0].length % 4, 0u);
  EXPECT_EQ(audio[0].length + audio[1].length, 200000u);
}

}  // namespace
}  // namespace vnk
