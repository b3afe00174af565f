// NTFS data after a file, by the system's way of keeping it:
//
// - Windows of the NT family: the security descriptor goes to
//   SetFileSecurity as it is stored, with the system ACL only when the
//   security privilege could be enabled; each stream is written as the
//   file's named stream (named_streams.cpp).
// - Linux: streams become extended attributes "user.NAME" of the file;
//   security descriptors have no place there and are skipped, with one notice
//   per run. Damaged data is reported as a CRC failure of "file:NAME".
// - Windows 9x keeps neither; both blocks are passed over without a word.
//
// In test mode (vnkx -t) the data of every "ACL" and "STM" block is decoded
// and its CRC checked, as the files' is, and nothing is written.
#include "extract/ntfs_data.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "archive/service_data.h"
#include "extract/extraction_driver.h"
#include "extract/ntfs_blocks.h"
#include "extract/security_descriptor.h"
#include "platform/platform.h"
#include "support/file_access.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {

namespace {

// This text has no built-in wording: a failed SetFileSecurity logs nothing
// unless a replacement text supplies one.
constexpr unsigned kTextSecurityNotSet = 996;

void CheckServiceData(ArchiveReader& reader, const char* name) {
  char shown[kNameBufferSize];
  ShownServiceName(reader, name, shown);
  LoadReportingCrc(reader, nullptr, shown);
}

}  // namespace

bool SecurityPrivilegeEnabled() {
  // Process-wide by nature: the token's privileges are the process's, and
  // asking twice would change nothing.
  static const bool enabled = platform::EnableSecurityPrivileges();
  return enabled;
}

void RestoreServiceData(ExtractionSettings& settings, ArchiveReader& reader, const char* name,
                        const WideChar* wideName) {
  const char* service = reader.serviceHeader.name;
  const bool isAcl = std::strcmp(service, kServiceAcl) == 0;
  const bool isStream = std::strcmp(service, kServiceStream) == 0;
  if (settings.testOnly) {
    if (isAcl || isStream) CheckServiceData(reader, name);
    return;
  }
  if (isAcl && settings.restoreSecurity) RestoreAcl(settings, reader, name, wideName);
  if (isStream) RestoreStream(settings, reader, name, wideName);
}

void RestoreAcl(ExtractionSettings& settings, ArchiveReader& reader, const char* name, const WideChar* wideName) {
  Run& run = reader.GetRun();
  if (!platform::IsNtPlatform()) return;
  if (!platform::KeepsSecurityDescriptors()) {
    if (!settings.securitySkipNoticed) LogInfo(run, run.Text(kTextSecurityNotKept));
    settings.securitySkipNoticed = true;
    return;
  }
  // A size no descriptor can have is refused before anything is allocated.
  const bool possible = reader.serviceHeader.unpackedSize <= kMaxSecurityDescriptorSize;
  GrowBuffer<uint8_t> descriptor;
  if (possible && !LoadServiceData(reader, &descriptor, nullptr)) return;
  const uint32_t information = kOwnerGroupDaclInformation | (SecurityPrivilegeEnabled() ? kSaclInformation : 0);
  if (!possible || !IsSelfRelativeDescriptor(descriptor.Data(), descriptor.Size()) ||
      !run.files.SetSecurity(name, wideName, information, descriptor.Data())) {
    LogError(run, run.Text(kTextSecurityNotSet), ArchivedName{name});
    run.SetExitCode(ExitCode::Warning);
  }
}

}  // namespace vnk
