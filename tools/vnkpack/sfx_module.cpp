#include "sfx_module.h"

#include <vector>

#include "platform/platform.h"

namespace vnk::vnkpack {

namespace {

// The folder of the running vnkpack, ending in "/"; empty when unknown.
std::string OwnFolder() {
  char path[4096];
  if (!platform::GetModulePath(path, sizeof path)) return "";
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "" : folder.substr(0, slash + 1);
}

// The static stubs come first in a build tree (scripts/build stub, arm64);
// an installed vnkx is the static one.
std::vector<std::string> Candidates(const std::string& keyword, const std::string& folder) {
  if (keyword == "linux") return {folder + "../../stub/bin/vnkx", folder + "vnkx"};
  if (keyword == "linux-arm64") return {folder + "../lib/vnksfx/vnkx-linux-arm64", folder + "../../arm64/bin/vnkx"};
  return {folder + "../share/vnksfx/vnksfx-" + keyword + ".exe", folder + "../../" + keyword + "/bin/vnksfx.exe"};
}

bool IsFile(const std::string& path) {
  const uint32_t attributes = platform::NameGetAttributes(path.c_str(), nullptr);
  return attributes != platform::kNoAttributes && !(attributes & platform::kAttributeDirectory);
}

}  // namespace

bool FindSfxModule(const std::string& module, std::string& path, std::string& error) {
  if (module != "win32" && module != "win64" && module != "linux" && module != "linux-arm64") {
    path = module;
    return true;
  }
  const std::string folder = OwnFolder();
  std::string looked;
  for (const std::string& candidate : Candidates(module, folder)) {
    if (IsFile(candidate)) {
      path = candidate;
      return true;
    }
    looked += (looked.empty() ? "" : ", ") + candidate;
  }
  error = "no " + module + " module beside vnkpack (looked for " + looked + "); give its path with --sfx=PATH";
  return false;
}

}  // namespace vnk::vnkpack
