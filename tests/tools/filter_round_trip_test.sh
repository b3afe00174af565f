#!/usr/bin/env bash
# Filtered LZ entries of the real vnkpack, extracted by the real vnkx (which
# checks every CRC) and tested with vnkx -t: a system executable, a generated
# 24-bit BMP, a generated 16-bit stereo WAV, fixed-width records and text with
# capitals, each with the filters chosen by content, with none, and with the
# matching filter forced; solid archives that carry the filters from file to
# file, also across a stored entry. The detected filters must make the
# executable, the bitmap, the sound and the records smaller.
#   filter_round_trip_test.sh PATH-TO-VNKPACK PATH-TO-VNKX
source "$(dirname "${BASH_SOURCE[0]}")/round_trip_lib.sh" "$1" "$2"

mkdir -p tree
executable=$(command -v ls)
cp "$executable" tree/program
python3 - tree <<'PY'
import math, struct, sys
folder = sys.argv[1]
seed = 12345
def noise(bits):
    global seed
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
    return (seed >> 16) & ((1 << bits) - 1)

# 24-bit BMP, 200 x 300 pixels: smooth colours with a little noise.
width, height = 200, 300
row = (width * 3 + 3) & ~3
pixels = bytearray()
for y in range(height):
    for x in range(width):
        pixels += bytes(((x + y + noise(3)) & 255, (2 * x + noise(3)) & 255, (3 * y + noise(3)) & 255))
    pixels += bytes(row - width * 3)
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(folder + "/picture.bmp", "wb").write(header + pixels)

# 16-bit stereo WAV, 2 seconds at 44.1 kHz: two tones with a little noise.
frames = 88200
samples = bytearray()
for i in range(frames):
    left = int(9000 * math.sin(i * 0.031) + 3000 * math.sin(i * 0.17)) + noise(5)
    right = int(7000 * math.sin(i * 0.023 + 1)) + noise(5)
    samples += struct.pack("<hh", left, right)
fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
wave = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
open(folder + "/sound.wav", "wb").write(b"RIFF" + struct.pack("<I", len(wave)) + wave)

# Records of 12 bytes: a counter, a slowly growing value, a noisy measure.
records = bytearray()
for i in range(30000):
    records += struct.pack("<IIhh", 1000 + i, 5 * i + noise(2), 300 + noise(4), noise(3))
open(folder + "/records.bin", "wb").write(records)
PY
text 300000 >tree/capitals.txt
grep -q '[A-Z]' tree/capitals.txt || fail "the text has no capitals"

# pack NAME "OPTIONS" FILES...: an archive extracted and tested like every
# other; its size in size_NAME.
pack() {
  local name=$1 options=$2 file
  shift 2
  # shellcheck disable=SC2086
  "$vnkpack" create -q $options "$name.vnk" "$@" || { fail "$name: vnkpack"; return; }
  "$vnkx" -q -o "out-$name" "$name.vnk" >/dev/null 2>err.log || fail "$name: vnkx exit code $?: $(cat err.log)"
  for file in "$@"; do cmp -s "$file" "out-$name/$file" || fail "$name: $file differs"; done
  "$vnkx" -t -q "$name.vnk" >/dev/null 2>&1 || fail "$name: vnkx -t"
  rm -rf "out-$name"
  eval "size_$name=$(stat -c %s "$name.vnk")"
}

for level in fastest normal best; do
  for file in program picture.bmp sound.wav records.bin capitals.txt; do
    key="${level}_${file%%.*}"
    pack "auto_$key" "-m $level" "tree/$file"
    pack "none_$key" "-m $level --filters none" "tree/$file"
  done
  for file in program picture.bmp sound.wav records.bin; do
    key="${level}_${file%%.*}"
    auto="size_auto_$key"
    none="size_none_$key"
    [ "${!auto:-0}" -lt "${!none:-0}" ] || fail "$key: filtered ${!auto:-?} bytes, not smaller than ${!none:-?} unfiltered"
  done
done

# Each filter forced on the whole file, with parameters that fit the file
# (the bitmap's pixels start 54 bytes in, a multiple of 3).
pack forced_x86 "-m normal --filter x86" tree/program
pack forced_x86jump "-m normal --filter=x86jump" tree/program
pack forced_rgb "-m normal --filter rgb:600:0" tree/picture.bmp
pack forced_audio "-m normal --filter audio:4" tree/sound.wav
pack forced_delta "-m normal --filter delta:12" tree/records.bin
pack forced_upper "-m normal --filter upper" tree/capitals.txt
for odd in rgb:9:2 delta:5 audio:3; do pack "forced_odd_${odd%%:*}" "-m fast --filter $odd" tree/records.bin; done

# Solid: the filter table runs on from file to file; a random file in the
# middle is stored, and the next file continues from the state before it.
head -c 200000 /dev/urandom >tree/random.bin
text 200000 | tr 'a-z' 'A-Z' >tree/shouting.txt
cp tree/program tree/program-again
cp tree/capitals.txt tree/capitals-again.txt
pack solid_auto "-m normal --solid" tree/program tree/picture.bmp tree/random.bin tree/sound.wav tree/records.bin \
  tree/capitals.txt tree/program-again
pack solid_upper "-m fast --solid --filter upper" tree/capitals.txt tree/random.bin tree/shouting.txt \
  tree/capitals-again.txt
pack solid_x86 "-m best --solid --filter x86" tree/program tree/random.bin tree/program-again

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "filter round trips passed"
