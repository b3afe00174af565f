#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/shell_state.h"
#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive_fixtures.h"
#include "engine_test.h"
#include "extract/text_encoding.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"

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
    ArchiveReader reader;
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
  ArchiveReader reader;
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
  EXPECT_EQ(CurrentExitCode(), ExitCode::BadCrc);
  // An empty comment.
  EXPECT_EQ(Comment(WithComment({}, 0)), std::nullopt);
  // The old comment embedded in the main block is not read.
  pack::MainBlockFields main;
  pack::OldCommentFields old;
  old.text = BytesOf("old");
  main.embeddedBlock = pack::BuildOldCommentBlock(old);
  EXPECT_EQ(Comment(testing::RawArchive({testing::EndBlock()}, main)), std::nullopt);
}

}  // namespace
}  // namespace vnk
