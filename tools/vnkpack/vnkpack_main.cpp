// vnkpack: builds VNK archives and self-extracting files.
#include <cstdio>
#include <cstring>

namespace {

constexpr char kVersion[] = "0.1.0";

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: vnkpack COMMAND [options] ...\n"
      "Builds VNK archives and self-extracting files.\n"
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
      std::printf("vnkpack %s\n", kVersion);
      return 0;
    }
  }
  PrintUsage(stderr);
  std::fputs("vnkpack: archive writing is not available in this build yet\n", stderr);
  return 2;
}
