// Where the module of a self-extractor comes from: "vnkpack create --sfx
// MODULE" takes a path, or the name of a module that is installed (or built)
// together with vnkpack: win32, win64, linux (x86-64) or linux-arm64.
#pragma once
#include <string>

namespace vnk::vnkpack {

// The file to read for `module`. A keyword is looked for beside this
// vnkpack: in an installation (PREFIX/bin/vnkpack with
// PREFIX/share/vnksfx/vnksfx-win32.exe, vnksfx-win64.exe, PREFIX/bin/vnkx and
// PREFIX/lib/vnksfx/vnkx-linux-arm64) and in the build tree
// (build/native/bin/vnkpack with build/win32/bin/vnksfx.exe,
// build/win64/bin/vnksfx.exe, build/stub/bin/vnkx or else
// build/native/bin/vnkx, and build/arm64/bin/vnkx). Anything else is a path and is returned as it is.
// False with a message naming the places looked at when a keyword's module
// is in none of them.
bool FindSfxModule(const std::string& module, std::string& path, std::string& error);

}  // namespace vnk::vnkpack
