/*
 * Carries out UnpackedSink's writes. ToBuffer switches the target to a growing buffer. Each
 * WriteUnpacked call sends the chunk to the current target, then adds it to the byte count and the
 * CRC. It then adds it to the run's output total, which is checked against the run's limit, and
 * finally polls for a cancel.
 */
#include "unpack/unpacked_sink.h"

#include <cstring>

#include "crypt/crc32.h"
#include "support/error_reporter.h"
#include "support/output_file.h"
#include "support/run.h"

namespace vnk {

void UnpackedSink::ToBuffer(GrowBuffer<uint8_t>& buffer, uint32_t limit) {
  target_ = Target::Buffer;
  buffer_ = &buffer;
  // Emptied so that the buffer holds only this item's output, with `limit` as the room left for
  // it.
  buffer_->Shrink(0);
  room_ = limit;
}

bool UnpackedSink::WriteUnpacked(const uint8_t* data, uint32_t count) {
  // Once the run has ended, nothing more is written or counted.
  if (run_.Ended()) return false;
  switch (target_) {
    case Target::File:
      if (!file_->Write(data, count)) return false;
      break;
    case Target::Block:
    case Target::Buffer:
      // A write that does not fit is dropped whole.
      if (count <= room_ && count > 0) {
        if (target_ == Target::Block) {
          std::memcpy(position_, data, count);
          position_ += count;
        } else if (!buffer_->Append(data, count)) {
          // A failed append is reported as a memory error and its result is returned; room, count
          // and CRC stay unchanged.
          return ReportMemoryError(run_);
        }
        room_ -= count;
      }
      break;
    case Target::Nowhere:
      break;
  }
  // The count and the CRC take every byte given, including a write dropped for lack of room or
  // sent nowhere.
  written_ += count;
  if (crcOn_) crc_ = Crc32Update(crc_, data, count);
  run_.outputCount += count;
  // A limit of 0 means no limit. Going past it marks a cancel as requested and ends the run as
  // cancelled.
  if (run_.outputLimit != 0 && run_.outputCount > run_.outputLimit) {
    run_.cancelState = kCancelRequested;
    return run_.End(ExitCode::Cancelled);
  }
  return run_.CheckUserBreak();
}

}  // namespace vnk
