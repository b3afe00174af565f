#!/usr/bin/env bash
# Every LZ level of the real vnkpack, solid and not, extracted by the real
# vnkx and tested with vnkx -t: sizes at the flush margin (259 to 261 bytes)
# and around the 4 MiB window, a file larger than the window, 200 small
# files, random data (stored, also in the middle of a solid stream), empty
# files; and a damaged archive, which vnkx reports as corrupt.
#   lz_round_trip_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

mkdir -p tree/small
: >tree/empty
for size in 1 259 260 261; do text "$size" >"tree/size-$size"; done
window=$((4 * 1024 * 1024))
for size in $((window - 1)) $window $((window + 1)); do
  text "$size" >"tree/near-window-$size"
  [ "$(stat -c %s "tree/near-window-$size")" -eq "$size" ] || fail "near-window-$size: the text is not that long"
done
# Larger than the window: the same text twice, so matches reach back far.
{ text $((window + 500000)); text $((window + 500000)); } >tree/larger-than-window
head -c 100000 /dev/urandom >tree/random.bin
for i in $(seq 1 200); do { printf 'file %d\n' "$i"; text $((100 + i * 13)) | tail -c $((50 + i)); } >"tree/small/f$i.txt"; done

for level in fastest fast normal good best; do
  for solid in "" --solid; do
    name="$level${solid:+-solid}"
    "$vnkpack" create -q -m "$level" $solid "$name.vnk" tree || { fail "$name: vnkpack"; continue; }
    "$vnkx" -q -o "out-$name" "$name.vnk" >/dev/null 2>err.log || fail "$name: vnkx exit code $?: $(cat err.log)"
    diff -r tree "out-$name/tree" >/dev/null || fail "$name: extracted files differ"
    "$vnkx" -t -q "$name.vnk" >/dev/null 2>&1 || fail "$name: vnkx -t"
    [ "$(stat -c %s "$name.vnk")" -lt $(( $(du -sb tree | cut -f1) / 2 )) ] || fail "$name: archive not smaller than half the files"
    rm -rf "out-$name"
  done
done

# Damage in the packed data of a compressed file: the file is reported as
# corrupt (exit code 3), the other files still extract.
damaged_entry_is_reported normal

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "lz round trips passed"
