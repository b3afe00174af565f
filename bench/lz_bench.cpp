// vnkbench: the LZ compressor and decoder measured against zlib, libdeflate
// and xz on the same data. Not a test: it prints one table per corpus.
//
//   vnkbench CORPUS...
//
// For each corpus: the packed size and compression speed of every level
// beside zlib level 9 and xz level 6, and of two levels with the filters
// chosen by content (on the binary corpus: the x86 filter), then the decode
// throughput (MB/s of
// output, best of several runs) of our decoder on our streams and of zlib's
// inflate and libdeflate on theirs, and the ratio ours / zlib in the same
// run. Times are processor time of the process. Our decoder reads through
// the real data path (an archive file, the item source's reads, 32 KiB refills)
// into memory, without the output CRC, as inflate and libdeflate run without
// their checksums.
#include <libdeflate.h>
#include <lzma.h>
#include <zlib.h>

#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "pack/block_writer.h"
#include "pack/filter_settings.h"
#include "pack/lz_compressor.h"
#include "archive/item_source.h"
#include "support/fake_ui.h"
#include "support/file_access.h"
#include "support/run.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpacked_sink.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr const char* kLevels[] = {"fastest", "fast", "normal", "good", "best"};
constexpr int kDecodeRuns = 5;

// Processor time of this process: on a shared machine it varies far less
// than the wall clock, and every measured step is single-threaded.
double ProcessSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

double Seconds(const std::function<void()>& work) {
  const double start = ProcessSeconds();
  work();
  return ProcessSeconds() - start;
}

double BestSeconds(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; i++) best = std::min(best, Seconds(work));
  return best;
}

double MegabytesPerSecond(size_t bytes, double seconds) { return bytes / 1e6 / seconds; }

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Raw deflate (no zlib header, no checksum) at `level`.
Bytes ZlibCompress(const Bytes& data, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, data.size()));
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = data.size();
  z.next_out = out.data();
  z.avail_out = out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bool ZlibInflate(const Bytes& packed, Bytes& out) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<uint8_t*>(packed.data());
  z.avail_in = packed.size();
  z.next_out = out.data();
  z.avail_out = out.size();
  const int result = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return result == Z_STREAM_END;
}

Bytes LibdeflateCompress(const Bytes& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

size_t XzSize(const Bytes& data) {
  Bytes out(lzma_stream_buffer_bound(data.size()));
  size_t written = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_NONE, nullptr, data.data(), data.size(), out.data(), &written, out.size());
  return written;
}

// Our stream as the one file of an archive, decoded by the real decoder.
class OurDecoder {
 public:
  OurDecoder(const Bytes& packed, size_t unpackedSize, const std::string& path) : path_(path) {
    vnk::pack::FileBlockFields fields;
    fields.name = {'d'};
    fields.packedSize = packed.size();
    fields.unpackedSize = unpackedSize;
    fields.unpackVersion = 29;
    fields.method = 0x33;
    Bytes archive = vnk::pack::BuildMarker();
    vnk::pack::PutBytes(archive, vnk::pack::BuildMainBlock({}));
    vnk::pack::PutBytes(archive, vnk::pack::BuildFileBlock(fields));
    vnk::pack::PutBytes(archive, packed);
    vnk::pack::PutBytes(archive, vnk::pack::BuildEndBlock({}));
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());
  }
  ~OurDecoder() { std::remove(path_.c_str()); }

  void Decode(Bytes& out) {
    vnk::testing::FakeUi frontEnd;
    vnk::FileAccess files;
    vnk::Run run(frontEnd, files);
    vnk::ArchiveReader reader(run);
    if (!reader.OpenReporting(path_.c_str()) || !reader.ProbeArchive(false) || reader.ReadHeader() <= 0) return;
    vnk::ItemSource source(reader, reader.fileHeader);
    source.ShowProgress(false);
    vnk::UnpackedSink sink(run);
    sink.ToMemory(out.data(), static_cast<uint32_t>(out.size()));
    sink.SkipCrc();
    vnk::LzDecoder decoder;
    if (!decoder.StartUp()) return;
    decoder.Decode(source, sink, 29, false, static_cast<int64_t>(out.size()));
  }

 private:
  std::string path_;
};

void Row(const char* name, double size, double ratio, double speed) {
  std::printf("| %-26s | %12.0f | %7.3f | %9.1f |\n", name, size, ratio, speed);
}

void BenchCorpus(const char* path) {
  const Bytes data = ReadFile(path);
  std::printf("\n### %s (%zu bytes)\n\n", path, data.size());
  std::printf("| %-26s | %12s | %7s | %9s |\n", "compressor", "packed size", "/ zlib9", "MB/s");
  std::printf("|%s|%s|%s|%s|\n", "----------------------------", "--------------", "---------", "-----------");

  Bytes zlib9;
  const double zlibSeconds = Seconds([&] { zlib9 = ZlibCompress(data, 9); });
  const double zlibSize = zlib9.size();
  Row("zlib -9", zlibSize, 1.0, MegabytesPerSecond(data.size(), zlibSeconds));
  size_t xz = 0;
  const double xzSeconds = Seconds([&] { xz = XzSize(data); });
  Row("xz -6", xz, xz / zlibSize, MegabytesPerSecond(data.size(), xzSeconds));

  // Levels 0-4 without filters, then normal and best with them.
  constexpr int kRuns = 7;
  constexpr int kFilteredBest = 6;
  Bytes ours[kRuns];
  bool stored[kRuns] = {};
  vnk::pack::FilterSettings autoFilters;
  autoFilters.mode = vnk::pack::FilterMode::Auto;
  for (int run = 0; run < kRuns; run++) {
    const int level = run < 5 ? run : 2 * (run - 4);
    const bool filtered = run >= 5;
    vnk::pack::LzCompressor compressor(*vnk::pack::FindLzLevel(kLevels[level]),
                                       filtered ? autoFilters : vnk::pack::FilterSettings());
    const double seconds =
        Seconds([&] { stored[run] = !compressor.PackItem(data.data(), data.size(), false, ours[run]); });
    const std::string name =
        std::string("vnk -m ") + kLevels[level] + (filtered ? " +filters" : "") + (stored[run] ? " (stored)" : "");
    const double size = stored[run] ? data.size() : ours[run].size();
    Row(name.c_str(), size, size / zlibSize, MegabytesPerSecond(data.size(), seconds));
  }

  std::printf("\n| %-26s | %9s | %10s |\n", "decoder", "MB/s", "/ inflate");
  std::printf("|%s|%s|%s|\n", "----------------------------", "-----------", "------------");
  Bytes out(data.size());
  const Bytes zlib6 = ZlibCompress(data, 6);
  const double inflate6 = BestSeconds(kDecodeRuns, [&] { ZlibInflate(zlib6, out); });
  const double inflate9 = BestSeconds(kDecodeRuns, [&] { ZlibInflate(zlib9, out); });
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const Bytes deflate6 = LibdeflateCompress(data, 6);
  const Bytes deflate12 = LibdeflateCompress(data, 12);
  const double libdeflate6 = BestSeconds(kDecodeRuns, [&] {
    libdeflate_deflate_decompress(d, deflate6.data(), deflate6.size(), out.data(), out.size(), nullptr);
  });
  const double libdeflate12 = BestSeconds(kDecodeRuns, [&] {
    libdeflate_deflate_decompress(d, deflate12.data(), deflate12.size(), out.data(), out.size(), nullptr);
  });
  libdeflate_free_decompressor(d);

  auto decodeRow = [&](const char* name, double seconds, double inflateSeconds) {
    std::printf("| %-26s | %9.1f | %10.2f |\n", name, MegabytesPerSecond(data.size(), seconds), inflateSeconds / seconds);
  };
  decodeRow("zlib inflate (-6)", inflate6, inflate6);
  decodeRow("zlib inflate (-9)", inflate9, inflate9);
  decodeRow("libdeflate (-6)", libdeflate6, inflate6);
  decodeRow("libdeflate (-12)", libdeflate12, inflate9);
  const struct {
    int run;
    const char* name;
    double inflateSeconds;
  } ourRows[] = {{2, "vnk (normal)", inflate6},
                 {4, "vnk (best)", inflate9},
                 {kFilteredBest, "vnk (best +filters)", inflate9}};
  for (const auto& row : ourRows) {
    const std::string name = row.name;
    if (stored[row.run]) {
      std::printf("| %-26s | %9s | %10s |\n", name.c_str(), "stored", "-");
      continue;
    }
    OurDecoder decoder(ours[row.run], data.size(), std::string(path) + ".vnkbench");
    const double seconds = BestSeconds(kDecodeRuns, [&] { decoder.Decode(out); });
    if (out != data) std::printf("| %-26s | DECODED OUTPUT DIFFERS |\n", name.c_str());
    decodeRow(name.c_str(), seconds, row.inflateSeconds);
  }
  std::printf("\nDecoder memory: %zu bytes (window %u + input buffer %d + decoder object %zu)\n",
              vnk::lz::kWindowSize + vnk::BitReader::kBufferSize + vnk::BitReader::kBufferTail +
                  sizeof(vnk::LzDecoder),
              vnk::lz::kWindowSize, vnk::BitReader::kBufferSize + vnk::BitReader::kBufferTail,
              sizeof(vnk::LzDecoder));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help")) {
    std::fputs("Usage: vnkbench CORPUS...\n"
                "Measures the LZ compressor and decoder against zlib, libdeflate and xz\n"
                "on each file given and prints a table per file (scripts/bench runs it).\n",
                argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (int i = 1; i < argc; i++) BenchCorpus(argv[i]);
  return 0;
}
