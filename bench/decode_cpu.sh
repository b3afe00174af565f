#!/usr/bin/env bash
# Decoding through the whole program: the processor time (user + system) of
# `vnkx -t` on an archive beside `libdeflate-gunzip -t` on the gzip -9 file
# of the same data. Each run times one of each in turn, so both see the same
# load; the table gives the median of the runs.
#   bench/decode_cpu.sh [RUNS [CORPUS...]]
# Defaults: 9 runs, build/bench-corpora/text.bin and binary.bin (make them
# with bench/make-corpora). The archives (-m normal and -m best) and the
# gzip file are made beside each corpus once and kept. VNK_BIN=DIR measures
# the vnkx of another build (its vnkpack makes the archives);
# VNK_BEFORE=DIR adds the vnkx of DIR to every run, for a before and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  awk 'NR > 1 && /^#/ {print substr($0, 3); next} NR > 1 {exit}' "$0"
  exit 0
fi
runs=${1:-9}
shift || true
corpora=("$@")
[ ${#corpora[@]} -gt 0 ] || corpora=("$root/build/bench-corpora/text.bin" "$root/build/bench-corpora/binary.bin")
bin=${VNK_BIN:-$root/build/native/bin}
command -v libdeflate-gunzip >/dev/null || { echo "decode_cpu.sh: libdeflate-gunzip is missing (scripts/setup-deps installs it)" >&2; exit 2; }

# Processor seconds of a command's whole process, to the microsecond (the
# shell's time and /usr/bin/time round to hundredths, a large part of a run).
cpu_seconds() {
  python3 -c '
import os, sys
pid = os.fork()
if pid == 0:
    fd = os.open(os.devnull, os.O_WRONLY)
    os.dup2(fd, 1)
    os.execvp(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
if status != 0:
    sys.exit("failed: " + " ".join(sys.argv[1:]))
print("%.4f" % (usage.ru_utime + usage.ru_stime))
' "$@"
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

before=${VNK_BEFORE:-}
if [ -n "$before" ]; then
  echo "| corpus | method | before s | before ratio | vnkx -t s | libdeflate-gunzip -t s | ratio |"
  echo "|---|---|---:|---:|---:|---:|---:|"
else
  echo "| corpus | method | vnkx -t s | libdeflate-gunzip -t s | ratio |"
  echo "|---|---|---:|---:|---:|"
fi
for corpus in "${corpora[@]}"; do
  [ -s "$corpus.gz" ] || gzip -9 -c "$corpus" >"$corpus.gz"
  for method in normal best; do
    archive="$corpus.$method.vnk"
    if [ ! -s "$archive" ]; then
      "$bin/vnkpack" create -q -m "$method" -C "$(dirname "$corpus")" "$archive" "$(basename "$corpus")"
    fi
    ours=() theirs=() earlier=()
    for _ in $(seq "$runs"); do
      [ -z "$before" ] || earlier+=("$(cpu_seconds "$before/vnkx" -t "$archive")")
      ours+=("$(cpu_seconds "$bin/vnkx" -t "$archive")")
      theirs+=("$(cpu_seconds libdeflate-gunzip -t "$corpus.gz")")
    done
    a=$(median "${ours[@]}")
    b=$(median "${theirs[@]}")
    row="| $(basename "$corpus") | $method |"
    if [ -n "$before" ]; then
      e=$(median "${earlier[@]}")
      row+=$(printf ' %.3f | %.2f |' "$e" "$(echo "$e / $b" | bc -l)")
    fi
    printf '%s %.3f | %.3f | %.2f |\n' "$row" "$a" "$b" "$(echo "$a / $b" | bc -l)"
  done
done
