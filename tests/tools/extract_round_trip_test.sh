#!/usr/bin/env bash
# Archives made by the real vnkpack, extracted by the real vnkx: trees with
# empty files and folders, Unicode names, read-only files, times to 100 ns,
# volumes, solid archives, a self-extracting vnkx, and the exit codes and
# messages of failures.
#   extract_round_trip_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

# Modification times as the archive keeps them: to 100 ns.
times_of() { (cd "$1" && find . -mindepth 1 ! -type d -printf '%P %TY-%Tm-%Td %TT\n' | sed 's/\(\.[0-9]\{7\}\)[0-9]*/\1/' | sort); }

# A tree with every kind of entry.
mkdir -p tree/docs/empty tree/deep/a/b/c "tree/spaces and ünïcödé"
printf 'hello\n' >tree/docs/readme.txt
: >tree/docs/zero-length
head -c 300000 /dev/urandom >tree/deep/a/b/c/random.bin
printf 'euro €\n' >"tree/spaces and ünïcödé/été €.txt"
for i in $(seq 1 40); do printf 'file %d\n' "$i" >"tree/deep/f$i.txt"; done
chmod 444 tree/docs/readme.txt
touch -d '2019-03-04 05:06:07.123456789' tree/docs/zero-length

check_tree() {  # check_tree WHAT FOLDER: FOLDER holds an exact copy of tree
  local what=$1 folder=$2
  diff -r tree "$folder/tree" >/dev/null || fail "$what: contents differ"
  [ "$(times_of tree)" = "$(times_of "$folder/tree")" ] || fail "$what: times differ"
  [ "$(stat -c %A "$folder/tree/docs/readme.txt")" = "-r--r--r--" ] || fail "$what: read-only file became writable"
  [ -d "$folder/tree/docs/empty" ] || fail "$what: empty folder missing"
}

"$vnkpack" create -q plain.vnk tree || fail "vnkpack plain"
expect_code 0 "plain archive" "$vnkx" -q -o out-plain plain.vnk
check_tree "plain archive" out-plain

"$vnkpack" create -q --solid --utf8-names solid.vnk tree || fail "vnkpack solid"
expect_code 0 "solid archive" "$vnkx" -q -o out-solid solid.vnk
check_tree "solid archive" out-solid

"$vnkpack" create -q --volume-size 120k vol.vnk tree || fail "vnkpack volumes"
[ -e vol.part3.vnk ] || fail "volumes: fewer than three"
expect_code 0 "volumes" "$vnkx" -q -o out-vol vol.part1.vnk
check_tree "volumes" out-vol

"$vnkpack" create -q --volume-size 120k --old-volume-names old.vnk tree || fail "vnkpack old volume names"
expect_code 0 "old volume names" "$vnkx" -q -o out-old old.vnk
check_tree "old volume names" out-old

# Test mode writes nothing; listing names every entry.
expect_code 0 "test mode" "$vnkx" -t -o out-test solid.vnk
[ -e out-test/tree ] && fail "test mode wrote files"
expect_code 0 "listing" "$vnkx" -l plain.vnk
grep -q 'été €.txt' out.log || fail "listing lacks the Unicode name"

# Existing files: kept without a terminal, each said and counted, with a
# warning's exit code; replaced with -y. In a solid archive the kept entry is
# still decoded, so the later ones come out right.
mkdir -p out-keep/tree/deep && printf 'mine\n' >out-keep/tree/deep/f1.txt
expect_code 1 "keep existing" "$vnkx" -q -o out-keep solid.vnk </dev/null
grep -qF 'skipped tree/deep/f1.txt: exists (use -y to replace)' err.log || fail "keep existing: not said: $(cat err.log)"
grep -q "1 existing file was kept" err.log || fail "keep existing: no summary: $(cat err.log)"
[ "$(cat out-keep/tree/deep/f1.txt)" = "mine" ] || fail "an existing file was replaced without -y"
diff tree/deep/f2.txt out-keep/tree/deep/f2.txt >/dev/null || fail "solid: entry after a kept one is wrong"
expect_code 0 "replace with -y" "$vnkx" -q -y -o out-keep solid.vnk
diff tree/deep/f1.txt out-keep/tree/deep/f1.txt >/dev/null || fail "-y did not replace"

# A Linux self-extractor: vnkx with an archive appended.
"$vnkpack" create -q --sfx "$vnkx" setup.run tree || fail "vnkpack --sfx"
chmod +x setup.run
mkdir -p out-sfx
(cd out-sfx && "$work/setup.run" -q) || fail "self-extractor exit code $?"
check_tree "self-extractor" out-sfx

# Names reach the terminal with their control characters written out: an
# escape sequence in an entry's name must not retitle the window or erase
# lines. Linux takes the name as it is: it is extracted unchanged.
mkdir -p hostile
printf 'x' >"hostile/"$'title\e]0;owned\a\e[2K.txt'
shown='hostile/title\x1B]0;owned\x07\x1B[2K.txt'
"$vnkpack" create -q hostile.vnk hostile || fail "vnkpack hostile names"
no_escape_shown() {  # no_escape_shown WHAT: the last command printed no escape character
  if grep -q $'\e' out.log err.log; then fail "$1: an escape character reached the terminal"; fi
}
expect_code 0 "hostile name" "$vnkx" -v -o out-hostile hostile.vnk
grep -qF "Extracting $shown" out.log || fail "hostile name: no escaped Extracting line: $(cat -v out.log)"
no_escape_shown "hostile name"
[ -e "out-hostile/hostile/"$'title\e]0;owned\a\e[2K.txt' ] || fail "hostile name: not extracted under its own name"
expect_code 0 "hostile name listed" "$vnkx" -l hostile.vnk
grep -qF "$shown" out.log || fail "hostile name: not escaped in the listing: $(cat -v out.log)"
no_escape_shown "hostile name listed"

# Failures and their exit codes.
cp plain.vnk corrupt.vnk
size=$(stat -c %s corrupt.vnk)
# The middle of the archive lies in the random file's data. Its byte there is
# inverted: a fixed byte would leave the data as it was whenever the random
# byte already had that value.
middle=$((size / 2))
byte=$(od -An -tu1 -j "$middle" -N1 corrupt.vnk)
printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of=corrupt.vnk bs=1 seek="$middle" conv=notrunc 2>/dev/null
cmp -s plain.vnk corrupt.vnk && fail "corrupt data: the archive was not changed"
expect_code 3 "corrupt data" "$vnkx" -q -o out-corrupt corrupt.vnk
grep -q "CRC failed in" err.log || fail "corrupt data: no CRC message"
rm vol.part2.vnk
expect_code 2 "missing volume" "$vnkx" -q -o out-missing vol.part1.vnk </dev/null
grep -q "The required volume is absent" err.log || fail "missing volume: no message"
expect_code 2 "not an archive" "$vnkx" -q -o out-none "$vnkpack"
grep -q "unknown format or damaged" err.log || fail "not an archive: no message"
expect_code 6 "no such archive" "$vnkx" -q -o out-none does-not-exist.vnk
expect_code 2 "bad option" "$vnkx" --bogus
expect_code 0 "help" "$vnkx" --help
grep -q "Usage: vnkx" out.log || fail "help text"

if [ $failures -eq 0 ]; then echo "extract round trips: ok"; exit 0; fi
exit 1
