#include "archive/service_data.h"

#include <new>

#include "archive/archive_reader.h"
#include "archive/item_source.h"
#include "support/error_reporter.h"
#include "support/memory.h"
#include "support/message_log.h"
#include "support/run.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpacked_sink.h"

namespace vnk {

namespace {

// These texts have no built-in wording: nothing shows unless a replacement
// text supplies one.
constexpr unsigned kTextServiceHeaderCorrupt = 1135;
constexpr unsigned kTextServiceMethodUnknown = 1136;
constexpr unsigned kTextServiceDataCorrupt = 1137;

// The decoder object is over 100 KiB with its tables: on the heap, not on
// the stack of whatever thread reads the archive. False when the memory is
// not there.
bool DecodeCompressed(ItemSource& source, UnpackedSink& sink, const FileHeader& header) {
  void* memory = AllocateMemory(sizeof(LzDecoder));
  if (!memory) return false;
  LzDecoder* decoder = new (memory) LzDecoder();
  bool decoded = decoder->StartUp();
  if (decoded) {
    decoder->Decode(source, sink, header.unpackVersion, false, header.unpackedSize);
    decoded = !decoder->OutOfMemory();
  }
  decoder->~LzDecoder();
  FreeMemory(memory);
  return decoded;
}

}  // namespace

ServiceDataStatus ReadServiceData(ArchiveReader& reader, GrowBuffer<uint8_t>* data, OutputFile* file) {
  Run& run = reader.GetRun();
  const FileHeader& header = reader.serviceHeader;
  if (reader.computedHeaderCrc != header.prefix.headerCrc) {
    LogError(run, run.Text(kTextServiceHeaderCorrupt));
    run.SetExitCode(ExitCode::BadCrc);
    return ServiceDataStatus::HeaderCorrupt;
  }
  if (header.method < kMethodStored || header.method > kMethodBest || header.unpackVersion > kVersionPlainSha1) {
    LogError(run, run.Text(kTextServiceMethodUnknown));
    return ServiceDataStatus::UnknownMethod;
  }
  if (header.packedSize == 0 && !(header.Flags() & kFileContinuesInNext)) return ServiceDataStatus::Loaded;
  if ((header.Flags() & kFileEncrypted) && !run.password[0]) return ServiceDataStatus::NoPassword;

  ItemSource source(reader, header);
  source.ShowProgress(false);
  UnpackedSink sink(run);
  if (file) {
    sink.ToFile(*file);
  } else if (data) {
    // The array holds what the data really unpacks to, at most the size the
    // header claims: a header claiming more than its data holds leaves no
    // uninitialised tail, and a claim of gigabytes costs nothing until that
    // much data is there. Lengths stay below 2 GiB, so no caller's 32-bit
    // count turns negative.
    constexpr uint32_t kMostServiceData = 0x7FFFFFFE;
    sink.ToBuffer(*data, header.unpackedSize < kMostServiceData ? header.unpackedSize : kMostServiceData);
  }
  const bool copied = header.method == kMethodStored ? CopyStored(source, sink, header.unpackedSize)
                                                     : DecodeCompressed(source, sink, header);
  if (!copied) ReportMemoryError(run);
  if (run.Ended() || header.dataCrc != sink.Crc()) {
    if (!run.Ended()) {
      LogError(run, run.Text(kTextServiceDataCorrupt), ArchivedName{header.name});
      run.SetExitCode(ExitCode::BadCrc);
    }
    if (data) data->Shrink(0);
    return ServiceDataStatus::DataCorrupt;
  }
  return ServiceDataStatus::Loaded;
}

}  // namespace vnk
