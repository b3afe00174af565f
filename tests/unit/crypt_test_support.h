// Helpers for the cipher and hash tests: hex text to bytes, and a fixture
// that runs a test once on the portable kernels and once on the hardware ones
// (skipped where the processor lacks them), so both paths meet the same
// known answers on every build, the i686 one under Wine included.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypt/crypt_kernels.h"

namespace vnk::testing {

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

inline std::string ToHex(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; i++) {
    hex.push_back(kDigits[data[i] >> 4]);
    hex.push_back(kDigits[data[i] & 15]);
  }
  return hex;
}

// A test of this fixture runs on each CryptPath; the accelerated run needs
// the instruction set that `Has()` names.
class CryptPathTest : public ::testing::TestWithParam<CryptPath> {
 protected:
  void SetUp() override {
    UseCryptPath(GetParam());
    if (GetParam() == CryptPath::Accelerated && !HardwareKernelAvailable()) {
      GTEST_SKIP() << "the processor lacks the instructions of this kernel";
    }
  }
  void TearDown() override { UseCryptPath(CryptPath::Accelerated); }
  virtual bool HardwareKernelAvailable() const = 0;
};

inline std::string CryptPathName(const ::testing::TestParamInfo<CryptPath>& info) {
  return info.param == CryptPath::Portable ? "Portable" : "Accelerated";
}

}  // namespace vnk::testing
