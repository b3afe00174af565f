// The inner loops of AES decryption and SHA-1, each in a portable form and in
// a form for the processor's own instructions (AES-NI; the SHA extensions).
// One selection point picks the fastest pair that the processor supports, by
// CPUID, the first time a kernel is needed; every caller goes through
// CryptKernels(). Both forms give identical results bit for bit; the tests and
// the benchmark switch between them to prove it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

// AES-128 round keys for decryption by the equivalent inverse cipher: 11 keys
// of 16 bytes, in the order they are applied (the last encryption round key
// first; keys 1 to 9 with InvMixColumns applied). The same bytes serve the
// table code and AESDEC.
constexpr size_t kAesRoundKeyBytes = 11 * 16;

// CBC decryption of `blocks` whole 16-byte blocks in place; `chain` holds the
// previous ciphertext block (the initial vector at first) and is updated.
using AesCbcDecryptKernel = void (*)(const uint8_t* roundKeys, uint8_t* chain, uint8_t* data, size_t blocks);

// SHA-1 compression of `blocks` consecutive 64-byte blocks into `state`. With
// `overwrite` every block is left holding the last 16 words of its message
// schedule, W[64..79], each stored least significant byte first: what the
// key derivation of old archives depends on (see sha1.h).
using Sha1CompressKernel = void (*)(uint32_t* state, uint8_t* blocks, size_t count, bool overwrite);

struct CryptKernelSet {
  AesCbcDecryptKernel aesCbcDecrypt;
  Sha1CompressKernel sha1Compress;
};

enum class CryptPath {
  Portable,     // table-driven AES, plain SHA-1
  Accelerated,  // each kernel the processor supports in hardware, else portable
};

// The kernels in use; chosen on first use (the accelerated path when the
// processor has either instruction set).
const CryptKernelSet& CryptKernels();

// Switches to a path (tests and the benchmark). Accelerated falls back per
// kernel to the portable one. Returns whether any hardware kernel is in use.
bool UseCryptPath(CryptPath path);

// What the processor offers, asked once by CPUID.
bool CpuHasAesNi();
bool CpuHasShaExtensions();
// Carry-less multiplication (PCLMULQDQ with SSE4.1): the fast CRC-32.
bool CpuHasCarrylessMultiply();
// Shifts by a register amount without touching the flags (BMI2): the LZ
// decoder's bit buffer, asked here so that CPUID stays in one place.
bool CpuHasBmi2();

// The kernels themselves.
void AesCbcDecryptPortable(const uint8_t* roundKeys, uint8_t* chain, uint8_t* data, size_t blocks);
void AesCbcDecryptAesNi(const uint8_t* roundKeys, uint8_t* chain, uint8_t* data, size_t blocks);
void Sha1CompressPortable(uint32_t* state, uint8_t* blocks, size_t count, bool overwrite);
void Sha1CompressShaExtensions(uint32_t* state, uint8_t* blocks, size_t count, bool overwrite);

}  // namespace vnk

// The hardware kernels are compiled for their instruction sets function by
// function, so the rest of the program stays baseline i686 / x86-64. On i686
// the stack may arrive aligned to 4 bytes only (a window procedure called by
// the system), so those functions realign it for their 16-byte spills.
#if defined(__i386__)
#define VNK_SIMD_FUNCTION(isa) __attribute__((target(isa), force_align_arg_pointer))
#else
#define VNK_SIMD_FUNCTION(isa) __attribute__((target(isa)))
#endif
