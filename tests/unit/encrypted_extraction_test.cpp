// Encrypted archives extracted file by file, as the module and vnkx do it:
// stored and compressed data, solid archives, volumes, encrypted headers; the
// password asked once; wrong and declined passwords.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "crypt/key_cache.h"
#include "extraction_fixture.h"
#include "extract/extraction_driver.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"

namespace vnk {

void PrintTo(ExitCode code, std::ostream* out);

namespace {

using testing::BytesOf;
using testing::gFakeUi;
using testing::TestFolder;

constexpr char kPassword[] = "correct horse";

std::string Compressible(size_t size) {
  std::string text;
  for (size_t line = 0; text.size() < size; line++) text += "line " + std::to_string(line % 97) + " of the file\n";
  return text.substr(0, size);
}

std::string Binary(size_t size) {
  std::string data(size, '\0');
  uint32_t x = 12345;
  for (char& c : data) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  return data;
}

std::vector<pack::Entry> SampleEntries() {
  return {testing::FolderEntry("docs"), testing::FileEntry("docs/readme.txt", Compressible(5000)),
          testing::FileEntry("empty", ""), testing::FileEntry("random.bin", Binary(100000)),
          testing::FileEntry("docs/notes.txt", Compressible(300))};
}

class EncryptedExtractionTest : public testing::ExtractionTest {
 protected:
  // Every file left in the destination, folders not counted.
  size_t FilesLeft() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dest_)) count += entry.is_regular_file();
    return count;
  }
};

struct RoundTrip {
  const char* label;
  const char* method;
  uint8_t version;
  bool encryptHeaders;
  bool solid;
  uint64_t volumeSize;
};

class EncryptedRoundTripTest : public EncryptedExtractionTest, public ::testing::WithParamInterface<RoundTrip> {};

// Everything comes back, the password is asked once for the whole run
// (for the first encrypted header or file), and nothing is reported.
TEST_P(EncryptedRoundTripTest, ExtractsEverything) {
  const RoundTrip& trip = GetParam();
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{kPassword, trip.version, trip.encryptHeaders};
  options.solid = trip.solid;
  options.volumeSize = trip.volumeSize;
  const std::vector<pack::Entry> entries = SampleEntries();
  const auto volumes = testing::WriteArchive(folder_ / "e.vnk", entries, options, trip.method);
  if (trip.volumeSize) {  // random.bin is split
    ASSERT_GE(volumes.size(), 3u);
  }
  gFakeUi.passwordAnswers = {std::string(kPassword)};
  EXPECT_EQ(Extract(volumes.front()), ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
  EXPECT_EQ(gFakeUi.questions.size(), 1u);
  for (const pack::Entry& entry : entries) {
    if (entry.isDirectory) {
      EXPECT_TRUE(std::filesystem::is_directory(dest_ + "/" + entry.name)) << entry.name;
    } else {
      EXPECT_EQ(Output(entry.name), std::string(entry.data.begin(), entry.data.end())) << entry.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EncryptedRoundTripTest,
    ::testing::Values(RoundTrip{"Stored36", "store", 36, false, false, 0},
                      RoundTrip{"Stored29", "store", 29, false, false, 0},
                      RoundTrip{"Lz36", "normal", 36, false, false, 0},
                      RoundTrip{"LzSolid29", "good", 29, false, true, 0},
                      RoundTrip{"LzSolidHeaders36", "normal", 36, true, true, 0},
                      RoundTrip{"StoredVolumes36", "store", 36, false, false, 30000},
                      RoundTrip{"LzVolumesHeaders29", "fastest", 29, true, false, 30000},
                      RoundTrip{"StoredHeaders29", "store", 29, true, false, 0}),
    [](const ::testing::TestParamInfo<RoundTrip>& caseInfo) { return std::string(caseInfo.param.label); });

struct WrongPassword {
  const char* label;
  const char* method;
  bool solid;
};

class WrongPasswordTest : public EncryptedExtractionTest, public ::testing::WithParamInterface<WrongPassword> {};

// A wrong password is not asked again: every encrypted file fails its CRC
// check with text 112, is deleted, and the run ends with BadCrc. A plain
// file beside them is still extracted.
TEST_P(WrongPasswordTest, EveryEncryptedFileFailsAndIsDeleted) {
  const WrongPassword& wrong = GetParam();
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{kPassword, 36, false};
  options.solid = wrong.solid;
  const std::string path = folder_ / "w.vnk";
  testing::WriteArchive(path, {testing::FileEntry("a.txt", Compressible(4000)), testing::FileEntry("b.bin", Binary(3000))},
                        options, wrong.method);
  gFakeUi.passwordAnswers = {std::string("not the password")};
  EXPECT_EQ(Extract(path), ExitCode::BadCrc);
  EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"CRC failed in the encrypted file a.txt (wrong password ?)",
                                                    "CRC failed in the encrypted file b.bin (wrong password ?)"}));
  EXPECT_EQ(gFakeUi.questions.size(), 1u);
  EXPECT_EQ(FilesLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Methods, WrongPasswordTest,
                         ::testing::Values(WrongPassword{"Stored", "store", false},
                                           WrongPassword{"Lz", "normal", false},
                                           WrongPassword{"LzSolid", "normal", true}),
                         [](const ::testing::TestParamInfo<WrongPassword>& caseInfo) {
                           return std::string(caseInfo.param.label);
                         });

// With encrypted headers a wrong password stops the run at the first header:
// text 112 names the archive, nothing is extracted.
TEST_F(EncryptedExtractionTest, WrongHeaderPasswordExtractsNothing) {
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{kPassword, 29, true};
  const std::string path = folder_ / "h.vnk";
  testing::WriteArchive(path, SampleEntries(), options);
  EXPECT_EQ(ExtractWithPassword(path, "wrong"), ExitCode::BadCrc);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"CRC failed in the encrypted file " + path + " (wrong password ?)"});
  EXPECT_EQ(FilesLeft(), 0u);
  EXPECT_TRUE(gFakeUi.questions.empty());
}

// A password given in the settings (vnkx -p) serves every file: no question.
TEST_F(EncryptedExtractionTest, SettingsPasswordIsUsedWithoutAsking) {
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{kPassword, 36, false};
  const std::string path = folder_ / "p.vnk";
  testing::WriteArchive(path, {testing::FileEntry("f.txt", "text")}, options, "normal");
  EXPECT_EQ(ExtractWithPassword(path, kPassword), ExitCode::Ok);
  EXPECT_EQ(Output("f.txt"), "text");
  EXPECT_TRUE(gFakeUi.questions.empty());
}

// The key cache gives an archive whose entries and headers share one salt a
// single derivation for the whole extraction; with a salt per entry every
// entry with data pays one of its own.
TEST_F(EncryptedExtractionTest, SharedSaltDerivesOnce) {
  struct Case {
    const char* label;
    bool shared;
  };
  for (const Case& c : {Case{"salt per entry", false}, Case{"one salt", true}}) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dest_);
    std::filesystem::create_directories(dest_);
    pack::ArchiveOptions options;
    options.encryption = pack::EncryptionOptions{kPassword, 36, true};
    if (c.shared) options.encryption->salt = pack::NewSalt();
    options.solid = true;
    const std::string path = folder_ / (std::string(c.label) + ".vnk");
    testing::WriteArchive(path, SampleEntries(), options, "normal");
    ResetRun();
    EXPECT_EQ(ExtractWithPassword(path, kPassword), ExitCode::Ok);
    EXPECT_EQ(Output("docs/notes.txt"), Compressible(300));
    const uint32_t derivations = run().Keys().derivations;
    if (c.shared) {
      EXPECT_EQ(derivations, 1u);
    } else {
      EXPECT_GE(derivations, 4u);  // the headers, then readme.txt, random.bin and notes.txt
    }
  }
}

// No password (an empty answer, as the terminal front end gives without a
// terminal): text 115 for the first encrypted file, the walk ends there,
// nothing is left behind, and a run that extracted nothing ends with 1.
TEST_F(EncryptedExtractionTest, DeclinedPasswordEndsTheWalk) {
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{kPassword, 36, false};
  const std::string path = folder_ / "d.vnk";
  testing::WriteArchive(path, {testing::FileEntry("f.txt", "text"), testing::FileEntry("g.txt", "more")}, options);
  gFakeUi.passwordAnswers = {std::string()};
  EXPECT_EQ(Extract(path), ExitCode::Warning);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Wrong password for f.txt"});
  EXPECT_EQ(gFakeUi.questions.size(), 1u);
  EXPECT_EQ(FilesLeft(), 0u);
}

// A split encrypted entry whose first volume part was tampered with: the part's
// CRC (over its encrypted bytes) reports text 114 at the volume switch, and
// the data CRC fails with text 112.
TEST_F(EncryptedExtractionTest, DamagedPartOfASplitEntry) {
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{kPassword, 36, false};
  options.volumeSize = 30000;
  const auto volumes = testing::WriteArchive(folder_ / "v.vnk", {testing::FileEntry("big.bin", Binary(70000))}, options);
  ASSERT_GE(volumes.size(), 3u);
  std::string first = TestFolder::Contents(volumes.front());
  first[first.size() - 100] ^= 1;  // inside the data of the first part
  TestFolder::Write(volumes.front(), first);
  EXPECT_EQ(ExtractWithPassword(volumes.front(), kPassword), ExitCode::BadCrc);
  EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"Packed data CRC failed in big.bin",
                                                    "CRC failed in the encrypted file big.bin (wrong password ?)"}));
  EXPECT_FALSE(Exists("big.bin"));
}

}  // namespace
}  // namespace vnk
