#!/usr/bin/env bash
# Thread scaling of vnkpack: the wall time and the maximum resident set size
# of packing one file with each thread count, the counts taken in turn in
# every round so that all see the same load. Wall time is what threads buy,
# so run this when the machine is as quiet as you can find it; the load
# average at the start and at the end is printed with the table. Also checks
# that every thread count wrote the same archive.
#   bench/pack_threads.sh [-r N] [-m METHOD] [-t COUNTS] FILE
#     -r N        rounds (default 3)
#     -m METHOD   vnkpack method (default best)
#     -t COUNTS   thread counts, comma-separated (default 1,2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=3 method=best counts=1,2
while getopts "r:m:t:" opt; do
  case "$opt" in
    r) rounds=$OPTARG ;;
    m) method=$OPTARG ;;
    t) counts=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: bench/pack_threads.sh [-r N] [-m METHOD] [-t COUNTS] FILE" >&2; exit 2; }
vnkpack=${VNKPACK:-$root/build/native/bin/vnkpack}
[ -x "$vnkpack" ] || { echo "pack_threads.sh: $vnkpack missing (scripts/build native)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "pack_threads.sh: /usr/bin/time missing (apt-get install time)" >&2; exit 2; }
scratch=$(mktemp -d "$root/build/pack-threads.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
IFS=, read -r -a threads <<<"$counts"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start, $(date -u '+%Y-%m-%d %H:%M UTC')"
for ((round = 0; round < rounds; round++)); do
  for n in "${threads[@]}"; do
    /usr/bin/time -f "%e %U %S %M" -o "$scratch/time.txt" \
      "$vnkpack" create -q -f -m "$method" --threads "$n" "$scratch/out-$n.vnk" "$1"
    read -r wall user sys rss <"$scratch/time.txt"
    echo "$wall" >>"$scratch/$n.wall"
    awk "BEGIN { print $user + $sys }" >>"$scratch/$n.cpu"
    echo "$rss" >>"$scratch/$n.rss"
  done
done
echo "Load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $rounds rounds, -m $method, $(stat -c %s "$1") bytes in"
echo
echo "| threads | wall s (median) | / 1 thread | cpu s (median) | max RSS MB (median) | archive bytes |"
echo "|---:|---:|---:|---:|---:|---:|"
first=""
for n in "${threads[@]}"; do
  wall=$(median <"$scratch/$n.wall")
  [ -n "$first" ] || first=$wall
  rss=$(median <"$scratch/$n.rss")
  printf '| %s | %s | %.2f | %s | %.1f | %s |\n' "$n" "$wall" "$(awk "BEGIN { print $wall / $first }")" \
    "$(median <"$scratch/$n.cpu")" "$(awk "BEGIN { print $rss / 1024 }")" "$(stat -c %s "$scratch/out-$n.vnk")"
  cmp -s "$scratch/out-${threads[0]}.vnk" "$scratch/out-$n.vnk" ||
    echo "pack_threads.sh: $n threads wrote another archive than ${threads[0]}" >&2
done
