#!/usr/bin/env bash
# vnkx as tar's users expect it: -O/--to-stdout, "--" ending the options,
# long options abbreviated, --exclude=NAME leaving out every folder of that
# name, -l with modes and link targets, names with "/"; and a run that could
# not reach every entry (a truncated archive, a missing volume) ends with an
# error (2), not a warning.
#   vnkx_conventions_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

umask 022
mkdir -p proj/src/build proj/build proj/doc
printf 'one\n' >proj/doc/a.txt
printf 'two\n' >proj/src/main.c
printf 'obj\n' >proj/src/build/main.o
printf 'top\n' >proj/build/out.bin
chmod 750 proj/src
chmod 4755 proj/src/main.c
ln -s ../doc/a.txt proj/src/link
"$vnkpack" create -q p.vnk proj || fail "vnkpack"

# -O: the selected files' data one after another, in archive order, nothing
# on disk, nothing but data on standard output.
expect_code 0 "-O" "$vnkx" -O p.vnk proj/doc proj/src/main.c
[ "$(cat out.log)" = "$(printf 'one\ntwo')" ] || fail "-O: $(cat -v out.log)"
[ -e proj-out ] || [ -n "$(ls -A | grep -v '^proj$\|\.vnk$\|\.log$')" ] && fail "-O: made files: $(ls)"
expect_code 0 "--to-stdout -v" "$vnkx" --to-stdout -v p.vnk proj/src/link proj/doc/a.txt
[ "$(cat out.log)" = one ] || fail "--to-stdout: a link's target became data: $(cat -v out.log)"
grep -q "proj/doc/a.txt" err.log || fail "--to-stdout -v: the names are not on standard error: $(cat err.log)"
expect_code 2 "-O with -o" "$vnkx" -O -o x p.vnk

# "--" ends the options: an archive whose name starts with "-".
cp p.vnk ./-dash.vnk
expect_code 0 "--" "$vnkx" -q -o dashed -- -dash.vnk proj/doc
[ -e dashed/proj/doc/a.txt ] && [ ! -e dashed/proj/src ] || fail "--: $(find dashed)"

# Long options abbreviated to any unambiguous start; an ambiguous one is refused.
expect_code 0 "abbreviations" "$vnkx" --qui --out=abbr --excl=doc p.vnk
[ -e abbr/proj/src/main.c ] && [ ! -e abbr/proj/doc ] || fail "abbreviations: $(find abbr)"
expect_code 2 "ambiguous" "$vnkx" --n p.vnk
grep -q "ambiguous option --n (--no, --no-run)" err.log || fail "ambiguous: $(cat err.log)"

# --exclude=NAME leaves out every folder of that name, wherever it stands,
# with everything in it; masks keep matching as before.
expect_code 0 "--exclude=build" "$vnkx" -q -o excluded --exclude=build p.vnk
[ -e excluded/proj/src/main.c ] || fail "--exclude=build: main.c missing"
[ -e excluded/proj/build ] || [ -e excluded/proj/src/build ] && fail "--exclude=build: $(find excluded)"
expect_code 0 "--exclude=src/build" "$vnkx" -q -o excluded2 --exclude=src/build p.vnk
[ -e excluded2/proj/build/out.bin ] && [ ! -e excluded2/proj/src/build ] || fail "--exclude=src/build: $(find excluded2)"

# -l: the mode as ls writes it, a link's target, names with "/".
expect_code 0 "-l" "$vnkx" -l p.vnk
while read -r pattern; do
  grep -q -- "$pattern" out.log || fail "-l lacks /$pattern/: $(cat out.log)"
done <<'PATTERNS'
^Mode  *Size
^drwxr-x---  .* proj/src$
^-rwsr-xr-x  .* proj/src/main.c$
^lrwxrwxrwx  .* link  proj/src/link -> ../doc/a.txt$
^-rw-r--r--  .* proj/src/build/main.o$
PATTERNS
grep -q '\\' out.log && fail "-l shows a backslash: $(cat out.log)"
expect_code 0 "names with /" "$vnkx" -v -o slashes p.vnk
grep -qx "Extracting proj/src/build/main.o" out.log || fail "per-file lines: $(cat out.log)"

# Entries that are never reached fail the run with 2: a truncated archive
# (three of four entries lost) and a missing volume, extracted and tested.
mkdir -p four
for i in 1 2 3 4; do head -c 20000 /dev/urandom >four/f$i; done
"$vnkpack" create -q -m store four.vnk four || fail "vnkpack four"
# Cut inside the second file's header: the first file is whole, three are lost.
python3 -c 'import sys; d = open("four.vnk", "rb").read(); open("cut.vnk", "wb").write(d[:d.index(b"four\\f2")])' ||
  fail "cutting"
"$vnkpack" create -q -m store --volume-size 30k vol.vnk four || fail "vnkpack volumes"
[ -e vol.part3.vnk ] || fail "volumes: fewer than three"
rm vol.part3.vnk
for action in "-o out-cut" "-t"; do
  # shellcheck disable=SC2086
  expect_code 2 "truncated, $action" "$vnkx" -q -y $action cut.vnk
  grep -q "not every entry was .*: the archive ends early or a volume is missing" err.log ||
    fail "truncated, $action: $(cat err.log)"
  grep -q "CRC failed" err.log && fail "truncated, $action: the first file is damaged: $(cat err.log)"
  # shellcheck disable=SC2086
  expect_code 2 "missing volume, $action" "$vnkx" -q -y $action vol.part1.vnk
  # Said once: the check before the run only looks ahead.
  [ "$(grep -c "vol.part3.vnk was not found" err.log)" -eq 1 ] && [ "$(grep -c "volume is absent" err.log)" -eq 1 ] ||
    fail "missing volume, $action: not said exactly once: $(cat err.log)"
done
expect_code 0 "whole archive" "$vnkx" -q -t four.vnk

[ "$failures" -eq 0 ] && echo "vnkx conventions: ok"
exit $((failures > 0))
