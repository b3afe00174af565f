#!/usr/bin/env bash
# Installs the engine's development files from a build into a scratch
# prefix, builds the example program in examples/ against that installation
# alone (find_package(Vnk)), and extracts an archive with it.
#   installed_example_test.sh BUILD-FOLDER SOURCE-FOLDER PATH-TO-VNKPACK
source "$(dirname "${BASH_SOURCE[0]}")/installed_prefix.sh" "$1" "$2" development
vnkpack=$(realpath "$3")
[ -f "$work/prefix/include/vnk/archive.h" ] || fail "no public header installed"
find "$work/prefix/include" -name '*.h' | grep -v '/include/vnk/' && fail "an internal header was installed"
cmake -S "$source/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log" 2>&1 &&
  cmake --build "$work/example" >"$work/build.log" 2>&1 ||
  { cat "$work/configure.log" "$work/build.log"; exit 1; }
example="$work/example/extract_archive"

mkdir -p "$work/payload/docs" && cd "$work/payload" || exit 1
printf 'first\n' >a.txt
head -c 300000 /dev/urandom >docs/data.bin
"$vnkpack" create -q -m best "$work/sample.vnk" a.txt docs || exit 1
"$vnkpack" create -q --password=secret "$work/locked.vnk" a.txt || exit 1

"$example" "$work/sample.vnk" "$work/out" 2>"$work/run.log" || fail "extraction: exit $?: $(cat "$work/run.log")"
cmp -s a.txt "$work/out/a.txt" && cmp -s docs/data.bin "$work/out/docs/data.bin" || fail "the extracted files differ"
grep -q "^3 entries$" "$work/run.log" || fail "the listing: $(cat "$work/run.log")"
"$example" "$work/locked.vnk" "$work/locked" secret 2>"$work/run.log" && cmp -s a.txt "$work/locked/a.txt" ||
  fail "with the password: $(cat "$work/run.log")"
"$example" "$work/locked.vnk" "$work/wrong" wrong 2>"$work/run.log"
[ $? -eq 3 ] || fail "a wrong password: not exit 3: $(cat "$work/run.log")"
[ -e "$work/wrong/a.txt" ] && fail "a wrong password left a file"
"$example" "$work/missing.vnk" "$work/none" 2>"$work/run.log"
[ $? -eq 6 ] || fail "a missing archive: not exit 6"
"$example" --help | grep -q usage || fail "--help"

[ $failures -eq 0 ] && echo "the installed engine builds the example, which extracts"
exit $((failures > 0))
