#!/usr/bin/env bash
# The memory and time vnkpack takes to pack one large file with -m store,
# -m normal and -m best: a sparse file of SIZE (default 4G; any size that
# truncate takes) in a scratch folder under build/, removed afterwards.
# Prints the maximum resident set size and the wall time of each run, as
# /usr/bin/time -v reports them. Memory must not grow with the file.
#   bench/pack_memory.sh [SIZE] [METHOD...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-4G}
shift || true
methods=("$@")
[ ${#methods[@]} -gt 0 ] || methods=(store normal best)
vnkpack=${VNKPACK:-$root/build/native/bin/vnkpack}
[ -x "$vnkpack" ] || { echo "pack_memory.sh: $vnkpack missing (scripts/build native)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "pack_memory.sh: /usr/bin/time missing (apt-get install time)" >&2; exit 2; }
scratch=$(mktemp -d "$root/build/pack-memory.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
truncate -s "$size" "$scratch/big"
printf '%-8s %12s %12s %14s\n' method "max RSS (MB)" "wall (s)" "archive bytes"
for method in "${methods[@]}"; do
  /usr/bin/time -v -o "$scratch/time.txt" "$vnkpack" create -q -f -m "$method" "$scratch/out.vnk" "$scratch/big"
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$scratch/time.txt")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$scratch/time.txt")
  seconds=$(awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.1f", s }' <<<"$wall")
  printf '%-8s %12.1f %12s %14s\n' "$method" "$(awk "BEGIN { print $rss / 1024 }")" "$seconds" \
    "$(stat -c %s "$scratch/out.vnk")"
  rm -f "$scratch/out.vnk"
done
