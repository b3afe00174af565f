# Helpers for the module's scenarios: self-extractors made by the native
# vnkpack from a small payload, the module started under Wine, the window
# driver, and Windows paths mapped into the prefix. Source wine-lib.sh first.
#   source module-lib.sh MODULE_EXE DRIVER_EXE VNKPACK
MODULE=$1 DRIVER=$2 VNKPACK=$3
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
