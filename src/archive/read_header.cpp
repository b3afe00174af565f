// Reading one block header: the prefix, the fields of its type, the name
// encodings, the times, the header CRC and, with encrypted headers, the
// decryption of the header and its padding.
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/header_buffer.h"
#include "crypt/crc32.h"
#include "format/encoded_name.h"
#include "support/error_reporter.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

// The low 16 bits of the finished CRC-32, as headers store it.
uint16_t HeaderCheckValue(const HeaderBuffer& header, bool partial) {
  return static_cast<uint16_t>(~header.HeaderCrc(partial) & 0xFFFF);
}

// One time of the extended-time field: a DOS time (the modification time
// reuses modTimeDos), an optional extra second and up to three bytes of a
// 24-bit count of 100 ns, most significant bytes stored.
void ReadExtendedTime(HeaderBuffer& header, unsigned nibble, bool isModification, uint32_t modTimeDos,
                      TimeRecord* time) {
  uint32_t dos = isModification ? modTimeDos : header.GetUInt32();
  int32_t ticks = 0;
  const int count = nibble & 3;
  for (int j = 0; j < count; j++) ticks |= header.GetByte() << ((j + 3 - count) * 8);
  if (!time) return;
  time->FromDosTime(dos);
  // DOS seconds are even, so the extra second never carries into the minute.
  if (nibble & 4) time->second++;
  time->ticks = ticks;
}

void ReadTimes(HeaderBuffer& header, FileHeader& record) {
  record.modificationTime.FromDosTime(record.modTimeDos);
  record.creationTime.Clear();
  record.accessTime.Clear();
  if (!(record.Flags() & kFileExtendedTime)) return;
  const unsigned flags = header.GetUInt16();
  TimeRecord* times[4] = {&record.modificationTime, &record.creationTime, &record.accessTime, nullptr};
  for (int i = 0; i < 4; i++) {
    const unsigned nibble = (flags >> ((3 - i) * 4)) & 0xF;
    if (nibble & 8) ReadExtendedTime(header, nibble, i == 0, record.modTimeDos, times[i]);
  }
}

// The wide name of a file block with a Unicode name: UTF-8 when the field
// has no zero byte, else the OEM name followed by the encoded form. The
// narrow name is OEM in every case.
void ReadUnicodeName(const uint8_t* field, size_t fieldSize, FileHeader& record) {
  const size_t oemLength = strnlen(reinterpret_cast<const char*>(field), fieldSize);
  if (oemLength == record.nameSize) {
    Utf8ToWide(reinterpret_cast<const char*>(field), record.wideName, kNameBufferSize);
    char ansi[kNameBufferSize];
    if (!WideToAnsi(record.wideName, ansi, sizeof ansi)) ansi[0] = 0;
    AnsiToOem(ansi, record.name, sizeof record.name);
  } else {
    DecodeEncodedName(field, fieldSize, oemLength, record.wideName, kNameBufferSize);
  }
  if (!record.wideName[0]) record.prefix.blockFlags &= ~kFileUnicodeName;
}

}  // namespace

// False when the memory for the record's sub-data is not there.
bool ArchiveReader::ParseFileHeader(HeaderBuffer& header, FileHeader& record, bool isFileBlock) {
  record.prefix = blockPrefix;
  record.packedSize = header.GetUInt32();
  record.unpackedSize = header.GetUInt32();
  record.hostSystem = header.GetByte();
  record.unixMode = 0;
  record.dataCrc = header.GetUInt32();
  record.modTimeDos = header.GetUInt32();
  record.unpackVersion = header.GetByte();
  record.method = header.GetByte();
  record.nameSize = header.GetUInt16();
  record.attributes = header.GetUInt32();
  if (record.Flags() & kFileLargeSizes) {
    record.packedSizeHigh = header.GetUInt32();
    record.unpackedSizeHigh = header.GetUInt32();
  } else {
    record.packedSizeHigh = record.unpackedSizeHigh = 0;
    if (record.unpackedSize == 0xFFFFFFFFu) {  // the size is unknown
      record.unpackedSize = 0;
      record.unpackedSizeHigh = 0x7FFFFFFF;
    }
  }
  record.packedSize64 = (static_cast<uint64_t>(record.packedSizeHigh) << 32) | record.packedSize;
  record.unpackedSize64 = (static_cast<uint64_t>(record.unpackedSizeHigh) << 32) | record.unpackedSize;

  uint8_t field[kMaxNameFieldSize + 1];
  const int32_t fieldSize = record.nameSize < kMaxNameFieldSize ? record.nameSize : kMaxNameFieldSize;
  header.GetBytes(field, fieldSize);
  field[fieldSize] = 0;
  CopyString(record.name, reinterpret_cast<const char*>(field), sizeof record.name);
  record.wideName[0] = 0;

  if (!isFileBlock) {
    // The sub-data (a stream's name, for example) fills the header up to the
    // salt; it is cut to the bytes the header really has.
    int32_t subDataSize = blockPrefix.headerSize - record.nameSize - kFileFixedFieldsSize;
    if (record.Flags() & kFileSalt) subDataSize -= 8;
    if (subDataSize > header.Left()) subDataSize = header.Left();
    if (!record.subData.SetSize(subDataSize > 0 ? subDataSize : 0)) return false;
    if (subDataSize > 0) header.GetBytes(record.subData.Data(), subDataSize);
  } else {
    if (record.Flags() & kFileUnicodeName) ReadUnicodeName(field, fieldSize, record);
    if (record.unpackVersion < kVersionFolderFlags && (record.attributes & 0x10)) {
      record.prefix.blockFlags |= kFileDirectoryMask;
    }
    if (record.hostSystem >= kHostFirstUnknown) record.attributes = record.IsDirectory() ? 0x10 : 0x20;
    SlashesToBackslashes(record.name);
    for (WideChar* c = record.wideName; *c; c++) {
      if (*c == u'/') *c = u'\\';
    }
  }

  if (record.Flags() & kFileSalt) header.GetBytes(record.salt, sizeof record.salt);
  ReadTimes(header, record);
  return true;
}

void ArchiveReader::ReportCorruptHeader(const char* entryName) {
  LogError(run_, run_.Text(kTextFileHeaderCorrupt), ArchivedName{entryName});
  brokenHeader = true;
  run_.SetExitCode(ExitCode::BadCrc);
}

// A header that cannot be used. A decrypted one is not known to be right
// before its CRC has been checked, so whatever is wrong with it is reported as
// a failed decryption (most likely a wrong password) and the archive is
// closed: its later positions cannot be trusted either.
int32_t ArchiveReader::RejectHeader(bool decrypted) {
  if (!decrypted) {
    ReportCorruptHeader("???");
    return 0;
  }
  // The run's password is asked for once, so every later reader of this
  // archive (the extraction after the comment's reader, vnkx's extraction
  // after its check) fails the same way: the line is logged once, the code
  // stored each time.
  const uint32_t passwordCrc = Crc32(run_.password, std::strlen(run_.password));
  if (std::strcmp(run_.rejectedArchive, Name()) != 0 || run_.rejectedPasswordCrc != passwordCrc) {
    LogError(run_, run_.Text(kTextEncryptedCrcFailed), Name());
    CopyString(run_.rejectedArchive, Name(), sizeof run_.rejectedArchive);
    run_.rejectedPasswordCrc = passwordCrc;
  }
  Close();
  brokenHeader = true;
  run_.SetExitCode(ExitCode::BadCrc);
  return 0;
}

bool ArchiveReader::ReadEncryptionSalt() {
  if (Read(headerSalt_, sizeof headerSalt_) < static_cast<int32_t>(sizeof headerSalt_)) return false;
  if (!run_.password[0] && !AskPassword(run_, Name())) {
    Close();
    return run_.End(ExitCode::Cancelled);
  }
  headerDecryptor_.SetKey(run_.Keys(), run_.password, headerSalt_, DerivesKeysPlainly(mainHeader.encryptionVersion));
  return true;
}

int32_t ArchiveReader::ReadHeader() {
  if (run_.Ended() || !IsOpen()) return 0;
  currentBlockPos = Tell();
  HeaderBuffer header(*this);
  const bool decrypt = encryptedHeaders && currentBlockPos >= static_cast<int64_t>(sfxOffset) + kFirstEncryptedBlockOffset;
  if (decrypt) {
    if (!ReadEncryptionSalt()) return 0;
    header.SetDecryptor(&headerDecryptor_);
  }

  header.Fill(kBlockPrefixSize);
  if (header.Filled() < kBlockPrefixSize) {
    // No further block. A block that claimed data beyond the end of the file,
    // or a header cut off by it, means the archive was truncated.
    if (run_.Ended()) return 0;
    const int64_t length = Length();
    if (header.Filled() > 0 || currentBlockPos > length || nextBlockPos > length) {
      LogError(run_, run_.Text(kTextUnexpectedEndOfArchive));
      run_.SetExitCode(ExitCode::Warning);
      endedEarly_ = true;
    }
    return 0;
  }
  blockPrefix.headerCrc = header.GetUInt16();
  blockPrefix.blockType = header.GetByte();
  blockPrefix.blockFlags = header.GetUInt16();
  blockPrefix.headerSize = header.GetUInt16();
  if (blockPrefix.headerSize < kBlockPrefixSize) return RejectHeader(decrypt);

  // The old-style comment embedded in the main block is passed over whole:
  // only the first 13 bytes of the main block, and 6 bytes of the old comment
  // block's own header, are parsed.
  const uint8_t type = blockPrefix.blockType;
  const bool shortBlock = type == kOldCommentBlock || (type == kMainBlock && (blockPrefix.blockFlags & kMainOldComment));
  const int32_t rest = shortBlock ? 6 : blockPrefix.headerSize - kBlockPrefixSize;
  header.Fill(rest);
  if (header.Filled() < kBlockPrefixSize + rest) {
    if (run_.Ended()) return 0;
    if (decrypt) return RejectHeader(true);  // a random size, past the end
    LogError(run_, run_.Text(kTextUnexpectedEndOfArchive));
    run_.SetExitCode(ExitCode::Warning);
    endedEarly_ = true;
    return 0;
  }
  nextBlockPos = currentBlockPos + blockPrefix.headerSize;

  bool checkedByFields = false;
  switch (type) {
    case kMainBlock:
      mainHeader.prefix = blockPrefix;
      mainHeader.mainReserved1 = header.GetUInt16();
      mainHeader.mainReserved2 = header.GetUInt32();
      if (blockPrefix.blockFlags & kMainHasEncryptionVersion) mainHeader.encryptionVersion = header.GetByte();
      break;
    case kFileBlock:
    case kServiceBlock: {
      FileHeader& record = type == kFileBlock ? fileHeader : serviceHeader;
      if (!ParseFileHeader(header, record, type == kFileBlock)) {
        ReportMemoryError(run_);
        return 0;
      }
      // A header shorter than the fields its flags announce: not even the
      // name can be trusted.
      if (header.Overrun()) return RejectHeader(decrypt);
      nextBlockPos += record.packedSize64;
      // With extra bytes after the parsed fields, the stored CRC covers only
      // the parsed fields; the same value is kept for later checks of the
      // block's data.
      computedHeaderCrc = HeaderCheckValue(header, (record.Flags() & kFileExtraBytes) != 0);
      checkedByFields = true;
      // Under header encryption a mismatch is reported below as a failed
      // decryption (most likely a wrong password); the "name" is then random
      // bytes, not to be shown.
      if (computedHeaderCrc != blockPrefix.headerCrc && !decrypt) {
        if (type == kServiceBlock) AppendString(record.name, "- ???", sizeof record.name);
        brokenHeader = true;
        run_.SetExitCode(ExitCode::Warning);
        char shown[kNameBufferSize * 3];  // an OEM byte may take three UTF-8 bytes
        OemToAnsi(record.name, shown, sizeof shown);
        LogError(run_, run_.Text(kTextFileHeaderCorrupt), ArchivedName{shown});
      }
      break;
    }
    case kEndBlock:
      endHeader.prefix = blockPrefix;
      if (blockPrefix.blockFlags & kEndHasDataCrc) endHeader.archiveDataCrc = header.GetUInt32();
      if (blockPrefix.blockFlags & kEndHasVolumeNumber) endHeader.volumeNumber = header.GetUInt16();
      break;
    default:
      if (blockPrefix.blockFlags & kBlockHasData) nextBlockPos += header.GetUInt32();
      break;
  }
  if (run_.Ended()) return 0;
  if (header.Overrun()) return RejectHeader(decrypt);
  if (!checkedByFields) computedHeaderCrc = HeaderCheckValue(header, false);
  lastBlockType = type;
  if (type == kFileBlock) fileContinues_ = fileHeader.Flags() & kFileContinuesInNext;

  if (decrypt) {
    nextBlockPos += header.Spare() + static_cast<int64_t>(sizeof headerSalt_);
    if (blockPrefix.headerCrc != computedHeaderCrc && !IsExcusedEndBlockMismatch()) return RejectHeader(true);
  }
  if (nextBlockPos <= currentBlockPos) {
    ReportCorruptHeader("???");
    return 0;
  }
  return header.Filled();
}

// An end block written with zero padding may fail its CRC under header
// encryption; it is accepted when the 7 bytes before the current position
// are all zero.
bool ArchiveReader::IsExcusedEndBlockMismatch() {
  if (blockPrefix.blockType != kEndBlock || !(blockPrefix.blockFlags & kEndZeroPaddedCrc)) return false;
  SavedPosition saved(*this);
  Seek(-7, File::kCurrent);
  for (int i = 0; i < 7; i++) {
    if (ReadByte() != 0) return false;
  }
  return true;
}

}  // namespace vnk
