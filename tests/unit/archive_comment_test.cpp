#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/shell_state.h"
#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive_fixtures.h"
#include "crypt/crc32.h"
#include "engine_test.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "support/text_encoding.h"

namespace vnk {
namespace {

using pack::Bytes;
using testing::BytesOf;
using testing::gFakeUi;
using testing::TestFolder;

class CommentTest : public testing::EngineTest {
 protected:
  // Reads the comment of `archive` as the shell does; nullopt when none.
  std::optional<std::string> Comment(const Bytes& archive) {
    const std::string path = folder_ / "c.vnk";
    testing::WriteBytes(path, archive);
    ArchiveReader reader(run());
    if (!reader.OpenChecked(path.c_str(), nullptr)) return std::nullopt;
    const int64_t before = reader.Tell();
    GrowBuffer<uint8_t> comment;
    const bool found = LoadComment(reader, comment);
    EXPECT_EQ(reader.Tell(), before);  // the position is restored
    if (!found) return std::nullopt;
    return std::string(comment.Data(), comment.Data() + comment.Size());
  }

  TestFolder folder_;
};

Bytes WithComment(const Bytes& text, uint32_t attributes) {
  pack::FileBlockFields fields;
  fields.attributes = attributes;
  return testing::RawArchive({testing::ServiceBlock("CMT", text, fields), testing::StoredFileBlock("f", "1"),
                              testing::EndBlock()});
}

TEST_F(CommentTest, EightBitCommentIsReturnedWholeZeroBytesIncluded) {
  EXPECT_EQ(Comment(WithComment(BytesOf(std::string("Title=x\0y", 9)), 0)), std::string("Title=x\0y", 9));
}

TEST_F(CommentTest, Utf16Comments) {
  Bytes oddByte = pack::Utf16LeBytes(u"abc");
  oddByte.push_back('!');
  EXPECT_EQ(Comment(WithComment(oddByte, 1)), "abc");
  EXPECT_EQ(Comment(WithComment(pack::Utf16LeBytes(std::u16string(u"ab\0cd", 5)), 1)), "ab");
  // Converted to the ANSI code page (UTF-8 on Linux, the system's on Windows).
  char ansi[16];
  ASSERT_TRUE(WideToAnsi(u"\u00e9t\u00e9", ansi, sizeof ansi));
  EXPECT_EQ(Comment(WithComment(pack::Utf16LeBytes(u"\u00e9t\u00e9"), 1)), std::string(ansi));
  EXPECT_EQ(Comment(WithComment(pack::Utf16LeBytes(std::u16string(u"\0x", 2)), 1)), std::nullopt);
}

TEST_F(CommentTest, WriterCommentIsFoundByThePreScan) {
  pack::ArchiveOptions options;
  options.comment = pack::Comment{BytesOf(";script\r\nSilent=1"), false};
  const std::string path = folder_ / "w.vnk";
  testing::WriteArchive(path, {testing::FileEntry("a", "b")}, options);
  ArchiveReader reader(run());
  ASSERT_TRUE(reader.OpenChecked(path.c_str(), nullptr));
  GrowBuffer<uint8_t> comment;
  ASSERT_TRUE(LoadComment(reader, comment));
  EXPECT_EQ(std::string(comment.Data(), comment.Data() + comment.Size()), ";script\r\nSilent=1");
}

TEST_F(CommentTest, CommentsThatDoNotCount) {
  // After the first file the pre-scan has stopped: no comment.
  EXPECT_EQ(Comment(testing::RawArchive({testing::StoredFileBlock("f", "1"), testing::ServiceBlock("CMT", BytesOf("late")),
                                        testing::EndBlock()})),
            std::nullopt);
  // A corrupt CMT header renames the block "CMT- ???": not found.
  pack::FileBlockFields broken;
  broken.overrides.headerCrc = 1;
  EXPECT_EQ(Comment(testing::RawArchive({testing::ServiceBlock("CMT", BytesOf("x"), broken), testing::EndBlock()})),
            std::nullopt);
  // Data that fails its CRC.
  pack::FileBlockFields badData;
  Bytes block = testing::ServiceBlock("CMT", BytesOf("text"), badData);
  block.back() ^= 1;
  EXPECT_EQ(Comment(testing::RawArchive({block, testing::EndBlock()})), std::nullopt);
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::BadCrc);
  // An empty comment.
  EXPECT_EQ(Comment(WithComment({}, 0)), std::nullopt);
  // The old comment embedded in the main block is not read.
  pack::MainBlockFields main;
  pack::OldCommentFields old;
  old.text = BytesOf("old");
  main.embeddedBlock = pack::BuildOldCommentBlock(old);
  EXPECT_EQ(Comment(testing::RawArchive({testing::EndBlock()}, main)), std::nullopt);
}

// A comment header may claim more bytes than its data holds, up to 4 GiB
// (with the CRC of the data there is): the comment is the data, with no
// tail of whatever the heap held, and the claim costs no memory.
TEST_F(CommentTest, ClaimedSizeBeyondTheDataGivesTheDataAlone) {
  const std::string text = "Title=claims";
  for (uint32_t claimed : {uint32_t{100}, uint32_t{0x7FFFFFF0}, uint32_t{0x80000010}, uint32_t{0xFFFFFFF0}}) {
    for (uint32_t utf16 : {0u, 1u}) {
      SCOPED_TRACE(std::to_string(claimed) + (utf16 ? " UTF-16" : " 8-bit"));
      const Bytes data = utf16 ? pack::Utf16LeBytes(u"Title=claims") : BytesOf(text);
      pack::FileBlockFields fields;
      fields.blockType = kServiceBlock;
      fields.name = BytesOf("CMT");
      fields.attributes = utf16;
      fields.packedSize = data.size();
      fields.unpackedSize = claimed;
      fields.dataCrc = Crc32(data.data(), data.size());
      Bytes block = pack::BuildFileBlock(fields);
      pack::PutBytes(block, data);
      const std::string path = folder_ / "claims.vnk";
      testing::WriteBytes(path, testing::RawArchive({block, testing::EndBlock()}));
      ArchiveReader reader(run());
      ASSERT_TRUE(reader.OpenChecked(path.c_str(), nullptr));
      GrowBuffer<uint8_t> comment;
      ASSERT_TRUE(LoadComment(reader, comment));
      ASSERT_LT(comment.Capacity(), size_t{1} << 20);
      EXPECT_EQ(std::string(comment.Data(), comment.Data() + comment.Size()), text);
    }
  }
}

// An empty comment whose block still carries packed bytes: nothing to copy,
// and nowhere to copy it to.
TEST_F(CommentTest, EmptyCommentWithPackedBytes) {
  pack::FileBlockFields fields;
  fields.blockType = kServiceBlock;
  fields.name = BytesOf("CMT");
  fields.packedSize = 3;
  fields.unpackedSize = 0;
  fields.dataCrc = 0;  // the CRC of nothing
  Bytes block = pack::BuildFileBlock(fields);
  pack::PutBytes(block, BytesOf("abc"));
  EXPECT_EQ(Comment(testing::RawArchive({block, testing::EndBlock()})), std::nullopt);
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
}

}  // namespace
}  // namespace vnk
