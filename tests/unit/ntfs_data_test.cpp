// NTFS data after a file, restored by the extraction: named streams (NTFS
// streams on Windows, extended attributes user.NAME on Linux), security
// descriptors (applied on Windows, skipped with one notice on Linux), stream
// names that try to lead elsewhere, damaged blocks, and test mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/stream_name.h"
#include "archive_fixtures.h"
#include "extract/extraction_driver.h"
#include "extract/file_search.h"
#include "extract/ntfs_data.h"
#include "extract/security_descriptor.h"
#include "extraction_fixture.h"
#include "pack/name_encoding.h"
#include "pack/ntfs_services.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "test_folder.h"

#ifdef _WIN32
#include <sddl.h>
#include <windows.h>
#endif

namespace vnk {

void PrintTo(ExitCode code, std::ostream* out);

namespace {

using pack::Bytes;
using testing::BytesOf;
using testing::gFakeUi;
using testing::TestFolder;

bool KeptAsAttributes() { return platform::NamedStreamStore() == platform::StreamStore::ExtendedAttributes; }

// The entry `name` with the streams given as (":NAME", contents).
pack::Entry WithStreams(pack::Entry entry, const std::vector<std::pair<std::u16string, std::string>>& streams) {
  for (const auto& stream : streams) pack::AttachStream(entry, stream.first, BytesOf(stream.second));
  return entry;
}

class NtfsDataTest : public testing::ExtractionTest {
 protected:
  ExitCode ExtractEntries(const std::vector<pack::Entry>& entries, pack::ArchiveOptions options = {}) {
    testing::WriteArchive(archive_, entries, options);
    return Extract(archive_);
  }

  // Linux keeps streams as extended attributes only where the file system
  // takes them (tmpfs may not): tests of stored streams need a destination
  // that does.
  bool DestinationKeepsStreams() const {
    if (!KeptAsAttributes()) return true;
    const std::string probe = dest_ + "/probe";
    TestFolder::Write(probe, "");
    const bool kept = platform::NameSetExtendedAttribute(probe.c_str(), nullptr, "user.probe", "x", 1) ==
                      platform::AttributeWrite::Written;
    std::filesystem::remove(probe);
    return kept;
  }

  // The stream ":NAME" of the extracted `owner`; nullopt when it has none.
  std::optional<std::string> Stream(const std::string& owner, const std::string& name) const {
    const std::string path = dest_ + "/" + owner;
    if (KeptAsAttributes()) {
      std::string value(platform::kMaxExtendedAttributeSize, '\0');
      const int64_t size =
          platform::NameGetExtendedAttribute(path.c_str(), ("user." + name).c_str(), &value[0], value.size());
      if (size < 0) return std::nullopt;
      value.resize(static_cast<size_t>(size));
      return value;
    }
    return ReadOutput(owner + ":" + name);
  }

  // The user attributes of an extracted file (none on Windows).
  std::vector<std::string> UserAttributes(const std::string& owner) const {
    std::vector<std::string> names;
    char list[4096];
    const int64_t size = platform::NameListExtendedAttributes((dest_ + "/" + owner).c_str(), list, sizeof list);
    for (int64_t at = 0; at < size; at += static_cast<int64_t>(std::strlen(list + at)) + 1) {
      if (std::strncmp(list + at, "user.", 5) == 0) names.push_back(list + at);
    }
    return names;
  }

  // Everything in the test folder, the archive and the destination included.
  std::vector<std::string> Tree() const {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      entries.push_back(std::filesystem::relative(entry.path(), folder_.path()).generic_string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  std::vector<std::string> InfoLines() const {
    std::vector<std::string> lines;
    for (const testing::LoggedLine& line : gFakeUi.lines) {
      if (!line.isError) lines.push_back(line.text);
    }
    return lines;
  }

  std::string archive_ = folder_ / "a.vnk";
};

#define SKIP_WITHOUT_STREAMS()                                                                             \
  if (!DestinationKeepsStreams()) GTEST_SKIP() << "the file system of " << dest_                           \
                                               << " takes no user.* extended attributes: streams cannot be kept"

// ---- The stream-name rule ----

struct StreamNameCase {
  std::u16string name;
  size_t plainLength;  // 0: refused
};

TEST(StreamNameRule, OnlyPlainNamesAreUsed) {
  const StreamNameCase cases[] = {
      {u":s", 2},
      {u":stream name.txt", 16},
      {u":s:$DATA", 2},
      {u":s:$data", 2},
      {u":\u00E9t\u00E9", 4},
      {u":..\\..\\x", 0},
      {u"\\x", 0},
      {u"..", 0},
      {u":a\\b", 0},
      {u":a/b", 0},
      {u"x", 0},
      {u":a:b:c", 0},
      {u":a:$INDEX_ALLOCATION", 0},
      {std::u16string(4, u'\0'), 0},
      {u":a\u0001", 0},
      {u":", 0},
      {u"::$DATA", 0},  // the file's own data
      {u"", 0},
  };
  for (const StreamNameCase& c : cases) {
    EXPECT_EQ(PlainStreamNameLength(c.name.data(), c.name.size()), c.plainLength)
        << pack::Utf16ToUtf8(c.name);
  }
}

TEST(StreamNameRule, StoredNameIsReadAsLittleEndianUnits) {
  GrowBuffer<uint8_t> subData;
  const Bytes stored = pack::Utf16LeBytes(u":\u00E9\u4E2D");
  ASSERT_TRUE(subData.Append(stored.data(), stored.size()));
  ASSERT_TRUE(subData.Push(0x41));  // an odd last byte is no unit
  GrowBuffer<WideChar> name;
  size_t length = 0;
  ASSERT_TRUE(ReadStoredStreamName(subData, name, &length));
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(std::u16string(name.Data()), u":\u00E9\u4E2D");
}

TEST(StreamNameRule, AttributesBecomeStreamsOnlyWithPlainNames) {
  std::u16string name;
  EXPECT_TRUE(pack::StreamNameOfAttribute("user.one", name));
  EXPECT_EQ(name, u":one");
  EXPECT_TRUE(pack::StreamNameOfAttribute("user.\xC3\xA9", name));
  EXPECT_EQ(name, u":\u00E9");
  for (const char* refused : {"security.selinux", "trusted.x", "user.", "user.a:b", "user.a/b", "user.a\\b",
                              "user.\xFF", "user.x:$DATA"}) {
    EXPECT_FALSE(pack::StreamNameOfAttribute(refused, name)) << refused;
  }
}

// ---- Streams ----

TEST_F(NtfsDataTest, StreamsComeBackWithTheirFiles) {
  SKIP_WITHOUT_STREAMS();
  // Small enough for ext4, which keeps all of a file's attributes in one block.
  std::string binary(1000, '\0');
  for (size_t i = 0; i < binary.size(); i++) binary[i] = static_cast<char>(i * 13 + 7);
  pack::Entry readOnly = testing::FileEntry("docs/ro.txt", "read only");
  readOnly.attributes = pack::kAttributeReadOnly | pack::kAttributeArchive;
  ASSERT_EQ(ExtractEntries({
                WithStreams(testing::FolderEntry("docs"), {{u":folder note", "on the folder"}}),
                WithStreams(testing::FileEntry("docs/f.txt", "main data"),
                            {{u":one", "first stream"}, {u":two:$DATA", binary}, {u":\u00E9t\u00E9", "accent"}}),
                WithStreams(readOnly, {{u":r", "on a read-only file"}}),
                // "a:s" alone would name the file s on drive a.
                WithStreams(testing::FileEntry("a", "one letter"), {{u":s", "short owner"}}),
                WithStreams(testing::FileEntry("empty stream", "x"), {{u":nothing", ""}}),
            }),
            ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(Stream("docs", "folder note"), "on the folder");
  EXPECT_EQ(Stream("docs/f.txt", "one"), "first stream");
  // The ":$DATA" type goes with the name as stored: Windows opens the same
  // stream under both names, Wine only under the stored one.
  EXPECT_EQ(Stream("docs/f.txt", KeptAsAttributes() ? "two" : "two:$DATA"), binary);
  EXPECT_EQ(Stream("docs/f.txt", "\xC3\xA9t\xC3\xA9"), "accent");
  EXPECT_EQ(Stream("docs/ro.txt", "r"), "on a read-only file");
  EXPECT_EQ(Stream("a", "s"), "short owner");
  EXPECT_EQ(Stream("empty stream", "nothing"), "");
  EXPECT_EQ(TestFolder::Contents(dest_ + "/docs/f.txt"), "main data");
  // Writing a stream keeps the owner's attributes and times.
  for (const char* owner : {"docs/f.txt", "docs/ro.txt", "a"}) {
    FindData found;
    ASSERT_TRUE(LookupFile((dest_ + "/" + owner).c_str(), nullptr, &found)) << owner;
    EXPECT_EQ(found.modified.year, 2021) << owner;
    EXPECT_EQ(found.modified.second, 31) << owner;
    EXPECT_EQ(found.modified.ticks, 1234567) << owner;
    EXPECT_EQ((found.attributes & platform::kAttributeReadOnly) != 0, std::string(owner) == "docs/ro.txt") << owner;
  }
  // Wine keeps the stream as a file "a:s" beside its owner, which
  // std::filesystem would take for the file s on drive a: and never remove
  // with the test folder.
  platform::NameDelete((dest_ + "/a:s").c_str(), nullptr);
}

// A stream name is outside input appended to a path: none but a plain name
// is used, and nothing is written anywhere but to the owner's own stream.
class HostileStreamNameTest : public NtfsDataTest, public ::testing::WithParamInterface<std::u16string> {};

TEST_P(HostileStreamNameTest, IsSkippedAndWritesNothing) {
  ASSERT_EQ(ExtractEntries({testing::FolderEntry("d"),
                            WithStreams(testing::FileEntry("d/f.txt", "owner"), {{GetParam(), "hostile"}})}),
            ExitCode::Warning);
  const char* shown = platform::WindowsNameRules() ? "d\\f.txt" : "d/f.txt";
  EXPECT_EQ(ErrorLines(),
            std::vector<std::string>{std::string("Skipping a stream of ") + shown + ": its name is not a plain stream name"});
  EXPECT_EQ(Tree(), (std::vector<std::string>{"a.vnk", "dest", "dest/d", "dest/d/f.txt"}));
  EXPECT_TRUE(UserAttributes("d/f.txt").empty());
  EXPECT_EQ(TestFolder::Contents(dest_ + "/d/f.txt"), "owner");
}

INSTANTIATE_TEST_SUITE_P(Names, HostileStreamNameTest,
                         ::testing::Values(u":..\\..\\x", u":..\\..\\..\\x", u"\\x", u"..", u":a\\b", u":a/b", u"x",
                                           u":a:b:c", std::u16string(6, u'\0'), u":x\u0007", u"::$DATA", u":"));

TEST_F(NtfsDataTest, DamagedStreamIsReportedAndLeavesNothing) {
  SKIP_WITHOUT_STREAMS();
  pack::FileBlockFields bad;
  bad.subData = pack::Utf16LeBytes(u":bad");
  Bytes damaged = testing::ServiceBlock("STM", BytesOf("damaged stream"), bad);
  damaged.back() ^= 1;
  pack::FileBlockFields good;
  good.subData = pack::Utf16LeBytes(u":good");
  testing::WriteBytes(archive_, testing::RawArchive({testing::StoredFileBlock("f.txt", "main"), damaged,
                                                     testing::ServiceBlock("STM", BytesOf("intact"), good),
                                                     testing::EndBlock()}));
  EXPECT_EQ(Extract(archive_), ExitCode::BadCrc);
  // On Windows the reader's own report has no built-in wording.
  if (KeptAsAttributes()) {
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"CRC failed in f.txt:bad"});
  }
  EXPECT_EQ(Stream("f.txt", "bad"), std::nullopt);
  EXPECT_EQ(Stream("f.txt", "good"), "intact");
  EXPECT_EQ(TestFolder::Contents(dest_ + "/f.txt"), "main");
}

TEST_F(NtfsDataTest, StreamAfterAnEncryptedFileIsReadWithItsPassword) {
  SKIP_WITHOUT_STREAMS();
  pack::ArchiveOptions options;
  options.encryption = pack::EncryptionOptions{"stream secret", 36, false};
  gFakeUi.passwordAnswers = {std::string("stream secret")};
  ASSERT_EQ(ExtractEntries({WithStreams(testing::FileEntry("e.txt", "encrypted"), {{u":hidden", "decrypted"}})},
                           options),
            ExitCode::Ok);
  EXPECT_EQ(Stream("e.txt", "hidden"), "decrypted");
}

TEST_F(NtfsDataTest, RefusedAttributesAreSaidOnce) {
  if (!KeptAsAttributes()) GTEST_SKIP() << "streams are NTFS streams on this system";
  // A file system that keeps no extended attributes.
  struct RefusingAttributes final : FileAccess {
    platform::AttributeWrite SetExtendedAttribute(const char*, const WideChar*, const char*, const void*,
                                                  size_t) override {
      return platform::AttributeWrite::Refused;
    }
  } refusing;
  UseFileAccess(refusing);
  ASSERT_EQ(ExtractEntries({WithStreams(testing::FileEntry("f.txt", "1"), {{u":a", "x"}, {u":b", "y"}}),
                            WithStreams(testing::FileEntry("g.txt", "2"), {{u":c", "z"}})}),
            ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{
                             "Extracting f.txt",
                             "The file system of f.txt keeps no extended attributes: named streams are not restored",
                             "Extracting g.txt"}));
}

// ---- Security descriptors ----

TEST_F(NtfsDataTest, SecurityDescriptorsAreSkippedWithOneNoticeWhereFilesHaveNone) {
  if (platform::KeepsSecurityDescriptors()) GTEST_SKIP() << "descriptors are applied on this system";
  pack::Entry first = testing::FileEntry("f.txt", "1");
  pack::AttachSecurityDescriptor(first, BytesOf("descriptor one"));
  pack::Entry second = testing::FileEntry("g.txt", "2");
  pack::AttachSecurityDescriptor(second, BytesOf("descriptor two"));
  ASSERT_EQ(ExtractEntries({first, second}), ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{
                             "Extracting f.txt",
                             "Security descriptors are not restored on this system: those in the archive are skipped",
                             "Extracting g.txt"}));
}

TEST(SecurityDescriptorCheck, EveryPartMustLieWithinTheBytesRead) {
  // Revision 1, self-relative with a DACL; owner SID (1 sub-authority) at 20,
  // DACL (an empty ACL) at 32.
  Bytes valid = {1, 0, 0x04, 0x80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,
                 1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0,
                 2, 0, 8, 0, 0, 0, 0, 0};
  EXPECT_TRUE(IsSelfRelativeDescriptor(valid.data(), valid.size()));
  struct Damage {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const Damage damages[] = {
      {"absolute, not self-relative", 3, 0x00},
      {"revision 2", 0, 2},
      {"owner beyond the end", 4, 40},
      {"owner SID with more sub-authorities than bytes", 21, 5},
      {"DACL size beyond the end", 34, 9},
      {"DACL size below its header", 34, 4},
  };
  for (const Damage& damage : damages) {
    Bytes bad = valid;
    bad[damage.at] = damage.value;
    EXPECT_FALSE(IsSelfRelativeDescriptor(bad.data(), bad.size())) << damage.what;
  }
  EXPECT_FALSE(IsSelfRelativeDescriptor(valid.data(), 39)) << "cut short";
  EXPECT_FALSE(IsSelfRelativeDescriptor(valid.data(), 19)) << "no whole header";
}

// ---- Test mode ----

TEST_F(NtfsDataTest, TestModeChecksStreamsAndDescriptorsAndWritesNothing) {
  pack::Entry intact = WithStreams(testing::FileEntry("f.txt", "1"), {{u":ok", "fine"}});
  pack::AttachSecurityDescriptor(intact, BytesOf("descriptor"));
  testing::WriteArchive(archive_, {intact});
  EXPECT_EQ(Extract(archive_, true), ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty());

  gFakeUi.Reset();
  pack::FileBlockFields stream;
  stream.subData = pack::Utf16LeBytes(u":bad");
  Bytes damagedStream = testing::ServiceBlock("STM", BytesOf("stream"), stream);
  damagedStream.back() ^= 1;
  Bytes damagedAcl = testing::ServiceBlock("ACL", BytesOf("descriptor"));
  damagedAcl.back() ^= 1;
  testing::WriteBytes(archive_, testing::RawArchive({testing::StoredFileBlock("f.txt", "1"), damagedStream,
                                                     testing::StoredFileBlock("g.txt", "2"), damagedAcl,
                                                     testing::EndBlock()}));
  EXPECT_EQ(Extract(archive_, true), ExitCode::BadCrc);
  EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"CRC failed in f.txt:bad", "CRC failed in g.txt (ACL)"}));
  EXPECT_TRUE(std::filesystem::is_empty(dest_));
}

#ifdef _WIN32
// ---- Windows: descriptors applied and read back ----

// A self-relative descriptor from its text form, owned by the running user
// (any account may give its files that owner) and that user's primary group.
Bytes Descriptor(const std::wstring& dacl) {
  HANDLE token;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  BYTE user[256], group[256];
  DWORD size;
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
  EXPECT_TRUE(GetTokenInformation(token, TokenPrimaryGroup, group, sizeof group, &size));
  CloseHandle(token);
  LPWSTR userText = nullptr, groupText = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &userText);
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_PRIMARY_GROUP*>(group)->PrimaryGroup, &groupText);
  const std::wstring text = std::wstring(L"O:") + userText + L"G:" + groupText + L"D:" + dacl;
  LocalFree(userText);
  LocalFree(groupText);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ULONG length = 0;
  EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor,
                                                                   &length));
  Bytes bytes(static_cast<uint8_t*>(descriptor), static_cast<uint8_t*>(descriptor) + length);
  LocalFree(descriptor);
  return bytes;
}

// The access that the DACL of `path` allows Everyone (S-1-1-0).
DWORD EveryoneAccess(const std::string& path) {
  BYTE buffer[4096];
  DWORD needed = 0;
  if (!GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, buffer, sizeof buffer, &needed)) return 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(buffer, &present, &dacl, &defaulted);
  if (!present || !dacl) return 0;
  PSID everyone = nullptr;
  ConvertStringSidToSidW(L"S-1-1-0", &everyone);
  DWORD access = 0;
  for (DWORD i = 0; i < dacl->AceCount; i++) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (GetAce(dacl, i, reinterpret_cast<void**>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        EqualSid(&ace->SidStart, everyone)) {
      access |= ace->Mask;
    }
  }
  LocalFree(everyone);
  return access;
}

// The system's security calls, passed on, with what was asked and answered.
struct RecordingSecurity final : FileAccess {
  std::vector<uint32_t> information;
  std::vector<bool> results;
  bool SetSecurity(const char* name, const WideChar* wideName, uint32_t parts, const void* descriptor) override {
    information.push_back(parts);
    results.push_back(FileAccess::SetSecurity(name, wideName, parts, descriptor));
    return results.back();
  }
};

// Whether this process has the security privilege enabled now, asked of the
// system rather than of our code.
bool SecurityPrivilegeEnabledNow() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  PRIVILEGE_SET privilege = {};
  privilege.PrivilegeCount = 1;
  privilege.Control = PRIVILEGE_SET_ALL_NECESSARY;
  BOOL enabled = FALSE;
  const bool asked = LookupPrivilegeValueA(nullptr, "SeSecurityPrivilege", &privilege.Privilege[0].Luid) &&
                     PrivilegeCheck(token, &privilege, &enabled);
  CloseHandle(token);
  return asked && enabled;
}

// Wine keeps a DACL as the file's Unix permissions and reads it back from
// them: the entry for Everyone is what both Windows and Wine show.
TEST_F(NtfsDataTest, DescriptorAndTwoStreamsAreApplied) {
  pack::Entry open = WithStreams(testing::FileEntry("open.txt", "for everyone"),
                                 {{u":one", "first"}, {u":two", "second"}});
  pack::AttachSecurityDescriptor(open, Descriptor(L"P(A;;FA;;;OW)(A;;FA;;;WD)"));
  pack::Entry closed = testing::FileEntry("closed.txt", "for the owner");
  pack::AttachSecurityDescriptor(closed, Descriptor(L"P(A;;FA;;;OW)(A;;FA;;;SY)"));
  ASSERT_EQ(ExtractEntries({open, closed}), ExitCode::Ok);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_TRUE(EveryoneAccess(dest_ + "/open.txt") & FILE_WRITE_DATA);
  EXPECT_FALSE(EveryoneAccess(dest_ + "/closed.txt") & FILE_READ_DATA);
  EXPECT_EQ(Stream("open.txt", "one"), "first");
  EXPECT_EQ(Stream("open.txt", "two"), "second");
  EXPECT_EQ(TestFolder::Contents(dest_ + "/open.txt"), "for everyone");
}

// A descriptor that passes our own checks (every part within the bytes read)
// and that the system refuses: its DACL counts one access entry more than it
// holds.
TEST_F(NtfsDataTest, DescriptorThatTheSystemRefusesIsAWarning) {
  RecordingSecurity recording;
  UseFileAccess(recording);
  pack::Entry entry = testing::FileEntry("f.txt", "kept");
  Bytes descriptor = Descriptor(L"P(A;;FA;;;WD)");
  const size_t dacl = descriptor[16] | descriptor[17] << 8 | descriptor[18] << 16 | descriptor[19] << 24;
  ASSERT_NE(dacl, 0u);
  ASSERT_LT(dacl + 8, descriptor.size());
  ASSERT_EQ(descriptor[dacl + 4], 1) << "one access entry";
  descriptor[dacl + 4] = 2;
  ASSERT_TRUE(IsSelfRelativeDescriptor(descriptor.data(), descriptor.size()));
  pack::AttachSecurityDescriptor(entry, descriptor);
  EXPECT_EQ(ExtractEntries({entry}), ExitCode::Warning);
  EXPECT_EQ(recording.results, std::vector<bool>{false}) << "the system call was made and failed";
  EXPECT_TRUE(ErrorLines().empty());  // text 996 has no built-in wording
  EXPECT_EQ(TestFolder::Contents(dest_ + "/f.txt"), "kept");
}

// With the security privilege enabled (an administrator's process on
// Windows; any process under Wine, whose token grants every privilege asked
// for) a descriptor's audit list is set together with its other parts
// (information 15); without it, owner, group and DACL alone (7). Wine takes
// the audit list and keeps none: read back through a handle opened for
// system security it is empty, so the request and the system's answer are
// what can be checked.
TEST_F(NtfsDataTest, AuditListIsSetWhenTheSecurityPrivilegeIsEnabled) {
  RecordingSecurity recording;
  UseFileAccess(recording);
  pack::Entry entry = testing::FileEntry("audited.txt", "audited");
  pack::AttachSecurityDescriptor(entry, Descriptor(L"P(A;;FA;;;OW)(A;;FA;;;WD)S:(AU;SA;FA;;;WD)"));
  ASSERT_EQ(ExtractEntries({entry}), ExitCode::Ok);
  const bool enabled = SecurityPrivilegeEnabledNow();
  EXPECT_EQ(SecurityPrivilegeEnabled(), enabled);
  EXPECT_EQ(recording.information, std::vector<uint32_t>{enabled ? 15u : 7u});
  EXPECT_EQ(recording.results, std::vector<bool>{true});
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_TRUE(EveryoneAccess(dest_ + "/audited.txt") & FILE_WRITE_DATA);
  EXPECT_EQ(TestFolder::Contents(dest_ + "/audited.txt"), "audited");
}

TEST_F(NtfsDataTest, StreamPathOf1026UnitsIsNotWritten) {
  // ".\f" and ":" with 1,022 more units: 1,026.
  const std::u16string longName = u":" + std::u16string(1022, u'n');
  ASSERT_EQ(ExtractEntries({WithStreams(testing::FileEntry("f", "x"), {{longName, "long"}})}), ExitCode::BadCrc);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(Tree(), (std::vector<std::string>{"a.vnk", "dest", "dest/f"}));
}
#endif

}  // namespace
}  // namespace vnk
