#!/usr/bin/env bash
# PPM entries of the real vnkpack (--ppm=ORDER:MB, its alias -m ppm=ORDER:MB,
# and -m auto), solid and not, extracted by the real vnkx and tested with vnkx -t: text, binary and
# random files, orders 2, 8 and 64, a 1 MiB model that restarts many times
# within one file, long repeats that the match commands code; and a damaged
# PPM entry, which vnkx reports as corrupt; bad PPM settings, which vnkpack
# refuses.
#   ppm_round_trip_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

mkdir -p tree/small
: >tree/empty
text 1 >tree/one-byte
text 1500000 >tree/text.txt
# Binary: the system's own programs.
cat /bin/ls /bin/cat /bin/cp 2>/dev/null | head -c 600000 >tree/programs.bin
head -c 100000 /dev/urandom >tree/random.bin
# A long repeat of data the model cannot predict, and a long run.
head -c 300000 /dev/urandom >chunk
cat chunk chunk >tree/repeated.bin
head -c 50000 /dev/zero >tree/zeros
for i in $(seq 1 40); do { printf 'file %d\n' "$i"; text $((100 + i * 131)) | tail -c $((50 + i * 7)); } >"tree/small/f$i.txt"; done

for method in ppm=2:16 ppm=8:1 ppm=64:64 auto; do
  for solid in "" --solid; do
    name="${method/:/-}${solid:+-solid}"
    "$vnkpack" create -q -m "$method" $solid "$name.vnk" tree || { fail "$name: vnkpack"; continue; }
    "$vnkx" -q -o "out-$name" "$name.vnk" >/dev/null 2>err.log || fail "$name: vnkx exit code $?: $(cat err.log)"
    diff -r tree "out-$name/tree" >/dev/null || fail "$name: extracted files differ"
    "$vnkx" -t -q "$name.vnk" >/dev/null 2>&1 || fail "$name: vnkx -t"
    rm -rf "out-$name"
  done
done

# The option's own spelling; bad settings: a message naming the ranges, exit
# code 2, no archive.
"$vnkpack" create -q --ppm=6:32 spelled.vnk tree/text.txt || fail "--ppm=6:32: vnkpack"
"$vnkx" -t -q spelled.vnk >/dev/null 2>&1 || fail "--ppm=6:32: vnkx -t"
for bad in --ppm=1 --ppm=65 --ppm=8:0 --ppm=8:257 --ppm=8: --ppm=x "-m ppm=99"; do
  # shellcheck disable=SC2086  # "-m ppm=99" is two words
  "$vnkpack" create -q $bad bad.vnk tree/text.txt 2>err.log
  code=$?
  { [ "$code" -eq 2 ] && grep -q "ORDER 2 to 64, MB 1 to 256" err.log && [ ! -e bad.vnk ]; } ||
    fail "$bad: exit code $code, $(cat err.log)"
done
"$vnkpack" create --help | grep -q -- "--ppm\[=ORDER\[:MB\]\]" || fail "--help does not name --ppm"

# The repeat is coded by match commands: the archive of it is little more
# than one copy.
"$vnkpack" create -q -m ppm=8:1 repeat.vnk tree/repeated.bin || fail "repeat: vnkpack"
[ "$(stat -c %s repeat.vnk)" -lt 330000 ] || fail "repeat: $(stat -c %s repeat.vnk) bytes, the repeat was not matched"

# Damage in a PPM entry: reported as corrupt (exit code 3), the other file
# still extracts.
damaged_entry_is_reported ppm

[ "$failures" -eq 0 ] || exit 1
echo "ppm round trips: all passed"
