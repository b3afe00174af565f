#!/usr/bin/env bash
# Installs Vornak SFX from a build into a scratch prefix and builds the
# example project examples/installer against that installation alone
# (find_package(VnkSfx)): its installers as build targets, and one through
# cpack -G External; each installer is run and must install its files.
#   installer_package_test.sh BUILD-FOLDER SOURCE-FOLDER
source "$(dirname "${BASH_SOURCE[0]}")/installed_prefix.sh" "$1" "$2"
[ -f "$work/prefix/lib/cmake/VnkSfx/VnkSfxConfig.cmake" ] || [ -n "$(find "$work/prefix" -name VnkSfxConfig.cmake)" ] ||
  { echo "FAIL: no VnkSfxConfig.cmake installed" >&2; exit 1; }
example="$work/example"
cmake -S "$source/examples/installer" -B "$example" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log" 2>&1 &&
  cmake --build "$example" >"$work/build.log" 2>&1 ||
  { cat "$work/configure.log" "$work/build.log"; exit 1; }

# run_installer INSTALLER FOLDER: extracts into FOLDER without questions.
run_installer() {
  "$1" -q -y -o "$2" </dev/null >"$work/run.log" 2>&1 || fail "$(basename "$1"): exit $?: $(cat "$work/run.log")"
}
payload="$source/examples/installer/payload"

run_installer "$example/hello.run" "$work/hello"
cmp -s "$payload/readme.txt" "$work/hello/readme.txt" || fail "hello.run: readme.txt differs"
[ -x "$work/hello/bin/hello.sh" ] || fail "hello.run: bin/hello.sh lost its run bit"
run_installer "$example/hello-readme.run" "$work/readme"
cmp -s "$payload/readme.txt" "$work/readme/payload/readme.txt" || fail "hello-readme.run: not stored as payload/readme.txt"

# A build of an unchanged tree packs nothing again; a changed file packs again.
cmake --build "$example" 2>&1 | grep -q "Packing" && fail "an unchanged tree was packed again"

( cd "$example" && cpack -G External ) >"$work/cpack.log" 2>&1 || fail "cpack -G External: $(cat "$work/cpack.log")"
package=$(find "$example" -maxdepth 1 -name 'HelloInstaller-1.0-*.run' | head -1)
if [ -z "$package" ]; then
  fail "cpack made no installer: $(ls "$example"; cat "$work/cpack.log")"
else
  run_installer "$package" "$work/cpack"
  cmp -s "$payload/readme.txt" "$work/cpack/readme.txt" || fail "the cpack installer: readme.txt differs"
  [ -x "$work/cpack/bin/hello.sh" ] || fail "the cpack installer: bin/hello.sh missing or not executable"
fi

# Misuse is refused when the project is configured.
mkdir -p "$work/bad" && printf 'x\n' >"$work/bad/a.txt"
cat >"$work/bad/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.19)
project(Bad LANGUAGES NONE)
find_package(VnkSfx REQUIRED)
vnksfx_add_installer(both FILES a.txt DIRECTORY . LINUX)
CMAKE
cmake -S "$work/bad" -B "$work/bad-build" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/bad.log" 2>&1 &&
  fail "FILES and DIRECTORY together were accepted"
grep -q "give FILES or DIRECTORY" "$work/bad.log" || fail "FILES and DIRECTORY: no reason: $(cat "$work/bad.log")"

[ $failures -eq 0 ] && echo "the installed package builds the example's installers, and cpack makes one"
exit $((failures > 0))
