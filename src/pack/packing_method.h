// How the writer turns an entry's bytes into packed bytes. Each method says
// what the header records for it (the unpack version the reader needs and the
// method byte); the archive writer only lays the packed bytes out. Methods
// that keep state across entries (solid archives) are told when an entry
// continues the previous one.
//
// A method never holds an entry whole: it reads the entry's bytes in pieces
// from a source and hands its packed bytes out in pieces to a sink, keeping
// no more than a fixed buffer, its window and its tables. Memory does not
// grow with the entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pack/block_writer.h"
#include "pack/filter_settings.h"

namespace vnk::pack {

// Reads `size` bytes of an entry's data at `offset` into `buffer`; false
// when the read fails (the reader keeps its own message). A method may read
// the same bytes more than once.
using DataReader = std::function<bool(uint64_t offset, uint8_t* buffer, size_t size)>;

// An entry's bytes, for a method to read.
struct EntrySource {
  uint64_t size;
  const DataReader& read;
};

// Where a method puts its packed bytes, in order.
class PackedSink {
 public:
  virtual ~PackedSink() = default;
  // False when the bytes cannot be kept (the sink keeps its own message).
  virtual bool Write(const uint8_t* data, size_t size) = 0;
  // Bytes written so far.
  virtual uint64_t Size() const = 0;
};

// What the header records for a packed entry.
struct PackedForm {
  uint8_t unpackVersion = kStoredUnpackVersion;
  uint8_t method = kMethodStored;
  bool Stored() const { return method == kMethodStored; }
};

// An entry packed in memory (tests, fuzz targets, small data).
struct PackedData {
  Bytes bytes;
  uint8_t unpackVersion = kStoredUnpackVersion;
  uint8_t method = kMethodStored;
};

class PackingMethod {
 public:
  virtual ~PackingMethod() = default;
  // Packs the entry's bytes into `sink` and says in `form` how they are
  // packed. A stored form means the entry is to be stored as it is (the
  // method stores it, or packing would not make it smaller): what the method
  // wrote to `sink` is then of no use and the writer drops it; the method's
  // state is as if it had never seen the entry. False when the source or the
  // sink failed.
  // `continuesSolid`: the entry is packed on from the state the previous
  // entry left (a solid archive, every file after the first).
  virtual bool Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) = 0;

  // The same for bytes in memory, with the stored bytes themselves when the
  // form is stored.
  PackedData Pack(const uint8_t* data, size_t size, bool continuesSolid);
};

// Method 0x30: the bytes as they are.
class StoredMethod : public PackingMethod {
 public:
  using PackingMethod::Pack;
  bool Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) override;
};

// A sink that keeps everything in memory.
class MemoryPackedSink : public PackedSink {
 public:
  bool Write(const uint8_t* data, size_t size) override;
  uint64_t Size() const override { return bytes.size(); }
  Bytes bytes;
};

// A reader over bytes in memory.
DataReader MemoryReader(const uint8_t* data, size_t size);

class TaskPool;

// The method named on the command line ("store", an LZ level from "fastest"
// to "best", "ppm", "ppm=ORDER" or "ppm=ORDER:MB", or "auto"), or null for an
// unknown name. `filters` apply to the LZ levels; the others choose their own.
// `pool`, when given, lends its threads to the method (it must outlive it).
std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name);
std::unique_ptr<PackingMethod> MakePackingMethod(const std::string& name, const FilterSettings& filters,
                                                 TaskPool* pool = nullptr);
// Whether `name` names a method, without making it: the methods hold their
// models' memory (tens of MiB for the best LZ level) from the start.
bool IsPackingMethod(const std::string& name);
// Whether `name` is one of the LZ levels, which take filter settings.
bool IsLzMethod(const std::string& name);

}  // namespace vnk::pack
