#include "pack/filter_record_writer.h"

#include <cstddef>

#include "pack/filter_program_bytes.h"
#include "pack/lz_bit_writer.h"
#include "format/filter_record_format.h"
#include "unpack/filter_vm.h"

namespace vnk::pack {

namespace {

using namespace filter_record;

// The variable-length number of records: 2 bits choose 4, 8, 16 or 32 bits.
// (The reader's fifth form, a negative 8-bit value, is never needed here.)
void PutNumber(LzBitWriter& out, uint32_t value) {
  if (value < 0x10) {
    out.PutBits(0, 2);
    out.PutBits(value, 4);
  } else if (value < 0x100) {
    out.PutBits(1, 2);
    out.PutBits(value, 8);
  } else if (value < 0x10000) {
    out.PutBits(2, 2);
    out.PutBits(value, 16);
  } else {
    out.PutBits(3, 2);
    out.PutBits(value, 32);
  }
}

// The first byte's low 3 bits give the body length: 1 to 6 directly, then a
// byte for 7 to 262, then two bytes.
std::vector<uint8_t> Frame(uint8_t flags, const std::vector<uint8_t>& body) {
  const size_t length = body.size();
  std::vector<uint8_t> record;
  if (length <= 6) {
    record.push_back(static_cast<uint8_t>(flags | (length - 1)));
  } else if (length <= 262) {
    record.push_back(static_cast<uint8_t>(flags | 6));
    record.push_back(static_cast<uint8_t>(length - 7));
  } else {
    record.push_back(static_cast<uint8_t>(flags | 7));
    record.push_back(static_cast<uint8_t>(length >> 8));
    record.push_back(static_cast<uint8_t>(length));
  }
  record.insert(record.end(), body.begin(), body.end());
  return record;
}

}  // namespace

uint32_t FilterRecordWriter::NumberOf(StandardFilter type) const {
  uint32_t number = 0;
  while (number < table_.size() && table_[number] != type) number++;
  return number;  // the table's size for a new one
}

std::vector<uint8_t> FilterRecordWriter::Record(const FilterUse& use, uint32_t startOffset) {
  const uint32_t number = NumberOf(use.type);
  const bool isNew = number == table_.size();
  if (isNew) {
    table_.push_back(use.type);
    savedLengths_.push_back(0);
  }

  uint8_t flags = 0;
  LzBitWriter body;
  if (number != defaultFilter_) {
    flags |= kRecordNumber;
    PutNumber(body, number + 1);  // 0 would clear the table
  }
  defaultFilter_ = number;
  if (startOffset >= kFarStart) {
    flags |= kRecordFarStart;
    startOffset -= kFarStart;
  }
  PutNumber(body, startOffset);
  if (use.blockLength != savedLengths_[number]) {
    flags |= kRecordLength;
    PutNumber(body, use.blockLength);
    savedLengths_[number] = use.blockLength;
  }
  // Registers 2 to 6 keep their start values (register 6 is set by the run).
  const uint32_t mask = (use.reg0 != 0 ? 1u : 0u) | (use.reg1 != 0 ? 2u : 0u);
  if (mask) {
    flags |= kRecordRegisters;
    body.PutBits(mask, 7);
    if (mask & 1) PutNumber(body, use.reg0);
    if (mask & 2) PutNumber(body, use.reg1);
  }
  if (isNew) {
    const std::vector<uint8_t>& code = StandardFilterCode(use.type);
    PutNumber(body, static_cast<uint32_t>(code.size()));
    for (uint8_t byte : code) body.PutBits(byte, 8);
  }
  return Frame(flags, body.Finish());
}

}  // namespace vnk::pack
