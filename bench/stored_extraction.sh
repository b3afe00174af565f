#!/usr/bin/env bash
# Extraction of a large stored archive beside the cost of merely reading and
# copying the same bytes: the goal is to stay within 1.25 times a copy.
#   bench/stored_extraction.sh [SIZE_MIB]    (default 1024)
# Uses build/native/bin/{vnkpack,vnkx}; prints a table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size_mib=${1:-1024}
bin="$root/build/native/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/vnk-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir in
head -c $((size_mib * 1048576)) /dev/urandom >in/data.bin
"$bin/vnkpack" create -q -m store archive.vnk in

# Seconds of wall time of a command, best of three (the first run also warms
# the page cache for the others).
best_of_three() {
  local best=""
  for _ in 1 2 3; do
    rm -rf out copy.bin
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    best=$(echo "$start $end $best" | awk '{t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3}')
  done
  echo "$best"
}

t_cat=$(best_of_three sh -c 'cat archive.vnk >/dev/null')
t_cp=$(best_of_three cp archive.vnk copy.bin)
t_vnkx=$(best_of_three "$bin/vnkx" -q -o out archive.vnk)
bytes=$(stat -c %s archive.vnk)

printf '%-28s %10s %10s %12s\n' "$(date -u +%F) ${size_mib} MiB stored" seconds "MB/s" "x cp"
for row in "cat archive >/dev/null:$t_cat" "cp archive copy:$t_cp" "vnkx extract:$t_vnkx"; do
  name=${row%%:*} t=${row##*:}
  printf '%-28s %10.3f %10.0f %12.2f\n' "$name" "$t" "$(echo "$bytes $t" | awk '{print $1 / $2 / 1e6}')" \
    "$(echo "$t $t_cp" | awk '{print $1 / $2}')"
done
