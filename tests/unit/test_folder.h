// A fresh folder under the system's temporary folder for one test, removed
// with everything in it afterwards. Paths use "/" (both backends accept it).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vnk::testing {

// Wine keeps no creation times and, run as root, lets read-only files be
// replaced; the tests of those Windows behaviours skip them there.
inline bool RunningUnderWine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

class TestFolder {
 public:
  TestFolder() {
    char base[1024];
    platform::GetTempFolder(base, sizeof base);
    static int counter = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vnk-h3-") + (info ? info->name() : "x") + "-" +
                       std::to_string(platform::TickCount()) + "-" + std::to_string(++counter);
    path_ = std::string(base) + "/" + name;
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code error;
    // Read-only entries must become writable before they can go on Windows.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  static bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
  }
  static std::string Contents(const std::string& path) {
    std::string result;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) result.append(buffer, n);
      std::fclose(file);
    }
    return result;
  }
  static void Write(const std::string& path, const std::string& data) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(data.data(), 1, data.size(), file);
      std::fclose(file);
    }
  }

 private:
  std::string path_;
};

}  // namespace vnk::testing
