// Encrypted archives as the writer makes them, read back by the archive
// reader: encrypted headers, encrypted file data through the data path,
// encrypted comments and service data, volumes, wrong and missing passwords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive/service_data.h"
#include "archive_fixtures.h"
#include "engine_test.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "support/run.h"
#include "archive/item_source.h"
#include "unpack/data_path.h"
#include "unpack/unpacked_sink.h"

namespace vnk {

void PrintTo(ExitCode code, std::ostream* out);

namespace {

using pack::Bytes;
using testing::BytesOf;
using testing::gFakeUi;
using testing::TestFolder;

constexpr char kPassword[] = "s3cret pass";

pack::ArchiveOptions Encrypted(uint8_t version, bool encryptHeaders) {
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{kPassword, version, encryptHeaders};
  return options;
}

// The entries every round trip stores: an empty file, a folder, a file of
// one partial block, a file of whole blocks, a larger one, and a file with a
// named stream.
std::vector<pack::Entry> SampleEntries() {
  std::string large(70000, '\0');
  for (size_t i = 0; i < large.size(); i++) large[i] = static_cast<char>(i * 7 + i / 256);
  pack::Entry withStream = testing::FileEntry("s.txt", "main data");
  withStream.services.push_back({"STM", pack::Utf16LeBytes(u":extra"), BytesOf("stream data"), 0});
  return {testing::FileEntry("empty", ""), testing::FolderEntry("dir"), testing::FileEntry("dir/short.txt", "hello"),
          testing::FileEntry("block.bin", std::string(32, 'b')), testing::FileEntry("large.bin", large), withStream};
}

class EncryptedArchiveTest : public testing::EngineTest {
 protected:
  // Reads the data of the item whose header was just read, decrypting it
  // with the run's password; `crcMatches` tells whether the stored CRC agreed.
  static std::string ReadItem(ArchiveReader& reader, bool* crcMatches) {
    const FileHeader& header = reader.fileHeader;
    std::string data(header.unpackedSize64, '\0');
    ItemSource source(reader, header);
    UnpackedSink sink(reader.GetRun());
    sink.ToMemory(reinterpret_cast<uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
    EXPECT_TRUE(CopyStored(source, sink, static_cast<int64_t>(header.unpackedSize64)));
    // After a volume switch the record describes the last part, whose CRC is
    // that of the whole data.
    *crcMatches = sink.Crc() == reader.fileHeader.dataCrc;
    return data;
  }

  // Walks the archive at `path` with `password` as the run's password, and
  // returns every file's name and data, and the stream data.
  std::vector<std::pair<std::string, std::string>> ReadAll(const std::string& path, const char* password) {
    CopyString(run().password, password, sizeof run().password);
    ArchiveReader reader(run());
    std::vector<std::pair<std::string, std::string>> items;
    if (!reader.OpenReporting(path.c_str()) || !reader.ProbeArchive(false)) return items;
    while (reader.IsOpen() && reader.ReadNextBlock() > 0) {
      if (reader.lastBlockType == kFileBlock && !reader.fileHeader.IsDirectory()) {
        const std::string name = reader.fileHeader.name;
        bool crcMatches = false;
        const std::string data = ReadItem(reader, &crcMatches);
        items.emplace_back(name, crcMatches ? data : "<CRC failed>");
      } else if (reader.lastBlockType == kServiceBlock) {
        GrowBuffer<uint8_t> data;
        const bool loaded = LoadServiceData(reader, &data, nullptr);
        items.emplace_back(reader.serviceHeader.name,
                           loaded ? std::string(data.Data(), data.Data() + data.Size()) : "<not loaded>");
      } else if (reader.lastBlockType == kEndBlock) {
        break;
      }
      if (reader.IsOpen()) reader.SkipToNextBlock();
    }
    return items;
  }

  static std::vector<std::pair<std::string, std::string>> Expected(const std::vector<pack::Entry>& entries) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const pack::Entry& entry : entries) {
      if (entry.isDirectory) continue;
      std::string name = entry.name;
      for (char& c : name) c = c == '/' ? '\\' : c;
      items.emplace_back(name, std::string(entry.data.begin(), entry.data.end()));
      for (const pack::ServiceEntry& service : entry.services) {
        items.emplace_back(service.name, std::string(service.data.begin(), service.data.end()));
      }
    }
    return items;
  }

  TestFolder folder_;
};

struct Layout {
  const char* label;
  uint8_t version;
  bool encryptHeaders;
  uint64_t volumeSize;
};

class EncryptedLayoutTest : public EncryptedArchiveTest, public ::testing::WithParamInterface<Layout> {};

// Every layout reads back whole with the right password: the data of each
// file and stream, decrypted and checked by its CRC, and no question asked.
TEST_P(EncryptedLayoutTest, RoundTrip) {
  const Layout& layout = GetParam();
  pack::ArchiveOptions options = Encrypted(layout.version, layout.encryptHeaders);
  options.volumeSize = layout.volumeSize;
  const std::vector<pack::Entry> entries = SampleEntries();
  const std::vector<std::string> volumes = testing::WriteArchive(folder_ / "e.vnk", entries, options);
  for (const std::string& volume : volumes) {
    // The room for sealed headers (salt and padding) is counted.
    if (layout.volumeSize) {
      EXPECT_LE(TestFolder::Contents(volume).size(), layout.volumeSize) << volume;
    }
  }
  if (layout.volumeSize) {
    ASSERT_GT(volumes.size(), 3u);
  }
  EXPECT_EQ(ReadAll(volumes.front(), kPassword), Expected(entries));
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_TRUE(gFakeUi.questions.empty());
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EncryptedLayoutTest,
                         ::testing::Values(Layout{"Data29", 29, false, 0}, Layout{"Data36", 36, false, 0},
                                           Layout{"Headers29", 29, true, 0}, Layout{"Headers36", 36, true, 0},
                                           Layout{"Volumes", 36, false, 20000},
                                           Layout{"VolumesAndHeaders29", 29, true, 20000}),
                         [](const ::testing::TestParamInfo<Layout>& caseInfo) { return std::string(caseInfo.param.label); });

// Data encrypted with one password and read with another fails its CRC
// check: decryption itself cannot tell.
TEST_F(EncryptedArchiveTest, WrongPasswordFailsTheDataCrc) {
  const std::string path = folder_ / "w.vnk";
  testing::WriteArchive(path, {testing::FileEntry("f.txt", "some text")}, Encrypted(36, false));
  const auto items = ReadAll(path, "wrong");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].second, "<CRC failed>");
}

// With encrypted headers the pre-scan asks for the password once, naming the
// archive; every later header and item uses it.
TEST_F(EncryptedArchiveTest, HeaderPasswordIsAskedOnceWhenNoneIsKnown) {
  const std::string path = folder_ / "h.vnk";
  const std::vector<pack::Entry> entries = SampleEntries();
  testing::WriteArchive(path, entries, Encrypted(36, true));
  gFakeUi.passwordAnswers = {std::string(kPassword)};
  EXPECT_EQ(ReadAll(path, ""), Expected(entries));
  EXPECT_EQ(gFakeUi.questions, std::vector<std::string>{"password: " + path});
}

// A wrong password for encrypted headers shows as a failed header check:
// text 112 with the archive's name, BadCrc, the archive closed. A wrongly
// decrypted header is random bytes: whatever its type, flags and sizes happen
// to say, nothing else is reported (no random "name", no end of archive), so
// a hundred wrong passwords are tried.
TEST_F(EncryptedArchiveTest, WrongHeaderPasswordClosesTheArchive) {
  const std::string path = folder_ / "h.vnk";
  // A fixed salt: the header check has 16 bits, so with a fresh salt one
  // archive in some hundreds would let one of these passwords through it.
  pack::ArchiveOptions options = Encrypted(29, true);
  options.encryption->salt = pack::Salt{1, 2, 3, 4, 5, 6, 7, 8};
  testing::WriteArchive(path, {testing::FileEntry("f.txt", "x")}, options);
  for (int attempt = 0; attempt < 100; attempt++) {
    ResetRun();
    CopyString(run().password, ("wrong " + std::to_string(attempt)).c_str(), sizeof run().password);
    ArchiveReader reader(run());
    ASSERT_TRUE(reader.OpenReporting(path.c_str()));
    reader.ProbeArchive(false);
    EXPECT_FALSE(reader.IsOpen()) << run().password;
    EXPECT_TRUE(reader.brokenHeader) << run().password;
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"CRC failed in the encrypted file " + path + " (wrong password ?)"})
        << run().password;
    EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::BadCrc) << run().password;
  }
}

// Cancelling the password prompt of encrypted headers ends the run with the
// cancel code.
TEST_F(EncryptedArchiveTest, CancelledHeaderPasswordEndsTheRun) {
  const std::string path = folder_ / "h.vnk";
  testing::WriteArchive(path, {testing::FileEntry("f.txt", "x")}, Encrypted(36, true));
  gFakeUi.passwordAnswers = {std::nullopt};
  ArchiveReader reader(run());
  ASSERT_TRUE(reader.OpenReporting(path.c_str()));
  EXPECT_FALSE(reader.ProbeArchive(false));
  EXPECT_TRUE(run().Ended());
  EXPECT_EQ(run().Result(), ExitCode::Cancelled);
  EXPECT_EQ(reader.ReadHeader(), 0);  // and nothing more is read
}

// The comment of an archive whose headers are encrypted is decrypted with the
// password the pre-scan asked for; with only the data encrypted, the shell's
// reader has no password and finds no comment.
TEST_F(EncryptedArchiveTest, EncryptedComment) {
  for (bool encryptHeaders : {true, false}) {
    ResetRun();
    pack::ArchiveOptions options = Encrypted(36, encryptHeaders);
    options.comment = pack::Comment{BytesOf(";script\r\nTitle=Secret"), false};
    const std::string path = folder_ / (encryptHeaders ? "c1.vnk" : "c2.vnk");
    testing::WriteArchive(path, {testing::FileEntry("a", "b")}, options);
    gFakeUi.passwordAnswers = {std::string(kPassword)};
    ArchiveReader reader(run());
    ASSERT_TRUE(reader.OpenChecked(path.c_str(), nullptr));
    GrowBuffer<uint8_t> comment;
    const bool found = LoadComment(reader, comment);
    EXPECT_EQ(found, encryptHeaders);
    if (found) {
      EXPECT_EQ(std::string(comment.Data(), comment.Data() + comment.Size()), ";script\r\nTitle=Secret");
    }
  }
}

// Encrypted service data is read only with a password, and then decrypted.
TEST_F(EncryptedArchiveTest, ServiceDataNeedsThePassword) {
  pack::Entry entry = testing::FileEntry("f", "1");
  entry.services.push_back({"ACL", {}, BytesOf("descriptor bytes"), 0});
  const std::string path = folder_ / "s.vnk";
  testing::WriteArchive(path, {entry}, Encrypted(29, false));
  const auto withPassword = ReadAll(path, kPassword);
  ASSERT_EQ(withPassword.size(), 2u);
  EXPECT_EQ(withPassword[1], std::make_pair(std::string("ACL"), std::string("descriptor bytes")));
  const auto without = ReadAll(path, "");
  ASSERT_EQ(without.size(), 2u);
  EXPECT_EQ(without[1].second, "<not loaded>");
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
}

// Encrypted headers take the salt and the padding: a header of 30 bytes with
// 100 bytes of data moves the next block by 8 + 32 + 100 bytes.
TEST_F(EncryptedArchiveTest, EncryptedHeaderLayout) {
  const std::string path = folder_ / "l.vnk";
  testing::WriteArchive(path, {testing::FileEntry("f", std::string(100, 'x')), testing::FileEntry("g", "y")},
                        Encrypted(36, true));
  CopyString(run().password, "s3cret pass", sizeof run().password);
  ArchiveReader reader(run());
  ASSERT_TRUE(reader.OpenReporting(path.c_str()) && reader.ProbeArchive(false));
  const int64_t start = reader.Tell();
  ASSERT_GT(reader.ReadHeader(), 0);
  EXPECT_TRUE(reader.encryptedHeaders);
  EXPECT_EQ(reader.mainHeader.encryptionVersion, 36);
  const FileHeader& header = reader.fileHeader;
  EXPECT_EQ(header.Flags() & (kFileEncrypted | kFileSalt), kFileEncrypted | kFileSalt);
  EXPECT_EQ(header.unpackVersion, 36);
  EXPECT_EQ(header.packedSize64, 112u);  // the data padded to whole blocks
  EXPECT_EQ(header.unpackedSize64, 100u);
  EXPECT_EQ(reader.nextBlockPos - start, 8 + ((header.prefix.headerSize + 15) / 16) * 16 + 112);
  EXPECT_EQ(reader.Tell(), reader.nextBlockPos - 112);
}

}  // namespace
}  // namespace vnk
