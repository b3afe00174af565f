#!/usr/bin/env bash
# Packing speed of vnkpack beside another compressor on the same files, as
# processor time (user + system) of whole runs, the pairs taken in turn so
# that both sides see the same load. Prints one markdown table: per file and
# level the packed bytes, the size and the processor time relative to the
# other compressor (the median of the per-round ratios), and the median
# seconds of each.
#   bench/pack_speed.sh [options] FILE...
#     -r N          rounds (default 5)
#     -m LEVELS     vnkpack methods, comma-separated (default good,best)
#     -a COMMAND    the compressor beside it, reading the file on standard
#                   input and writing to standard output (default "xz -6 -T1")
#     -t N          vnkpack --threads N (default: not given)
#     -b VNKPACK    a second vnkpack (another build, given no --threads)
#                   measured in the same rounds, shown as "other"
# A FILE of the form zeros:SIZE is a sparse file of SIZE zero bytes (any size
# that truncate takes). vnkpack packs each file without filters when it is
# given as --filters none in VNKPACK_ARGS (default: none given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5 levels=good,best against="xz -6 -T1" threads=() other=""
while getopts "r:m:a:t:b:" opt; do
  case "$opt" in
    r) rounds=$OPTARG ;;
    m) levels=$OPTARG ;;
    a) against=$OPTARG ;;
    t) threads=(--threads "$OPTARG") ;;
    b) other=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: bench/pack_speed.sh [-r N] [-m LEVELS] [-a COMMAND] [-t N] [-b VNKPACK] FILE..." >&2; exit 2; }
vnkpack=${VNKPACK:-$root/build/native/bin/vnkpack}
[ -x "$vnkpack" ] || { echo "pack_speed.sh: $vnkpack missing (scripts/build native)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "pack_speed.sh: /usr/bin/time missing (apt-get install time)" >&2; exit 2; }
scratch=$(mktemp -d "$root/build/pack-speed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
IFS=, read -r -a methods <<<"$levels"

# run NAME COMMAND...: processor seconds into $scratch/NAME.cpu (one line a
# round), packed bytes into $scratch/NAME.size.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%U %S" -o "$scratch/time.txt" "$@"
  awk '{ printf "%.2f\n", $1 + $2 }' "$scratch/time.txt" >>"$scratch/$name.cpu"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Beside: $against; vnkpack ${threads[*]} ${VNKPACK_ARGS:-}; $rounds rounds"
echo
echo "| file | packer | bytes | / beside | cpu s (median) | cpu / beside (median) |"
echo "|---|---|---:|---:|---:|---:|"
for file in "$@"; do
  input=$file
  if [[ $file == zeros:* ]]; then
    input="$scratch/zeros-${file#zeros:}"
    truncate -s "${file#zeros:}" "$input"
  fi
  label=$(basename "$input")
  rm -f "$scratch"/*.cpu
  packers=()
  for method in "${methods[@]}"; do
    packers+=("$method")
    [ -z "$other" ] || packers+=("other-$method")
  done
  for ((round = 0; round < rounds; round++)); do
    run beside sh -c "$against <\"\$1\" >\"\$2\"" sh "$input" "$scratch/beside.out"
    beside_size=$(stat -c %s "$scratch/beside.out")
    for packer in "${packers[@]}"; do
      command=("$vnkpack" create -q -f -m "$packer" "${threads[@]}")
      if [[ $packer == other-* ]]; then command=("$other" create -q -f -m "${packer#other-}"); fi
      # shellcheck disable=SC2086
      run "$packer" "${command[@]}" ${VNKPACK_ARGS:-} "$scratch/out.vnk" "$input"
      stat -c %s "$scratch/out.vnk" >"$scratch/$packer.size"
    done
  done
  beside_cpu=$(median <"$scratch/beside.cpu")
  printf '| %s | %s | %s | 1.000 | %s | 1.00 |\n' "$label" "$against" "$beside_size" "$beside_cpu"
  for packer in "${packers[@]}"; do
    size=$(cat "$scratch/$packer.size")
    ratio=$(paste "$scratch/$packer.cpu" "$scratch/beside.cpu" | awk '{ print $1 / $2 }' | median)
    name="vnkpack -m $packer"
    [[ $packer != other-* ]] || name="other vnkpack -m ${packer#other-}"
    printf '| %s | %s | %s | %.3f | %s | %.2f |\n' "$label" "$name" "$size" \
      "$(awk "BEGIN { print $size / $beside_size }")" "$(median <"$scratch/$packer.cpu")" "$ratio"
  done
done
