// The layout of a filter record, shared by the decoder's filter queue and the
// writer's record writer so that the two cannot drift apart.
//
// A record is a first byte of flags and body length, then its body: the filter
// number, the block start, the block length, register values, global data and
// the program code, each present as the flags say.
#pragma once
#include <cstdint>

namespace vnk::filter_record {

// Flags in the first byte.
constexpr uint8_t kRecordNumber = 0x80;     // a filter number follows (else the last one)
constexpr uint8_t kRecordFarStart = 0x40;   // the block starts kFarStart bytes further
constexpr uint8_t kRecordLength = 0x20;     // a block length follows (else the last one of the number)
constexpr uint8_t kRecordRegisters = 0x10;  // start values of registers follow
constexpr uint8_t kRecordData = 0x08;       // data for the global area follows

constexpr uint32_t kFarStart = 258;
constexpr uint32_t kMaxCodeSize = 0x10000;
constexpr uint32_t kMaxDataSize = 0x10000;

}  // namespace vnk::filter_record
