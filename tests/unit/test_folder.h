// A fresh folder under the system's temporary folder for one test, removed
// with everything in it afterwards. Paths use "/" (both backends accept it).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// Removes a folder with everything in it; read-only entries must become
// writable before they can go on Windows.
inline void RemoveTree(const std::string& path) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(path, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                 error);
  }
  std::filesystem::remove_all(path, error);
}

// One folder under the system's temporary folder holds every test folder of
// a run, and goes at the end of the run with whatever is left in it. A
// death-test child runs its test again in a new process up to the statement
// that ends it, and ends without running a destructor: it finds the run
// folder in the environment and makes its folders there, for the parent to
// remove.
class RunFolder {
 public:
  static const std::string& Path() {
    static RunFolder run;
    return run.path_;
  }

 private:
  static constexpr const char* kVariable = "VNK_TEST_RUN_FOLDER";

  RunFolder() {
    char inherited[1024];
    if (platform::GetEnvironmentValue(kVariable, inherited, sizeof inherited) && inherited[0]) {
      path_ = inherited;
      return;
    }
    char base[1024];
    platform::GetTempFolder(base, sizeof base);
    std::error_code error;
    for (int attempt = 0; attempt < 100; attempt++) {
      path_ = std::string(base) + "/vnk-tests-" + std::to_string(platform::TickCount()) + "-" +
              std::to_string(attempt);
      if (std::filesystem::create_directory(path_, error)) break;
    }
    platform::SetEnvironmentValue(kVariable, path_.c_str());
    owner_ = true;
  }
  ~RunFolder() {
    if (owner_) RemoveTree(path_);
  }

  std::string path_;
  bool owner_ = false;
};

class TestFolder {
 public:
  TestFolder() {
    static int counter = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests are named "Name/3": one folder, not a folder in a folder.
    std::string test = info ? info->name() : "x";
    for (char& c : test) {
      if (c == '/' || c == '\\') c = '_';
    }
    path_ = RunFolder::Path() + "/" + test + "-" + std::to_string(++counter);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() { RemoveTree(path_); }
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
  // The names in a folder, sorted.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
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
