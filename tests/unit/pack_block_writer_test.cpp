// The header bytes of each block type, checked against the block layout: hand
// laid out bytes, CRCs computed over the bytes the test slices out, and the
// offsets of the optional fields.
#include <gtest/gtest.h>

#include "pack/block_writer.h"
#include "pack_block_walker.h"

namespace vnk::pack {
namespace {

using packtest::CrcOf;
using packtest::Get16;
using packtest::Get32;

// Fills in bytes 0 and 1 of a hand-written header: the low half of the
// CRC-32 of bytes 2 to `checkedEnd`.
Bytes WithCrc(Bytes header, size_t checkedEnd) {
  // The CRC covers bytes 2 up to `checkedEnd`, because bytes 0 and 1 hold the CRC itself; only its
  // low 16 bits fit, and they are stored low byte first, as Get16 reads them.
  uint32_t crc = CrcOf(header, 2, checkedEnd);
  header[0] = static_cast<uint8_t>(crc);
  header[1] = static_cast<uint8_t>(crc >> 8);
  return header;
}
// The usual case: the CRC covers the whole header, with no data or unchecked bytes after it.
Bytes WithCrc(const Bytes& header) { return WithCrc(header, header.size()); }

// The marker is seven bytes long, which is why WalkBlocks starts the first block at markerOffset +
// 7.
TEST(PackBlockWriter, MarkerIsVnkBang1A0700) {
  EXPECT_EQ(BuildMarker(), (Bytes{0x56, 0x6E, 0x6B, 0x21, 0x1A, 0x07, 0x00}));
}

// Flag 0x0002 puts a four-byte data CRC at offset 7 and flag 0x0008 a two-byte volume number after
// it, so sizes go 7, 9 (7+2) and 13 (7+4+2); in the second case 0x09 less the volume bit leaves
// 0x0001 from kEndNextVolume.
TEST(PackBlockWriter, EndBlocksCarryTheirOptionalFieldsInOrder) {
  struct Case {
    const char* what;
    EndBlockFields fields;
    Bytes expected;
  } cases[] = {
      {"plain", {}, {0, 0, 0x7B, 0x00, 0x00, 0x07, 0x00}},
      {"volume 3, more follow",
       {kEndNextVolume, std::nullopt, 3, {}},
       {0, 0, 0x7B, 0x09, 0x00, 0x09, 0x00, 0x03, 0x00}},
      {"data CRC before volume number",
       {0, 0xA1B2C3D4u, 0x0102, {}},
       {0, 0, 0x7B, 0x0A, 0x00, 0x0D, 0x00, 0xD4, 0xC3, 0xB2, 0xA1, 0x02, 0x01}},
  };
  // The expected bytes are written with zero CRC bytes, and WithCrc fills them in over the whole
  // header before comparing.
  for (const Case& c : cases) EXPECT_EQ(BuildEndBlock(c.fields), WithCrc(c.expected)) << c.what;
}

TEST(PackBlockWriter, MainBlockFlagsAndOptionalFields) {
  MainBlockFields plain;
  plain.flags = kMainSolid | kMainVolume | kMainNewVolumeNames;
  // The three flags together give 0x0019; the header is the seven-byte prefix plus six zero bytes,
  // 13 in all.
  EXPECT_EQ(BuildMainBlock(plain), WithCrc({0, 0, 0x73, 0x19, 0x00, 0x0D, 0x00, 0, 0, 0, 0, 0, 0}));

  MainBlockFields encrypted;
  encrypted.encryptionVersion = 36;
  // Setting encryptionVersion alone sets flag 0x0200 (bytes 0x00, 0x02) and appends the version as
  // one byte at offset 13, so the size grows to 14.
  EXPECT_EQ(BuildMainBlock(encrypted), WithCrc({0, 0, 0x73, 0x00, 0x02, 0x0E, 0x00, 0, 0, 0, 0, 0, 0, 36}));
}

// With flag 0x0002 the header size covers the embedded comment block, while
// the reader checks only the first 13 bytes.
TEST(PackBlockWriter, MainBlockWithEmbeddedOldComment) {
  OldCommentFields comment;
  comment.text = {'h', 'i'};
  Bytes embedded = BuildOldCommentBlock(comment);
  uint32_t textCrc = Crc32("hi", 2);
  // The layout is the prefix, the text size 0x0002, two single bytes (15 and 0x30), the low 16
  // bits of the text's CRC-32, then the text: 7+2+1+1+2+2 = 15 bytes.
  EXPECT_EQ(embedded, WithCrc({0, 0, 0x75, 0, 0, 0x0F, 0x00, 0x02, 0x00, 15, 0x30, static_cast<uint8_t>(textCrc),
                               static_cast<uint8_t>(textCrc >> 8), 'h', 'i'}));

  MainBlockFields main;
  main.embeddedBlock = embedded;
  Bytes block = BuildMainBlock(main);
  // The embedded block is appended whole after the 13 main-header bytes.
  ASSERT_EQ(block.size(), 13 + embedded.size());
  EXPECT_EQ(Get16(block, 3), kMainOldComment);
  // Here the header size counts the embedded block, 13 + 15 = 28, even though the CRC does not.
  EXPECT_EQ(Get16(block, 5), 13 + embedded.size());
  // The main CRC stops at byte 13; the embedded block carries its own CRC.
  EXPECT_EQ(Get16(block, 0), CrcOf(block, 2, 13) & 0xFFFF);
  EXPECT_EQ(Bytes(block.begin() + 13, block.end()), embedded);
}

// The base file for the file-block tests: sizes that fit 32 bits, a five-byte name, and the DOS
// time that the time tests derive for 2023-06-15 13:45:30.
FileBlockFields SmallFile() {
  FileBlockFields fields;
  fields.packedSize = 5;
  fields.unpackedSize = 5;
  fields.dataCrc = 0x12345678;
  fields.modTimeDos = 0x56CF6DAF;
  fields.attributes = 0x21;
  fields.name = {'a', '.', 't', 'x', 't'};
  return fields;
}

TEST(PackBlockWriter, SmallFileHeaderByteForByte) {
  // 37 = 32 fixed bytes + 5 name bytes; hostSystem 0x02, unpackVersion 29 and method 0x30 appear
  // even though SmallFile leaves them unset.
  Bytes expected = {0,    0,    0x74, 0x00, 0x00, 0x25, 0x00,  // prefix, size 37
                    0x05, 0,    0,    0,                       // packedSize
                    0x05, 0,    0,    0,                       // unpackedSize
                    0x02,                                      // hostSystem
                    0x78, 0x56, 0x34, 0x12,                    // dataCrc
                    0xAF, 0x6D, 0xCF, 0x56,                    // modTimeDos
                    29,   0x30,                                // unpackVersion, method
                    0x05, 0x00,                                // nameSize
                    0x21, 0,    0,    0,                       // attributes
                    'a',  '.',  't',  'x',  't'};
  EXPECT_EQ(BuildFileBlock(SmallFile()), WithCrc(expected));
}

// Each optional field: its flag, where it lies, and what the CRC covers.
TEST(PackBlockWriter, FileBlockOptionalFields) {
  struct Case {
    const char* what;
    void (*change)(FileBlockFields&);
    uint16_t flags;
    size_t nameOffset;
    Bytes tail;          // the bytes after the name
    // Only the extra bytes (flag 0x0008) lie outside the CRC, so that case leaves 3 bytes out of
    // it.
    size_t uncheckedTail;  // bytes at the end outside the CRC
  } cases[] = {
      {"64-bit sizes", [](FileBlockFields& f) { f.unpackedSize = 0x300000005ull; }, 0x0100, 40, {}, 0},
      {"forced 64-bit sizes", [](FileBlockFields& f) { f.largeSizes = true; }, 0x0100, 40, {}, 0},
      {"salt", [](FileBlockFields& f) { f.salt = std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}; }, 0x0400, 32,
       {1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"extended time", [](FileBlockFields& f) { f.extendedTime = {0x00, 0x80}; }, 0x1000, 32, {0x00, 0x80}, 0},
      {"extra bytes", [](FileBlockFields& f) { f.extraBytes = {0xEE, 0xEE, 0xEE}; }, 0x0008, 32,
       {0xEE, 0xEE, 0xEE}, 3},
      {"sub-data then salt then time",
       [](FileBlockFields& f) {
         // In a service block the sub-data follows the name, then the salt, then the time; the
         // expected flags 0x1400 are just salt 0x0400 plus time 0x1000.
         f.blockType = kServiceBlock;
         f.subData = {'s', 0};
         f.salt = std::array<uint8_t, 8>{};
         f.extendedTime = {0x00, 0x80};
       },
       0x1400, 32, {'s', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}, 0},
  };
  for (const Case& c : cases) {
    FileBlockFields fields = SmallFile();
    c.change(fields);
    Bytes block = BuildFileBlock(fields);
    EXPECT_EQ(Get16(block, 3), c.flags) << c.what;
    // No packed data is appended, so the header size equals the whole block.
    EXPECT_EQ(Get16(block, 5), block.size()) << c.what;
    // The name starts at 32, or at 40 when flag 0x0100 inserts the two high size halves before it.
    EXPECT_EQ(Bytes(block.begin() + c.nameOffset, block.begin() + c.nameOffset + 5), fields.name) << c.what;
    EXPECT_EQ(Bytes(block.begin() + c.nameOffset + 5, block.end()), c.tail) << c.what;
    EXPECT_EQ(Get16(block, 0), CrcOf(block, 2, block.size() - c.uncheckedTail) & 0xFFFF) << c.what;
  }
  // 0x200000001 splits into low half 1 at offset 7 and high half 2 at offset 32; likewise
  // 0x300000005 gives 5 at 11 and 3 at 36.
  FileBlockFields large = SmallFile();
  large.packedSize = 0x200000001ull;
  large.unpackedSize = 0x300000005ull;
  Bytes block = BuildFileBlock(large);
  EXPECT_EQ(Get32(block, 7), 1u);
  EXPECT_EQ(Get32(block, 11), 5u);
  EXPECT_EQ(Get32(block, 32), 2u);
  EXPECT_EQ(Get32(block, 36), 3u);
}

TEST(PackBlockWriter, OverridesReplaceDerivedValues) {
  FileBlockFields fields = SmallFile();
  fields.overrides.headerCrc = 0xBEEF;
  fields.overrides.headerSize = 100;
  fields.overrides.blockFlags = 0x0001;
  fields.nameSize = 4000;
  // The overrides replace the fields as written but not the layout: nameSize 4000 and header size
  // 100 are stored while the block stays 37 bytes.
  Bytes block = BuildFileBlock(fields);
  EXPECT_EQ(Get16(block, 0), 0xBEEFu);
  EXPECT_EQ(Get16(block, 3), 0x0001u);
  EXPECT_EQ(Get16(block, 5), 100u);
  EXPECT_EQ(Get16(block, 26), 4000u);
  EXPECT_EQ(block.size(), 37u);

  // Without a CRC override the CRC covers the header as written.
  fields.overrides.headerCrc.reset();
  block = BuildFileBlock(fields);
  // Without the CRC override, the CRC covers the 37 bytes actually written, including the
  // overridden flags and sizes, not the 100 the header claims.
  EXPECT_EQ(Get16(block, 0), CrcOf(block, 2, block.size()) & 0xFFFF);
}

TEST(PackBlockWriter, OtherBlocksWithAndWithoutData) {
  OtherBlockFields authenticity;
  authenticity.blockType = kOldAuthenticityBlock;
  // A block with no body and no data is the bare seven-byte prefix.
  EXPECT_EQ(BuildOtherBlock(authenticity), WithCrc({0, 0, 0x76, 0, 0, 7, 0}));

  OtherBlockFields unknown;
  unknown.blockType = 0x80;
  unknown.body = {0xAA};
  unknown.data = {1, 2, 3};
  // With data, flag 0x8000 is set and a four-byte data size (3) goes at offset 7, then the body,
  // giving header size 7+4+1 = 12; the data follows and lies outside the CRC, as WalkBlocks skips
  // it.
  EXPECT_EQ(BuildOtherBlock(unknown), WithCrc({0, 0, 0x80, 0x00, 0x80, 12, 0, 3, 0, 0, 0, 0xAA, 1, 2, 3}, 12));
}

}  // namespace
}  // namespace vnk::pack
