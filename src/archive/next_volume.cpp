// Moving from one volume of a multi-volume archive to the next, in the middle
// of an item's data or between blocks.
#include <cstring>

#include "archive/archive_reader.h"
#include "format/volume_names.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/text_encoding.h"
#include "vnk/front_end.h"
#include "support/run.h"

namespace vnk {

// Opens the next volume by the archive's naming scheme; when it is missing,
// the other scheme's name is tried once without asking, then the user is
// asked (and may type or browse to another name) until a file opens or the
// user cancels. `current` is the volume just closed.
bool ArchiveReader::OpenNextVolumeFile(const char* current) {
  char next[kNameBufferSize];
  CopyString(next, current, sizeof next);
  MakeNextVolumeName(next, !(mainHeader.prefix.blockFlags & kMainNewVolumeNames));
  bool triedOtherScheme = false;
  while (!OpenVolume(next, nullptr)) {
    if (!triedOtherScheme) {
      triedOtherScheme = true;
      char other[kNameBufferSize];
      CopyString(other, current, sizeof other);
      MakeNextVolumeName(other, true);
      if (OpenVolume(other, nullptr)) return true;
    }
    if (looksAhead || !run_.frontEnd.AskNextVolume(next)) return false;
  }
  return true;
}

VolumeSwitch ArchiveReader::SwitchVolume(const uint32_t* partCrc) {
  const uint8_t typeBefore = static_cast<uint8_t>(lastBlockType);
  const bool itemBefore = typeBefore == kFileBlock || typeBefore == kServiceBlock;
  FileHeader& header = typeBefore == kServiceBlock ? serviceHeader : fileHeader;
  const bool split = itemBefore && (header.Flags() & kFileContinuesInNext);
  if (partCrc && split && header.unpackVersion >= kVersionFolderFlags && header.dataCrc != 0xFFFFFFFFu &&
      header.dataCrc != ~*partCrc) {
    char shown[kNameBufferSize * 3];  // an OEM byte may take three UTF-8 bytes
    OemToAnsi(header.name, shown, sizeof shown);
    LogError(run_, run_.Text(kTextPackedCrcFailed), ArchivedName{shown});
  }

  VolumeSwitch found;
  char current[kNameBufferSize];
  WideChar currentWide[kNameBufferSize];
  CopyString(current, file_.Name(), sizeof current);
  CopyString(currentWide, file_.WideName() ? file_.WideName() : u"", kNameBufferSize);
  const int64_t position = Tell();
  Close();
  if (!OpenNextVolumeFile(current)) {
    if (!looksAhead) LogError(run_, run_.Text(kTextVolumeAbsent));
    // Back to where reading stopped, so the caller can go on with this volume.
    OpenVolume(current, currentWide[0] ? currentWide : nullptr);
    Seek(position, File::kBegin);
    return found;
  }
  volumesSwitched_++;
  if (!RequireArchive(true)) return found;
  LogInfo(run_, run_.Text(kTextExtractingFrom), NamePart(file_.Name()));

  // Only blocks read from the new volume count from here on.
  lastBlockType = 0;
  if (split) {
    FindBlock(typeBefore);
  } else {
    ReadHeader();
  }
  if (blockPrefix.blockType == kFileBlock) {
    MapHostAttributes();
    Seek(nextBlockPos - static_cast<int64_t>(fileHeader.packedSize64), File::kBegin);
  }
  if (run_.Ended()) return found;
  found.opened = true;
  if (typeBefore != kEndBlock) {
    found.continuesInNextVolume = header.Flags() & kFileContinuesInNext;
    found.packedSize = static_cast<int64_t>(header.packedSize64);
  }
  if (typeBefore == kFileBlock) fileContinues_ = found.continuesInNextVolume;
  return found;
}

namespace {

// Whether `target` is one of the volumes that follow `volume` by one naming
// scheme. The walk stops at the first volume that does not exist, and after
// a number of volumes no archive comes near.
bool IsFollowingVolume(const char* volume, bool oldScheme, const platform::FileIdentity& target) {
  constexpr int kMostVolumes = 10000;
  char current[kNameBufferSize];
  CopyString(current, volume, sizeof current);
  for (int i = 0; i < kMostVolumes; i++) {
    char next[kNameBufferSize];
    CopyString(next, current, sizeof next);
    MakeNextVolumeName(next, oldScheme);
    platform::FileIdentity identity;
    if (std::strcmp(next, current) == 0 || !platform::NameIdentityOf(next, nullptr, &identity)) return false;
    if (identity == target) return true;
    CopyString(current, next, sizeof current);
  }
  return false;
}

}  // namespace

bool ArchiveReader::IsArchiveFile(const char* firstVolume, const char* fileName, const WideChar* wideFileName) {
  platform::FileIdentity target;
  if (!platform::NameIdentityOf(fileName, wideFileName, &target)) return false;  // nothing there to lose
  platform::FileIdentity identity;
  if (IsOpen() && platform::FileIdentityOf(file_.Handle(), &identity) && identity == target) return true;
  if (platform::NameIdentityOf(firstVolume, nullptr, &identity) && identity == target) return true;
  // Later volumes, by the archive's scheme and by the old one that the
  // volume change tries too; a single-volume archive has none.
  const uint16_t flags = mainHeader.prefix.blockFlags;
  if (!(flags & kMainVolume)) return false;
  return IsFollowingVolume(firstVolume, !(flags & kMainNewVolumeNames), target) ||
         IsFollowingVolume(firstVolume, true, target);
}

bool FindFirstVolume(const char* name, char* first) {
  platform::FileIdentity target;
  if (!platform::NameIdentityOf(name, nullptr, &target)) return false;
  constexpr int kMostCandidates = 8;
  char candidates[kMostCandidates][1024];
  const int count = FirstVolumeCandidates(name, candidates, kMostCandidates);
  for (int i = 0; i < count; i++) {
    platform::FileIdentity identity;
    if (!platform::NameIdentityOf(candidates[i], nullptr, &identity)) continue;
    if (identity == target) continue;  // the named file itself
    if (IsFollowingVolume(candidates[i], false, target) || IsFollowingVolume(candidates[i], true, target)) {
      CopyString(first, candidates[i], kNameBufferSize);
      return true;
    }
  }
  return false;
}

}  // namespace vnk
