// vnkcryptbench: AES-128 CBC decryption and the key derivation measured
// beside OpenSSL on the same bytes in the same run. Not a test: it prints
// one table.
//
//   vnkcryptbench [MEGABYTES]
//
// Times are the thread's CPU time, best of several runs.
//
// Decryption: MB/s of our Decrypt (in place, as the data path calls it) on
// each kernel path and of EVP AES-128-CBC decryption (no padding) over the
// same buffer, best of several runs, and the ratio ours / OpenSSL.
//
// Key derivation: milliseconds per derivation (the cache bypassed) for short
// and long passwords in both SHA-1 modes, beside OpenSSL's SHA-1 over the
// bytes a derivation hashes: once as one stream (the bare hashing cost), and
// once in the derivation's own pattern of two updates per round.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "crypt/aes_decryptor.h"
#include "crypt/crypt_kernels.h"
#include "crypt/key_derivation.h"

namespace {

using namespace vnk;
using Bytes = std::vector<uint8_t>;

constexpr int kRuns = 9;
constexpr uint32_t kDerivationRounds = 0x40000;

// CPU time of this thread: on a busy machine, time spent waiting for a core
// would otherwise count against whichever side happened to wait.
double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double BestSeconds(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; i++) {
    const double start = ThreadSeconds();
    work();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const uint8_t kIv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

double OurDecryptSeconds(Bytes& data) {
  return BestSeconds(kRuns, [&] {
    AesDecryptor decryptor;
    decryptor.SetKeyAndIv(kKey, kIv);
    decryptor.Decrypt(data.data(), static_cast<int32_t>(data.size()));
  });
}

double OpenSslDecryptSeconds(Bytes& data) {
  Bytes out(data.size() + 16);
  return BestSeconds(kRuns, [&] {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, kKey, kIv);
    EVP_CIPHER_CTX_set_padding(context, 0);
    int length = 0;
    EVP_DecryptUpdate(context, out.data(), &length, data.data(), static_cast<int>(data.size()));
    EVP_CIPHER_CTX_free(context);
  });
}

void BenchDecryption(size_t megabytes) {
  Bytes data(megabytes << 20);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  const double mb = static_cast<double>(data.size()) / 1e6;
  const double openssl = OpenSslDecryptSeconds(data);
  std::printf("AES-128-CBC decryption, %zu MiB, best of %d\n", megabytes, kRuns);
  std::printf("  %-28s %9.0f MB/s\n", "OpenSSL EVP", mb / openssl);
  for (CryptPath path : {CryptPath::Portable, CryptPath::Accelerated}) {
    const bool hardware = UseCryptPath(path) && CpuHasAesNi();
    if (path == CryptPath::Accelerated && !hardware) continue;
    const double ours = OurDecryptSeconds(data);
    std::printf("  %-28s %9.0f MB/s   %.2f of OpenSSL\n", hardware ? "ours, AES-NI" : "ours, tables", mb / ours,
                openssl / ours);
  }
  UseCryptPath(CryptPath::Accelerated);
}

// The bytes one derivation hashes: per round the password (UTF-16LE) and
// salt, then the round counter.
struct DerivationCase {
  const char* label;
  std::string password;  // ASCII: one UTF-16 unit per character
  bool salt;
  bool preserveInput;
};

Bytes DerivationInput(const DerivationCase& c) {
  Bytes input;
  for (char ch : c.password) {
    input.push_back(static_cast<uint8_t>(ch));
    input.push_back(0);
  }
  if (c.salt) input.insert(input.end(), 8, 0x5A);
  return input;
}

double OpenSslStreamSeconds(const Bytes& input) {
  Bytes stream;
  stream.reserve((input.size() + 3) * kDerivationRounds);
  for (uint32_t i = 0; i < kDerivationRounds; i++) {
    stream.insert(stream.end(), input.begin(), input.end());
    stream.push_back(static_cast<uint8_t>(i));
    stream.push_back(static_cast<uint8_t>(i >> 8));
    stream.push_back(static_cast<uint8_t>(i >> 16));
  }
  return BestSeconds(kRuns, [&] {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(stream.data(), stream.size(), digest, &size, EVP_sha1(), nullptr);
  });
}

double OpenSslPatternSeconds(const Bytes& input) {
  return BestSeconds(kRuns, [&] {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
    for (uint32_t i = 0; i < kDerivationRounds; i++) {
      EVP_DigestUpdate(context, input.data(), input.size());
      const uint8_t counter[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16)};
      EVP_DigestUpdate(context, counter, 3);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context, digest, &size);
    EVP_MD_CTX_free(context);
  });
}

void BenchDerivation() {
  const DerivationCase cases[] = {
      {"8 chars + salt", "password", true, true},
      {"8 chars + salt, old mode", "password", true, false},
      {"29 chars + salt", std::string(29, 'p'), true, true},
      {"29 chars + salt, old mode", std::string(29, 'p'), true, false},
      {"127 chars + salt", std::string(127, 'p'), true, true},
      {"127 chars + salt, old mode", std::string(127, 'p'), true, false},
  };
  std::printf("\nKey derivation (262,144 rounds), ms, best of %d\n", kRuns);
  std::printf("  %-28s %9s %9s %9s %9s %s\n", "case", "tables", "SHA-ext", "OpenSSL", "(pattern)",
              "ours / OpenSSL stream");
  for (const DerivationCase& c : cases) {
    const Bytes input = DerivationInput(c);
    const uint8_t salt[8] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    double ours[2] = {0, 0};
    for (CryptPath path : {CryptPath::Portable, CryptPath::Accelerated}) {
      UseCryptPath(path);
      if (path == CryptPath::Accelerated && !CpuHasShaExtensions()) continue;
      ours[path == CryptPath::Accelerated] = BestSeconds(kRuns, [&] {
        DerivedKey derived;
        DeriveKey(c.password.c_str(), c.salt ? salt : nullptr, c.preserveInput, derived);
      });
    }
    UseCryptPath(CryptPath::Accelerated);
    const double stream = OpenSslStreamSeconds(input);
    const double pattern = OpenSslPatternSeconds(input);
    const double best = ours[1] > 0 ? ours[1] : ours[0];
    std::printf("  %-28s %9.2f %9.2f %9.2f %9.2f %.2f\n", c.label, ours[0] * 1e3, ours[1] * 1e3, stream * 1e3,
                pattern * 1e3, best / stream);
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 64;
  if (argc > 1) {
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
      std::puts("Usage: vnkcryptbench [MEGABYTES]\nAES-128-CBC decryption and key derivation beside OpenSSL.");
      return 0;
    }
    megabytes = std::strtoul(argv[1], nullptr, 10);
    if (megabytes == 0) {
      std::fputs("vnkcryptbench: MEGABYTES must be a positive number\n", stderr);
      return 2;
    }
  }
  std::printf("CPU: AES-NI %s, SHA extensions %s\n\n", CpuHasAesNi() ? "yes" : "no",
              CpuHasShaExtensions() ? "yes" : "no");
  BenchDecryption(megabytes);
  BenchDerivation();
  return 0;
}
