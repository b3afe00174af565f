// The fixture of the extraction tests: archives extracted into `dest` of a
// test folder the way the module does it, with the scripted front end.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "base/strings.h"
#include "engine_test.h"
#include "extract/extraction_driver.h"
#include "pack/name_encoding.h"
#include "platform/platform.h"
#include "support/file.h"
#include "support/run.h"
#include "test_folder.h"

namespace vnk::testing {

// Extracts archives into `dest` of a test folder the way the module does:
// the destination is the current folder and the settings name one archive.
class ExtractionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(platform::GetCurrentFolder(start_, sizeof start_));
    std::filesystem::create_directories(dest_);
  }
  void TearDown() override {
    platform::SetCurrentFolder(start_);
    EngineTest::TearDown();
  }

  // Extracts `archive` into the destination, or only tests it.
  ExitCode Extract(const std::string& archive, bool testOnly = false) {
    ExtractionSettings settings;
    SelectEverything(settings, archive);
    settings.testOnly = testOnly;
    return ExtractWith(settings);
  }
  // Extracts with symbolic links made only where they stay inside, as
  // vnkx --secure-links does.
  ExitCode ExtractSecureLinks(const std::string& archive) {
    ExtractionSettings settings;
    SelectEverything(settings, archive);
    settings.linksStayInside = true;
    return ExtractWith(settings);
  }
  // Extracts with `password` as the run's password, as vnkx -p gives it.
  ExitCode ExtractWithPassword(const std::string& archive, const char* password) {
    ExtractionSettings settings;
    SelectEverything(settings, archive);
    CopyString(run().password, password, sizeof run().password);
    return ExtractWith(settings);
  }

  ExitCode ExtractRaw(const std::vector<Bytes>& blocks) {
    const std::string path = folder_ / "raw.vnk";
    WriteBytes(path, RawArchive(blocks));
    return Extract(path);
  }

  // The contents of an extracted file, read through the engine's own file
  // object by its UTF-16 name: `name` is UTF-8 on every system. nullopt when
  // it cannot be opened.
  std::optional<std::string> ReadOutput(const std::string& name) const {
    std::u16string wide;
    pack::Utf8ToUtf16(dest_ + "/" + name, wide);
    FileAccess access;
    File file(access);
    if (!file.Open(nullptr, wide.c_str())) return std::nullopt;
    std::string data;
    char buffer[4096];
    for (int32_t read; (read = file.Read(buffer, sizeof buffer)) > 0;) data.append(buffer, read);
    return data;
  }
  std::string Output(const std::string& name) const { return ReadOutput(name).value_or(""); }
  bool Exists(const std::string& name) const { return TestFolder::Exists(dest_ + "/" + name); }

  TestFolder folder_;
  std::string dest_ = folder_ / "dest";
  char start_[1024];

 private:
  static void SelectEverything(ExtractionSettings& settings, const std::string& archive) {
    ASSERT_TRUE(settings.fileMasks.Add("*"));
    ASSERT_TRUE(settings.archiveNames.Add(archive.c_str()));
  }
  ExitCode ExtractWith(ExtractionSettings& settings) {
    platform::SetCurrentFolder(dest_.c_str());
    Extractor extractor(run());
    const ExitCode result = extractor.ExtractAll(settings);
    platform::SetCurrentFolder(start_);
    return result;
  }
};

}  // namespace vnk::testing
