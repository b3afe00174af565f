// The data of a service block (the archive comment, a security descriptor,
// a named stream): decoded by a decoder made for it, so that reading it
// leaves the extraction's own decoder, and its solid state, untouched.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"

namespace vnk {

class ArchiveReader;
class OutputFile;

// What ReadServiceData found: the data read, or why not. A damaged header
// or damaged data has stored BadCrc.
enum class ServiceDataStatus { Loaded, HeaderCorrupt, UnknownMethod, NoPassword, DataCorrupt };

// Reads the data of the service block just read by `reader` into `data`, or
// into `file` when one is given; with neither, the data is decoded and
// checked but kept nowhere. Encrypted data is read with the run's password.
// A terminating error on the way ends the run (DataCorrupt is returned).
ServiceDataStatus ReadServiceData(ArchiveReader& reader, GrowBuffer<uint8_t>* data, OutputFile* file);

// The same, true when the data was read and its CRC matched.
inline bool LoadServiceData(ArchiveReader& reader, GrowBuffer<uint8_t>* data, OutputFile* file) {
  return ReadServiceData(reader, data, file) == ServiceDataStatus::Loaded;
}

}  // namespace vnk
