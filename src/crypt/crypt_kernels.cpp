// The one place that chooses between the portable and the hardware kernels.
#include "crypt/crypt_kernels.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define VNK_X86 1
#endif

namespace vnk {

namespace {

struct CpuFeatures {
  bool aesNi = false;
  bool shaExtensions = false;
  bool carrylessMultiply = false;
  bool bmi2 = false;
};

CpuFeatures DetectCpuFeatures() {
  CpuFeatures features;
#if VNK_X86
  unsigned eax, ebx, ecx, edx;
  // __get_cpuid also checks that CPUID exists at all (an i486 lacks it).
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  const bool sse2 = edx & bit_SSE2;
  const bool ssse3 = ecx & bit_SSSE3;
  const bool sse41 = ecx & bit_SSE4_1;
  features.aesNi = sse2 && (ecx & bit_AES);
  features.carrylessMultiply = sse41 && (ecx & bit_PCLMUL);
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    features.shaExtensions = ssse3 && sse41 && (ebx & bit_SHA);
    features.bmi2 = ebx & bit_BMI2;
  }
#endif
  return features;
}

// Process-wide and read-only once set, on first use: the processor is the
// process's. The one selection point of the kernels (see CryptKernels).
CpuFeatures gFeatures;
bool gFeaturesDetected = false;

const CpuFeatures& Features() {
  if (!gFeaturesDetected) {
    gFeatures = DetectCpuFeatures();
    gFeaturesDetected = true;
  }
  return gFeatures;
}

CryptKernelSet SelectKernels(CryptPath path) {
  CryptKernelSet set = {AesCbcDecryptPortable, Sha1CompressPortable};
#if VNK_X86
  if (path == CryptPath::Accelerated) {
    if (Features().aesNi) set.aesCbcDecrypt = AesCbcDecryptAesNi;
    if (Features().shaExtensions) set.sha1Compress = Sha1CompressShaExtensions;
  }
#endif
  return set;
}

// Chosen once, on first use (or by UseCryptPath), read-only after.
CryptKernelSet gKernels;
bool gKernelsChosen = false;

}  // namespace

bool CpuHasAesNi() { return Features().aesNi; }

bool CpuHasShaExtensions() { return Features().shaExtensions; }

bool CpuHasCarrylessMultiply() { return Features().carrylessMultiply; }

bool CpuHasBmi2() { return Features().bmi2; }

const CryptKernelSet& CryptKernels() {
  if (!gKernelsChosen) UseCryptPath(CryptPath::Accelerated);
  return gKernels;
}

bool UseCryptPath(CryptPath path) {
  gKernels = SelectKernels(path);
  gKernelsChosen = true;
  return gKernels.aesCbcDecrypt != AesCbcDecryptPortable || gKernels.sha1Compress != Sha1CompressPortable;
}

}  // namespace vnk
