// vnkx: extracts a VNK archive or self-extracting file from a terminal.
#include <cstdio>
#include <cstring>

namespace {

constexpr char kVersion[] = "0.1.0";

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: vnkx [options] ARCHIVE [DEST]\n"
      "Extracts a VNK archive or a self-extracting file.\n"
      "\n"
      "Options:\n"
      "  --help       show this text and exit\n"
      "  --version    show the version and exit\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--help")) {
      PrintUsage(stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("vnkx %s\n", kVersion);
      return 0;
    }
  }
  PrintUsage(stderr);
  std::fputs("vnkx: extraction is not available in this build yet\n", stderr);
  return 2;
}
