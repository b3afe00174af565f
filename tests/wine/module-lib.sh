# Helpers for the module's scenarios: self-extractors made by the native
# vnkpack from a small payload, the module started under Wine, the window
# driver, and Windows paths mapped into the prefix. Source wine-lib.sh first.
#   source module-lib.sh MODULE_EXE DRIVER_EXE VNKPACK [RECORDER_EXE]
MODULE=$1 DRIVER=$2 VNKPACK=$3 RECORDER=${4:-}
START_TITLE="Vornak self-extracting archive"

# The files every scenario's archive holds: a.txt, b.txt, sub/c.txt.
make_payload() {
  mkdir -p "$WORK/payload/sub"
  printf 'alpha\n' >"$WORK/payload/a.txt"
  printf 'bravo\n' >"$WORK/payload/b.txt"
  printf 'charlie\n' >"$WORK/payload/sub/c.txt"
}

# make_sfx OUT SCRIPT [VNKPACK OPTIONS...]: OUT in the work folder, the
# payload's files at the top of the archive, SCRIPT (lines joined by CR LF)
# as its comment; no comment when SCRIPT is empty.
make_sfx() {
  local out=$1 script=$2
  shift 2
  local comment=()
  if [ -n "$script" ]; then
    printf '%s' "$script" | sed 's/$/\r/' >"$WORK/$out.script"
    comment=(--comment-file "$WORK/$out.script")
  fi
  (cd "$WORK/payload" && "$VNKPACK" create -f -q --sfx "$MODULE" "${comment[@]}" "$@" "$WORK/$out" .) ||
    fail "vnkpack could not make $out"
}

# Corrupts the first "bravo" in the file: b.txt then fails its CRC check.
corrupt_b() { sed -i 's/bravo/BRAVO/' "$WORK/$1"; }

# start_module EXE [ARGS...]: runs the module in the background; MODULE_PID.
start_module() {
  (cd "$WORK" && exec wine "$@") &
  MODULE_PID=$!
  track_pid "$MODULE_PID"
}

# The driver; its console output loses the CR that Windows puts before LF.
drv() { wine "$DRIVER" "$@" | tr -d '\r'; }

# The Unix path of a Windows path in the prefix (C:\dest -> .../drive_c/dest).
unix_path() { winepath -u "$1" 2>/dev/null; }
windows_path() { winepath -w "$1" 2>/dev/null; }

expect_equal() {  # expect_equal WHAT GOT WANT
  [ "$2" = "$3" ] || fail "$1: got \"$2\", expected \"$3\""
}

expect_contains() {  # expect_contains WHAT TEXT PART
  case "$2" in *"$3"*) ;; *) fail "$1: \"$3\" not in \"$2\"" ;; esac
}

expect_file() {  # expect_file PATH CONTENT
  [ -f "$1" ] && [ "$(cat "$1")" = "$2" ] || fail "$1: expected \"$2\""
}

# The payload extracted into the Unix folder DIR.
expect_payload() {
  expect_file "$1/a.txt" alpha
  expect_file "$1/b.txt" bravo
  expect_file "$1/sub/c.txt" charlie
}

# The record of vnkrecord.exe (RECORDER): each program started appends a
# block of lines "run NAME", "cwd FOLDER", "arg [ARG]"..., "seen NAMES",
# "end SECONDS" to $RECORD_FILE.
use_recorder() {
  RECORD_FILE="$WORK/record.txt"
  VNK_RECORD=$(windows_path "$RECORD_FILE")
  export VNK_RECORD
}

# wait_for_ends WHAT N: waits (at most 30 s) until N programs have ended.
wait_for_ends() {
  for _ in $(seq 1 300); do [ "$(grep -c '^end' "$RECORD_FILE" 2>/dev/null)" -ge "$2" ] && return; sleep 0.1; done
  fail "$1: fewer than $2 programs recorded their end: $(cat "$RECORD_FILE" 2>/dev/null)"
}

# record_block FIRST-LINE: the block of the program whose record holds
# FIRST-LINE (its first argument, say), from its "run" line to its "end".
record_block() {
  awk -v want="$1" '/^run /{block=""} {block=block $0 "\n"} /^end /{if (index(block, want "\n")) printf "%s", block}' \
    "$RECORD_FILE" 2>/dev/null | tr -d '\r'
}

# The end time in a block, in seconds since 1970.
block_end() { printf '%s' "$1" | sed -n 's/^end //p'; }

# When the Unix file FILE last changed (its time of extraction).
changed_at() { stat -c %.9Z "$1"; }

# is_before A B: true when time A is earlier than time B.
is_before() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
