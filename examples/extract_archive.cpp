// Extracts a VNK archive or self-extractor through the engine's public
// interface, asking nothing:
//
//   extract_archive ARCHIVE FOLDER [PASSWORD]
//
// Every line the engine logs goes to standard error; the exit code is the
// engine's result (0 when everything was extracted).
#include <cstdio>
#include <cstring>

#include <vnk/archive.h>

namespace {

// A front end for a program that runs unattended: it logs, and answers every
// question with "no".
class QuietFrontEnd final : public vnk::FrontEnd {
 public:
  void AppendLogLine(bool isError, const char* text) override {
    std::fprintf(stderr, "%s%s\n", isError ? "error: " : "", text);
  }
  void ShowFileLine(const char* text) override { std::fprintf(stderr, "%s\n", text); }
  void UpdateProgress(uint64_t, uint64_t) override {}
  void PumpOneMessage() override {}
  void FinalWait() override {}
  bool ShowPasswordPrompt(const char*, char*, size_t) override { return false; }
  bool AskNextVolume(char*) override { return false; }
  int ShowReplacePrompt(const char*, uint32_t, uint32_t) override { return vnk::kReplaceNo; }
  bool ShowRenamePrompt(char*) override { return false; }
  bool AskRetryQuestion(const char*, const char*) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
  if (help || argc < 3 || argc > 4) {
    std::fprintf(help ? stdout : stderr, "usage: extract_archive ARCHIVE FOLDER [PASSWORD]\n");
    return help ? 0 : 2;
  }
  QuietFrontEnd frontEnd;
  vnk::Archive archive(frontEnd);
  if (argc == 4) archive.SetPassword(argv[3]);
  vnk::ExitCode result = archive.Open(argv[1]);
  if (result == vnk::ExitCode::Ok) {
    std::vector<vnk::ArchiveEntry> entries;
    result = archive.List(entries);
    std::fprintf(stderr, "%zu entries\n", entries.size());
  }
  if (result == vnk::ExitCode::Ok) {
    vnk::ExtractOptions options;
    options.destination = argv[2];
    options.overwrite = vnk::Overwrite::Never;
    result = archive.Extract(options);
  }
  return static_cast<int>(result);
}
