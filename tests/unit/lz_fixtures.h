// Packed LZ streams made by hand or by the compressor, decoded by the real
// decoder over a real archive: each stream becomes the data of one file
// block, and one decoder reads the blocks in order, as a run does.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive_fixtures.h"
#include "pack/lz_bit_writer.h"
#include "pack/lz_block_coder.h"
#include "pack/lz_huffman.h"
#include "archive/item_source.h"
#include "support/fake_ui.h"
#include "support/file_access.h"
#include "support/run.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpacked_sink.h"

namespace vnk::testing {

struct LzItem {
  Bytes packed;
  uint64_t unpackedSize = 0;
  bool solid = false;       // continues the previous item's state
  uint32_t dataCrc = 0;     // only recorded in the header
};

// What the decoder wrote for one item: the bytes (never more than the
// unpacked size) and the CRC it kept.
struct DecodedItem {
  std::string output;
  uint32_t crc = 0;
};

inline std::vector<DecodedItem> DecodeItems(const std::vector<LzItem>& items, const TestFolder& folder) {
  std::vector<Bytes> blocks;
  for (size_t i = 0; i < items.size(); i++) {
    pack::FileBlockFields fields;
    fields.name = BytesOf("item" + std::to_string(i));
    fields.packedSize = items[i].packed.size();
    fields.unpackedSize = items[i].unpackedSize;
    fields.unpackVersion = 29;
    fields.method = 0x33;
    fields.dataCrc = items[i].dataCrc;
    if (items[i].solid) fields.flags |= kFileSolid;
    Bytes block = pack::BuildFileBlock(fields);
    pack::PutBytes(block, items[i].packed);
    blocks.push_back(block);
  }
  blocks.push_back(EndBlock());
  const std::string path = folder / "lz.vnk";
  WriteBytes(path, RawArchive(blocks));

  std::vector<DecodedItem> decoded;
  FakeUi frontEnd;
  FileAccess files;
  vnk::Run run(frontEnd, files);
  ArchiveReader reader(run);
  if (!reader.OpenReporting(path.c_str()) || !reader.ProbeArchive(false)) {
    ADD_FAILURE() << "cannot open " << path;
    return decoded;
  }
  LzDecoder decoder;
  EXPECT_TRUE(decoder.StartUp());
  for (const LzItem& item : items) {
    if (reader.ReadHeader() <= 0) break;
    std::string output(item.unpackedSize, '\0');
    ItemSource source(reader, reader.fileHeader);
    UnpackedSink sink(run);
    sink.ToMemory(reinterpret_cast<uint8_t*>(output.data()), static_cast<uint32_t>(output.size()));
    decoder.Decode(source, sink, 29, item.solid, static_cast<int64_t>(item.unpackedSize));
    output.resize(sink.BytesWritten() < output.size() ? sink.BytesWritten() : output.size());
    decoded.push_back({output, sink.Crc()});
    reader.SkipToNextBlock();
  }
  return decoded;
}

inline DecodedItem DecodeOne(const Bytes& packed, uint64_t unpackedSize, const TestFolder& folder) {
  std::vector<DecodedItem> decoded = DecodeItems({{packed, unpackedSize}}, folder);
  return decoded.empty() ? DecodedItem{} : decoded[0];
}

// A token stream as one block ending the item, with tables from its own
// statistics.
inline Bytes TokenStream(const std::vector<pack::LzToken>& tokens) {
  pack::LzBitWriter out;
  pack::LzCoderState state;
  pack::LzHeaderState header;
  pack::WriteBlock(out, tokens.data(), tokens.size(), pack::BlockEnd::ItemEnd, state, header);
  return out.Finish();
}

inline pack::LzToken Literal(uint8_t byte) { return {pack::TokenKind::Literal, 1, byte}; }
inline pack::LzToken Long(uint32_t length, uint32_t distance) {
  return {pack::TokenKind::Long, static_cast<uint16_t>(length), distance};
}
inline pack::LzToken Short(uint32_t distance) { return {pack::TokenKind::Short, 2, distance}; }
inline pack::LzToken Rep(uint32_t index, uint32_t length) {
  return {pack::TokenKind::Rep, static_cast<uint16_t>(length), index};
}

// A stream written symbol by symbol, for the cases the compressor never
// produces. The four main codes are those of the last lengths set.
class HandStream {
 public:
  // The first 20-entry table and the code-length symbols of a header, coded
  // as given: `fields` are the 4-bit fields (escapes included), `symbols`
  // pairs of (code-length symbol, extra bits value).
  void RawHeader(bool keep, const std::vector<uint8_t>& fields, const std::vector<uint8_t>& lengthsOfLengths,
                 const std::vector<std::pair<uint32_t, uint32_t>>& symbols) {
    out.AlignToByte();
    out.PutBits(0, 1);
    out.PutBits(keep ? 1 : 0, 1);
    for (uint8_t field : fields) out.PutBits(field, 4);
    const std::vector<uint32_t> codes = pack::CanonicalCodes(lengthsOfLengths.data(), 20);
    for (const auto& [symbol, extra] : symbols) {
      out.PutBits(codes[symbol], lengthsOfLengths[symbol]);
      if (symbol == 16 || symbol == 18) out.PutBits(extra, 3);
      if (symbol == 17 || symbol == 19) out.PutBits(extra, 7);
    }
  }
  // A header made by the writer for these 404 lengths.
  void Header(const std::vector<uint8_t>& lengths) {
    pack::WriteBlockHeader(out, lengths.data(), header_);
    UseLengths(lengths);
  }
  // The lengths the symbols below are coded with (a header sent them).
  void UseLengths(const std::vector<uint8_t>& lengths) {
    lengths_ = lengths;
  }
  void Main(uint32_t symbol) { Put(symbol); }
  void Dist(uint32_t slot) { Put(lz::kMainSymbols + slot); }
  void LowDist(uint32_t symbol) { Put(lz::kMainSymbols + lz::kDistSymbols + symbol); }
  void RepLen(uint32_t slot) { Put(lz::kMainSymbols + lz::kDistSymbols + lz::kLowDistSymbols + slot); }
  void Bits(uint32_t value, uint32_t count) { out.PutBits(value, count); }
  void EndItem() {
    Main(lz::kSymBlockEnd);
    Bits(0, 1);
    Bits(1, 1);
  }
  Bytes Finish() { return out.Finish(); }

  pack::LzBitWriter out;

 private:
  // Canonical codes of one table: the 404 lengths are four tables.
  void Put(uint32_t index) {
    uint32_t start = 0;
    for (uint32_t size : {lz::kMainSymbols, lz::kDistSymbols, lz::kLowDistSymbols, lz::kRepLenSymbols}) {
      if (index < start + size) {
        const std::vector<uint32_t> codes = pack::CanonicalCodes(lengths_.data() + start, size);
        out.PutBits(codes[index - start], lengths_[index]);
        return;
      }
      start += size;
    }
  }

  pack::LzHeaderState header_;
  std::vector<uint8_t> lengths_;
};

// 404 code lengths: `length` for the listed entries, 0 elsewhere.
inline std::vector<uint8_t> TableLengths(std::initializer_list<std::pair<uint32_t, uint8_t>> entries) {
  std::vector<uint8_t> lengths(lz::kTableLengths, 0);
  for (const auto& [index, length] : entries) lengths[index] = length;
  return lengths;
}

// What `tokens` decode to, worked out byte by byte without the decoder.
inline std::string ExpectedOutput(const std::vector<pack::LzToken>& tokens) {
  std::string out;
  pack::LzCoderState state;
  for (const pack::LzToken& token : tokens) {
    if (token.kind == pack::TokenKind::Literal) {
      out += static_cast<char>(token.value);
    } else {
      const uint32_t distance = token.kind == pack::TokenKind::Rep ? state.recentDists[token.value] : token.value;
      for (uint32_t i = 0; i < token.length; i++) out += out[out.size() - distance];
    }
    state.Apply(token);
  }
  return out;
}

}  // namespace vnk::testing
