#!/usr/bin/env bash
# Many small entries: what each entry costs in packing, extraction and
# testing, beside tar and tar.xz of the same tree.
#   bench/small_entries.sh [COUNT [TEXT_CORPUS]]
# COUNT files (default 50,000) of 1 to 400 bytes of text (200 on average),
# 100 to a folder, cut in a fixed pseudo-random way from TEXT_CORPUS
# (default build/bench-corpora/text.bin, made by bench/make-corpora). Packed
# stored, LZ solid, PPM solid, and LZ solid encrypted with each salt mode;
# beside them the same bytes as one file, packed LZ and PPM, which is what
# the data alone costs. Uses build/native/bin/{vnkpack,vnkx} (or those in
# $VNK_BIN, to compare another build); prints tables in Markdown. Times are
# wall seconds, the best of three runs (one run when the first takes more
# than 5 seconds); entries count files and folders. With strace installed,
# the read calls of each test run are counted too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-50000}
corpus=$(realpath "${2:-$root/build/bench-corpora/text.bin}")
bin=${VNK_BIN:-$root/build/native/bin}
password=bench-password
[ -s "$corpus" ] || { echo "bench/small_entries.sh: no text corpus $corpus (run bench/make-corpora)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vnk-small.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$corpus" "$count" <<'EOF'
import os, random, sys
corpus, count = sys.argv[1], int(sys.argv[2])
data = open(corpus, 'rb').read()
rng = random.Random(20261214)
position = 0
with open('one.txt', 'wb') as whole:
    for i in range(count):
        folder = 'tree/d%04d' % (i // 100)
        if i % 100 == 0:
            os.makedirs(folder)
        size = rng.randint(1, 400)
        if position + size > len(data):
            position = 0
        piece = data[position:position + size]
        position += size
        with open('%s/f%06d.txt' % (folder, i), 'wb') as f:
            f.write(piece)
        whole.write(piece)
EOF
entries=$((count + (count + 99) / 100 + 1))
tree_bytes=$(stat -c %s one.txt)

# Wall seconds of a command, best of three; `prepare` runs before each.
best_time() {
  local best="" start end t
  for _ in 1 2 3; do
    rm -rf out && mkdir out
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$start $end" | awk '{print $2 - $1}')
    best=$(echo "$t ${best:-$t}" | awk '{print ($1 < $2) ? $1 : $2}')
    if awk -v t="$t" 'BEGIN { exit !(t > 5) }'; then break; fi
  done
  echo "$best"
}

t_tar_pack=$(best_time tar -cf tree.tar tree)
t_xz_pack=$(best_time sh -c 'tar -cf - tree | xz -6 >tree.tar.xz')
t_tar_x=$(best_time tar -xf tree.tar -C out)

# Read calls of a command, all of them and those that returned nothing.
read_calls() {
  command -v strace >/dev/null || { echo "- | -"; return; }
  # Counted as they come: a run before this work made millions.
  { strace -f -e trace=read -o /dev/fd/3 "$@" 3>&1 >/dev/null 2>&1 || true; } |
    awk '/read\(/ { n++ } / = 0$/ { z++ } END { print n + 0 " | " z + 0 }'
}

# Entries per second, and time per entry against tar -x's; a row may cover
# fewer entries than the whole tree (row_entries).
row_entries=$entries
rate() { echo "$row_entries $1" | awk '{printf "%.0f", $1 / $2}'; }
ratio() { echo "$1 $row_entries $t_tar_x $entries" | awk '{printf "%.1f", ($1 / $2) / ($3 / $4)}'; }
row() {  # name, archive, pack seconds, extract seconds, test seconds, read calls of the test
  printf '| %s | %s | %.2f | %.2f | %s | %s | %.2f | %s | %s |\n' "$1" \
    "$(stat -c %s "$2" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')" "$3" "$4" "$(rate "$4")" "$(ratio "$4")" "$5" \
    "$(rate "$5")" "$6"
}

echo "$(date -u '+%F %H:%M') UTC, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1 /proc/loadavg):"
echo "$count files ($tree_bytes bytes) in $((entries - count)) folders, $entries entries"
echo
echo "| archive | bytes | pack s | extract s | entries/s | × tar -x | test (list) s | entries/s | read calls | of them empty |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
row "tar" tree.tar "$t_tar_pack" "$t_tar_x" "$(best_time tar -tf tree.tar)" "$(read_calls tar -tf tree.tar)"
row "tar, xz -6" tree.tar.xz "$t_xz_pack" "$(best_time sh -c 'xz -dc tree.tar.xz | tar -xf - -C out')" \
  "$(best_time sh -c 'xz -dc tree.tar.xz | tar -tf -')" "$(read_calls sh -c 'xz -dc tree.tar.xz | tar -tf -')"

# name, archive, vnkpack options...
# A salt per entry costs a key derivation per entry (milliseconds each): that
# row packs the first 2,000 files at most, in their 20 folders.
subset=(tree)
if [ "$count" -gt 2000 ]; then
  subset=()
  for i in $(seq 0 19); do subset+=("$(printf 'tree/d%04d' "$i")"); done
fi
pack_help=$("$bin/vnkpack" create --help)

# name, archive, vnkpack options... (--subset first: the files above only)
vnk_row() {
  local paths=(tree)
  row_entries=$entries
  if [ "$1" = --subset ]; then
    paths=("${subset[@]}")
    [ "${#paths[@]}" -eq 1 ] || row_entries=2020
    shift
  fi
  local name=$1 archive=$2
  shift 2
  # A build from before --salt leaves that row out.
  if [[ "$*" == *--salt* && "$pack_help" != *--salt* ]]; then
    echo "| $name | (this build has no --salt) |||||||||"
    return
  fi
  local t_pack t_x t_t
  t_pack=$(best_time "$bin/vnkpack" create -q -f "$@" "$archive" "${paths[@]}")
  t_x=$(best_time "$bin/vnkx" -q -y -p"$password" -o out "$archive")
  t_t=$(best_time "$bin/vnkx" -q -t -p"$password" "$archive")
  row "$name" "$archive" "$t_pack" "$t_x" "$t_t" "$(read_calls "$bin/vnkx" -q -t -p"$password" "$archive")"
}
vnk_row "stored" stored.vnk -m store
vnk_row "LZ solid (\`-m normal --solid\`)" lz.vnk -m normal --solid
vnk_row "PPM solid (\`--ppm --solid\`)" ppm.vnk --ppm --solid
vnk_row --subset "LZ solid, encrypted (a salt per entry, the default)$([ "$count" -le 2000 ] || echo ', first 2,000 files')" lz-entry.vnk -m normal --solid --password="$password"
vnk_row "LZ solid, encrypted, \`--salt=archive\`" lz-archive.vnk -m normal --solid --password="$password" --salt=archive
vnk_row "the same, \`--encrypt-headers\`" lz-headers.vnk -m normal --solid --password="$password" --salt=archive \
  --encrypt-headers

row_entries=$entries

# The data alone: the same bytes as one entry.
echo
echo "The same $tree_bytes bytes as one file (\`vnkx -t\`, seconds):"
echo
echo "| method | bytes | test s | small entries' test / this |"
echo "|---|---:|---:|---:|"
mkdir one && mv one.txt one/
for method in "LZ:-m normal:lz.vnk" "PPM:--ppm:ppm.vnk"; do
  IFS=: read -r name option small <<<"$method"
  # shellcheck disable=SC2086
  "$bin/vnkpack" create -q -f $option one.vnk one
  t_one=$(best_time "$bin/vnkx" -q -t one.vnk)
  t_small=$(best_time "$bin/vnkx" -q -t "$small")
  printf '| %s | %s | %.2f | %.2f |\n' "$name" "$(stat -c %s one.vnk)" "$t_one" \
    "$(echo "$t_small $t_one" | awk '{print $1 / $2}')"
done
