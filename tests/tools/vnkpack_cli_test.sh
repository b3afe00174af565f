#!/usr/bin/env bash
# Runs the real vnkpack binary: its help, its refusals (each with a message, a
# non-zero exit code and nothing left behind) and the files it writes.
#   vnkpack_cli_test.sh PATH-TO-VNKPACK
source "$(dirname "${BASH_SOURCE[0]}")/scratch_folder.sh"
vnkpack=$(realpath "$1")
cd "$work" || exit 1

# expect_refusal NAME MESSAGE-PART ARGS...: exit code non-zero, the message
# on stderr, and no new or temporary file in the folder.
expect_refusal() {
  local name=$1 message=$2
  shift 2
  local before after
  before=$(ls -A | sort)
  if "$vnkpack" "$@" >out.log 2>err.log; then
    fail "$name: exit code 0"
  fi
  grep -qF -- "$message" err.log || fail "$name: no \"$message\" in: $(cat err.log)"
  rm -f out.log err.log
  after=$(ls -A | sort)
  [ "$before" = "$after" ] || fail "$name: files changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
}

marker_at() {  # marker_at FILE OFFSET: the archive marker starts there
  [ "$(od -An -tx1 -j "$2" -N7 "$1" | tr -d ' \n')" = "566e6b211a0700" ]
}

mkdir -p in/sub
printf 'hello\n' >in/a.txt
head -c 5000 /dev/zero >in/sub/big.bin
printf 's\tExtracting %%s\tEntpacke %%s\n' >texts.txt
printf 'Title=Test\n' >comment.txt
head -c 2048 /dev/zero | tr '\0' 'M' >module.exe

# Help on every level.
"$vnkpack" --help | grep -q "create ARCHIVE PATH" || fail "vnkpack --help"
"$vnkpack" create --help >help.txt || fail "vnkpack create --help exit code"
for option in --sfx --texts --comment-file --comment-utf16 --solid --volume-size --old-volume-names \
  --utf8-names -m --filters --filter --threads -f -q KIND; do
  grep -qF -- "$option" help.txt || fail "create --help does not describe $option"
done
rm -f help.txt

# Refusals.
expect_refusal "missing input" "cannot find" create a.vnk in missing
expect_refusal "bad size suffix" "bad volume size" create --volume-size 10x a.vnk in
expect_refusal "zero size" "bad volume size" create --volume-size 0 a.vnk in
expect_refusal "size without value" "needs a value" create a.vnk in --volume-size
expect_refusal "unknown option" "unknown option" create --fast a.vnk in
expect_refusal "unknown method" "unknown method" create -m lzx a.vnk in
expect_refusal "bad filter mode" "bad filter mode" create -m normal --filters=some a.vnk in
expect_refusal "unknown filter" "unknown filter" create -m normal --filter mp3 a.vnk in
expect_refusal "filter without its parameter" "delta:N" create -m normal --filter delta a.vnk in
expect_refusal "filter parameter out of range" "1 to 256" create -m normal --filter audio:0 a.vnk in
expect_refusal "rows of partial pixels" "multiple of 3" create -m normal --filter rgb:1000 a.vnk in
expect_refusal "filter with a parameter it lacks" "no parameters" create -m normal --filter x86:2 a.vnk in
expect_refusal "filter without a value" "needs a value" create -m normal a.vnk in --filter
expect_refusal "filters twice" "once" create -m normal --filters none --filter x86 a.vnk in
expect_refusal "filters without LZ" "need an LZ method" create -m store --filter x86 a.vnk in
expect_refusal "texts without sfx" "--texts needs --sfx" create --texts texts.txt a.vnk in
expect_refusal "no paths" "at least one" create a.vnk
expect_refusal "unknown command" "unknown command" pack a.vnk in
expect_refusal "volumes too small" "too small" create --volume-size 60 a.vnk in
expect_refusal "no threads" "bad thread count" create -j 0 a.vnk in
expect_refusal "threads not a number" "bad thread count" create --threads=two a.vnk in
expect_refusal "too many threads" "bad thread count" create --threads 257 a.vnk in
printf 'x\ty\n' >bad-texts.txt
expect_refusal "bad texts line" "line 1" create --sfx module.exe --texts bad-texts.txt a.exe in
head -c 524300 /dev/zero >huge.exe
expect_refusal "module too large" "524272" create --sfx huge.exe a.exe in
rm -f bad-texts.txt huge.exe
if [ "$(id -u)" != 0 ]; then  # root reads any file
  printf 'secret' >in/locked.txt && chmod 000 in/locked.txt
  expect_refusal "unreadable file" "cannot open" create a.vnk in
  rm -f in/locked.txt
fi

# Packed bytes beyond what the spool keeps in memory wait in TMPDIR: a
# missing one fails the run (saying where), an existing one serves.
head -c 6000000 /dev/urandom >spooled.bin
TMPDIR=$work/no-such-folder expect_refusal "TMPDIR missing" "temporary file in $work/no-such-folder" \
  create -m store -psecret a.vnk spooled.bin
mkdir -p spool-folder
TMPDIR=$work/spool-folder "$vnkpack" create -q -m store -psecret spooled.vnk spooled.bin || fail "TMPDIR: vnkpack"
[ -z "$(ls -A spool-folder)" ] || fail "TMPDIR: files left in it: $(ls -A spool-folder)"
rm -f spooled.bin spooled.vnk && rmdir spool-folder

# The default method packs (normal); store must be asked for.
head -c 100000 /dev/zero >zeros.bin
"$vnkpack" create -q default.vnk zeros.bin && "$vnkpack" create -q -m store stored.vnk zeros.bin || fail "default method"
[ "$(stat -c %s default.vnk)" -lt 10000 ] || fail "the default method did not pack: $(stat -c %s default.vnk) bytes"
[ "$(stat -c %s stored.vnk)" -gt 100000 ] || fail "-m store packed"
"$vnkpack" create --help | grep -q "normal (the default)" || fail "--help does not name normal the default"
"$vnkpack" create --help | grep -q -- "-m best --solid" || fail "--help does not say what suits an installer"
rm -f zeros.bin default.vnk stored.vnk

# An existing output stays untouched without -f and is replaced with it.
printf 'precious' >a.vnk
expect_refusal "output exists" "already exists" create a.vnk in
[ "$(cat a.vnk)" = precious ] || fail "existing output was changed"
"$vnkpack" create -f -q a.vnk in || fail "-f did not replace the output"
marker_at a.vnk 0 || fail "a.vnk does not start with the marker"

# A self-extractor: the module's bytes, the texts block, then the archive.
"$vnkpack" create -q --sfx module.exe --texts texts.txt --comment-file comment.txt setup.exe in ||
  fail "self-extractor"
cmp -s -n 2048 module.exe setup.exe || fail "setup.exe does not start with the module"
[ "$(dd if=setup.exe bs=1 skip=2048 count=13 2>/dev/null)" = '***messages**' ] ||
  fail "the texts block does not follow the module"
grep -qaF 'c2f7663d="Entpacke %s"' setup.exe || fail "the texts entry is missing"
offset=$(grep -obaF 'Vnk!' setup.exe | head -1 | cut -d: -f1)
marker_at setup.exe "$offset" || fail "no archive after the texts"

# Volumes of both schemes, each no larger than asked.
"$vnkpack" create -q -m store --volume-size 2k vol.vnk in || fail "new-scheme volumes"
[ -f vol.part1.vnk ] && [ -f vol.part2.vnk ] && [ -f vol.part3.vnk ] || fail "new-scheme names: $(ls)"
"$vnkpack" create -q -m store --old-volume-names --volume-size 2k old.vnk in || fail "old-scheme volumes"
[ -f old.vnk ] && [ -f old.v00 ] && [ -f old.v01 ] || fail "old-scheme names: $(ls)"
for volume in vol.part*.vnk old.vnk old.v0*; do
  [ "$(stat -c %s "$volume")" -le 2048 ] || fail "$volume is larger than 2k"
  marker_at "$volume" 0 || fail "$volume does not start with the marker"
done
ls | grep -q '\.tmp$' && fail "temporary files left: $(ls)"

# The archive does not depend on the number of threads: files packed side
# by side, a file larger than the window whose trees are searched in parts
# (repeats 2.2 MiB back, and x86 code for the filters), and a solid run.
mkdir -p many/sub
seq 1 400000 | awk '{ print "entry " $1 " holds " ($1 * 7919 % 10007) " bytes at offset " ($1 % 613) }' |
  head -c 2300000 >text
{ cat text; sed 's/holds/keeps/' text; head -c 200000 "$vnkpack"; } >many/large
for i in 1 2 3 4 5 6; do head -c $((i * 20000)) text >"many/sub/part$i"; done
for settings in "-m good" "-m best" "-m best --solid"; do
  name=$(echo "$settings" | tr -d ' -')
  # shellcheck disable=SC2086
  "$vnkpack" create -q $settings -j 1 "$name-1.vnk" many || fail "$settings, 1 thread"
  # shellcheck disable=SC2086
  "$vnkpack" create -q $settings --threads=8 "$name-8.vnk" many || fail "$settings, 8 threads"
  cmp -s "$name-1.vnk" "$name-8.vnk" || fail "$settings: 1 and 8 threads give different archives"
done

[ "$failures" = 0 ] && echo "all vnkpack command-line checks passed"
[ "$failures" = 0 ]
