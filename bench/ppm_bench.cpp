// vnkppmbench: PPM blocks beside bzip2 -9 (libbz2) and xz level 6 (liblzma)
// on the same file in one run: compressed size, and decompression throughput
// in MB/s of output (best of three, processor time of this process, so that
// other work on the machine counts as little as it can). PPM is packed by the
// writer's PPM encoder and decoded by the model with its range decoder, as
// the extractor does.
//   vnkppmbench FILE [ORDER MB]   (default: vnkpack --ppm's order and memory)
#include <bzlib.h>
#include <lzma.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pack/ppm_encoder.h"
#include "pack/ppm_method.h"
#include "unpack/ppm_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hands the PPM decoder bytes from a buffer it holds by reference, so that buffer must outlive it;
// once the buffer is used up, NextByte returns zero instead of failing.
class MemoryInput : public vnk::PpmByteInput {
 public:
  explicit MemoryInput(const Bytes& bytes) : bytes_(bytes) {}
  uint8_t NextByte() override { return position_ < bytes_.size() ? bytes_[position_++] : 0; }

 private:
  const Bytes& bytes_;
  size_t position_ = 0;
};

// Runs `run` three times and keeps the shortest std::clock interval, which is processor time of
// the whole process; for example, 10,000,000 bytes with a best time of 0.05 s gives 200 MB/s.
template <class F>
double BestMBps(size_t bytes, F run) {
  double best = 1e30;
  for (int i = 0; i < 3; i++) {
    const std::clock_t start = std::clock();
    run();
    best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return bytes / best / 1e6;
}

void Report(const char* name, size_t size, size_t packed, double mbps) {
  // Bits per byte is 8 × packed / size, so 250,000 packed bytes from 1,000,000 input bytes prints
  // 2.000.
  std::printf("%-22s %12zu %8.3f %10.1f\n", name, packed, 8.0 * packed / size, mbps);
}

}  // namespace

int main(int argc, char** argv) {
  // Help goes to stdout with exit 0 only when the single argument is --help or -h; a missing FILE
  // prints the same text to stderr and exits 2.
  const bool help = argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"));
  if (argc < 2 || help) {
    std::fputs("Usage: vnkppmbench FILE [ORDER MB]\n"
               "Packs FILE as one PPM block (the writer's default order and memory, or\n"
               "ORDER and MB) and beside bzip2 -9 and xz -6, and prints the packed sizes\n"
               "and decode speeds (scripts/bench runs it on the text corpus).\n",
               help ? stdout : stderr);
    return help ? 0 : 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vnkppmbench: cannot read %s\n", argv[1]);
    return 2;
  }
  const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const vnk::pack::PpmSettings defaults;
  // ORDER and MB are used only when both are given (argc > 3); a lone ORDER is ignored and the
  // defaults apply, and std::stoul throws on text that is not a number.
  const uint32_t order = argc > 3 ? static_cast<uint32_t>(std::stoul(argv[2])) : defaults.order;
  const uint32_t memory = argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : defaults.memoryMiB;
  std::printf("%s: %zu bytes\n%-22s %12s %8s %10s\n", argv[1], data.size(), "codec", "packed", "bits/B", "decode MB/s");

  Bytes ppm;
  vnk::pack::PpmEncoder encoder(ppm);
  // The decoder below is started with the same value 2 in its escape byte.
  encoder.StartBlock(order, memory, 2);
  for (uint8_t b : data) encoder.EncodeByte(b);
  encoder.FinishBlock();
  Bytes out(data.size());
  // Each timed run builds a fresh input and decoder, so their setup counts in the speed, and it
  // decodes exactly out.size() bytes.
  const double ppmSpeed = BestMBps(data.size(), [&] {
    MemoryInput input(ppm);
    vnk::PpmDecoder decoder;
    uint8_t escape = 2;
    decoder.StartBlock(input, escape);
    for (uint8_t& b : out) b = static_cast<uint8_t>(decoder.DecodeByte());
  });
  char name[32];
  std::snprintf(name, sizeof name, "ppm order %u, %u MiB", order, memory);
  Report(name, data.size(), ppm.size(), ppmSpeed);
  // Only the last timed run's output is compared, and before bzip2 and xz reuse `out`.
  if (out != data) std::printf("  ppm output differs!\n");

  // Leaves room for the input plus 1% plus 600 bytes, the worst-case growth libbz2 allows for.
  Bytes bz(data.size() + data.size() / 100 + 600);
  unsigned bzSize = static_cast<unsigned>(bz.size());
  // Compresses with block size 9 (900 KB), quiet, and the default work factor.
  BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(bz.data()), &bzSize,
                           const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                           static_cast<unsigned>(data.size()), 9, 0, 0);
  const double bzSpeed = BestMBps(data.size(), [&] {
    unsigned outSize = static_cast<unsigned>(out.size());
    BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &outSize, reinterpret_cast<char*>(bz.data()),
                               bzSize, 0, 0);
  });
  Report("bzip2 -9", data.size(), bzSize, bzSpeed);

  Bytes xz(lzma_stream_buffer_bound(data.size()));
  size_t xzSize = 0;
  // The stream carries a CRC32 check, so the timed decoding also verifies it.
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, data.data(), data.size(), xz.data(), &xzSize, xz.size());
  const double xzSpeed = BestMBps(data.size(), [&] {
    // A limit of UINT64_MAX places no cap on the decoder's memory.
    uint64_t limit = UINT64_MAX;
    size_t inPos = 0, outPos = 0;
    if (lzma_stream_buffer_decode(&limit, 0, nullptr, xz.data(), &inPos, xzSize, out.data(), &outPos, out.size()) !=
        LZMA_OK) {
      std::printf("  xz decoding failed\n");
    }
  });
  Report("xz -6", data.size(), xzSize, xzSpeed);
  // A size ratio below 1 means PPM packs smaller, and a speed ratio above 1 means PPM decodes
  // faster than bzip2.
  std::printf("ppm/bzip2: size %.3f, decode speed %.2f\n", double(ppm.size()) / bzSize, ppmSpeed / bzSpeed);
  return 0;
}
