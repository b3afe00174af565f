// Moving from one volume of a multi-volume archive to the next, in the middle
// of an item's data or between blocks.
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/volume_names.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/text_encoding.h"
#include "support/user_interface.h"

namespace vnk {

// Opens the next volume by the archive's naming scheme; when it is missing,
// the other scheme's name is tried once without asking, then the user is
// asked (and may type or browse to another name) until a file opens or the
// user cancels.
bool ArchiveReader::OpenNextVolumeFile() {
  char next[kNameBufferSize];
  CopyString(next, name, sizeof next);
  MakeNextVolumeName(next, !(mainHeader.prefix.blockFlags & kMainNewVolumeNames));
  bool triedOtherScheme = false;
  while (!Open(next)) {
    if (!triedOtherScheme) {
      triedOtherScheme = true;
      char other[kNameBufferSize];
      CopyString(other, name, sizeof other);
      MakeNextVolumeName(other, true);
      if (Open(other)) return true;
    }
    if (!AskNextVolume(next)) return false;
  }
  return true;
}

VolumeSwitch ArchiveReader::SwitchVolume(const uint32_t* partCrc) {
  const uint8_t typeBefore = static_cast<uint8_t>(lastBlockType);
  const bool itemBefore = typeBefore == kFileBlock || typeBefore == kServiceBlock;
  FileHeader& header = typeBefore == kServiceBlock ? serviceHeader : fileHeader;
  const bool split = itemBefore && (header.Flags() & kFileContinuesInNext);
  if (partCrc && split && header.unpackVersion >= 20 && header.dataCrc != 0xFFFFFFFFu &&
      header.dataCrc != ~*partCrc) {
    LogError(LoadMessageText(kTextPackedCrcFailed), OemToAnsiStatic(header.name));
  }

  VolumeSwitch found;
  const int64_t position = Tell();
  Close();
  if (!OpenNextVolumeFile()) {
    LogError(LoadMessageText(kTextVolumeAbsent));
    // Back to where reading stopped, so the caller can go on with this volume.
    Open(name, wideName[0] ? wideName : nullptr);
    Seek(position, kBegin);
    return found;
  }
  found.opened = true;
  RequireArchive(true);
  LogInfo(LoadMessageText(kTextExtractingFrom), NamePart(name));

  if (split) {
    FindBlock(typeBefore);
  } else {
    ReadHeader();
  }
  if (blockPrefix.blockType == kFileBlock) {
    MapHostAttributes();
    Seek(nextBlockPos - static_cast<int64_t>(fileHeader.packedSize64), kBegin);
  }
  if (typeBefore != kEndBlock) {
    found.continuesInNextVolume = header.Flags() & kFileContinuesInNext;
    found.packedSize = static_cast<int64_t>(header.packedSize64);
  }
  found.volumeSize = static_cast<uint64_t>(Length());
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
  if (IsOpen() && platform::FileIdentityOf(handle, &identity) && identity == target) return true;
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
