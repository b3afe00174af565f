#!/usr/bin/env bash
# The engine in its Windows build: archives made by the native vnkpack,
# extracted by vnkx.exe under Wine, come out identical (contents, Unicode
# names, read-only files, times to 100 ns, volumes, solid archives, encrypted
# data and headers with a non-ASCII password, which reaches vnkx.exe in the
# ANSI code page and must derive the same key).
#   vnkx_round_trip.sh VNKX_EXE VNKPACK
source "$(dirname "$0")/wine-lib.sh"
vnkx=$1 vnkpack=$2

make_work_dir
cd "$WORK"
mkdir -p tree/docs/empty "tree/ünï cödé"
printf 'hello\n' >tree/docs/readme.txt
: >tree/docs/zero-length
head -c 200000 /dev/urandom >tree/random.bin
printf 'euro\n' >"tree/ünï cödé/été €.txt"
chmod 444 tree/docs/readme.txt
touch -d '2019-03-04 05:06:07.123456789' tree/docs/zero-length

times_of() { (cd "$1" && find . -mindepth 1 ! -type d -printf '%P %TY-%Tm-%Td %TT\n' | sed 's/\(\.[0-9]\{7\}\)[0-9]*/\1/' | sort); }

check() {  # check WHAT ARCHIVE [VNKX-OPTIONS...]
  local what=$1 archive=$2 out="out-$1"
  shift 2
  expect_ok "$what: extraction" wine "$vnkx" -q "$@" -o "$out" "$archive"
  diff -r tree "$out/tree" >/dev/null || fail "$what: contents differ"
  [ "$(times_of tree)" = "$(times_of "$out/tree")" ] || fail "$what: times differ"
  # vnkpack stores entries as made on Unix; on Windows they get the plain
  # file attribute, so a file without write bits comes back writable.
  [ -w "$out/tree/docs/readme.txt" ] || fail "$what: a Unix entry was made read-only on Windows"
}

"$vnkpack" create -q plain.vnk tree && check plain plain.vnk
"$vnkpack" create -q --solid solid.vnk tree && check solid solid.vnk
"$vnkpack" create -q --volume-size 80k vol.vnk tree && check volumes vol.part1.vnk

secret='Pässwörd €'
"$vnkpack" create -q --password="$secret" -m normal enc.vnk tree && check encrypted enc.vnk --password="$secret"
"$vnkpack" create -q --password="$secret" --encrypt-headers --enc-version 29 --solid --volume-size 80k encvol.vnk tree &&
  check encrypted-headers encvol.part1.vnk --password="$secret"
wine "$vnkx" -q --password=wrong -o out-wrong enc.vnk >/dev/null 2>&1
code=$?
[ $code -eq 3 ] || fail "wrong password: exit code $code, expected 3"
[ -z "$(find out-wrong -type f -size +0 2>/dev/null)" ] || fail "wrong password: files left behind"
finish
