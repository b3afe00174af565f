// vnkpack: builds VNK archives and self-extracting files.
#include <cstdio>
#include <string>
#include <vector>

#include "create_command.h"
#include "create_options.h"

namespace {

constexpr char kVersion[] = "0.1.0";
constexpr int kUsageError = 2;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: vnkpack COMMAND [options] ...\n"
      "Builds VNK archives and self-extracting files.\n"
      "\n"
      "Commands:\n"
      "  create ARCHIVE PATH...   store files and folders in an archive or a\n"
      "                           self-extractor ('vnkpack create --help' for more)\n"
      "\n"
      "Options:\n"
      "  --help       show this text and exit\n"
      "  --version    show the version and exit\n",
      out);
}

int RunCreateCommand(const std::vector<std::string>& args) {
  vnk::vnkpack::CreateOptions options;
  std::string error;
  switch (vnk::vnkpack::ParseCreateOptions(args, options, error)) {
    case vnk::vnkpack::ParseOutcome::ShowHelp:
      vnk::vnkpack::PrintCreateHelp(stdout);
      return 0;
    case vnk::vnkpack::ParseOutcome::Invalid:
      std::fprintf(stderr, "vnkpack create: %s\n(see 'vnkpack create --help')\n", error.c_str());
      return kUsageError;
    case vnk::vnkpack::ParseOutcome::Run:
      break;
  }
  return vnk::vnkpack::RunCreate(options);
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("vnkpack %s\n", kVersion);
    return 0;
  }
  if (command == "create") return RunCreateCommand(std::vector<std::string>(argv + 2, argv + argc));
  PrintUsage(stderr);
  if (!command.empty()) std::fprintf(stderr, "vnkpack: unknown command \"%s\"\n", command.c_str());
  return kUsageError;
}
