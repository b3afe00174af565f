// Replays saved inputs through the fuzz targets without libFuzzer, so that
// the normal build tests what fuzzing once found: every crasher kept in
// regressions/ and every seed of corpus/ runs through its target's entry
// function once, in this process.
//
//   vnk_fuzz_replay FOLDER...
//
// Each FOLDER holds one subfolder per target, named after it. A subfolder
// that names no target is an error, so that a misspelt name cannot skip its
// inputs. The build compiles each target's source with its entry functions
// renamed (vnk_TARGET_run, vnk_TARGET_init) and lists the targets in
// fuzz_targets.inc.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define VNK_FUZZ_TARGET(name)                                             \
  extern "C" int vnk_##name##_run(const uint8_t* data, size_t size);      \
  extern "C" int vnk_##name##_init(int* argc, char*** argv) __attribute__((weak));
#include "fuzz_targets.inc"
#undef VNK_FUZZ_TARGET

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
  int (*init)(int*, char***);
  bool initialised;
};

Target gTargets[] = {
#define VNK_FUZZ_TARGET(name) {#name, vnk_##name##_run, vnk_##name##_init, false},
#include "fuzz_targets.inc"
#undef VNK_FUZZ_TARGET
};

Target* FindTarget(const std::string& name) {
  for (Target& target : gTargets) {
    if (name == target.name) return &target;
  }
  return nullptr;
}

std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Runs every file of `folder` through `target`; the count of files run.
int ReplayFolder(Target& target, const fs::path& folder, int argc, char** argv) {
  if (!target.initialised && target.init) target.init(&argc, &argv);
  target.initialised = true;
  int count = 0;
  for (const fs::path& file : SortedEntries(folder)) {
    if (!fs::is_regular_file(file)) continue;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Said before the run: a crash ends the process and names the input.
    std::fprintf(stderr, "%s: %s\n", target.name, file.string().c_str());
    target.run(bytes.data(), bytes.size());
    count++;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc < 2 ? stderr : stdout, "Usage: vnk_fuzz_replay FOLDER...\n"
                                            "Runs every file of FOLDER/TARGET through the fuzz target TARGET.\n");
    return argc < 2 ? 2 : 0;
  }
  int inputs = 0;
  for (int i = 1; i < argc; i++) {
    if (!fs::is_directory(argv[i])) {
      std::fprintf(stderr, "vnk_fuzz_replay: %s is not a folder\n", argv[i]);
      return 2;
    }
    for (const fs::path& folder : SortedEntries(argv[i])) {
      if (!fs::is_directory(folder)) continue;
      Target* target = FindTarget(folder.filename().string());
      if (!target) {
        std::fprintf(stderr, "vnk_fuzz_replay: %s names no fuzz target\n", folder.string().c_str());
        return 2;
      }
      inputs += ReplayFolder(*target, folder, argc, argv);
    }
  }
  std::printf("vnk_fuzz_replay: %d inputs replayed without a fault\n", inputs);
  return 0;
}
